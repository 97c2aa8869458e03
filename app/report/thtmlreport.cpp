/*
 * Renders a run as one self-contained HTML page in French. THtmlWriter builds the quality report's
 * JSON object once in its constructor and takes nearly every figure from it. The tables of carried
 * and active points read TCarriedPointFigures and the input lists directly. The residual plot
 * comes from TResidualPlot and is inlined as SVG, its style rules moved into the head and scoped
 * to its section. Write emits the head and the run's section, then either the solution's sections
 * or, for a failed computation, the active file's points, and always the warnings and the plot.
 * Long point tables stop at kMaxCommonRows or kMaxCarriedRows, and a paragraph names the files
 * that list every point.
 */
#include "report/thtmlreport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "crs/tcrsrun.h"
#include "estimation/tcarriedpoints.h"
#include "estimation/tcomputation.h"
#include "input/tlatin1text.h"
#include "input/tprojectinputs.h"
#include "points/tspatialpoint.h"
#include "points/tspatialposition.h"
#include "report/tcarriedpointfigures.h"
#include "report/tmarkuptext.h"
#include "report/tqualityreport.h"
#include "report/tresidualplot.h"
#include "report/twarningtexts.h"
#include "results/tcoordinateswriter.h"
#include "results/tdistributedcoordinates.h"
#include "results/tlistingwriter.h"

namespace kelvo {

using Json = nlohmann::ordered_json;

namespace {

// Every text of the page passes through TMarkupText's HTML dialect. The argument must already be
// UTF-8, which is why Latin-1 point names are converted first (see Latin1).
std::string Escape(std::string_view utf8) {
    return TMarkupText::Escape(utf8, TMarkupText::TDialect::kHtml);
}

// What a figure that cannot be had shows.
const char* const kNone = "\xE2\x80\x94";
// U+2007 FIGURE SPACE, as wide as a digit: pads numbers of fewer decimals so that the decimal
// points of a column line up.
const char* const kFigureSpace = "\xE2\x80\x87";
// U+202F NARROW NO-BREAK SPACE, between groups of thousands.
const char* const kThousands = "\xE2\x80\xAF";

// Screen first; the print part lays out A4 pages with fixed heights (see THtmlReport).
const char* const kStyle = R"(:root{color-scheme:light}
body{font-family:"DejaVu Sans",Verdana,sans-serif;font-size:10pt;line-height:1.35;color:#1a1a1a;background:#fff;max-width:75em;margin:1.5em auto;padding:0 1em}
h1{font-size:16pt;margin:0 0 .3em}
h2{font-size:13pt;margin:1.6em 0 .5em;border-bottom:1px solid #8aa4b8;color:#17405f}
h3{font-size:11pt;margin:1.2em 0 .4em}
p{margin:.3em 0 .6em}
sub{line-height:0}
.defile{overflow-x:auto}
table{border-collapse:collapse;margin:0 0 .8em}
th,td{padding:.15em .55em;white-space:nowrap}
thead th{background:#e4ecf3;font-weight:600;text-align:center}
thead tr:last-child th{border-bottom:1px solid #8aa4b8}
tbody tr:nth-child(even){background:#f4f6f8}
td.n{text-align:right;font-variant-numeric:tabular-nums}
td.t,th.t{text-align:left}
table.cles th{text-align:left;font-weight:600;padding-right:1.5em;background:none}
table.cles td{white-space:normal}
tbody tr.rejete{background:#fde4da;color:#8a2a00}
tbody tr.signale{background:#fff1c2}
.detail{font-size:9pt;color:#444}
.etat-ok{color:#17652b;font-weight:600}
.etat-echec{color:#a00020;font-weight:600}
pre.message{white-space:pre-wrap;color:#a00020;background:#fff0f0;padding:.5em;margin:.3em 0 .8em}
code{font-family:"DejaVu Sans Mono",monospace;font-size:9pt;overflow-wrap:anywhere}
p.reste{font-style:italic}
p.titre{font-size:12pt;font-weight:600}
figure{margin:0}
figure svg{display:block;width:100%;height:auto;border:1px solid #ccc}
@page{size:A4 portrait;margin:12mm}
@media print{
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}
body{font-size:7.5pt;line-height:4mm;max-width:none;margin:0;padding:0}
h1{font-size:13pt;height:10mm;line-height:10mm;margin:0;white-space:nowrap;overflow:hidden}
h2{font-size:11pt;height:10mm;line-height:10mm;margin:0;border:0;white-space:nowrap;overflow:hidden}
h3{font-size:9pt;height:6mm;line-height:6mm;margin:0;white-space:nowrap;overflow:hidden;break-after:avoid}
p.titre{font-size:10pt;line-height:5mm}
p{margin:0 0 2mm}
section+section,.partie+.partie{break-before:page}
.defile{overflow:visible}
table{margin:0}
thead{display:table-header-group}
tr{height:5mm;break-inside:avoid}
th,td{padding:0 1mm;line-height:4mm}
thead tr:last-child th{border-bottom:0}
code{font-size:7pt}
figure svg{border:0}
}
)";

// The value with these decimals; never "-0".
std::string Fixed(double value, int decimals) {
    return TMarkupText::Fixed(value, decimals);
}

// A number of the report with these decimals, times the factor; the dash when it is null.
std::string Number(const Json& value, int decimals, double factor = 1.0) {
    // The is_number check comes first because get<double> throws on a string or null. Finiteness
    // is tested after scaling, so a null member, a NaN or a product that overflows all give the
    // dash. Example: 0.00123 with factor 1000 and 2 decimals gives 1.23.
    if (!value.is_number() || !std::isfinite(value.get<double>() * factor)) {
        return kNone;
    }
    return Fixed(value.get<double>() * factor, decimals);
}

// The same, padded with figure spaces to `width` decimals.
std::string Padded(const Json& value, int decimals, int width) {
    // Appends width − decimals figure spaces, none when decimals ≥ width; the dash of a null value
    // is padded too. Example: a translation with 6 decimals in a column of width 12 gets six
    // figure spaces, so its decimal point lines up with a 12-decimal value in the same
    // right-aligned column.
    std::string text = Number(value, decimals);
    for (int i = decimals; i < width; ++i) {
        text += kFigureSpace;
    }
    return text;
}

// A whole number with its thousands set apart: "15 000".
std::string Grouped(std::size_t n) {
    // A separator goes before each digit that has a multiple of three digits after it, never
    // before the first. Example: 1234567 has seven digits, so separators come before positions 1
    // and 4, giving 1 234 567. For 150000, position 0 is skipped by the i > 0 test, giving 150
    // 000.
    const std::string digits = std::to_string(n);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += kThousands;
        }
        text += digits[i];
    }
    return text;
}

// A member of an object, or null when there is none.
const Json& Member(const Json& object, const char* name) {
    // Returns the static null instead of indexing, so a missing member is never inserted. A value
    // that is no object is accepted too, which lets calls chain, as in Member(Member(point,
    // "test"), "significant").
    static const Json kNull;
    if (!object.is_object()) {
        return kNull;
    }
    const auto found = object.find(name);
    return found != object.end() ? *found : kNull;
}

const Json& Element(const Json& array, std::size_t i) {
    static const Json kNull;
    // The same for arrays: an index at or beyond the size, or a value that is no array, gives
    // null, so Cells shows dashes for a short or missing triple.
    return array.is_array() && i < array.size() ? array[i] : kNull;
}

// The file's name without its directory.
std::string BaseName(const std::string& name) {
    // Both slash and backslash count as separators; a name with neither comes back whole. Example:
    // "out/site.KLV" gives "site.KLV".
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The residual plot as inline SVG for the chapter "graphique": the svg element alone (an XML
// declaration or document type has no place in HTML), without its size in millimetres (the
// style sheet fits it to the page's width; its viewBox keeps the proportions), and without its
// style element, whose rules `style` receives, each selector limited to the chapter.
std::string InlinePlot(const std::string& document, std::string& style) {
    const std::size_t start = document.find("<svg");
    // Without an svg element the chapter gets no plot, and `style` stays as it was.
    if (start == std::string::npos) {
        return std::string();
    }
    std::string svg = document.substr(start);
    // tagEnd marks the end of the root element's opening tag; a width or height found after it
    // belongs to an inner element and is kept.
    const std::size_t tagEnd = svg.find('>');
    for (const char* attribute : {" width=\"", " height=\""}) {
        const std::size_t at = svg.find(attribute);
        if (at < tagEnd) {
            const std::size_t close = svg.find('"', at + std::strlen(attribute));
            // Erases from the blank before the attribute through its closing quote, leaving the
            // other attributes and the viewBox in place.
            svg.erase(at, close + 1 - at);
        }
    }
    const char* const open = "<style type=\"text/css\"><![CDATA[";
    const char* const close = "]]></style>";
    const std::size_t from = svg.find(open);
    const std::size_t to = svg.find(close);
    // A plot without a style element, or with its markers out of order, is returned with its size
    // removed but adds no rules.
    if (from == std::string::npos || to == std::string::npos || to < from) {
        return svg;
    }
    const std::string rules = svg.substr(from + std::strlen(open), to - from - std::strlen(open));
    // Removes the element with both markers, then the line feed that followed it, so no empty line
    // is left in the svg.
    svg.erase(from, to + std::strlen(close) - from);
    if (svg.compare(from, 1, "\n") == 0) {
        svg.erase(from, 1);
    }
    // Each rule is "selector,selector{declarations}".
    std::size_t at = 0;
    // at is the start of the next rule's selectors, and each pass takes the text up to the next
    // opening brace. Text after the last rule that holds no brace ends the loop.
    for (std::size_t brace = rules.find('{'); brace != std::string::npos;
         brace = rules.find('{', at)) {
        const std::size_t end = rules.find('}', brace);
        std::string selectors = rules.substr(at, brace - at);
        std::string scoped;
        // Blanks and line feeds before the first selector are skipped, and each selector between
        // commas gets the section's id in front. Example: ".axe,.grille{stroke:#000}" becomes
        // "#graphique .axe,#graphique .grille{stroke:#000}" followed by a line feed.
        std::size_t begin = selectors.find_first_not_of(" \n");
        while (begin != std::string::npos) {
            const std::size_t comma = selectors.find(',', begin);
            scoped += (scoped.empty() ? "#graphique " : ",#graphique ") +
                      selectors.substr(begin, comma == std::string::npos ? std::string::npos
                                                                         : comma - begin);
            begin = comma == std::string::npos ? comma : comma + 1;
        }
        style +=
            scoped +
            rules.substr(brace, end == std::string::npos ? std::string::npos : end + 1 - brace) +
            "\n";
        // A rule whose closing brace is missing has been copied through the end of the rules and
        // ends the loop.
        if (end == std::string::npos) {
            break;
        }
        at = end + 1;
    }
    return svg;
}

// The writing of one report: the quality report's object, then the HTML text.
class THtmlWriter {
public:
    THtmlWriter(const TRunOutcome& run, std::ostream& out, const std::tm& date)
        : fRun(run), fOut(out), fDate(date), fReport(TQualityReport::Build(run)) {
        // fSolved decides which sections Write emits; any status other than "success" counts as a
        // failed run.
        fSolved = fReport["status"] == "success";
        fPrecision = fReport["precision"].get<int>();
        // Millimetre decimals follow the metre precision: 5 decimals in metres is 0.01 mm, so 2
        // decimals. A precision of 3 or less still gets 1 decimal.
        fMillimetres = std::max(fPrecision - 3, 1);
        // Only the "*OLOC" frame labels the third coordinate Z; every other frame keyword gives H.
        fHeight = fReport["frame_keyword"] == "*OLOC" ? "Z" : "H";
        const std::string model = fReport["stochastic_model"]["model"].get<std::string>();
        // Any model other than "unweighted" or "weighted" gets the Gauss-Helmert suffix.
        fModel = model == "unweighted" ? " \xE2\x80\x94 mod\xC3\xA8le non pond\xC3\xA9r\xC3\xA9"
                 : model == "weighted" ? " \xE2\x80\x94 mod\xC3\xA8le pond\xC3\xA9r\xC3\xA9"
                                       : " \xE2\x80\x94 mod\xC3\xA8le de Gauss-Helmert";
        TResidualPlot plot(run);
        // The plot's clock returns the report's date, so the plot and the Date row show the same
        // moment.
        plot.SetClock([date] { return date; });
        plot.SetDateFormat(TResidualPlot::TDateFormat::kReport);
        std::ostringstream svg;
        plot.Write(svg);
        // The svg element goes to fPlot and its scoped rules to fPlotStyle, which Write places in
        // the head after the fixed style sheet.
        fPlot = InlinePlot(svg.str(), fPlotStyle);
    }

    void Write() {
        // The Content-Security-Policy allows nothing but inline styles, so the page loads no
        // resource and runs no script.
        fOut << "<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\">\n"
                "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                "style-src 'unsafe-inline'\">\n"
                "<meta name=\"generator\" content=\"Kelvo " KELVO_VERSION "\">\n"
             << "<title>Kelvo : " << Text(fReport["title"]) << "</title>\n<style>\n"
             << kStyle << fPlotStyle << "</style>\n</head>\n<body>\n";
        fOut << "<header>\n<h1>Kelvo : transformation de Helmert 3D</h1>\n<p class=\"titre\">"
             << Text(fReport["title"]) << "</p>\n";
        // The status line takes the class etat-ok or etat-echec, which the style sheet colours.
        if (fSolved) {
            fOut << "<p class=\"etat-ok\">Calcul r\xC3\xA9ussi.</p>\n";
        } else {
            fOut << "<p class=\"etat-echec\">Le calcul a \xC3\xA9"
                    "chou\xC3\xA9.</p>\n";
        }
        fOut << "</header>\n";
        // The run's section comes first in both cases; a failed run then lists the active file
        // instead of the four sections of the solution.
        WriteRun();
        if (fSolved) {
            WriteParameters();
            WriteCommonPoints();
            WriteCycles();
            WriteCarriedPoints();
        } else {
            WriteActivePoints();
        }
        // Warnings and the plot close every report, solved or not.
        WriteWarnings();
        WritePlot();
        fOut << "</body>\n</html>\n";
    }

private:
    // A text of the report (UTF-8), escaped.
    static std::string Text(const Json& value) {
        // Null, numbers and any other non-string value show the dash.
        return value.is_string() ? Escape(value.get<std::string>()) : kNone;
    }
    // Point names of the input lists are Latin-1 and are converted to UTF-8 before escaping; the
    // report's own texts are UTF-8 already.
    static std::string Latin1(const std::string& text) { return Escape(TLatin1Text::ToUtf8(text)); }

    void Row(const char* heading, const std::string& html) {
        // The heading is a literal of this file and is written as it stands; `html` must already
        // be escaped by the caller.
        fOut << "<tr><th scope=\"row\">" << heading << "</th><td>" << html << "</td></tr>\n";
    }
    // A cell of a number (right-aligned); of text.
    void Cell(const std::string& html) { fOut << "<td class=\"n\">" << html << "</td>"; }
    void TextCell(const std::string& html) { fOut << "<td class=\"t\">" << html << "</td>"; }
    // The cells of a triple of the report.
    void Cells(const Json& triple, int decimals) {
        for (std::size_t c = 0; c < 3; ++c) {
            // Always three cells, so a null or short triple keeps the columns, filled with dashes.
            Cell(Number(Element(triple, c), decimals));
        }
    }
    void BeginTable(const char* id, const std::string& head) {
        // The div.defile lets a wide table scroll sideways on screen; the print style sheet shows
        // it in full.
        fOut << "<div class=\"defile\"><table id=\"" << id << "\">\n";
        // An empty head leaves out the thead, as for the two matrices.
        if (!head.empty()) {
            fOut << "<thead>\n" << head << "</thead>\n";
        }
        fOut << "<tbody>\n";
    }
    void EndTable() { fOut << "</tbody>\n</table></div>\n"; }

    void WriteRun();
    void WriteParameters();
    void WriteGlobalTest();
    void WriteCorrelations();
    void WriteCommonPoints();
    void WriteCycles();
    void WriteCarriedPoints();
    void WriteActivePoints();
    void WriteWarnings();
    void WritePlot();
    // "... et N autres points ..." after a table cut at kMaxCarriedRows (kMaxCommonRows),
    // the paragraph with this id.
    void WriteRest(std::size_t count, const std::string& where, const char* id = "reste");
    // The result files' name without their extension: the active file's without its last
    // three characters.
    std::string ListingStem() const {
        const std::string active = fRun.fInputs.GetActivePointFile().GetFullName();
        // Names shorter than three characters give an empty stem. Example: "data/site.pts" gives
        // "data/site.", to which callers append the extensions of the result files.
        return active.substr(0, active.size() - std::min<std::size_t>(3, active.size()));
    }

    const TRunOutcome& fRun;
    std::ostream& fOut;
    std::tm fDate;
    Json fReport;
    bool fSolved = false;
    // These defaults are replaced by the constructor before any output.
    int fPrecision = 5;
    int fMillimetres = 2;
    const char* fHeight = "Z";
    // The estimation model as the tables' headings name it (" - modele pondere").
    const char* fModel = "";
    // The plot's svg element and its style sheet's rules.
    std::string fPlot;
    std::string fPlotStyle;
};

void THtmlWriter::WriteRun() {
    fOut << "<section id=\"calcul\">\n<h2>Calcul</h2>\n";
    // The error text comes first, in a pre, and only for a failed run.
    if (!fSolved) {
        fOut << "<pre class=\"message\">" << Text(fReport["error"]) << "</pre>\n";
    }
    fOut << "<table class=\"cles\">\n<tbody>\n";
    Row("Titre", Text(fReport["title"]));
    char date[64];
    // The report's date as day/month/year and time, the same moment the plot shows.
    std::strftime(date, sizeof date, "%d/%m/%Y %H:%M:%S", &fDate);
    Row("Date", date);
    Row("Fichier actif (nouveau syst\xC3\xA8me)", Text(fReport["active_file"]));
    Row("Fichier passif (ancien syst\xC3\xA8me)", Text(fReport["passive_file"]));
    const Json& transformation = Member(fReport, "transformation");
    const Json& computationFrame = Member(fReport, "computation_frame");
    // A computation_frame object marks a run in coordinate reference systems. Without it, the
    // frame keyword and the transformation's frame describe the system.
    if (computationFrame.is_object()) {
        // A run in coordinate reference systems: both CRSs and the frame of the computation.
        for (const auto& [heading, member] :
             {std::make_pair("Nouveau syst\xC3\xA8me (SRC)", "crs_new"),
              std::make_pair("Ancien syst\xC3\xA8me (SRC)", "crs_old")}) {
            const Json& crs = Member(fReport, member);
            const Json& id = Member(crs, "id");
            std::string text = Text(Member(crs, "name"));
            if (id.is_object()) {
                const Json& code = Member(id, "code");
                // Integer codes go through to_string so they show as whole numbers, and other
                // codes are escaped as texts; either way the row reads "name (authority:code)".
                text += " (" + Text(Member(id, "authority")) + ":" +
                        (code.is_number_integer() ? std::to_string(code.get<long long>())
                                                  : Text(code)) +
                        ")";
            }
            Row(heading, text);
        }
        // A geocentric frame is named as such; any other kind is the local east-north-up frame at
        // the site's centre, with latitude and longitude to 6 decimals.
        Row("Rep\xC3\xA8re du calcul",
            computationFrame["kind"] == "geocentric"
                ? std::string("g\xC3\xA9ocentrique X, Y, Z")
                : "local est, nord, haut au centre du site (" +
                      Number(computationFrame["latitude_deg"], 6) + ", " +
                      Number(computationFrame["longitude_deg"], 6) + ")");
    } else {
        std::string frame = Text(fReport["frame_keyword"]);
        if (transformation.is_object()) {
            frame += transformation["frame"] == "ZCS"
                         ? " (calcul dans le rep\xC3\xA8re cart\xC3\xA9sien ZCS)"
                         : " (rep\xC3\xA8re cart\xC3\xA9sien local)";
        }
        Row("Syst\xC3\xA8me", frame);
    }
    Row("Pr\xC3\xA9"
        "cision (*PREC)",
        std::to_string(fPrecision) + " d\xC3\xA9"
                                     "cimales");
    Row("Tol\xC3\xA9rance de rejet", Number(fReport["tolerance_m"], 4) + " m");
    Row("Facteur d'\xC3\xA9"
        "chelle",
        fReport["scale_fixed"] == true ? "fix\xC3\xA9 \xC3\xA0 1" : "estim\xC3\xA9");

    const Json& stochastic = fReport["stochastic_model"];
    const std::string model = stochastic["model"].get<std::string>();
    Row("Pr\xC3\xA9"
        "cision a priori",
        model == "unweighted" ? "aucune : estimation non pond\xC3\xA9r\xC3\xA9"
                                "e (poids 1)"
        : model == "weighted" ? "estimation pond\xC3\xA9r\xC3\xA9"
                                "e (ancien syst\xC3\xA8me sans erreur)"
                              : "estimation pond\xC3\xA9r\xC3\xA9"
                                "e, erreurs dans les deux syst\xC3\xA8mes (Gauss-Helmert)");
    // A pair [plan, height] in millimetres shows at one decimal; a system without an array shows
    // the dash.
    const auto sigmas = [](const Json& pair) {
        return pair.is_array()
                   ? Number(pair[0], 1) + " mm en plan, " + Number(pair[1], 1) + " mm en hauteur"
                   : std::string(kNone);
    };
    Row("\xCF\x83 a priori, nouveau syst\xC3\xA8me", sigmas(stochastic["sigma_new_mm"]));
    Row("\xCF\x83 a priori, ancien syst\xC3\xA8me", sigmas(stochastic["sigma_old_mm"]));
    Row("Fichier des \xCF\x83 par point", Text(stochastic["sigma_file"]));
    if (fSolved) {
        Row("\xCF\x83\xE2\x82\x80 (\xC3\xA9"
            "cart type de l'unit\xC3\xA9 de poids)",
            Number(fReport["sigma0_mm"], 2) + " mm");
        Row("Observations, inconnues, redondance",
            std::to_string(fReport["observations"].get<int>()) + ", " +
                std::to_string(fReport["unknowns"].get<int>()) + ", " +
                std::to_string(fReport["redundancy"].get<int>()));
        // Rejected points are those with status "rejected"; the accepted count is the rest of the
        // common points.
        std::size_t rejected = 0;
        for (const Json& point : fReport["common_points"]) {
            rejected += point["status"] == "rejected" ? 1 : 0;
        }
        Row("Points communs", Grouped(fReport["common_points"].size() - rejected) +
                                  " accept\xC3\xA9s, " + Grouped(rejected) + " rejet\xC3\xA9s");
        // The count is the whole transform list, however many rows its table later shows.
        Row("Points transform\xC3\xA9s",
            Grouped(fRun.fInputs.GetTransformList().GetPointList().Size()));
    }
    const Json& settings = fReport["test_settings"];
    // The single-point alpha is shown to 4 decimals, the other test settings to 2.
    Row("Tests", "\xCE\xB1 = " + Number(settings["alpha"], 4) + " (test d'un point), puissance " +
                     Number(settings["power"], 2) +
                     ", \xCE\xB1 = " + Number(settings["alpha_global"], 2) +
                     " (test global), confiance " + Number(settings["confidence"], 2));
    fOut << "</tbody>\n</table>\n</section>\n";
}

void THtmlWriter::WriteParameters() {
    // Angles and the scale with the listing's decimals; the translation to the micrometre.
    struct TParameter {
        const char* label;
        const char* unit;
        const char* key;
        int decimals;
    };
    const TParameter parameters[] = {
        {"\xCF\x89 (rotation autour de x)", "gon", "omega_gon", 10},
        {"\xCF\x86 (rotation autour de y)", "gon", "phi_gon", 10},
        {"\xCE\xBA (rotation autour de z)", "gon", "kappa_gon", 10},
        {"T<sub>x</sub>", "m", "tx_m", 6},
        {"T<sub>y</sub>", "m", "ty_m", 6},
        {"T<sub>z</sub>", "m", "tz_m", 6},
        {"m (facteur d'\xC3\xA9"
         "chelle)",
         "", "scale", 12},
    };
    // 12 is the largest decimals count of the list (the scale), so Padded pads every value to 12
    // decimal places and the decimal points line up down each column.
    const int width = 12;
    const Json& inverse = fReport["transformation"]["inverse"];
    fOut << "<section id=\"parametres\">\n<h2>Param\xC3\xA8tres" << fModel << "</h2>\n";
    BeginTable("table-parametres", "<tr><th class=\"t\">Param\xC3\xA8tre</th><th>Unit\xC3\xA9</th>"
                                   "<th>Valeur</th><th>\xCF\x83</th><th>Inverse</th></tr>\n");
    for (const TParameter& p : parameters) {
        fOut << "<tr>";
        TextCell(p.label);
        TextCell(p.unit);
        Cell(Padded(Member(fReport["parameters"], p.key), p.decimals, width));
        const Json& sigma = Member(fReport["sigma"], p.key);
        // A missing sigma of the scale means it was held fixed and shows that word; any other
        // missing figure is a padded dash.
        Cell(sigma.is_null() && std::string(p.key) == "scale" ? std::string("fix\xC3\xA9")
                                                              : Padded(sigma, p.decimals, width));
        Cell(Padded(Member(inverse, p.key), p.decimals, width));
        fOut << "</tr>\n";
    }
    EndTable();
    fOut << "<p>X = m R x + T ; l'inverse donne x = m\xE2\x80\xB2 R\xE2\x80\xB2 X + "
            "T\xE2\x80\xB2.</p>\n";
    // The correlations, both matrices, the PROJ string and the global test all belong to the
    // parameters' section.
    WriteCorrelations();

    fOut << "<h3>Matrice de rotation R</h3>\n";
    BeginTable("table-rotation", "");
    for (const Json& row : fReport["rotation_matrix"]) {
        fOut << "<tr>";
        Cells(row, 12);
        fOut << "</tr>\n";
    }
    EndTable();

    fOut << "<h3>Matrice 4 \xC3\x97 4 [m R | T] (T en m)</h3>\n";
    BeginTable("table-matrice", "");
    for (const Json& row : fReport["transformation"]["matrix_4x4"]) {
        fOut << "<tr>";
        for (std::size_t c = 0; c < 4; ++c) {
            // The first three columns hold m R to 12 decimals; the fourth holds T in metres to 6.
            Cell(Number(row[c], c < 3 ? 12 : 6));
        }
        fOut << "</tr>\n";
    }
    EndTable();

    fOut << "<h3>Cha\xC3\xAEne PROJ</h3>\n<p><code id=\"proj\">"
         << Text(fReport["transformation"]["proj"]) << "</code></p>\n";
    // The global test appears only when the report has one (see WriteGlobalTest).
    WriteGlobalTest();
    fOut << "</section>\n";
}

void THtmlWriter::WriteCorrelations() {
    const char* const labels[7] = {"\xCF\x89",      "\xCF\x86",      "\xCE\xBA", "T<sub>x</sub>",
                                   "T<sub>y</sub>", "T<sub>z</sub>", "m"};
    const Json& correlation = fReport["correlation"];
    // u is the size of the correlation matrix; rows and columns stop at u and at the seven labels,
    // so a smaller matrix shows only its first u labels.
    const std::size_t u = correlation.size();
    fOut << "<h3>Corr\xC3\xA9lations des param\xC3\xA8tres" << fModel << "</h3>\n";
    std::string head = "<tr><th></th>";
    for (std::size_t j = 0; j < u && j < 7; ++j) {
        head += std::string("<th>") + labels[j] + "</th>";
    }
    BeginTable("table-correlations", head + "</tr>\n");
    for (std::size_t i = 0; i < u && i < 7; ++i) {
        fOut << "<tr><th class=\"t\" scope=\"row\">" << labels[i] << "</th>";
        for (std::size_t j = 0; j < u && j < 7; ++j) {
            // Element gives null for a missing column, which shows as the dash.
            Cell(Number(Element(correlation[i], j), 3));
        }
        fOut << "</tr>\n";
    }
    EndTable();
}

void THtmlWriter::WriteGlobalTest() {
    const Json& global = fReport["global_test"];
    // Without a global_test object nothing is written; WriteCommonPoints reads the same absence as
    // no a-priori precision.
    if (!global.is_object()) {
        return;
    }
    // Only a boolean true counts as passed; a missing or other value gives the failure paragraph.
    const bool passed = global["passed"] == true;
    fOut << "<h2 id=\"test-global\">Test global</h2>\n<p class=\""
         << (passed ? "etat-ok" : "etat-echec") << "\">"
         << (passed ? "R\xC3\xA9ussi : les r\xC3\xA9sidus s'accordent avec la pr\xC3\xA9"
                      "cision a priori donn\xC3\xA9"
                      "e."
                    : "\xC3\x89"
                      "chec : les r\xC3\xA9sidus sont plus grands que la pr\xC3\xA9"
                      "cision a priori ne l'explique ; les \xCF\x83 donn\xC3\xA9s sont trop "
                      "optimistes ou un point est faux.")
         << "</p>\n";
    BeginTable("table-test-global", "");
    fOut << "<tr><th class=\"t\">\xCF\x83\xE2\x82\x80 a posteriori (a priori 1)</th>";
    Cell(Number(global["sigma0_aposteriori"], 3));
    fOut << "</tr>\n<tr><th class=\"t\">\xCE\xA9 = v\xE1\xB5\x80Pv</th>";
    Cell(Number(global["statistic"], 2));
    // The quantile's heading carries the degrees of freedom and 1 − α: α = 0.05 gives 0.95.
    fOut << "</tr>\n<tr><th class=\"t\">Quantile \xCF\x87\xC2\xB2("
         << global["degrees_of_freedom"].get<int>() << ") \xC3\xA0 1 \xE2\x88\x92 \xCE\xB1 = "
         << Number(1.0 - global["alpha"].get<double>(), 2) << "</th>";
    Cell(Number(global["quantile"], 2));
    fOut << "</tr>\n<tr><th class=\"t\">p</th>";
    Cell(Number(global["p_value"], 4));
    fOut << "</tr>\n";
    EndTable();
}

void THtmlWriter::WriteCommonPoints() {
    const Json& points = fReport["common_points"];
    const int mm = fMillimetres;
    const auto nameCells = [this](const Json& point) {
        // Opens the row and writes the name. A rejected point takes the rejected class before a
        // flagged one (significant test), so a point has the same colour in all three tables.
        const bool rejected = point["status"] == "rejected";
        const bool flagged = Member(Member(point, "test"), "significant") == true;
        fOut << "<tr"
             << (rejected  ? " class=\"rejete\""
                 : flagged ? " class=\"signale\""
                           : "")
             << ">";
        TextCell(Text(point["name"]));
    };

    fOut << "<section id=\"points-communs\">\n<h2>Points communs</h2>\n";
    // Each table is a div.partie, so in print every table after the first starts a new page.
    fOut << "<div class=\"partie\">\n<h3>R\xC3\xA9sidus H(x) \xE2\x88\x92 X" << fModel << "</h3>\n";
    BeginTable("table-residus",
               "<tr><th></th><th></th><th colspan=\"4\">R\xC3\xA9sidus (mm)</th><th "
               "colspan=\"3\">Nombres de redondance</th><th colspan=\"3\">R\xC3\xA9sidus "
               "normalis\xC3\xA9s</th></tr>\n<tr><th class=\"t\">Nom</th><th "
               "class=\"t\">\xC3\x89tat</th><th>DX</th><th>DY</th><th>DZ</th><th>DD</th>"
               "<th>r<sub>x</sub></th><th>r<sub>y</sub></th><th>r<sub>z</sub></th>"
               "<th>w<sub>x</sub></th><th>w<sub>y</sub></th><th>w<sub>z</sub></th></tr>\n");
    // The tables of many common points stop, as that of the carried points does.
    const std::size_t shown = std::min(points.size(), THtmlReport::kMaxCommonRows);
    // Builds the listing's and JSON report's names from the active file's stem, for the paragraph
    // after each cut table.
    const std::string listing = BaseName(ListingStem()) + "KLV";
    const std::string where = "le listing (" + Escape(TMarkupText::FileName(listing)) +
                              ") et le rapport JSON (" +
                              Escape(TMarkupText::FileName(BaseName(ListingStem()) + "json")) +
                              ", option --json) les donnent tous";
    // Only the first `shown` points get rows, and the three tables show the same points in the
    // same order.
    for (std::size_t i = 0; i < shown; ++i) {
        const Json& point = points[i];
        nameCells(point);
        const bool rejected = point["status"] == "rejected";
        const bool flagged = Member(Member(point, "test"), "significant") == true;
        TextCell(rejected ? "rejet\xC3\xA9" : flagged ? "signal\xC3\xA9" : "accept\xC3\xA9");
        Cells(point["residual_mm"], mm);
        Cell(Number(point["dd_mm"], mm));
        Cells(Member(point, "redundancy_numbers"), 3);
        Cells(Member(point, "standardized_residuals"), 2);
        fOut << "</tr>\n";
    }
    EndTable();
    // shown never exceeds the size, so a table that is not cut gives a rest of 0 and no paragraph.
    WriteRest(points.size() - shown, where, "reste-residus");
    fOut << "</div>\n";

    // A global test in the report means a-priori precision was given; the tests table then shows
    // both the a-priori and the a-posteriori test.
    const bool apriori = fReport["global_test"].is_object();
    fOut << "<div class=\"partie\">\n<h3>Test d'un point (d\xC3\xA9placement des trois "
            "coordonn\xC3\xA9"
            "es, \xCE\xB1 = "
         << Number(fReport["test_settings"]["alpha"], 4) << ")" << fModel << "</h3>\n";
    // With a-priori precision each test has its verdict, and the point is flagged when
    // either rejects.
    std::string head = "<tr><th></th>";
    if (apriori) {
        head += "<th colspan=\"4\">Test a priori, F(3, \xE2\x88\x9E)</th>"
                "<th colspan=\"4\">Test a posteriori, F(3, r \xE2\x88\x92 3)</th>";
    } else {
        head += "<th colspan=\"3\">Test a posteriori, F(3, r \xE2\x88\x92 3)</th>";
    }
    head += "<th></th></tr>\n<tr><th class=\"t\">Nom</th>";
    const char* const verdictHead = "<th class=\"t\">Verdict</th>";
    // Without a-priori precision the a-posteriori block has no verdict column, matching the
    // heading's colspan of 3.
    head += std::string("<th>T</th><th>Quantile</th><th>p</th>") + (apriori ? verdictHead : "");
    if (apriori) {
        head += std::string("<th>T</th><th>Quantile</th><th>p</th>") + verdictHead;
    }
    head += "<th class=\"t\">Verdict du point</th></tr>\n";
    BeginTable("table-tests", head);
    // A verdict that is missing or not boolean shows the dash; true means rejected.
    const auto verdict = [](const Json& flag) {
        return !flag.is_boolean() ? kNone : flag == true ? "rejet\xC3\xA9" : "accept\xC3\xA9";
    };
    for (std::size_t i = 0; i < shown; ++i) {
        const Json& point = points[i];
        nameCells(point);
        const Json& test = Member(point, "test");
        if (apriori) {
            Cell(Number(Member(test, "t_prio"), 2));
            Cell(Number(Member(test, "quantile_prio"), 2));
            Cell(Number(Member(test, "p_prio"), 4));
            TextCell(verdict(Member(test, "significant_prio")));
        }
        Cell(Number(Member(test, "t_post"), 2));
        Cell(Number(Member(test, "quantile_post"), 2));
        Cell(Number(Member(test, "p_post"), 4));
        if (apriori) {
            TextCell(verdict(Member(test, "significant_post")));
        }
        // The overall verdict checks, in order: rejection by tolerance, then the dash when the
        // point has no test, then the combined significance.
        TextCell(point["status"] == "rejected" ? "rejet\xC3\xA9 (tol\xC3\xA9rance)"
                 : !test.is_object()           ? kNone
                 : test["significant"] == true ? "faute probable"
                                               : "conforme");
        fOut << "</tr>\n";
    }
    EndTable();
    WriteRest(points.size() - shown, where, "reste-tests");
    fOut << "</div>\n";

    fOut << "<div class=\"partie\">\n<h3>Erreur grossi\xC3\xA8re estim\xC3\xA9"
            "e, biais minimal d\xC3\xA9tectable (puissance "
         << Number(fReport["test_settings"]["power"], 2) << ") et r\xC3\xA9sidus sans le point"
         << fModel << "</h3>\n";
    BeginTable("table-erreurs",
               "<tr><th></th><th colspan=\"3\">Erreur grossi\xC3\xA8re \xE2\x88\x87 (mm)</th>"
               "<th colspan=\"3\">Biais minimal d\xC3\xA9tectable (mm)</th><th "
               "colspan=\"4\">R\xC3\xA9sidus sans le point (mm)</th></tr>\n<tr><th "
               "class=\"t\">Nom</th><th>X</th><th>Y</th><th>Z</th><th>X</th><th>Y</th>"
               "<th>Z</th><th>DX</th><th>DY</th><th>DZ</th><th>DD</th></tr>\n");
    for (std::size_t i = 0; i < shown; ++i) {
        const Json& point = points[i];
        nameCells(point);
        const Json& test = Member(point, "test");
        // Estimated gross error, minimal detectable bias and leave-one-out residuals, all in
        // millimetres at fMillimetres decimals.
        Cells(Member(test, "gross_error_mm"), mm);
        Cells(Member(test, "mdb_mm"), mm);
        Cells(Member(point, "loo_residual_mm"), mm);
        Cell(Number(Member(point, "loo_dd_mm"), mm));
        fOut << "</tr>\n";
    }
    EndTable();
    WriteRest(points.size() - shown, where, "reste-erreurs");
    fOut << "</div>\n</section>\n";
}

void THtmlWriter::WriteCycles() {
    // Rejections are keyed by cycle number; if a cycle has two rejections, the last one read is
    // kept.
    std::map<int, const Json*> rejections;
    for (const Json& rejection : fReport["rejections"]) {
        rejections[rejection["cycle"].get<int>()] = &rejection;
    }
    fOut << "<section id=\"rejets\">\n<h2>Cycles et rejets</h2>\n";
    BeginTable("table-cycles",
               "<tr><th>Cycle</th><th>Passe</th><th>It\xC3\xA9rations</th><th "
               "class=\"t\">Convergence</th><th class=\"t\">Point rejet\xC3\xA9</th><th>DD "
               "(mm)</th><th>Tol\xC3\xA9rance (m)</th></tr>\n");
    for (const Json& cycle : fReport["iterations"]) {
        const auto found = rejections.find(cycle["cycle"].get<int>());
        const Json* rejection = found != rejections.end() ? found->second : nullptr;
        // A cycle with a rejection is highlighted and shows its point's name, DD and tolerance;
        // other cycles get three empty cells so the columns stay aligned.
        fOut << (rejection != nullptr ? "<tr class=\"rejete\">" : "<tr>");
        Cell(std::to_string(cycle["cycle"].get<int>()));
        // Pass 1 is shown with m = 1; any other pass value shows as 2.
        Cell(cycle["pass"] == 1 ? "1 (m = 1)" : "2");
        Cell(std::to_string(cycle["iterations"].get<int>()));
        TextCell(cycle["converged"] == true ? "oui" : "non");
        if (rejection != nullptr) {
            TextCell(Text((*rejection)["name"]));
            Cell(Number((*rejection)["dd_mm"], fMillimetres));
            Cell(Number((*rejection)["tolerance_m"], 4));
        } else {
            TextCell("");
            Cell("");
            Cell("");
        }
        fOut << "</tr>\n";
    }
    EndTable();
    fOut << "</section>\n";
}

void THtmlWriter::WriteRest(std::size_t count, const std::string& where, const char* id) {
    // Nothing is written for 0, and the singular is used for 1. The id tells apart the paragraphs
    // of the three common-point tables.
    if (count > 0) {
        fOut << "<p class=\"reste\" id=\"" << id << "\">\xE2\x80\xA6 et " << Grouped(count)
             << (count > 1 ? " autres points" : " autre point")
             << ", que ce tableau ne montre pas : " << where << ".</p>\n";
    }
}

void THtmlWriter::WriteCarriedPoints() {
    const TSpatialPointList& list = fRun.fInputs.GetTransformList().GetPointList();
    // The figures are computed here from the run, not read from the JSON report. Count is 0 after
    // a failed computation, but this section is written only for a solved run.
    const TCarriedPointFigures figures(fRun);
    const std::size_t shown = std::min(figures.Count(), THtmlReport::kMaxCarriedRows);
    // The confidence is a fraction; the heading shows it as a percentage with no decimals, so 0.95
    // gives 95.
    const double confidence = fReport["test_settings"]["confidence"].get<double>();
    // With a residual distribution, each point's correction in the distributed file.
    const TDistributedCoordinates* const distributed = fRun.fDistribution;
    // The first two coordinates of a geographic CRS are degrees, written as the coordinates
    // file writes them.
    const bool degrees = fRun.fCrs != nullptr && fRun.fCrs->GetNew().IsGeographic();
    // The third is a height but in a geocentric CRS.
    const char* const height = fRun.fCrs == nullptr                                        ? fHeight
                               : fRun.fCrs->GetNew().GetKind() == TCrs::TKind::kGeocentric ? "Z"
                                                                                           : "H";
    fOut << "<section id=\"transformes\">\n<h2>Points transform\xC3\xA9s</h2>\n";
    BeginTable("table-transformes",
               std::string("<tr><th></th><th colspan=\"3\">Coordonn\xC3\xA9"
                           "es (") +
                   (degrees ? "\xC2\xB0, \xC2\xB0, m" : "m") +
                   ")</th><th colspan=\"3\">\xC3\x89"
                   "carts types (mm)</th><th colspan=\"3\">Ellipse horizontale \xC3\xA0 " +
                   Fixed(confidence * 100.0, 0) + "\xC2\xA0%</th>" +
                   (distributed ? "<th colspan=\"4\">Correction (mm)</th>" : "") +
                   "</tr>\n<tr><th class=\"t\">Nom</th>" +
                   (degrees ? "<th>Longitude</th><th>Latitude</th>" : "<th>X</th><th>Y</th>") +
                   "<th>" + height +
                   "</th><th>\xCF\x83<sub>x</sub></th><th>\xCF\x83<sub>y</sub></th><th>"
                   "\xCF\x83<sub>" +
                   (height[0] == 'Z' ? "z" : "h") +
                   "</sub></th><th>a (mm)</th><th>b (mm)</th><th>Orientation (gon)</th>" +
                   (distributed ? std::string("<th>dx</th><th>dy</th><th>d") +
                                      (height[0] == 'Z' ? "z" : "h") + "</th><th>|d|</th>"
                                : std::string()) +
                   "</tr>\n");
    // A point that was not carried or converted shows dashes for its coordinates; one without
    // figures shows dashes for its sigmas and ellipse.
    for (std::size_t i = 0; i < shown; ++i) {
        const TCarriedPointFigure figure = figures.At(i);
        fOut << "<tr>";
        TextCell(Latin1(list[i].GetNameText()));
        for (int c = 0; c < 3; ++c) {
            Cell(figure.fConverted
                     ? Fixed(figure.fCoordinates[c],
                             degrees && c < 2 ? TCoordinatesWriter::kAngleDecimals : fPrecision)
                     : kNone);
        }
        const TPointPrecision& p = figure.fPrecision;
        for (int c = 0; c < 3; ++c) {
            // Standard deviations and semi-axes go from metres to millimetres at one decimal; the
            // orientation stays in gon.
            Cell(figure.fFigured ? Fixed(p.fSigma[c] * 1000.0, 1) : kNone);
        }
        Cell(figure.fFigured ? Fixed(p.fEllipseA * 1000.0, 1) : kNone);
        Cell(figure.fFigured ? Fixed(p.fEllipseB * 1000.0, 1) : kNone);
        Cell(figure.fFigured ? Fixed(p.fOrientation, 1) : kNone);
        double correction[3];
        if (distributed != nullptr) {
            // The correction of the point at the same place, in millimetres; without one, all four
            // cells are dashes.
            const bool corrected = distributed->GetCarried(i, correction);
            for (int c = 0; c < 3; ++c) {
                Cell(corrected ? Fixed(correction[c] * 1000.0, 1) : kNone);
            }
            Cell(corrected ? Fixed(1000.0 * TDistributedCoordinates::Length(correction), 1)
                           : kNone);
        }
        fOut << "</tr>\n";
    }
    EndTable();
    // A file name, as the system has it: UTF-8 as a rule, never read as Latin-1 twice.
    const std::string stem = Escape(TMarkupText::FileName(BaseName(ListingStem())));
    // The rest counts every point of the list after the shown rows, including those that have no
    // figures.
    WriteRest(list.Size() - shown, "le rapport JSON (" + stem +
                                       "json, option --json) et le fichier de coordonn\xC3\xA9"
                                       "es (" +
                                       stem + "COO) les donnent tous");
    fOut << "</section>\n";
}

void THtmlWriter::WriteActivePoints() {
    // Written only for failed runs: the active file's points as read, cut at kMaxCarriedRows.
    const TSpatialPointList& list = fRun.fInputs.GetActivePointFile().GetPointList();
    const std::size_t shown = std::min(list.Size(), THtmlReport::kMaxCarriedRows);
    fOut << "<section id=\"points-actifs\">\n<h2>Points du fichier actif</h2>\n";
    BeginTable("table-actifs",
               std::string("<tr><th></th><th></th><th colspan=\"3\">Coordonn\xC3\xA9"
                           "es lues (m)</th></tr>\n<tr><th class=\"t\">Nom</th><th "
                           "class=\"t\">Calcul</th><th>X</th><th>Y</th><th>") +
                   fHeight + "</th></tr>\n");
    for (std::size_t i = 0; i < shown; ++i) {
        const TSpatialPoint& point = list[i];
        fOut << "<tr>";
        TextCell(Latin1(point.GetNameText()));
        // State 0 marks a point used in the computation; any other state gets the "non" text.
        TextCell(point.GetState() == 0 ? "oui" : "non (! ou ?)");
        const TSpatialPosition* position = point.GetPosition();
        for (int c = 0; c < 3; ++c) {
            // A point without a position gets NaN, which, like any non-finite coordinate, shows as
            // the dash.
            const double value =
                position != nullptr ? position->GetVector().GetComponent(c) : std::nan("");
            Cell(std::isfinite(value) ? Fixed(value, fPrecision) : kNone);
        }
        fOut << "</tr>\n";
    }
    EndTable();
    WriteRest(list.Size() - shown, "le fichier actif les donne tous");
    fOut << "</section>\n";
}

void THtmlWriter::WriteWarnings() {
    const Json& warnings = fReport["warnings"];
    fOut << "<section id=\"avertissements\">\n<h2>Avertissements</h2>\n";
    // An empty list gives a single sentence instead of a list.
    if (warnings.empty()) {
        fOut << "<p>Aucun avertissement.</p>\n";
    } else {
        fOut << "<ul>\n";
        // The French sentence of the kind, then the warning's own line with its names and
        // figures, as standard error gives it.
        for (const Json& warning : warnings) {
            // The French sentence is looked up by the warning's code. The code and the English
            // message follow, escaped, the message marked with lang="en".
            fOut << "<li>" << Escape(TWarningTexts::French(warning["code"].get<std::string>()))
                 << "<br><span class=\"detail\"><code>" << Text(warning["code"])
                 << "</code> : <span lang=\"en\">" << Text(warning["message"])
                 << "</span></span></li>\n";
        }
        fOut << "</ul>\n";
    }
    fOut << "</section>\n";
}

void THtmlWriter::WritePlot() {
    // fPlot may be empty, leaving an empty figure; the section id "graphique" matches the prefix
    // InlinePlot gives the plot's rules.
    fOut << "<section id=\"graphique\">\n<h2>Graphique des r\xC3\xA9sidus</h2>\n<figure>\n"
         << fPlot << "</figure>\n</section>\n";
}

} // namespace

std::string THtmlReport::FileName(const std::string& listingName) {
    const std::size_t size = listingName.size();
    // Drops the last three characters of the listing's name and appends "html": "site.KLV" gives
    // "site.html". A name shorter than three characters keeps all of them.
    return (size >= 3 ? listingName.substr(0, size - 3) : listingName) + "html";
}

void THtmlReport::Write(const TRunOutcome& run, std::ostream& out) {
    // One local time serves the whole report, so the Date row and the plot agree.
    THtmlWriter(run, out, TListingWriter::LocalTime()).Write();
}

} // namespace kelvo
