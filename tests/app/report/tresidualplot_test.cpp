#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/report/nameink.h"
#include "app/tmainrun.h"
#include "app/ttempdirectory.h"
#include "report/tplotgeometry.h"
#include "report/tresidualplot.h"

namespace kelvo {
namespace {

using testing::Lines;
using testing::RunMain;
using TRun = testing::TMainRun;

// The rows of the listing's table under this heading: name and the numbers of the row, up to
// the next empty line (the header lines "NOM ..." and "... SYSTÈME" are skipped).
std::map<std::string, std::vector<double>> ListingTable(const std::string& listing,
                                                        const std::string& heading) {
    std::map<std::string, std::vector<double>> rows;
    const std::vector<std::string> lines = Lines(listing);
    const auto at = std::find(lines.begin(), lines.end(), heading);
    EXPECT_NE(at, lines.end()) << heading;
    bool started = false;
    for (auto line = at == lines.end() ? at : at + 1; line != lines.end(); ++line) {
        if (line->empty()) {
            if (started) {
                break;
            }
            continue;
        }
        std::istringstream fields(*line);
        std::string name;
        fields >> name;
        std::vector<double> numbers;
        for (double value = 0.0; fields >> value;) {
            numbers.push_back(value);
        }
        if (name != "NOM" && !numbers.empty()) {
            started = true;
            rows[name] = numbers;
        }
    }
    return rows;
}

// The text with the five predefined XML entities replaced.
std::string Unescape(std::string text) {
    for (const auto& [entity, character] : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
        for (std::size_t at = text.find(entity); at != std::string::npos;
             at = text.find(entity, at + 1)) {
            text.replace(at, entity.size(), character);
        }
    }
    return text;
}

// The value of the attribute in the first element of the text that has it; NaN when none.
double Attribute(const std::string& text, const std::string& element, const std::string& name) {
    const std::regex pattern("<" + element + "[^>]* " + name + "=\"(-?[0-9.]+)\"");
    std::smatch match;
    return std::regex_search(text, match, pattern) ? std::stod(match[1]) : std::nan("");
}

// One point group of the plot: its name (from the title), marker centre, residual arrow and
// height bar in paper millimetres (y downwards).
struct TPlotPoint {
    std::string cssClass;
    double x = 0.0;
    double y = 0.0;
    bool hasArrow = false;
    bool arrowCut = false;
    double arrowDx = 0.0;
    double arrowDy = 0.0;
    bool hasBar = false;
    double barDy = 0.0;
    std::string label;
};

std::map<std::string, TPlotPoint> PlotPoints(const std::string& svg, const std::string& cssClass) {
    std::map<std::string, TPlotPoint> points;
    const std::regex group("^<g class=\"" + cssClass + "\"><title>([^<]*)</title>(.*)</g>$");
    for (const std::string& line : Lines(svg)) {
        std::smatch match;
        if (!std::regex_match(line, match, group)) {
            continue;
        }
        const std::string title = Unescape(match[1]);
        const std::string body = match[2];
        TPlotPoint point;
        point.cssClass = cssClass;
        const std::size_t arrow = body.find("<line class=\"dxy");
        if (arrow != std::string::npos) {
            const std::string line = body.substr(arrow, body.find("/>", arrow) - arrow);
            point.hasArrow = true;
            point.arrowCut = line.find("dxy cut") != std::string::npos;
            point.x = Attribute(line, "line", "x1");
            point.y = Attribute(line, "line", "y1");
            point.arrowDx = Attribute(line, "line", "x2") - point.x;
            point.arrowDy = Attribute(line, "line", "y2") - point.y;
        }
        const std::size_t bar = body.find("<line class=\"dz");
        if (bar != std::string::npos) {
            const std::string line = body.substr(bar, body.find("/>", bar) - bar);
            point.hasBar = true;
            point.barDy = Attribute(line, "line", "y2") - Attribute(line, "line", "y1");
        }
        if (body.find("<circle") != std::string::npos) {
            point.x = Attribute(body, "circle", "cx");
            point.y = Attribute(body, "circle", "cy");
        }
        std::smatch text;
        if (std::regex_search(body, text, std::regex("<text[^>]*>([^<]*)</text>"))) {
            point.label = Unescape(text[1]);
        }
        points[title.substr(0, title.find(" : "))] = point;
    }
    return points;
}

// The legend's scale bar of this id: its paper length and the millimetres written beside it.
void ScaleBar(const std::string& svg, const std::string& id, double& paper, double& millimetres) {
    const std::regex pattern(
        "id=\"" + id +
        "\" d=\"M([0-9.]+),([0-9.]+)([HV])([0-9.]+)M([0-9.]+),([0-9.]+)([HV])(["
        "0-9.]+)[^\n]*\n<text[^>]*>([0-9.]+) mm</text>");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(svg, match, pattern)) << id;
    // The horizontal bar of DX, DY is the second segment (an H), the vertical one of DZ too
    // (a V): its length is the distance from the segment's start.
    const double start = std::stod(match[match[7] == "H" ? 5 : 6]);
    paper = std::fabs(std::stod(match[8]) - start);
    millimetres = std::stod(match[9]);
}

// A small OLOC survey: six common points, one with a planted error of some centimetres, a
// Latin-1 name and a name with XML markup characters, two points carried over. New
// coordinates = old + (1000, 2000, 100) m + the perturbations in millimetres.
class TResidualPlotRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        struct TPoint {
            std::string name;
            double x, y, z;
            double dx, dy, dz; // mm
        };
        const std::vector<TPoint> common = {
            {"A1", 0, 0, 0, 3, -2, 1},       {"A2", 100, 0, 5, -2, 4, -2},
            {"P\xE9", 100, 80, 10, 1, 1, 3}, {"A&B<1", 0, 80, 3, -1, -3, 0},
            {"A5", 50, 40, 20, 0, 2, -4},    {"R9", 30, 70, 8, 60, -40, 10}};
        std::ostringstream active;
        std::ostringstream passive;
        active.precision(10);
        passive.precision(10);
        active << "Plot site \xE9t\xE9 & <co>\n0.02\n";
        for (const TPoint& p : common) {
            passive << p.name << " " << p.x << " " << p.y << " " << p.z << "\n";
            active << p.name << " " << p.x + 1000 + p.dx / 1000 << " " << p.y + 2000 + p.dy / 1000
                   << " " << p.z + 100 + p.dz / 1000 << "\n";
        }
        passive << "C1 20 20 1\nC2 80 60 2\n";
        fDirectory.Write("site.ACT", active.str());
        fDirectory.Write("site.PAS", passive.str());
        fProject = fDirectory.Write("project.nam",
                                    fDirectory / "site\nACT\n" + fDirectory / "site\nPAS\n");
    }

    TTempDirectory fDirectory;
    std::string fProject;
};

// The arrows, bars and markers against the numbers of the results listing written by the
// same run. Paper coordinates are written with 2 decimals (0.005 mm each); the listing's
// residuals with 2 decimals of a millimetre (0.005 mm).
TEST_F(TResidualPlotRunTest, DrawsTheResidualsOfTheListingToTheStatedScales) {
    const TRun run = RunMain({"--plot", fProject});
    ASSERT_EQ(run.result, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string listing = TTempDirectory::Read(fDirectory / "site.KLV");
    const std::string svg = TTempDirectory::Read(fDirectory / "site.svg");
    ASSERT_NE(svg, "<missing>");

    const auto positions = ListingTable(listing, "COORDONN\xC9"
                                                 "ES POINTS ACTIFS");
    const auto accepted = ListingTable(listing, "COORDONN\xC9"
                                                "ES POINTS ACTIFS ANCIEN SYST\xC8"
                                                "ME DANS LE NOUVEAU SYST\xC8"
                                                "ME");
    const auto rejected =
        ListingTable(listing, "COORDONN\xC9"
                              "ES POINTS ACTIFS HORS TOLERANCE DANS LE NOUVEAU SYST\xC8"
                              "ME");
    const auto carried = ListingTable(listing, "COORDONN\xC9"
                                               "ES POINTS PASSIFS DANS LE NOUVEAU SYST\xC8"
                                               "ME");
    ASSERT_EQ(accepted.size(), 5u);
    ASSERT_EQ(rejected.size(), 1u);
    ASSERT_EQ(carried.size(), 2u);

    std::map<std::string, TPlotPoint> points = PlotPoints(svg, "accepted");
    const std::map<std::string, TPlotPoint> rejectedPoints = PlotPoints(svg, "rejected");
    ASSERT_EQ(points.size(), 5u);
    ASSERT_EQ(rejectedPoints.size(), 1u);
    points.insert(rejectedPoints.begin(), rejectedPoints.end());

    // The map: paper x = a + s X, paper y = b - s Y with one scale s for both axes, from
    // the points A1 and P\xE9 (100 m and 80 m apart), checked on every point.
    const auto utf8 = [](const std::string& name) {
        return name == "P\xE9" ? std::string("P\xC3\xA9") : name;
    };
    const TPlotPoint& first = points.at("A1");
    const TPlotPoint& second = points.at(utf8("P\xE9"));
    const std::vector<double>& firstPosition = positions.at("A1");
    const std::vector<double>& secondPosition = positions.at("P\xE9");
    const double scale = (second.x - first.x) / (secondPosition[0] - firstPosition[0]);
    for (const auto& [name, position] : positions) {
        SCOPED_TRACE(name);
        const TPlotPoint& point = points.at(utf8(name));
        EXPECT_NEAR(point.x, first.x + scale * (position[0] - firstPosition[0]), 0.011);
        EXPECT_NEAR(point.y, first.y - scale * (position[1] - firstPosition[1]), 0.011);
    }
    for (const auto& [name, position] : carried) {
        SCOPED_TRACE(name);
        const double x = first.x + scale * (position[0] - firstPosition[0]);
        const double y = first.y - scale * (position[1] - firstPosition[1]);
        const std::regex circle("<title>" + name +
                                "</title><circle cx=\"([0-9.]+)\" cy=\"([0-9.]+)\"");
        std::smatch match;
        ASSERT_TRUE(std::regex_search(svg, match, circle));
        EXPECT_NEAR(std::stod(match[1]), x, 0.011);
        EXPECT_NEAR(std::stod(match[2]), y, 0.011);
    }

    // Paper millimetres per millimetre of residual, from the scale bars; the arrows' one is
    // the map scale times the stated exaggeration.
    double arrowPaper = 0.0;
    double arrowMillimetres = 0.0;
    ScaleBar(svg, "scale-dxy", arrowPaper, arrowMillimetres);
    double barPaper = 0.0;
    double barMillimetres = 0.0;
    ScaleBar(svg, "scale-dz", barPaper, barMillimetres);
    const double k = arrowPaper / arrowMillimetres;
    const double kz = barPaper / barMillimetres;
    std::smatch factor;
    ASSERT_TRUE(std::regex_search(svg, factor, std::regex("DX, DY \xC3\x97 ([0-9 ]+)<")));
    std::string digits = factor[1];
    digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
    EXPECT_NEAR(k, scale * std::stod(digits) / 1000.0, 1e-3 * k);

    double longest = 0.0;
    for (const auto* table : {&accepted, &rejected}) {
        for (const auto& [name, row] : *table) {
            SCOPED_TRACE(name);
            // X, Y, Z, DX, DY, DZ, DD
            const double dx = row[3];
            const double dy = row[4];
            const double dz = row[5];
            const TPlotPoint& point = points.at(utf8(name));
            EXPECT_EQ(point.cssClass, table == &accepted ? "accepted" : "rejected");
            if (!point.hasArrow) {
                EXPECT_LT(std::hypot(dx, dy) * k, 0.05 + 0.01 * k) << "too short to draw";
            } else if (!point.arrowCut) {
                const double tolerance = 0.005 * k + 0.011;
                EXPECT_NEAR(point.arrowDx, dx * k, tolerance);
                EXPECT_NEAR(point.arrowDy, -dy * k, tolerance);
            } else {
                EXPECT_GT(std::hypot(dx, dy) * k, TPlotGeometry::kMaxDrawnLength);
                EXPECT_NEAR(std::hypot(point.arrowDx, point.arrowDy),
                            TPlotGeometry::kMaxDrawnLength, 0.011);
                // Same direction: no cross product, a positive dot product.
                EXPECT_NEAR((point.arrowDx * -dy - point.arrowDy * dx) / std::hypot(dx, dy), 0.0,
                            0.02);
                EXPECT_GT(point.arrowDx * dx - point.arrowDy * dy, 0.0);
            }
            const double bar = -dz * kz;
            if (!point.hasBar) {
                EXPECT_LT(std::fabs(bar), 0.05 + 0.005 * kz) << "too short to draw";
            } else if (std::fabs(bar) <= TPlotGeometry::kMaxDrawnLength) {
                EXPECT_NEAR(point.barDy, bar, 0.005 * kz + 0.011);
            } else {
                EXPECT_NEAR(point.barDy, std::copysign(TPlotGeometry::kMaxDrawnLength, bar), 0.011);
            }
            if (table == &accepted) {
                longest = std::max(longest, std::hypot(point.arrowDx, point.arrowDy));
                EXPECT_EQ(point.label, utf8(name));
            } else {
                EXPECT_TRUE(point.arrowCut) << "a residual of 72 mm";
                std::ostringstream dd;
                dd.setf(std::ios::fixed);
                dd.precision(2);
                dd << row[6];
                EXPECT_EQ(point.label, name + " (DD " + dd.str() + " mm)");
            }
        }
    }
    EXPECT_GE(longest, 6.0);
    EXPECT_LE(longest, TPlotGeometry::kArrowLength);
}

// Title, date, summary and names: Latin-1 input written as UTF-8, markup escaped; the EMQ and
// scale factor as the listing writes them.
TEST_F(TResidualPlotRunTest, WritesItsTextsInUtf8WithTheListingsFigures) {
    const TRun run = RunMain({"--plot", fProject});
    ASSERT_EQ(run.result, 0);
    const std::string listing = TTempDirectory::Read(fDirectory / "site.KLV");
    const std::string svg = TTempDirectory::Read(fDirectory / "site.svg");

    EXPECT_NE(svg.find("class=\"title\">Plot site \xC3\xA9t\xC3\xA9 &amp; &lt;co&gt;</text>"),
              std::string::npos);
    EXPECT_NE(svg.find("class=\"name\">P\xC3\xA9</text>"), std::string::npos);
    EXPECT_NE(svg.find("class=\"name\">A&amp;B&lt;1</text>"), std::string::npos);
    EXPECT_TRUE(std::regex_search(
        svg, std::regex("\n<text [^>]*class=\"date\">Fait: [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]{2} "
                        "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}</text>\n")));

    std::smatch emq;
    ASSERT_TRUE(std::regex_search(listing, emq, std::regex("EMQ DD = +([0-9.]+)")));
    std::smatch scale;
    ASSERT_TRUE(std::regex_search(listing, scale, std::regex("CHELLE: +([0-9.]+)")));
    EXPECT_NE(svg.find("EMQ DD = " + emq[1].str() + " mm"), std::string::npos);
    EXPECT_NE(svg.find("Facteur d'\xC3\xA9"
                       "chelle = " +
                       scale[1].str()),
              std::string::npos);
    EXPECT_NE(svg.find("5 points accept\xC3\xA9s, 1 rejet\xC3\xA9, 2 transf\xC3\xA9r\xC3\xA9s"),
              std::string::npos);
}

// What is plotted, or not, when the run does not end with a solution or a file fails.
TEST(TResidualPlotTest, ShowsTheErrorOfAFailedRunAndIsNotWrittenWithoutInputs) {
    TTempDirectory directory;
    const std::string site = directory / "site";
    const std::string project = directory.Write("project.nam", site + "\nACT\n" + site + "\nPAS\n");

    // Two common points only: no solution.
    directory.Write("site.ACT", "Title\n0.05\nP1 1000 2000 300\nP2 1100 2050 310\n!M 1 2 3\n");
    directory.Write("site.PAS", "P1 0 0 0\nP2 100 50 10\nC 5 5 5\n");
    TRun run = RunMain({"--plot", project});
    EXPECT_EQ(run.err.rfind("Solution Not found: Not enough point pairs", 0), 0u) << run.err;
    std::string svg = TTempDirectory::Read(site + ".svg");
    EXPECT_NE(svg.find("class=\"error\">Solution Not found: Not enough point pairs"),
              std::string::npos)
        << svg;
    EXPECT_EQ(PlotPoints(svg, "active").size(), 2u) << "the marked point M is not drawn";
    EXPECT_EQ(PlotPoints(svg, "accepted").size(), 0u);
    EXPECT_EQ(svg.find("class=\"carried\""), std::string::npos);

    // A plot that cannot be written: code 5, and the result files are those of the run before
    // (the error report, no punch or coordinates file): the plot belongs to their set.
    const std::string earlierListing = TTempDirectory::Read(site + ".KLV");
    directory.Write("site.ACT", "Title\n0.05\nP1 1000 2000 300\nP2 1100 2050 310\n"
                                "P3 1000 2100 305\n");
    directory.Write("site.PAS", "P1 0 0 0\nP2 100 50 10\nP3 0 100 5\n");
    std::filesystem::remove(site + ".svg");
    std::filesystem::create_directory(site + ".svg");
    run = RunMain({"--plot", project});
    EXPECT_EQ(run.result, 5);
    EXPECT_EQ(run.err,
              "Error : cannot write the output file \"" + site + ".svg\": Is a directory\n");
    EXPECT_EQ(TTempDirectory::Read(site + ".KLV"), earlierListing);
    for (const char* extension : {".PUN", ".COO"}) {
        EXPECT_FALSE(std::filesystem::exists(site + extension)) << extension;
    }
    std::filesystem::remove(site + ".svg");

    // Inputs that cannot be read: no plot.
    directory.Write("site.ACT", "Title\n0.05\nP1 1000 2000\n");
    run = RunMain({"--plot", project});
    EXPECT_EQ(run.result, 3);
    EXPECT_FALSE(std::filesystem::exists(site + ".svg"));

    // Without --plot, no plot.
    directory.Write("site.ACT", "Title\n0.05\nP1 1000 2000 300\nP2 1100 2050 310\n"
                                "P3 1000 2100 305\n");
    run = RunMain({project});
    EXPECT_EQ(run.result, 0);
    EXPECT_FALSE(std::filesystem::exists(site + ".svg"));
}

// Many points carried over are thinned to one marker per cell of the grid over the map.
TEST(TResidualPlotTest, DrawsAtMostOneCarriedPointPerGridCell) {
    TTempDirectory directory;
    const std::string site = directory / "site";
    const std::string project = directory.Write("project.nam", site + "\nACT\n" + site + "\nPAS\n");
    directory.Write("site.ACT", "T\n0.05\nP1 0 0 0\nP2 1000 0 0\nP3 0 1000 0\nP4 1000 1000 1\n");
    std::ostringstream passive;
    passive << "P1 0 0 0\nP2 1000 0 0\nP3 0 1000 0\nP4 1000 1000 1\n";
    // 200 x 200 points on a regular grid, 5 m apart, over the whole network.
    for (int i = 0; i < 200; ++i) {
        for (int j = 0; j < 200; ++j) {
            passive << "C" << i << "_" << j << " " << i * 5 << " " << j * 5 << " 0\n";
        }
    }
    directory.Write("site.PAS", passive.str());
    const TRun run = RunMain({"--plot", project});
    ASSERT_EQ(run.result, 0);
    const std::string svg = TTempDirectory::Read(site + ".svg");
    const std::size_t begin = svg.find("<g class=\"carried\">\n");
    const std::size_t end = svg.find("</g>", begin);
    ASSERT_NE(begin, std::string::npos);
    const std::string carried = svg.substr(begin, end - begin);
    std::size_t markers = 0;
    for (std::size_t at = carried.find("<circle"); at != std::string::npos;
         at = carried.find("<circle", at + 1)) {
        ++markers;
    }
    const std::size_t cells = TPlotGeometry::kThinningColumns * TPlotGeometry::kThinningRows;
    EXPECT_LE(markers, cells);
    // The network fills at least a third of the map, so as many of the cells.
    EXPECT_GE(markers, cells / 3);
    EXPECT_NE(svg.find("dont " + std::to_string(markers / 1000) + " " +
                       std::to_string(markers % 1000 + 1000).substr(1) + " dessin\xC3\xA9s"),
              std::string::npos)
        << markers;
    EXPECT_EQ(carried.find("<text"), std::string::npos) << "too many to be named";
}

// The oloc example: PF102 and PF103 lie 3.7 mm apart on its plot, and their names at their
// first place, right of and below the point, overprinted one another. Every name of the map
// (2.3 mm, 1.9 mm for carried points), drawn in DejaVu Sans where the plot writes it,
// overlaps no other.
TEST(TResidualPlotTest, NamesOfTheOlocExampleDoNotOverprint) {
    TTempDirectory directory;
    const std::string example = std::string(KELVO_SOURCE_DIR) + "/examples/oloc/";
    for (const char* file : {"site.ACT", "site.PAS"}) {
        directory.Write(file, TTempDirectory::Read(example + file));
    }
    const std::string project =
        directory.Write("project.nam", directory / "site\nACT\n" + directory / "site\nPAS\n");
    const TRun run = RunMain({"--plot", project});
    ASSERT_EQ(run.result, 0) << run.err;
    const std::string svg = TTempDirectory::Read(directory / "site.svg");

    std::map<std::string, testing::TInk> names;
    const std::regex named("^<g[^>]*><title>([^ <]+)[^<]*</title>.*<text x=\"([0-9.]+)\" "
                           "y=\"([0-9.]+)\"( class=\"name\")?(?: text-anchor=\"([a-z]+)\")?>"
                           "([^<]*)</text></g>$");
    for (const std::string& line : Lines(svg)) {
        std::smatch match;
        if (std::regex_match(line, match, named)) {
            names[match[1]] = testing::NameInk(std::stod(match[2]), std::stod(match[3]),
                                               match[5].matched ? match[5].str() : "start",
                                               match[6], match[4].matched ? 2.3 : 1.9);
        }
    }
    ASSERT_EQ(names.size(), 19u) << "14 common points, 5 carried";
    ASSERT_EQ(names.count("PF102"), 1u);
    ASSERT_EQ(names.count("PF103"), 1u);
    EXPECT_FALSE(names.at("PF102").Overlaps(names.at("PF103")));
    for (auto first = names.begin(); first != names.end(); ++first) {
        for (auto second = std::next(first); second != names.end(); ++second) {
            EXPECT_FALSE(first->second.Overlaps(second->second))
                << first->first << " and " << second->first;
        }
    }
}

} // namespace
} // namespace kelvo
