/*
 * Checks how the active and passive point files are read, mostly through the fixture's Read, which
 * takes the two file texts and a line end and returns the project's result code. Some tests call
 * TProject::ReadInputs or TInputReader directly. Each test compares the project's error text,
 * warnings, header values, precisions, frame codes and points with exact expected values, most of
 * them once for LF and once for CRLF. The result codes seen here are 0 when clean, 3 and 1 for a
 * fault in the active and the passive file, and 4 and 2 when the active or passive file is not
 * defined. The part-reading test turns a whole reading into text, so that any difference in order,
 * numbering or content between readings shows up in one comparison.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/input/treadingfixture.h"
#include "input/tinputreader.h"
#include "points/tspatialpoint.h"
#include "projectframework/streamformatters/tpointformatter.h"
#include "registry/trefsystemfactory.h"
#include "tproject.h"
#include "tworkerpool.h"

namespace kelvo {
namespace {

// The two line-end conventions the looped tests run under. A case is labelled CRLF by checking its
// first character for '\r'.
const char* const kLineEnds[] = {"\n", "\r\n"};

// A clean passive file of two records, so that in the active-file cases every message comes from
// the active file.
const std::string kPassive = "P1 1 2 3\nP2 4 5 6\n";
// The smallest clean active file: a title line, a tolerance line and one record, as the header
// test below reads them.
const std::string kActive = "Title\n0.05\nP1 1 2 3\n";

// One reading case: both file texts, the expected result code (3 for an active fault, 1 for a
// passive one, 0 when clean) and the whole expected error text with its heading.
struct TMessageCase {
    const char* what;
    std::string active;
    std::string passive;
    int result;
    std::string errorText;
};

// Every message of reading, with its heading and result code, for both line end conventions.
TEST_F(TReadingFixture, ReportsEveryFaultyLineWithItsNumber) {
    // The two headings differ in the case of "reading", and the error text is compared exactly, so
    // each is spelled as the reader must print it.
    const std::string activeHeading = "Error reading the active file: \n";
    const std::string passiveHeading = "Error Reading the passive file: \n";
    const std::vector<TMessageCase> cases = {
        {"clean files", kActive, kPassive, 0, ""},
        {"empty active file", "", kPassive, 3,
         activeHeading + "Line Number 2 :  Error: Cannot read tolerance. \n"},
        {"comment lines before the title are not counted", "% c\n  %c\nTitle\nabc\nP1 1 2 3\n",
         kPassive, 3, activeHeading + "Line Number 2 :  Error: Cannot read tolerance. \n"},
        {"no tolerance after the title", "Title\n", kPassive, 3,
         activeHeading + "Line Number 2 :  Error: Cannot read tolerance. \n"},
        {"a keyword with a further word", "T\n1\n*OLOC more\nP1 1 2 3\n", kPassive, 3,
         activeHeading + "Line Number 3 : Warning : Too many characters on a line\n"},
        {"a precision that is no integer", "T\n1\n*OLOC\n*PREC x\nP1 1 2 3\n", kPassive, 3,
         activeHeading + "Line Number 4 : Warning : Too many characters on a line\n"},
        {"a precision with decimals", "T\n1\n*PREC 3.5\nP1 1 2 3\n", kPassive, 3,
         activeHeading + "Line Number 3 : Warning : Too many characters on a line\n"},
        {"an unknown keyword replaces the earlier messages",
         "T\n1\n*OLOC more\n*DUV\n*oloc\nP1 1 2 3\n", kPassive, 3,
         activeHeading + "line number 5 : Unknown Keyword\n"},
        {"messages after an unknown keyword are added", "T\n1\n*XYZ\n*OLOC x\nP1 1 2 3\n", kPassive,
         3,
         activeHeading + "line number 3 : Unknown Keyword\n" +
             "Line Number 4 : Warning : Too many characters on a line\n"},
        {"a blank line ends the keyword lines", "T\n1\n*OLOC\n\n*DUV\nP1 1 2 3\n", kPassive, 3,
         activeHeading + "line number 5 : No coordinates to read\n"},
        {"blank and comment lines of the point section are counted",
         "T\n1\n*PREC 3\n\n% c\nP1 1 2 3\n   \n# d\nP2 1 2\nP3 1 2 3 extra\n", kPassive, 3,
         activeHeading + "line number 9 : There's only two coordinates to read\n" +
             "line number 10 : Too much information to read\n"},
        {"the reader's message comes before too much information", "T\n1\nP1 1 abc 3 4\n", kPassive,
         3,
         activeHeading + "line number 3 : The <y> coordinate is not valid\n" +
             "line number 3 : Too much information to read\n"},
        {"a state mark before nothing", "T\n1\nP1 1 2 3\n!\n", kPassive, 3,
         activeHeading + "line number 4 : No coordinates to read\n"},
        {"precision is no keyword of the passive file", kActive, "*PREC 3\nP1 1 2 3\n", 1,
         passiveHeading + "line number 1 : Unknown Keyword\n"},
        {"passive keyword lines are numbered from 1", kActive, "*DUV\n*SPHE x\nP1 1 2 3\n", 1,
         passiveHeading + "Line Number 2 : Warning : Too many characters on a line\n"},
        {"a faulty passive record", kActive, "*OLOC\nP1 1 2 3\n\nP2\n", 1,
         passiveHeading + "line number 4 : No coordinates to read\n"},
        {"faults in both files stop after the active one", "T\n1\nP1\n", "P2\n", 3,
         activeHeading + "line number 3 : No coordinates to read\n"},
        {"the last line may lack its line end", "T\n1\n*OLOC", "*OLOC", 0, ""},
        {"a last comment without line end", "T\n1\nP1 1 2 3\n% the end", "P1 1 2 3\n#", 0, ""},
        {"a record without line end", "T\n1\nP1 1 2 3", "P1 1 2 3", 0, ""},
        {"too much on a last line without line end", kActive, "P1 1 2 3 4", 1,
         passiveHeading + "line number 1 : Too much information to read\n"},
        {"a word longer than any keyword",
         "T\n1\n*OLOC" + std::string(200000, 'x') + "\nP1 1 2 3\n", kPassive, 3,
         activeHeading + "line number 3 : Unknown Keyword\n"},
        {"a keyword followed by a tab", "T\n1\n*OLOC\t\n*PREC\t3\t\nP1 1 2 3\n", kPassive, 0, ""},
    };
    // Every case expects the same texts under both line ends, so a carriage return left on a line
    // may neither add a character nor shift a line number.
    for (const char* lineEnd : kLineEnds) {
        for (const TMessageCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (lineEnd[0] == '\r' ? " (CRLF)" : " (LF)"));
            // The result code and the error text are checked separately, so a case can fail on
            // either one alone.
            EXPECT_EQ(Read(c.active, c.passive, lineEnd), c.result);
            EXPECT_EQ(fProject->GetErrorText(), c.errorText);
        }
    }
}

// One line between two records of the passive file, in every shape that once made a record
// read into the next line or drop a line: the record after it must come through intact,
// with the right line numbers after it.
TEST_F(TReadingFixture, EveryLineIsARecordACommentABlankLineOrAMessage) {
    struct TShapeCase {
        const char* what;
        std::string line; // line 2 of the passive file
        std::string messages;
        // The record of line 2, if it is one (an empty name: a comment or a blank line).
        std::string name;
        // Whether the position vector is defined; a record with a faulty or missing coordinate is
        // stored but left undefined. A tag value and tag number of -1 mean that none was given.
        bool defined;
        double tagValue;
        int tagNumber;
        std::string tagText;
        std::string remark;
    };
    const std::string onlyTwo = "line number 2 : There's only two coordinates to read\n";
    const std::string noCoordinates = "line number 2 : No coordinates to read\n";
    // Trailing tabs and other white space end a word like a blank, so a tag text "pillar" followed
    // by a tab reads as "pillar ", with the single blank that ends each stored word. A coordinate
    // of 100000 zeros before a 3 reads as 3. A record with a mark but no name is stored as SpPt1,
    // and the text after its remark mark becomes its remark.
    const std::vector<TShapeCase> cases = {
        {"a blank after the tag number", "S 1 2 3 $0.5 12 ", "", "S", true, 0.5, 12, "", ""},
        {"no tag value, a blank after the tag number", "S 1 2 3 $ 9 ", "", "S", true, -1.0, 9, "",
         ""},
        {"a remark mark followed by blanks only", "S 1 2 3 %  ", "", "S", true, -1.0, -1, "", ""},
        {"a tag text ending in a tab", "S 1 2 3 $1 2 pillar\t", "", "S", true, 1.0, 2, "pillar ",
         ""},
        {"a remark ending in a tab", "S 1 2 3 # bolt\t", "", "S", true, -1.0, -1, "", "bolt "},
        {"a tab before the line end", "S 1 2 3\t", "", "S", true, -1.0, -1, "", ""},
        {"a tab after the tag value", "S 1 2 3 $0.5\t", "", "S", true, 0.5, -1, "", ""},
        {"other white space before the line end", "S 1 2 3 $0.5 12 t\v\f", "", "S", true, 0.5, 12,
         "t ", ""},
        {"tabs between all parts", "\tS\t1\t2\t3\t$0.5\t12\tt\t%\tr\t", "", "S", true, 0.5, 12,
         "t ", "r "},
        {"a coordinate of 100000 digits", "S 1 2 " + std::string(100000, '0') + "3", "", "S", true,
         -1.0, -1, "", ""},
        {"a comment mark followed by blanks only", " %  \t", "", "", false, 0, 0, "", ""},
        {"blanks only", "\t \t", "", "", false, 0, 0, "", ""},
        {"two coordinates and a tab", "S 1 2\t", onlyTwo, "S", false, -1.0, -1, "", ""},
        {"a third coordinate glued to another number", "S 1 2 3554.7.4991",
         "line number 2 : The <z> coordinate is not valid\n", "S", false, -1.0, -1, "", ""},
        {"a first coordinate glued to another number", "S 3554.7.4991 2",
         "line number 2 : The <x> coordinate is not valid\n"
         "line number 2 : Too much information to read\n",
         "S", false, -1.0, -1, "", ""},
        {"a coordinate glued to the tag mark", "S 1 2 3$0.5",
         "line number 2 : The <z> coordinate is not valid\n", "S", false, -1.0, -1, "", ""},
        {"a mark before a remark", "!% S 1 2 3", noCoordinates, "SpPt1", false, -1.0, -1, "",
         "S 1 2 3 "},
        {"a doubt mark before a remark", "? # S", noCoordinates, "SpPt1", false, -1.0, -1, "",
         "S "},
    };
    for (const char* lineEnd : kLineEnds) {
        for (const TShapeCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (lineEnd[0] == '\r' ? " (CRLF)" : " (LF)"));
            const std::string passive =
                "N1 1 2 3\n" + c.line + "\nN2 4 5 6 $7.5 8 tag % note\nN2 9 9 9\n";
            // Any message makes the passive reading fail with 1, even though the faulty record is
            // still stored.
            EXPECT_EQ(Read(kActive, passive, lineEnd), c.messages.empty() ? 0 : 1);
            EXPECT_EQ(fProject->GetErrorText(),
                      c.messages.empty() ? "" : "Error Reading the passive file: \n" + c.messages);

            const TSpatialPointList& list = fProject->GetPassivePointFile().GetPointList();
            EXPECT_EQ(list.Size(), c.name.empty() ? 2U : 3U);
            const TSpatialPoint* next = list.Find("N2");
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(next->GetState(), 0);
            EXPECT_EQ(next->GetDescription(), "");
            EXPECT_EQ(next->GetPosition()->GetVector().GetComponent(0), 4.0);
            EXPECT_EQ(next->GetPosition()->GetVector().GetComponent(2), 6.0);
            EXPECT_EQ(next->GetTagValue(), 7.5);
            EXPECT_EQ(next->GetName().GetTagNumber(), 8);
            EXPECT_EQ(next->GetName().GetTagText(), "tag ");
            EXPECT_EQ(next->GetRemark(), "note ");
            // The duplicate on line 4 tells the line numbers after the shape.
            const std::vector<TWarning>& warnings = fProject->GetWarnings().Get();
            ASSERT_EQ(warnings.size(), 1U);
            EXPECT_EQ(warnings[0].fCode, "duplicate");
            EXPECT_EQ(warnings[0].fMessage,
                      "point N2 given again on line 4 of the passive file; the first record is "
                      "used");

            if (c.name.empty()) {
                continue;
            }
            const TSpatialPoint* shape = list.Find(c.name);
            ASSERT_NE(shape, nullptr);
            // IsDefined returns an integer, so it is compared with 0 before being matched against
            // the case's bool.
            EXPECT_EQ(shape->GetPosition()->GetVector().IsDefined() != 0, c.defined);
            if (c.defined) {
                EXPECT_EQ(shape->GetPosition()->GetVector().GetComponent(2), 3.0);
            }
            EXPECT_EQ(shape->GetTagValue(), c.tagValue);
            EXPECT_EQ(shape->GetName().GetTagNumber(), c.tagNumber);
            EXPECT_EQ(shape->GetName().GetTagText(), c.tagText);
            EXPECT_EQ(shape->GetRemark(), c.remark);
        }
    }
}

// Duplicates are warnings: the reading succeeds, every duplicate is named with its file and
// line, and the first record stays.
TEST_F(TReadingFixture, NamesGivenAgainKeepTheFirstRecordAndWarn) {
    ASSERT_EQ(Read("T\n1\nP1 1 2 3\n\nP1 4 5 6\nP1 7 8 9\n", "P2 1 2 3\n% c\nP2 1 1 1\n"), 0)
        << fProject->GetErrorText();
    const std::vector<TWarning>& warnings = fProject->GetWarnings().Get();
    // The warnings come in reading order, the active file's before the passive file's, and each
    // repeat gets its own warning.
    ASSERT_EQ(warnings.size(), 3U);
    EXPECT_EQ(warnings[0].fMessage,
              "point P1 given again on line 5 of the active file; the first record is used");
    EXPECT_EQ(warnings[1].fMessage,
              "point P1 given again on line 6 of the active file; the first record is used");
    EXPECT_EQ(warnings[2].fMessage,
              "point P2 given again on line 3 of the passive file; the first record is used");
    // The repeats add no point, and the stored P1 keeps the x of 1 from its first record.
    const TPointFile& active = fProject->GetActivePointFile();
    EXPECT_EQ(active.GetPointCount(), 1);
    EXPECT_EQ(active.GetPointList()[0].GetPosition()->GetVector().GetComponent(0), 1.0);
}

// A comma glued to the tolerance and followed by a digit reads as a decimal comma that the
// number stopped at.
TEST_F(TReadingFixture, WarnsOfADecimalCommaInTheTolerance) {
    // Any text after the tolerance number fixes the scale factor. The warning comes only when a
    // comma directly follows the number and a digit follows the comma: "0,05" reads 0 and warns,
    // while "0," and "0, 05" also fix the scale but do not warn.
    struct TCase {
        std::string line;
        double tolerance;
        int scaleFixed;
        std::string warning; // empty: none
    };
    // The common tail of each decimal-comma warning; the number before it is the tolerance as
    // read, so "0.5,25" gives 0.5.
    const std::string comma =
        " and the text after it fixes the scale factor; a decimal comma may be meant";
    for (const TCase& c : {
             TCase{"0,05", 0.0, 1,
                   "the tolerance on line 2 of the active file is read as 0" + comma},
             TCase{"1,5 fixed", 1.0, 1,
                   "the tolerance on line 2 of the active file is read as 1" + comma},
             TCase{"0.5,25", 0.5, 1,
                   "the tolerance on line 2 of the active file is read as 0.5" + comma},
             TCase{"0,", 0.0, 1, ""},
             TCase{"0, 05", 0.0, 1, ""},
             TCase{"0.05 ,5", 0.05, 1, ""},
             TCase{"0.05", 0.05, 0, ""},
         }) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(Read("T\n" + c.line + "\nP1 1 2 3\n", kPassive), 0) << fProject->GetErrorText();
        EXPECT_EQ(fProject->GetTolerance(), c.tolerance);
        EXPECT_EQ(fProject->GetScaleFixed(), c.scaleFixed);
        const std::vector<TWarning>& warnings = fProject->GetWarnings().Get();
        // Exactly one warning, or none, is allowed, so a decimal-comma warning may not come along
        // with any other warning.
        ASSERT_EQ(warnings.size(), c.warning.empty() ? 0U : 1U);
        if (!c.warning.empty()) {
            EXPECT_EQ(warnings[0].fCode, "decimal-comma");
            EXPECT_EQ(warnings[0].fMessage, c.warning);
        }
        EXPECT_EQ(fProject->GetActivePointFile().GetPointCount(), 1);
    }
}

// Reads a point section whose first line has any number: a file of more than 2^31 lines
// numbers its lines on without overflow.
class TLineNumberReader : public TInputReader {
public:
    using TInputReader::TInputReader;
    using TInputReader::TLineNumber;

    // Passes firstLine through to ReadPointSection, the protected member this subclass exposes, so
    // a section can start at any line number. The return value is the number after the last line
    // read.
    TLineNumber ReadPassiveSection(TPointFile& file, TLineNumber firstLine) {
        TPointFormatter stream(1, file);
        return ReadPointSection(stream, file, false, firstLine);
    }
};

TEST_F(TReadingFixture, LineNumbersGoBeyondTwoToThe31) {
    TProject project;
    TPointFile& file = project.GetPassivePointFile();
    file.SetFileName(fDirectory.Write("site.PAS", "P1 1 2 3\n\nP2\nP1 4 5 6\n"));
    TLineNumberReader reader(project);
    const TLineNumberReader::TLineNumber first = 2147483647; // 2^31 - 1
    EXPECT_EQ(reader.ReadPassiveSection(file, first), 2147483651);
    EXPECT_EQ(project.GetErrorText(), "line number 2147483649 : No coordinates to read\n");
    ASSERT_EQ(project.GetWarnings().Get().size(), 1U);
    EXPECT_EQ(project.GetWarnings().Get()[0].fMessage,
              "point P1 given again on line 2147483650 of the passive file; the first record is "
              "used");
}

// Each of the four file faults has its own result code and message. A missing active file gives 3
// and a missing passive file gives 1, the same codes as other faults in those files.
TEST_F(TReadingFixture, ReportsFilesThatCannotBeReadOrAreNotDefined) {
    TProject project;
    TFileLocation missing;
    missing.SetName(fDirectory / "missing.ACT");
    TFileLocation present;
    present.SetName(fDirectory.Write("site.PAS", kPassive));
    const TFileLocation unnamed;

    // The passive file exists and is valid, so the active file's fault alone sets the result.
    EXPECT_EQ(project.ReadInputs(missing, present), 3);
    EXPECT_EQ(project.GetErrorText(),
              "Error reading the active file: \nNo input file to open, check the path\n");

    TProject unnamedActive;
    // An active location with no name gives 4 and a text without the reading heading.
    EXPECT_EQ(unnamedActive.ReadInputs(unnamed, present), 4);
    EXPECT_EQ(unnamedActive.GetErrorText(), "Parameters of the active file are not defined. \n");

    TFileLocation active;
    active.SetName(fDirectory.Write("site.ACT", kActive));
    TProject unnamedPassive;
    EXPECT_EQ(unnamedPassive.ReadInputs(active, unnamed), 2);
    EXPECT_EQ(unnamedPassive.GetErrorText(), "Parameters of the passive file are not defined. \n");

    TProject missingPassive;
    EXPECT_EQ(missingPassive.ReadInputs(active, missing), 1);
    EXPECT_EQ(missingPassive.GetErrorText(),
              "Error Reading the passive file: \nNo input file to open, check the path\n");
}

struct THeaderCase {
    std::string header;
    std::string title;
    double tolerance;
    int scaleFixed;
};

// Leading blanks of the title and of the tolerance line are dropped, but trailing ones of the
// title are kept. When the first line that is not a comment is blank, the title is "No Title". A
// title is cut to 256 characters. Blank lines between the title and the tolerance are skipped.
// Text after the tolerance, even a lone "%", sets the scale flag, but trailing white space alone
// does not.
TEST_F(TReadingFixture, TakesTitleToleranceAndScaleFlagFromTheHeader) {
    const std::string longTitle(300, 't');
    // In the third and fourth cases the blank line, not the comment, is what the reader takes as
    // the title line.
    const std::vector<THeaderCase> cases = {
        {"Title\n0.05\n", "Title", 0.05, 0},
        {"   Site A, 2026  \n  0.05   \n", "Site A, 2026  ", 0.05, 0},
        {"\n0.05\n", "No Title", 0.05, 0},
        {"% comment\n   \n0.05\n", "No Title", 0.05, 0},
        {"Title\n0.05 fixed\n", "Title", 0.05, 1},
        {"Title\n0.05  %\n", "Title", 0.05, 1},
        {"Title\n0.05\t\n", "Title", 0.05, 0},
        {"Title\n0.05 \t fixed\n", "Title", 0.05, 1},
        // Comment lines of any length, before the title and after the tolerance.
        {"% " + longTitle + "\n%\t" + longTitle + " 1\n\tTitle\n0.05\n% " + longTitle + " 9\n% x\n",
         "Title", 0.05, 0},
        {"Title\n\n  1.5e-2\n", "Title", 0.015, 0},
        {longTitle + "\n0.25\n", longTitle.substr(0, 256), 0.25, 0},
    };
    for (const char* lineEnd : kLineEnds) {
        for (const THeaderCase& c : cases) {
            SCOPED_TRACE(c.header + (lineEnd[0] == '\r' ? " (CRLF)" : " (LF)"));
            ASSERT_EQ(Read(c.header + "P1 1 2 3\n", kPassive, lineEnd), 0)
                << fProject->GetErrorText();
            EXPECT_EQ(fProject->GetTitle(), c.title);
            EXPECT_DOUBLE_EQ(fProject->GetTolerance(), c.tolerance);
            EXPECT_EQ(fProject->GetScaleFixed(), c.scaleFixed);
            EXPECT_EQ(fProject->GetActivePointFile().GetPointCount(), 1);
        }
    }
    // The result of an empty active file (3, as in the message cases) is not checked again; only
    // its title, "end of file", is.
    Read("", kPassive);
    EXPECT_EQ(fProject->GetTitle(), "end of file");
}

TEST_F(TReadingFixture, MapsThePrecisionOfTheActiveAndPassiveFiles) {
    struct TCase {
        std::string value;
        int precision;
    };
    // Values 0 to 7 are kept. 8, 9, -1 and an empty value give 5, the same as a file without
    // *PREC. Blanks around the value are allowed.
    for (const TCase& c :
         {TCase{"0", 0}, TCase{"4", 4}, TCase{"5", 5}, TCase{"6", 6}, TCase{"7", 7}, TCase{"8", 5},
          TCase{"9", 5}, TCase{"-1", 5}, TCase{"", 5}, TCase{"  3  ", 3}}) {
        SCOPED_TRACE("*PREC " + c.value);
        ASSERT_EQ(Read("T\n1\n*PREC " + c.value + "\nP1 1 2 3\n", kPassive), 0)
            << fProject->GetErrorText();
        EXPECT_EQ(fProject->GetActivePointFile().GetPrecision(), c.precision);
        EXPECT_EQ(fProject->GetPassivePointFile().GetPrecision(), c.precision);
        // *PREC sets both point files, while the transform list keeps 7 in every case.
        EXPECT_EQ(fProject->GetTransformList().GetPrecision(), 7);
    }
    ASSERT_EQ(Read(kActive, kPassive), 0);
    EXPECT_EQ(fProject->GetActivePointFile().GetPrecision(), 5);
    EXPECT_EQ(fProject->GetPassivePointFile().GetPrecision(), 5);
}

TEST_F(TReadingFixture, FrameKeywordsSetTheFramesOfThePointFiles) {
    struct TCase {
        std::string activeKeywords;
        std::string passiveKeywords;
        int active, passive, transform; // frame codes; kind 0 for code 9, else 2
    };
    // The codes are 9 without keywords or with *OLOC, 7 for *DUV, 8 for *SPHE and 5 for *RS2K.
    // When the active file has several keywords the last one wins. A passive file without keywords
    // takes the active file's code, and the transform list follows the passive file.
    for (const TCase& c :
         {TCase{"", "", 9, 9, 9}, TCase{"*DUV\n", "", 7, 7, 7}, TCase{"*SPHE\n", "", 8, 8, 8},
          TCase{"*RS2K\n", "", 5, 5, 5}, TCase{"*DUV\n*OLOC\n", "", 9, 9, 9},
          TCase{"*SPHE\n*RS2K\n", "*OLOC\n", 5, 9, 9}, TCase{"", "*DUV\n", 9, 7, 7}}) {
        SCOPED_TRACE("active [" + c.activeKeywords + "] passive [" + c.passiveKeywords + "]");
        ASSERT_EQ(Read("T\n1\n" + c.activeKeywords + "P1 1 2 3\n", c.passiveKeywords + kPassive), 0)
            << fProject->GetErrorText();
        const TPointFile* files[] = {&fProject->GetActivePointFile(),
                                     &fProject->GetPassivePointFile(),
                                     &fProject->GetTransformList()};
        const int codes[] = {c.active, c.passive, c.transform};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(files[i]->GetFrameCode(), codes[i]) << "file " << i;
            // Code 9 goes with coordinate kind 0, and every other code with kind 2.
            EXPECT_EQ(files[i]->GetCoordinateKind(), codes[i] == 9 ? 0 : 2) << "file " << i;
            // Reading records only the codes; it resolves no frame object for the files.
            EXPECT_EQ(files[i]->GetFrame(), nullptr) << "the point files stay unresolved";
        }
    }
}

TEST_F(TReadingFixture, PointsAreReadInTheFrameOfTheirFile) {
    ASSERT_EQ(Read("T\n1\n*DUV\nP1 600000 200000 400\n", "*OLOC\nP1 1 2 3\n"), 0)
        << fProject->GetErrorText();
    const TSpatialPoint& active = fProject->GetActivePointFile().GetPointList()[0];
    ASSERT_NE(active.GetPosition(), nullptr);
    // Unlike the files, the points get frame objects: a *DUV point gets the frame with id 13 and
    // status kind 9, and an *OLOC point gets the frame named "Local Reference Frame".
    EXPECT_EQ(active.GetPosition()->GetFrame(), TRefSystemFactory::Instance().FrameById(13));
    EXPECT_EQ(active.GetPosition()->GetStatusKind(), 9);

    const TSpatialPoint& passive = fProject->GetPassivePointFile().GetPointList()[0];
    ASSERT_NE(passive.GetPosition(), nullptr);
    ASSERT_NE(passive.GetPosition()->GetFrame(), nullptr);
    EXPECT_EQ(passive.GetPosition()->GetFrame()->GetName(), "Local Reference Frame");
}

// Everything the reading leaves in a project about the passive file, as text.
std::string ReadingOutcome(const TProject& project) {
    std::string text = project.GetErrorText() + "|";
    for (const TWarning& warning : project.GetWarnings().Get()) {
        text += warning.fCode + ":" + warning.fMessage + "|";
    }
    const TPointFile& file = project.GetPassivePointFile();
    text += std::to_string(file.GetPointCount()) + " " + std::to_string(file.GetNameWidth()) + "\n";
    for (const TSpatialPoint& point : file.GetPointList()) {
        const TSpatialPosition* position = point.GetPosition();
        text += point.GetNameText() + "|" + std::to_string(point.GetName().GetTagNumber()) + "|" +
                point.GetName().GetTagText() + "|" + std::to_string(point.GetTagValue()) + "|" +
                point.GetDescription() + "|" + point.GetRemark() + "|" +
                std::to_string(point.GetState()) + "|";
        if (position != nullptr) {
            const TPositionVector& vector = position->GetVector();
            text += std::to_string(vector.IsDefined()) + " " +
                    std::to_string(position->GetStatusKind());
            for (int c = 0; c < 3; ++c) {
                char number[64];
                // 17 significant digits tell any two doubles apart, so even a coordinate that
                // differs in its last bit changes the text.
                std::snprintf(number, sizeof number, " %.17g", vector.GetComponent(c));
                text += number;
            }
        }
        text += "\n";
    }
    return text;
}

// A large file is read in parts of whole lines, on worker threads, and applied in file order;
// a line longer than a part is read on its own. However the file is cut into parts (a part of
// one byte reads every line on its own) and however many workers read them, the reader's own
// or those of a pool that every reading here shares, the points, descriptions, duplicates,
// line numbers and messages are those of reading it line by line, in every frame the keywords
// choose (the workers store positions into one frame at once).
TEST_F(TReadingFixture, ReadsInPartsOnWorkerThreadsAsLineByLine) {
    // 400 record shapes in a cycle of 13: comments, blank lines, faulty coordinates, repeated
    // names, marks without a name, too much text, and lines far longer than the smaller parts.
    // This gives every boundary a part can fall on.
    std::string body;
    for (int i = 0; i < 400; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 13) {
        case 0:
            body += "% a comment  with\twords " + n + "\n";
            break;
        case 1:
            body += "\n   \n";
            break;
        case 2:
            body += "P" + n + " 1.5 x" + n + " 3 $7 8\n"; // an invalid coordinate
            break;
        case 3:
            // The name is half the index, so it may repeat an earlier point. The CRLF line end in
            // a file that otherwise uses LF tests line ends that mix.
            body += "P" + std::to_string(i / 2) + " 4 5 6 # given again\r\n";
            break;
        case 4:
            body += "!% remark only " + n + "\n"; // no name: SpPt and a message
            break;
        case 5:
            // A doubt mark glued to the name, a tab as separator and extra words after z: one
            // record with both a state and a message.
            body += "?Q" + n + "\t10 20 30 too much\n";
            break;
        case 6:
            // Longer than the parts of 7, 64 and 500 bytes, so the rule that an oversized line is
            // read on its own applies here.
            body += "% a long comment " + std::string(3000, 'w') + "\n";
            break;
        case 7:
            // A z of 2000 zeros before 9.25, followed by a tag without a value, on a line longer
            // than most of the part sizes.
            body += "LONG" + n + " 1 2 " + std::string(2000, '0') + "9.25 $ 3 bolt\n";
            break;
        case 8:
            body += "R" + n + " 1 2\n"; // two coordinates
            break;
        default:
            body += "P" + n + " " + n + ".125 " + std::to_string(2 * i) + " -" + n +
                    " $1.5 12 pillar top % remark " + n + "\n";
            break;
        }
    }
    body += "LAST 1 2 3"; // no line feed at the end

    // The shared pool must really have two threads; otherwise the pool readers below would test
    // nothing beyond the calling thread.
    TWorkerPool pool(2);
    ASSERT_EQ(pool.ThreadCount(), 2U);
    for (const char* keyword : {"*OLOC", "*DUV", "*SPHE", "*RS2K"}) {
        SCOPED_TRACE(keyword);
        const std::string passive = keyword + ("\n" + body);
        // With `workers` the pool's threads read the parts, else `threads` of the reader's own.
        const auto outcome = [&](std::size_t partSize, std::size_t threads, TWorkerPool* workers) {
            // Each call builds its own project and rewrites site.PAS, so no outcome carries state
            // from an earlier reading.
            TProject project;
            TFileLocation location;
            location.SetName(fDirectory.Write("site.PAS", passive));
            project.GetPassivePointFile().SetLocation(location);
            if (workers != nullptr) {
                TInputReader(project, partSize, *workers).ReadPassiveFile();
            } else {
                TInputReader(project, partSize, threads).ReadPassiveFile();
            }
            return ReadingOutcome(project);
        };
        // Parts of one byte with no threads give the line-by-line reading that every other
        // combination must equal.
        const std::string lineByLine = outcome(1, 0, nullptr);
        EXPECT_NE(lineByLine.find("line number 5 : The <y> coordinate is not valid"),
                  std::string::npos)
            << lineByLine.substr(0, 2000);
        const struct {
            const char* what;
            std::size_t threads;
            TWorkerPool* workers;
        } readers[] = {{"on the calling thread", 0, nullptr},
                       {"by 2 workers of its own", 2, nullptr},
                       {"by the 2 workers of the shared pool", 0, &pool}};
        // From parts smaller than most lines up to the whole file as one part, each read on the
        // calling thread, by the reader's own workers and by the shared pool.
        for (const std::size_t partSize : {std::size_t(7), std::size_t(64), std::size_t(500),
                                           std::size_t(4096), passive.size()}) {
            for (const auto& reader : readers) {
                SCOPED_TRACE("parts of " + std::to_string(partSize) + " bytes read " + reader.what);
                EXPECT_EQ(outcome(partSize, reader.threads, reader.workers), lineByLine);
            }
        }
    }
}

TEST_F(TReadingFixture, ReadsDescriptionsStatesTagsAndRemarks) {
    // The comment lines "first  words" and "second" are collected in front of P1, and the blank
    // line between them does not break the run. The lone "%" line before P3 adds nothing, and the
    // comment after the last record has no record to attach to.
    const std::string passive = "% first  words\n"
                                "\n"
                                "#second\n"
                                "P1 1 2 3 $0.5 12 abc def % note\n"
                                "!P2 4 5 6\n"
                                "%   \n"
                                "  ? P3 7 8 9 # why\n"
                                "P1 9 9 9\n"
                                "A-rather-long-name 1 2 3\n"
                                "% dropped after the last record\n";
    for (const char* lineEnd : kLineEnds) {
        SCOPED_TRACE(lineEnd[0] == '\r' ? "CRLF" : "LF");
        ASSERT_EQ(Read(kActive, passive, lineEnd), 0) << fProject->GetErrorText();
        const TPointFile& file = fProject->GetPassivePointFile();
        const TSpatialPointList& list = file.GetPointList();
        ASSERT_EQ(list.Size(), 4U) << "the second P1 is refused without a message";
        EXPECT_EQ(file.GetPointCount(), 4);

        // The words of comment lines are joined with single blanks, each word followed by one, so
        // the doubled blank in "first  words" is not kept.
        const TSpatialPoint& p1 = list[0];
        EXPECT_EQ(p1.GetNameText(), "P1");
        // The description text shows that a "#" line before a record counts as a comment, in the
        // same way as a "%" line.
        EXPECT_EQ(p1.GetDescription(), "first words second ");
        EXPECT_EQ(p1.GetState(), 0);
        EXPECT_DOUBLE_EQ(p1.GetTagValue(), 0.5);
        EXPECT_EQ(p1.GetName().GetTagNumber(), 12);
        EXPECT_EQ(p1.GetName().GetTagText(), "abc def ");
        EXPECT_EQ(p1.GetRemark(), "note ");
        EXPECT_DOUBLE_EQ(p1.GetPosition()->GetVector().GetX().GetValue(), 1.0)
            << "the first P1 stays";

        EXPECT_EQ(list[1].GetNameText(), "P2");
        // A leading "!" gives state 1 and "?" gives state 2, even after leading blanks and with a
        // blank before the name. A record without a mark gets 0.
        EXPECT_EQ(list[1].GetState(), 1);
        EXPECT_EQ(list[1].GetDescription(), "");
        EXPECT_EQ(list[2].GetNameText(), "P3");
        EXPECT_EQ(list[2].GetState(), 2);
        EXPECT_EQ(list[2].GetDescription(), "") << "a mark with blanks adds nothing";
        EXPECT_EQ(list[2].GetRemark(), "why ");
        EXPECT_EQ(list[3].GetDescription(), "");
        EXPECT_DOUBLE_EQ(list[3].GetTagValue(), -1.0);
        EXPECT_EQ(list[3].GetName().GetTagNumber(), -1);

        // The widest passive name, "A-rather-long-name", is 18 characters. The active file reports
        // 7 although its only name is P1.
        EXPECT_EQ(file.GetNameWidth(), 18);
        EXPECT_EQ(fProject->GetActivePointFile().GetNameWidth(), 7);
    }
}

} // namespace
} // namespace kelvo
