// A run from two point tables (--new, --old): the examples exported in the forms spreadsheets
// give them run to the project run's result files, and faulty tables and coordinate reference
// systems end the run with their message and exit code before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "examplefiles.h"

namespace kelvo {
namespace {

using testing::TInputFile;
using testing::TInputRecord;

// One form of a table: its separator, decimal mark, byte-order mark, line ends and the header
// names a program of that kind writes (name, x, y, third, tag value, tag number).
struct TForm {
    // Only labels failures through SCOPED_TRACE; the table itself never contains it.
    const char* name;
    // Written between every two cells of a row, the header and the sigma columns included, and
    // never before the first cell.
    char separator;
    // When set, every '.' in the coordinate, tag and sigma cells becomes ','. The name cell and
    // the header are left as they are.
    bool decimalComma;
    // When set, the three UTF-8 byte-order-mark bytes come before the first header name, on the
    // same line.
    bool byteOrderMark;
    // When set, every line ends in "\r\n" instead of "\n", the header line included.
    bool crlf;
    // The six names in the order the cells of each row are written. The sigma headers sx, sy and
    // sz are added after them and are the same in every form.
    const char* header[6];
};
// Each example runs once per form. The "CRLF" form uses ';' with decimal points, so a ';'
// separator is tested both with and without decimal commas.
const TForm kForms[] = {
    {"comma", ',', false, false, false, {"Name", "X", "Y", "Z", "Tag", "Tag number"}},
    {"semicolon with decimal commas",
     ';',
     true,
     false,
     false,
     {"nom", "est", "nord", "altitude", "tag", "tag number"}},
    {"tab",
     '\t',
     false,
     false,
     false,
     {"Point", "Easting", "Northing", "Height", "Tag value", "Tag_number"}},
    {"UTF-8 with a byte-order mark",
     ',',
     false,
     true,
     false,
     {"point", "e", "n", "h", "tag", "tagnumber"}},
    {"CRLF",
     ';',
     false,
     false,
     true,
     {"ID", "x [m]", "y [m]", "elevation (m)", "tag", "tag number"}},
};

// The standard deviations of the sigma file's lines of one system, by name: three texts.
using TSigmaLines = std::map<std::string, std::vector<std::string>>;

// Each line is split at whitespace into a name, a system and any values. Lines of another system
// are skipped, and a later line of the same name replaces an earlier one. A file that cannot be
// opened gives an empty map, because the first getline already fails.
TSigmaLines ReadSigmaLines(const std::string& path, const std::string& system) {
    TSigmaLines lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        std::string name;
        std::string which;
        std::vector<std::string> values;
        fields >> name >> which;
        for (std::string value; fields >> value;) {
            values.push_back(value);
        }
        if (which == system) {
            // Two values become three by repeating the first for sx and sy, so "0.003 0.006" gives
            // {"0.003", "0.003", "0.006"}. Any other count is kept as it is.
            lines[name] = values.size() == 2
                              ? std::vector<std::string>{values[0], values[0], values[1]}
                              : values;
        }
    }
    return lines;
}

// The records of a point file as a table of this form; with sigma columns when lines are given.
std::string Table(const TInputFile& file, const TForm& form, const TSigmaLines* sigmas) {
    const std::string end = form.crlf ? "\r\n" : "\n";
    // Takes a copy and swaps every '.' for ',' in the decimal-comma form, so "1234.5678" gives
    // "1234,5678".
    const auto number = [&form](std::string text) {
        if (form.decimalComma) {
            std::replace(text.begin(), text.end(), '.', ',');
        }
        return text;
    };
    // The byte-order mark is put before the header names, so the reader has to strip it before it
    // can recognise the first column.
    std::string table = form.byteOrderMark ? "\xEF\xBB\xBF" : "";
    for (int c = 0; c < 6; ++c) {
        table += (c > 0 ? std::string(1, form.separator) : "") + form.header[c];
    }
    // The sigma headers are written only when lines are given. Without them every row has exactly
    // six fields.
    if (sigmas != nullptr) {
        for (const char* name : {"sx", "sy", "sz"}) {
            table += form.separator + std::string(name);
        }
    }
    table += end;
    for (const TInputRecord& record : file.records) {
        // A mark character that is set is written directly before the name, in the same cell. It
        // is not passed through the decimal-comma swap.
        table += (record.mark != '\0' ? std::string(1, record.mark) : "") + record.name;
        // The coordinates are the record's texts as they stand in the point file, not parsed
        // numbers. The cells therefore keep the file's digits and only have their decimal mark
        // swapped.
        for (const std::string& cell :
             {record.text[0], record.text[1], record.text[2], record.tagValue, record.tagNumber}) {
            table += form.separator + number(cell);
        }
        if (sigmas != nullptr) {
            // The lookup uses the bare name, without the mark.
            const auto found = sigmas->find(record.name);
            for (std::size_t c = 0; c < 3; ++c) {
                // A point with no sigma line gets three empty cells. Every row then keeps the
                // header's field count.
                table += form.separator + (found != sigmas->end() ? number(found->second[c]) : "");
            }
        }
        table += end;
    }
    return table;
}

std::string ExampleFile(const std::string& example, const std::string& file) {
    // Points into the source tree's examples. Tests only read from there and write their tables to
    // a temporary directory.
    return std::string(KELVO_SOURCE_DIR) + "/examples/" + example + "/" + file;
}

// The options that stand for the active file's header and keywords.
std::vector<std::string> HeaderOptions(const TInputFile& active) {
    std::ostringstream tolerance;
    // 17 significant digits are enough to print any double so that it reads back as the same
    // value.
    tolerance.precision(17);
    tolerance << active.tolerance;
    // The keyword's first character is dropped and the rest lowercased, so "xDUV" gives "duv" for
    // --frame.
    std::string keyword = active.frameKeyword.substr(1);
    std::transform(keyword.begin(), keyword.end(), keyword.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::vector<std::string> options = {
        "--title", active.title, "--tolerance", tolerance.str(),
        "--frame", keyword,      "--decimals",  std::to_string(active.precision)};
    // Only a fixed scale gets an option. Otherwise the program's default holds.
    if (active.scaleFixed) {
        options.push_back("--fixed-scale");
    }
    return options;
}

// Each example's points as tables of every form give the project run's listing, punch file
// and coordinates file (its expected files), but for the date line; the weighted example's
// sigma file becomes the tables' sigma columns.
TEST(PointTablesTest, TheExamplesAsTablesGiveTheProjectRunsResultFiles) {
    for (const char* example : {"oloc", "duv", "sphe", "rs2k", "weighted"}) {
        const TInputFile active = testing::ReadInputFile(ExampleFile(example, "site.ACT"), true);
        const TInputFile passive = testing::ReadInputFile(ExampleFile(example, "site.PAS"), false);
        const bool weighted = std::string(example) == "weighted";
        // The sigma file is read for every example, but its lines reach the tables only for the
        // weighted one.
        const TSigmaLines newSigmas = ReadSigmaLines(ExampleFile(example, "site.sig"), "new");
        const TSigmaLines oldSigmas = ReadSigmaLines(ExampleFile(example, "site.sig"), "old");
        for (const TForm& form : kForms) {
            SCOPED_TRACE(std::string(example) + ", " + form.name);
            // Each form gets a new directory, so result files left by one form cannot pass the
            // comparison for the next.
            TTempDirectory directory;
            std::vector<std::string> arguments = HeaderOptions(active);
            if (weighted) {
                // In the weighted example the sigma options are given together with the sigma
                // columns of the tables.
                arguments.insert(arguments.end(), {"--sigma-new", "5,10", "--sigma-old", "15"});
            }
            // The result files are named after the --new table and written beside it. That is why
            // new.KLV and the others are read from the temporary directory.
            arguments.insert(
                arguments.end(),
                {"--new",
                 directory.Write("new.csv", Table(active, form, weighted ? &newSigmas : nullptr)),
                 "--old",
                 directory.Write("old.csv",
                                 Table(passive, form, weighted ? &oldSigmas : nullptr))});
            const testing::TMainRun run = testing::RunMain(arguments);
            ASSERT_EQ(run.result, 0) << run.out << run.err;
            // The JSON report and the plot are not compared. The date line is dropped from both
            // sides before each comparison.
            for (const char* extension : {"KLV", "PUN", "COO"}) {
                EXPECT_EQ(testing::WithoutDate(
                              TTempDirectory::Read(directory / ("new." + std::string(extension)))),
                          testing::WithoutDate(TTempDirectory::Read(
                              ExampleFile(example, std::string("expected/site.") + extension))))
                    << extension;
            }
        }
    }
}

// The example in national coordinate reference systems, run as the README gives it (and
// tools/update_expected_outputs.sh), gives its expected files: the new CRS's coordinates in the
// coordinates file, the listing naming both CRSs and the local frame of the computation.
TEST(PointTablesTest, TheNationalExampleGivesItsExpectedFiles) {
    TTempDirectory directory;
    // The national tables are copied into the temporary directory, so the result files land there
    // and not among the expected files.
    const testing::TMainRun run = testing::RunMain(
        {"--new",
         directory.Write("new.csv", TTempDirectory::Read(ExampleFile("national", "new.csv"))),
         "--old",
         directory.Write("old.csv", TTempDirectory::Read(ExampleFile("national", "old.csv"))),
         "--crs-new", "EPSG:25832", "--crs-old", "EPSG:31467", "--tolerance", "0.05", "--sigma-new",
         "3,6", "--sigma-old", "5,10", "--title",
         "Karlsruhe north, DHDN Gauss-Kruger 1994 against ETRS89 UTM 2026"});
    // ASSERT stops the test here, so a failed run does not add three comparison failures for files
    // that are missing.
    ASSERT_EQ(run.result, 0) << run.out << run.err;
    for (const char* extension : {"KLV", "PUN", "COO"}) {
        EXPECT_EQ(testing::WithoutDate(
                      TTempDirectory::Read(directory / ("new." + std::string(extension)))),
                  testing::WithoutDate(TTempDirectory::Read(
                      ExampleFile("national", std::string("expected/new.") + extension))))
            << extension;
    }
}

// A faulty table or CRS ends the run with its message and exit code, and nothing is written.
TEST(PointTablesTest, FaultyTablesAndSystemsEndTheRunBeforeAnythingIsWritten) {
    struct TCase {
        const char* what;
        std::string newTable;
        std::string oldTable;
        std::vector<std::string> options;
        // 64 marks option errors, whose message is checked in the standard error. Every other code
        // is checked in the standard output.
        int exitCode;
        std::string message; // in the standard output, or the error for 64
    };
    // A comma-separated table of four points in x, y and z, with D raised by 10.
    const std::string plane = "name,x,y,z\nA,0,0,0\nB,100,0,0\nC,0,100,0\nD,100,100,10\n";
    // The same four points in a semicolon-separated table with e, n and h headers, in UTM-sized
    // numbers.
    const std::string utm = "name;e;n;h\nA;500000;5400000;100\nB;500100;5400000;100\n"
                            "C;500000;5400100;100\nD;500100;5400100;110\n";
    // Rows are counted from 1 with the header as row 1, so in the second case B, the second data
    // row, is reported as row 3.
    const TCase cases[] = {
        {"a column missing",
         "name,x,z\nA,1,2\n",
         plane,
         {},
         3,
         "new table \"DIR/new.csv\", row 1: no column for y (y, n, north, northing or nord)\n"},
        {"an unreadable number in the old table",
         plane,
         "name,x,y,z\nA,0,0,0\nB,1OO,0,0\n",
         {},
         1,
         "old table \"DIR/old.csv\", row 3, column \"x\": \"1OO\" is not a number\n"},
        {"a row of too few fields",
         "name;x;y;z\nA;1;2;3\nB;1;2\n",
         plane,
         {},
         3,
         "new table \"DIR/new.csv\", row 3: 3 fields where the header has 4\n"},
        {"a name Latin-1 cannot hold",
         "name,x,y,z\n\xE2\x82\xAC"
         "1,1,2,3\n",
         plane,
         {},
         3,
         "new table \"DIR/new.csv\", row 2, column \"name\": the name \"\xE2\x82\xAC"
         "1\" has a "
         "character that Latin-1, the result files' encoding, cannot hold\n"},
        {"a CRS PROJ does not know",
         utm,
         utm,
         {"--crs-new", "EPSG:99999", "--crs-old", "EPSG:25832"},
         1,
         "--crs-new \"EPSG:99999\": proj_create: crs not found\n"},
        {"a vertical CRS alone",
         utm,
         utm,
         {"--crs-new", "EPSG:5773", "--crs-old", "EPSG:25832"},
         1,
         "--crs-new \"EPSG:5773\": it is a vertical CRS only: give it with a horizontal one "
         "(EPSG:25832+7837)\n"},
        {"a geoid grid not installed",
         utm,
         utm,
         {"--crs-new", "EPSG:25832+7837", "--crs-old", "EPSG:25832"},
         1,
         "--crs-new \"EPSG:25832+7837\": its heights need the grid GCG2016.txt, which is not "
         "installed"},
        {"a point outside the projection's domain",
         utm,
         "name;e;n;h\nA;500000;5400000;100\nB;1e9;5400000;100\n",
         {"--crs-new", "EPSG:25832", "--crs-old", "EPSG:25832"},
         1,
         "old table \"DIR/old.csv\", row 3: point B does not convert from --crs-old "
         "\"EPSG:25832\" (ETRS89 / UTM zone 32N): Point outside of projection domain\n"},
        {"a latitude beyond 90 degrees",
         "name,lat,lon,h\nA,91,7,100\n",
         utm,
         {"--crs-new", "EPSG:4937", "--crs-old", "EPSG:25832"},
         1,
         "new table \"DIR/new.csv\", row 2: point A does not convert from --crs-new "
         "\"EPSG:4937\" (ETRS89): a latitude beyond 90 degrees\n"},
        {"x and y for a geographic CRS",
         utm,
         utm,
         {"--crs-new", "EPSG:4937", "--crs-old", "EPSG:25832"},
         3,
         "new table \"DIR/new.csv\", row 1: no column for the longitude (lon, long or "
         "longitude)\n"},
        {"--frame with CRSs",
         plane,
         plane,
         {"--frame", "duv", "--crs-new", "EPSG:4937", "--crs-old", "EPSG:4937"},
         64,
         "option '--frame' does not go with '--crs-new' and '--crs-old'"},
        {"no tolerance",
         plane,
         plane,
         {"--no-tolerance"},
         64,
         "a run from tables needs --tolerance"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDirectory directory;
        const std::string newTable = directory.Write("new.csv", c.newTable);
        const std::string oldTable = directory.Write("old.csv", c.oldTable);
        std::vector<std::string> arguments = {"--new", newTable, "--old", oldTable};
        // The "no tolerance" case is recognised by its whole options list. Its run gets neither
        // --tolerance nor that option, only --new and --old.
        if (c.options != std::vector<std::string>{"--no-tolerance"}) {
            // --tolerance comes before the case's own options.
            arguments.insert(arguments.end(), {"--tolerance", "0.05"});
            arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        }
        const testing::TMainRun run = testing::RunMain(arguments);
        EXPECT_EQ(run.result, c.exitCode) << run.out << run.err;
        std::string message = c.message;
        // Every "DIR" placeholder in the expected message becomes the temporary directory's path.
        for (std::size_t at = message.find("DIR"); at != std::string::npos;
             at = message.find("DIR")) {
            message.replace(at, 3, directory.Path());
        }
        // Only containment is checked, so messages written without a final newline still match
        // when more text follows them.
        EXPECT_NE((c.exitCode == 64 ? run.err : run.out).find(message), std::string::npos)
            << run.out << run.err;
        // Nothing was written: only the two tables are left in the directory.
        EXPECT_EQ(directory.Entries(), (std::set<std::string>{"new.csv", "old.csv"}));
    }
}

} // namespace
} // namespace kelvo
