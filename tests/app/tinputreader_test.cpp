/*
 * Checks how a project reads its active and passive point files: the header with title, tolerance
 * and scale flag, the keyword lines for precision and frame, the point records with their
 * descriptions, states, tags and remarks, and the messages and result codes for faulty, missing or
 * undefined files. Most tests hand the two file texts and a line end to the fixture's Read, then
 * look at fProject. Each table of cases runs once per line end, so CRLF files must give exactly
 * what LF files give. The result codes seen are 0 when clean, 3 for an active fault, 1 for a
 * passive fault, and 4 and 2 for an undefined active or passive file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "points/tspatialpoint.h"
#include "registry/trefsystemfactory.h"
#include "tproject.h"
#include "treadingfixture.h"

namespace kelvo {
namespace {

// Tests loop over both conventions and give each one to Read as its third argument.
const char* const kLineEnds[] = {"\n", "\r\n"};

// A valid passive file for tests that only look at the active side.
const std::string kPassive = "P1 1 2 3\nP2 4 5 6\n";
// The smallest valid active file: a title, a tolerance and one record.
const std::string kActive = "Title\n0.05\nP1 1 2 3\n";

// One case: a label for the trace, both file texts, the expected result code and the whole
// expected error text, which is empty when clean.
struct TMessageCase {
    const char* what;
    std::string active;
    std::string passive;
    int result;
    std::string errorText;
};

// Every message of reading, with its heading and result code, for both line end conventions.
TEST_F(TReadingFixture, ReportsEveryFaultyLineWithItsNumber) {
    // The two headings differ in the case of "Reading", and the full text is compared, so that
    // difference is checked too.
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
    };
    for (const char* lineEnd : kLineEnds) {
        for (const TMessageCase& c : cases) {
            // The label names the case and the line end, so a failure shows which of the two runs
            // broke.
            SCOPED_TRACE(std::string(c.what) + (lineEnd[0] == '\r' ? " (CRLF)" : " (LF)"));
            EXPECT_EQ(Read(c.active, c.passive, lineEnd), c.result);
            // Each Read leaves fProject holding that case's error text, which is compared whole.
            EXPECT_EQ(fProject->GetErrorText(), c.errorText);
        }
    }
}

// Each check uses a fresh TProject, so an error text from one check cannot carry into the next.
TEST_F(TReadingFixture, ReportsFilesThatCannotBeReadOrAreNotDefined) {
    TProject project;
    TFileLocation missing;
    missing.SetName(fDirectory / "missing.ACT");
    TFileLocation present;
    present.SetName(fDirectory.Write("site.PAS", kPassive));
    // A location never given a name counts as not defined, which is a separate case from a named
    // file that is missing.
    const TFileLocation unnamed;

    // The active file is checked first: a missing active file gives 3 even though the passive file
    // is present.
    EXPECT_EQ(project.ReadInputs(missing, present), 3);
    EXPECT_EQ(project.GetErrorText(),
              "Error reading the active file: \nNo input file to open, check the path\n");

    TProject unnamedActive;
    EXPECT_EQ(unnamedActive.ReadInputs(unnamed, present), 4);
    EXPECT_EQ(unnamedActive.GetErrorText(), "Parameters of the active file are not defined. \n");

    TFileLocation active;
    active.SetName(fDirectory.Write("site.ACT", kActive));
    TProject unnamedPassive;
    // An undefined passive file gives 2 with no heading, even though the active file reads
    // cleanly.
    EXPECT_EQ(unnamedPassive.ReadInputs(active, unnamed), 2);
    EXPECT_EQ(unnamedPassive.GetErrorText(), "Parameters of the passive file are not defined. \n");

    TProject missingPassive;
    EXPECT_EQ(missingPassive.ReadInputs(active, missing), 1);
    EXPECT_EQ(missingPassive.GetErrorText(),
              "Error Reading the passive file: \nNo input file to open, check the path\n");
}

// One header case: the header text and the title, tolerance and scale flag it must give.
struct THeaderCase {
    std::string header;
    std::string title;
    double tolerance;
    int scaleFixed;
};

// Leading blanks of the title are dropped but trailing ones are kept. A blank or comment-only
// title line gives "No Title", and a blank line before the tolerance is skipped. Any word after
// the tolerance, even "%", sets the scale flag to 1, while a trailing tab leaves it 0. A
// 300-character title is cut to its first 256.
TEST_F(TReadingFixture, TakesTitleToleranceAndScaleFlagFromTheHeader) {
    const std::string longTitle(300, 't');
    const std::vector<THeaderCase> cases = {
        {"Title\n0.05\n", "Title", 0.05, 0},
        {"   Site A, 2026  \n  0.05   \n", "Site A, 2026  ", 0.05, 0},
        {"\n0.05\n", "No Title", 0.05, 0},
        {"% comment\n   \n0.05\n", "No Title", 0.05, 0},
        {"Title\n0.05 fixed\n", "Title", 0.05, 1},
        {"Title\n0.05  %\n", "Title", 0.05, 1},
        {"Title\n0.05\t\n", "Title", 0.05, 0},
        {"Title\n\n  1.5e-2\n", "Title", 0.015, 0},
        {longTitle + "\n0.25\n", longTitle.substr(0, 256), 0.25, 0},
    };
    for (const char* lineEnd : kLineEnds) {
        for (const THeaderCase& c : cases) {
            SCOPED_TRACE(c.header + (lineEnd[0] == '\r' ? " (CRLF)" : " (LF)"));
            // Every header is followed by one record, so the point count must be 1 and shows that
            // the header did not consume it.
            ASSERT_EQ(Read(c.header + "P1 1 2 3\n", kPassive, lineEnd), 0)
                << fProject->GetErrorText();
            EXPECT_EQ(fProject->GetTitle(), c.title);
            EXPECT_DOUBLE_EQ(fProject->GetTolerance(), c.tolerance);
            EXPECT_EQ(fProject->GetScaleFixed(), c.scaleFixed);
            EXPECT_EQ(fProject->GetActivePointFile().GetPointCount(), 1);
        }
    }
    // The result is not checked here; an empty active file only has to leave the title "end of
    // file".
    Read("", kPassive);
    EXPECT_EQ(fProject->GetTitle(), "end of file");
}

// Values 0 to 7 are kept and blanks around the value are allowed. 8, 9, -1 and an empty value give
// 5, as does a file without *PREC. The passive file takes the active file's precision, and the
// transform list stays at 7 in every case.
TEST_F(TReadingFixture, MapsThePrecisionOfTheActiveAndPassiveFiles) {
    struct TCase {
        std::string value;
        int precision;
    };
    for (const TCase& c :
         {TCase{"0", 0}, TCase{"4", 4}, TCase{"5", 5}, TCase{"6", 6}, TCase{"7", 7}, TCase{"8", 5},
          TCase{"9", 5}, TCase{"-1", 5}, TCase{"", 5}, TCase{"  3  ", 3}}) {
        SCOPED_TRACE("*PREC " + c.value);
        ASSERT_EQ(Read("T\n1\n*PREC " + c.value + "\nP1 1 2 3\n", kPassive), 0)
            << fProject->GetErrorText();
        EXPECT_EQ(fProject->GetActivePointFile().GetPrecision(), c.precision);
        EXPECT_EQ(fProject->GetPassivePointFile().GetPrecision(), c.precision);
        EXPECT_EQ(fProject->GetTransformList().GetPrecision(), 7);
    }
    ASSERT_EQ(Read(kActive, kPassive), 0);
    EXPECT_EQ(fProject->GetActivePointFile().GetPrecision(), 5);
    EXPECT_EQ(fProject->GetPassivePointFile().GetPrecision(), 5);
}

// With no keyword the code is 9; *DUV gives 7, *SPHE 8 and *RS2K 5, and the last keyword wins:
// "*DUV\n*OLOC" gives 9. A passive file without keywords takes the active file's code, for example
// 7 from "*DUV". The transform list always takes the passive code.
TEST_F(TReadingFixture, FrameKeywordsSetTheFramesOfThePointFiles) {
    struct TCase {
        std::string activeKeywords;
        std::string passiveKeywords;
        int active, passive, transform; // frame codes; kind 0 for code 9, else 2
    };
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
            EXPECT_EQ(files[i]->GetCoordinateKind(), codes[i] == 9 ? 0 : 2) << "file " << i;
            EXPECT_EQ(files[i]->GetFrame(), nullptr) << "the point files stay unresolved";
        }
    }
}

// The files keep no resolved frame, yet each point's position is given a frame: 13 from the
// factory under *DUV, and the local frame under *OLOC.
TEST_F(TReadingFixture, PointsAreReadInTheFrameOfTheirFile) {
    ASSERT_EQ(Read("T\n1\n*DUV\nP1 600000 200000 400\n", "*OLOC\nP1 1 2 3\n"), 0)
        << fProject->GetErrorText();
    const TSpatialPoint& active = fProject->GetActivePointFile().GetPointList()[0];
    ASSERT_NE(active.GetPosition(), nullptr);
    EXPECT_EQ(active.GetPosition()->GetFrame(), TRefSystemFactory::Instance().FrameById(13));
    EXPECT_EQ(active.GetPosition()->GetStatusKind(), 9);

    const TSpatialPoint& passive = fProject->GetPassivePointFile().GetPointList()[0];
    ASSERT_NE(passive.GetPosition(), nullptr);
    ASSERT_NE(passive.GetPosition()->GetFrame(), nullptr);
    EXPECT_EQ(passive.GetPosition()->GetFrame()->GetName(), "Local Reference Frame");
}

// Comment lines, marked by % or #, gather into the next record's description as
// single-blank-separated words ending in a blank, across a blank line; the next record starts
// empty again. In "$0.5 12 abc def % note", $ gives the tag value, the following integer the tag
// number, the remaining words the tag text, and % the remark. "!" gives state 1 and "?" state 2,
// even after blanks. A record without tags gets -1 for both.
TEST_F(TReadingFixture, ReadsDescriptionsStatesTagsAndRemarks) {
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
        // Four records are kept: the repeated P1 is dropped and the comment after the last record
        // is ignored.
        ASSERT_EQ(list.Size(), 4U) << "the second P1 is refused without a message";
        EXPECT_EQ(file.GetPointCount(), 4);

        const TSpatialPoint& p1 = list[0];
        EXPECT_EQ(p1.GetNameText(), "P1");
        EXPECT_EQ(p1.GetDescription(), "first words second ");
        EXPECT_EQ(p1.GetState(), 0);
        EXPECT_DOUBLE_EQ(p1.GetTagValue(), 0.5);
        EXPECT_EQ(p1.GetName().GetTagNumber(), 12);
        EXPECT_EQ(p1.GetName().GetTagText(), "abc def ");
        EXPECT_EQ(p1.GetRemark(), "note ");
        EXPECT_DOUBLE_EQ(p1.GetPosition()->GetVector().GetX().GetValue(), 1.0)
            << "the first P1 stays";

        EXPECT_EQ(list[1].GetNameText(), "P2");
        EXPECT_EQ(list[1].GetState(), 1);
        EXPECT_EQ(list[1].GetDescription(), "");
        EXPECT_EQ(list[2].GetNameText(), "P3");
        EXPECT_EQ(list[2].GetState(), 2);
        EXPECT_EQ(list[2].GetDescription(), "") << "a mark with blanks adds nothing";
        EXPECT_EQ(list[2].GetRemark(), "why ");
        EXPECT_EQ(list[3].GetDescription(), "");
        EXPECT_DOUBLE_EQ(list[3].GetTagValue(), -1.0);
        EXPECT_EQ(list[3].GetName().GetTagNumber(), -1);

        // The width follows the longest name, 18 here; the active file's only name, P1, still
        // gives 7.
        EXPECT_EQ(file.GetNameWidth(), 18);
        EXPECT_EQ(fProject->GetActivePointFile().GetNameWidth(), 7);
    }
}

} // namespace
} // namespace kelvo
