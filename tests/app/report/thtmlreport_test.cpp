// The report for people (--report): when it is written, the escaping of Latin-1 names and
// titles, the cut of the carried points after THtmlReport::kMaxCarriedRows rows, a failed
// run's report, a report that cannot be written, and result files unchanged by the option.
// What a browser makes of the report is tested by tests/app/report/browser/htmlreport.py.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "app/tmainrun.h"
#include "app/ttempdirectory.h"
#include "report/thtmlreport.h"
#include "tutf8.h"

namespace kelvo {
namespace {

using testing::RunMain;
using TRun = testing::TMainRun;

// The title of the project below, and the name of its first point.
const std::string kTitle = "R\xE9seau <Nord> & 'Sud'";
const std::string kFirst = "A<&\xE9";

// A project in the directory (the active file with kTitle, 0.05 m of tolerance and the
// records), the passive file with the old points; the project file's name.
std::string WriteProject(const TTempDirectory& directory, const std::string& records,
                         const std::string& passive) {
    const std::string site = directory / "site";
    directory.Write("site.ACT", kTitle + "\n0.05\n" + records);
    directory.Write("site.PAS", passive);
    return directory.Write("project.nam", site + "\nACT\n" + site + "\nPAS\n");
}

// Six points of a 100 m square with its centre and a point inside (old system), and the same
// in the new one but for millimetres, and C 0.2 m off, which the tolerance rejects; N"1 is
// carried.
std::string OldPoints() {
    return kFirst + " 0 0 0\nB 100 0 1\nC 100 100 2\nD 0 100 3\nE 50 50 10\nF 30 70 5\n" +
           "N\"1 60 40 4\n";
}
std::string NewPoints() {
    return kFirst + " 0 0 0.001\nB 100 0 1\nC 100.2 100 2\nD 0 100 3.001\nE 50 50 10\n" +
           "F 30 70 5\n";
}

// The rows of the body of the table with this id.
std::size_t BodyRows(const std::string& html, const std::string& id) {
    const std::size_t table = html.find("<table id=\"" + id + "\">");
    const std::size_t body = html.find("<tbody>", table);
    const std::size_t end = html.find("</tbody>", body);
    if (table == std::string::npos || body == std::string::npos || end == std::string::npos) {
        return 0;
    }
    std::size_t rows = 0;
    for (std::size_t at = html.find("<tr", body); at < end; at = html.find("<tr", at + 1)) {
        ++rows;
    }
    return rows;
}

TEST(HtmlReport, IsNamedLikeTheListing) {
    EXPECT_EQ(THtmlReport::FileName("/data/site.KLV"), "/data/site.html");
    EXPECT_EQ(THtmlReport::FileName("c:\\x\\a.dKLV"), "c:\\x\\a.dhtml");
}

TEST(HtmlReport, IsWrittenWhenAskedForAfterTheInputsWereRead) {
    // The active file's records, whether --report is given, the exit code, and the parts the
    // report holds (none: no report).
    const struct {
        std::string records;
        bool report;
        int result;
        std::vector<std::string> parts;
    } cases[] = {
        {NewPoints(),
         true,
         0,
         {"<!DOCTYPE html>", "<html lang=\"fr\">", "<meta charset=\"utf-8\">",
          "R\xC3\xA9seau &lt;Nord&gt; &amp; &#39;Sud&#39;", ">A&lt;&amp;\xC3\xA9<", ">N&quot;1<",
          "<tr class=\"rejete\"><td class=\"t\">C</td>", "<svg ", "Avertissements"}},
        {NewPoints(), false, 0, {}},
        // Too few points left: the error report.
        {kFirst + " 0 0 0\nB 100 0 1\n",
         true,
         6,
         {"Le calcul a \xC3\xA9"
          "chou\xC3\xA9",
          "Solution Not found: Not enough point pairs", "<table id=\"table-actifs\">",
          ">A&lt;&amp;\xC3\xA9<", "<svg "}},
        // An active file that cannot be read.
        {"B 100 0\n", true, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        TTempDirectory directory;
        const std::string project = WriteProject(directory, c.records, OldPoints());
        const TRun run = RunMain(c.report ? std::vector<std::string>{"--report", project}
                                          : std::vector<std::string>{project});
        EXPECT_EQ(run.result, c.result);
        const std::string name = directory / "site.html";
        ASSERT_EQ(std::filesystem::exists(name), !c.parts.empty());
        if (c.parts.empty()) {
            continue;
        }
        const std::string html = TTempDirectory::Read(name);
        for (const std::string& part : c.parts) {
            EXPECT_NE(html.find(part), std::string::npos) << part;
        }
        // No raw Latin-1 byte, and the markup characters of the inputs never unescaped.
        EXPECT_EQ(html.find("A<&"), std::string::npos);
        EXPECT_EQ(html.find("\xE9s"), std::string::npos);
        EXPECT_EQ(html.find("<?xml"), std::string::npos);
        EXPECT_EQ(html.substr(html.size() - 8), "</html>\n");
        EXPECT_EQ(BodyRows(html, "table-residus"), c.result == 0 ? 6u : 0u);
    }
}

// The carried points stop after kMaxCarriedRows rows; a line then counts the others and names
// the files that hold them all.
TEST(HtmlReport, ListsTheFirstCarriedPointsAndCountsTheOthers) {
    const std::size_t max = THtmlReport::kMaxCarriedRows;
    const struct {
        std::size_t carried;
        const char* line; // null: no line
    } cases[] = {
        {max, nullptr},
        {max + 1, "\xE2\x80\xA6 et 1 autre point, "},
        {max + 1234, "\xE2\x80\xA6 et 1\xE2\x80\xAF"
                     "234 autres points, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.carried);
        TTempDirectory directory;
        std::string passive = "A 0 0 0\nB 100 0 1\nC 100 100 2\nD 0 100 3\nE 50 50 10\n";
        for (std::size_t i = 0; i < c.carried; ++i) {
            passive += "N" + std::to_string(i) + " " + std::to_string(i % 100) + " " +
                       std::to_string(i / 100) + " 1\n";
        }
        const std::string active =
            "A 0 0 0.001\nB 100 0 1\nC 100 100 2.001\nD 0 100 3\nE 50 50 10.002\n";
        const TRun run = RunMain({"--report", WriteProject(directory, active, passive)});
        ASSERT_EQ(run.result, 0) << run.err;
        const std::string html = TTempDirectory::Read(directory / "site.html");
        EXPECT_EQ(BodyRows(html, "table-transformes"), max);
        const std::string last = "<td class=\"t\">N" + std::to_string(max - 1) + "</td>";
        EXPECT_NE(html.find(last), std::string::npos);
        EXPECT_EQ(html.find("<td class=\"t\">N" + std::to_string(max) + "</td>"),
                  std::string::npos);
        const std::size_t line = html.find("<p class=\"reste\"");
        if (c.line == nullptr) {
            EXPECT_EQ(line, std::string::npos);
            continue;
        }
        ASSERT_NE(line, std::string::npos);
        EXPECT_GT(line, html.find(last));
        const std::string text = html.substr(line, html.find("</p>", line) - line);
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        EXPECT_NE(text.find("site.json"), std::string::npos) << text;
        EXPECT_NE(text.find("site.COO"), std::string::npos) << text;
    }
}

// The three tables of the common points stop after kMaxCommonRows rows each, as that of the
// carried points does (a million common points would make a page of hundreds of megabytes);
// a line after each counts the others.
TEST(HtmlReport, CutsTheTablesOfManyCommonPoints) {
    const std::size_t max = THtmlReport::kMaxCommonRows;
    TTempDirectory directory;
    std::string active;
    std::string passive;
    for (std::size_t i = 0; i < max + 2; ++i) {
        const std::string name = "P" + std::to_string(i);
        const std::string x = std::to_string(i % 100);
        const std::string y = std::to_string(i / 100);
        const std::string z = std::to_string(i % 7);
        passive += name + " " + x + " " + y + " " + z + "\n";
        active += name + " " + x + " " + y + " " + z + (i % 3 == 0 ? ".001" : "") + "\n";
    }
    const TRun run = RunMain({"--report", WriteProject(directory, active, passive)});
    ASSERT_EQ(run.result, 0) << run.err;
    const std::string html = TTempDirectory::Read(directory / "site.html");
    for (const char* table : {"residus", "tests", "erreurs"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(BodyRows(html, std::string("table-") + table), max);
        const std::size_t line = html.find(std::string("<p class=\"reste\" id=\"reste-") + table);
        ASSERT_NE(line, std::string::npos);
        const std::string text = html.substr(line, html.find("</p>", line) - line);
        EXPECT_NE(text.find("\xE2\x80\xA6 et 2 autres points, "), std::string::npos) << text;
        EXPECT_NE(text.find("site.KLV"), std::string::npos) << text;
    }
}

// File names reach the report as the system has them: a UTF-8 name (as names are on this
// platform) once, not converted again as if it were Latin-1; a name that is no UTF-8 (an
// overlong form of "/") read as Latin-1; the page is UTF-8 throughout.
TEST(HtmlReport, WritesFileNamesAsUtf8) {
    const struct {
        std::string stem;
        std::string shown;
    } cases[] = {{"C\xC3\xB4te", "C\xC3\xB4te"}, {"x\xC0\xAF", "x\xC3\x80\xC2\xAF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        TTempDirectory directory;
        std::string passive = "A 0 0 0\nB 100 0 1\nC 100 100 2\nD 0 100 3\nE 50 50 10\n";
        for (std::size_t i = 0; i <= THtmlReport::kMaxCarriedRows; ++i) {
            passive += "N" + std::to_string(i) + " " + std::to_string(i % 100) + " " +
                       std::to_string(i / 100) + " 1\n";
        }
        directory.Write(c.stem + ".ACT", kTitle + "\n0.05\nA 0 0 0.001\nB 100 0 1\n"
                                                  "C 100 100 2.001\nD 0 100 3\nE 50 50 10.002\n");
        directory.Write(c.stem + ".PAS", passive);
        const std::string site = directory / c.stem;
        const TRun run = RunMain(
            {"--report", directory.Write("project.nam", site + "\nACT\n" + site + "\nPAS\n")});
        ASSERT_EQ(run.result, 0) << run.err;
        const std::string html = TTempDirectory::Read(site + ".html");
        EXPECT_TRUE(TUtf8::IsValid(html));
        EXPECT_NE(html.find(c.shown + ".ACT"), std::string::npos);
        const std::size_t line = html.find("<p class=\"reste\" id=\"reste\"");
        ASSERT_NE(line, std::string::npos);
        const std::string text = html.substr(line, html.find("</p>", line) - line);
        EXPECT_NE(text.find("(" + c.shown + ".json"), std::string::npos) << text;
        EXPECT_NE(text.find("(" + c.shown + ".COO)"), std::string::npos) << text;
    }
}

// With --distribute the table of the carried points gains each point's correction, the JSON
// report's to the tenth of a millimetre.
TEST(HtmlReport, GivesTheCarriedPointsCorrections) {
    TTempDirectory directory;
    const TRun run = RunMain({"--report", "--json", "--distribute", "idw",
                              WriteProject(directory, NewPoints(), OldPoints())});
    ASSERT_EQ(run.result, 0) << run.err;
    const std::string html = TTempDirectory::Read(directory / "site.html");
    EXPECT_NE(html.find("<th colspan=\"4\">Correction (mm)</th>"), std::string::npos);
    const nlohmann::json report =
        nlohmann::json::parse(TTempDirectory::Read(directory / "site.json"));
    const nlohmann::json& point = report["carried_points"][0];
    std::string row = "<td class=\"t\">N&quot;1</td>";
    const std::size_t at = html.find(row);
    ASSERT_NE(at, std::string::npos);
    const std::string cells = html.substr(at, html.find("</tr>", at) - at);
    char text[64];
    std::snprintf(text, sizeof text, "%.1f</td>", point["correction_length_mm"].get<double>());
    EXPECT_NE(cells.rfind(text), std::string::npos) << cells;
}

// The report belongs to the set of result files: when it cannot be written, none of the set
// is; when it is written, the other files are those of a run without it.
TEST(HtmlReport, JoinsTheSetOfResultFilesAndChangesNoOtherFile) {
    TTempDirectory blocked;
    std::filesystem::create_directory(blocked / "site.html");
    TRun run = RunMain({"--report", "--json", WriteProject(blocked, NewPoints(), OldPoints())});
    EXPECT_EQ(run.result, 5);
    EXPECT_EQ(run.err, "Error : cannot write the output file \"" + blocked / "site.html" +
                           "\": Is a directory\n");
    for (const char* file : {"site.KLV", "site.PUN", "site.COO", "site.json"}) {
        EXPECT_FALSE(std::filesystem::exists(blocked / file)) << file;
    }

    TTempDirectory plain;
    TTempDirectory reported;
    ASSERT_EQ(RunMain({"--json", WriteProject(plain, NewPoints(), OldPoints())}).result, 0);
    ASSERT_EQ(
        RunMain({"--report", "--json", WriteProject(reported, NewPoints(), OldPoints())}).result,
        0);
    for (const char* file : {"site.KLV", "site.PUN", "site.COO", "site.json"}) {
        std::string before = TTempDirectory::Read(plain / file);
        std::string after = TTempDirectory::Read(reported / file);
        // The directories' names and the listing's date line differ.
        for (std::string* text : {&before, &after}) {
            const std::string& path = text == &before ? plain.Path() : reported.Path();
            for (std::size_t at = text->find(path); at != std::string::npos;
                 at = text->find(path)) {
                text->replace(at, path.size(), "<dir>");
            }
            const std::size_t date = text->find("  Fait: ");
            if (date != std::string::npos) {
                text->erase(date, text->find('\n', date) - date);
            }
        }
        EXPECT_EQ(before, after) << file;
    }
}

} // namespace
} // namespace kelvo
