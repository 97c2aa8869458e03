#include "report/tresidualplot.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <ostream>
#include <utility>

#include "estimation/tcarriedpoints.h"
#include "estimation/tcomputation.h"
#include "estimation/testimationmodel.h"
#include "input/tlatin1text.h"
#include "input/tprojectinputs.h"
#include "numeric/tpositionvector.h"
#include "points/tspatialpoint.h"
#include "registry/trefsystemfactory.h"
#include "report/trunoutcome.h"
#include "results/tlistingwriter.h"
#include "results/toutputfile.h"

namespace kelvo {

namespace {

// The page and its parts, millimetres of paper (y downwards, as in SVG).
constexpr double kPageWidth = 297.0;
constexpr double kPageHeight = 210.0;
constexpr double kMargin = 10.0;
constexpr double kMapLeft = 32.0;
constexpr double kMapRight = 214.0;
constexpr double kMapBottom = 186.0;
constexpr double kLegendLeft = 222.0;
// The share of the map frame the points fill, leaving room for names at its border.
constexpr double kMapFill = 0.9;
// The least extent the map shows, metres.
constexpr double kLeastExtent = 1.0;
// Shorter arrows and bars (mm of paper) are not drawn.
constexpr double kLeastDrawn = 0.05;
// Bars in the legend are drawn at most this long (mm of paper).
constexpr double kScaleBarLength = 20.0;

const char* const kAcceptedColour = "#c62828";
const char* const kRejectedColour = "#e66100";

// Colours, sizes and strokes of the classes used below.
const char* const kStyle = "text{font-family:sans-serif;font-size:2.6px;fill:#000}\n"
                           ".title{font-size:5px;font-weight:bold}\n"
                           ".date,.summary{font-size:3px}\n"
                           ".failure{font-size:3.2px;font-weight:bold;fill:#b00020}\n"
                           ".error{font-family:monospace;font-size:2.6px;fill:#b00020}\n"
                           ".heading{font-size:3.2px;font-weight:bold}\n"
                           ".frame{fill:none;stroke:#000;stroke-width:0.3}\n"
                           ".grid{fill:none;stroke:#d0d0d0;stroke-width:0.15}\n"
                           ".tick{font-size:2.3px;fill:#333}\n"
                           ".axis{font-size:3px}\n"
                           ".name{font-size:2.3px}\n"
                           ".accepted circle,.active circle{fill:#000}\n"
                           ".accepted .dxy{stroke:#c62828;stroke-width:0.35}\n"
                           ".rejected .mark{fill:#fff;stroke:#e66100;stroke-width:0.4}\n"
                           ".rejected .dxy{stroke:#e66100;stroke-width:0.35}\n"
                           ".rejected text{fill:#b34700}\n"
                           ".dz{stroke:#1f6fb4;stroke-width:0.8}\n"
                           ".rejected .dz{stroke:#e66100}\n"
                           ".cut{stroke-dasharray:1,0.6}\n"
                           ".carried circle{fill:#9a9a9a}\n"
                           ".carried text{font-size:1.9px;fill:#7a7a7a}\n"
                           ".bar{fill:none;stroke:#000;stroke-width:0.3}\n";

// One common point of a solved run: the new position X (x, y in metres) and d = H(x) - X.
struct TResidualPoint {
    std::size_t fObservation;
    double fX;
    double fY;
    double fD[3];
    bool fAccepted;

    double Horizontal() const { return std::hypot(fD[0], fD[1]); }
    double Length() const { return std::sqrt(fD[0] * fD[0] + fD[1] * fD[1] + fD[2] * fD[2]); }
};

// One point of the active file drawn after a failed computation.
struct TActivePoint {
    std::size_t fIndex;
    double fX;
    double fY;
};

// The value with these decimals; never "-0".
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string result = text;
    if (result[0] == '-' && result.find_first_not_of("-0.") == std::string::npos) {
        result.erase(0, 1);
    }
    return result;
}

// The value with at most these decimals, without trailing zeros: 0.025 for 0.0250000.
std::string Trimmed(double value, int decimals) {
    std::string text = Fixed(value, decimals);
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text;
}

// A paper coordinate.
std::string P(double value) {
    return Fixed(value, 2);
}

// A positive whole number with its thousands set apart by blanks: "100 000".
std::string Grouped(double value) {
    std::string digits = Fixed(value, 0);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), " ");
    }
    return digits;
}

// A factor or a length from NiceAtMost: grouped when whole, else its significant digits.
std::string NiceText(double value) {
    if (value >= 1.0) {
        return Grouped(value);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The Latin-1 text as UTF-8 character data or attribute value: markup characters escaped,
// control characters that XML 1.0 does not allow replaced by U+FFFD.
std::string Xml(const std::string& latin1) {
    std::string escaped;
    escaped.reserve(latin1.size());
    for (const char c : TLatin1Text::ToUtf8(latin1)) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                escaped += "\xEF\xBF\xBD";
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

// "n point" with the French plural ("0 rejeté", "2 rejetés").
std::string Count(std::size_t n, const std::string& word) {
    return Grouped(static_cast<double>(n)) + " " + word + (n > 1 ? "s" : "");
}

// A number of points in brackets: "(1 000 000)".
std::string InBrackets(std::size_t n) {
    return "(" + Grouped(static_cast<double>(n)) + ")";
}

// The lines of a text, without their line feeds; no empty last line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The plan view: ground x, y in metres to paper, at one scale along both axes.
class TMap {
public:
    TMap(double top, double minX, double maxX, double minY, double maxY) : fTop(top) {
        const double width = kMapRight - kMapLeft;
        const double height = kMapBottom - top;
        if (!(minX <= maxX && minY <= maxY)) {
            minX = maxX = minY = maxY = 0.0;
        }
        const double tiny = std::numeric_limits<double>::min();
        fScale = std::min({width * kMapFill / std::max(maxX - minX, tiny),
                           height * kMapFill / std::max(maxY - minY, tiny),
                           std::min(width, height) * kMapFill / kLeastExtent});
        fX0 = 0.5 * (minX + maxX) - 0.5 * width / fScale;
        fY0 = 0.5 * (minY + maxY) - 0.5 * height / fScale;
    }

    double Top() const { return fTop; }
    double Width() const { return kMapRight - kMapLeft; }
    double Height() const { return kMapBottom - fTop; }
    // Millimetres of paper per metre.
    double Scale() const { return fScale; }
    // The ground coordinates at the map's lower left corner and its ground extent.
    double X0() const { return fX0; }
    double Y0() const { return fY0; }
    double GroundWidth() const { return Width() / fScale; }
    double GroundHeight() const { return Height() / fScale; }

    double PaperX(double x) const { return kMapLeft + (x - fX0) * fScale; }
    double PaperY(double y) const { return kMapBottom - (y - fY0) * fScale; }

private:
    double fTop;
    double fScale = 1.0;
    double fX0 = 0.0;
    double fY0 = 0.0;
};

// A drawn arrow or bar: its paper length cut at kMaxDrawnLength.
struct TDrawn {
    double fDx;
    double fDy;
    bool fCut;
};

TDrawn Drawn(double dx, double dy) {
    const double length = std::hypot(dx, dy);
    if (length > TResidualPlot::kMaxDrawnLength) {
        const double cut = TResidualPlot::kMaxDrawnLength / length;
        return {dx * cut, dy * cut, true};
    }
    return {dx, dy, false};
}

// The writing of one plot: what it shows, gathered from the project, then the SVG text.
class TPlotWriter {
public:
    TPlotWriter(const TRunOutcome& run, std::ostream& out, const std::tm& date)
        : fRun(run), fOut(out), fDate(date) {
        const TComputation& computation = run.fComputation;
        fSolved = run.fInputs.GetErrorText().empty() && computation.HasSolution();
        fPrecision = run.fInputs.GetActivePointFile().GetPrecision();
        fMillimetreDecimals = std::max(fPrecision - 3, 0);
        if (fSolved) {
            GatherResiduals();
            GatherCarried();
        } else {
            GatherActive();
        }
    }

    void Write();

private:
    void GatherResiduals();
    void GatherCarried();
    void GatherActive();
    // Over every point drawn on the map.
    void Extent(double& minX, double& maxX, double& minY, double& maxY) const;
    void ChooseScales(const TMap& map);

    // The header; returns the baseline of its last line.
    double WriteHeader();
    void WriteMapFrame(const TMap& map);
    void WriteCarried(const TMap& map);
    void WriteCommon(const TMap& map);
    void WriteActive(const TMap& map);
    void WriteLegend(const TMap& map);

    void Text(double x, double y, const std::string& cssClass, const std::string& text,
              const char* anchor = nullptr);
    // The paper vector of a residual in millimetres (x, y of the ground; y upwards).
    TDrawn Arrow(double dxMm, double dyMm) const {
        return Drawn(dxMm * fArrowScale, -dyMm * fArrowScale);
    }
    void WriteResidual(const TResidualPoint& point, double px, double py);
    std::string ResidualTitle(const TResidualPoint& point) const;
    const std::string& ObservationName(std::size_t index) const;

    const TRunOutcome fRun;
    std::ostream& fOut;
    std::tm fDate;
    bool fSolved = false;
    int fPrecision = 5;
    int fMillimetreDecimals = 2;

    std::vector<TResidualPoint> fCommon;
    std::size_t fAcceptedCount = 0;
    double fEmq = 0.0;
    const TCarriedPoints* fCarried = nullptr;
    TCarriedPoints fOwnCarried;
    std::vector<TActivePoint> fActive;

    // Paper millimetres per millimetre of horizontal residual, the exaggeration factor it
    // stands for, and paper millimetres per millimetre of DZ.
    double fArrowScale = 1.0;
    double fFactor = 1.0;
    double fHeightScale = 1.0;
    // The points drawn after thinning.
    std::size_t fCarriedDrawn = 0;
    std::size_t fAcceptedDrawn = 0;
    std::size_t fActiveDrawn = 0;
};

void TPlotWriter::GatherResiduals() {
    const TEstimationModel& model = fRun.fComputation.GetModel();
    const THelmertTransformation transformation = model.BuildTransformation();
    const TObservationList& observations = model.GetObservations();
    double sum = 0.0;
    for (std::size_t i = 0; i < observations.Size(); ++i) {
        const TPointPairObservation& observation = observations[i];
        TPositionVector transformed = observation.GetOldPosition();
        transformation.TransformPosition(transformed);
        const TPositionVector& x = observation.GetNewPosition();
        TResidualPoint point{
            i, x.GetComponent(0), x.GetComponent(1), {0.0, 0.0, 0.0}, observation.IsActive() != 0};
        for (int c = 0; c < 3; ++c) {
            point.fD[c] = transformed.GetComponent(c) - x.GetComponent(c);
        }
        if (point.fAccepted) {
            ++fAcceptedCount;
            sum += point.Length() * point.Length() * 1000000.0;
        }
        fCommon.push_back(point);
    }
    fEmq = fAcceptedCount > 0 ? std::sqrt(sum / static_cast<double>(fAcceptedCount)) : 0.0;
}

void TPlotWriter::GatherCarried() {
    const TSpatialPointList& list = fRun.fInputs.GetTransformList().GetPointList();
    if (fRun.fCarried.Size() == list.Size()) {
        fCarried = &fRun.fCarried;
        return;
    }
    try {
        fOwnCarried.Compute(list, fRun.fComputation.BuildTransformation(),
                            TRefSystemFactory::Instance().FrameById(0));
    } catch (const char*) {
        fOwnCarried.Clear();
    }
    fCarried = &fOwnCarried;
}

void TPlotWriter::GatherActive() {
    TVReferenceFrame* const cartesianFrame = TRefSystemFactory::Instance().FrameById(0);
    const TSpatialPointList& list = fRun.fInputs.GetActivePointFile().GetPointList();
    for (std::size_t i = 0; i < list.Size(); ++i) {
        if (list[i].GetState() != 0) {
            continue;
        }
        TPositionVector position(0);
        try {
            if (TEstimationModel::CartesianPosition(list[i], cartesianFrame, position)) {
                fActive.push_back({i, position.GetComponent(0), position.GetComponent(1)});
            }
        } catch (const char*) {
            // Too far from the site for its frame: the error text names it.
        }
    }
}

void TPlotWriter::Extent(double& minX, double& maxX, double& minY, double& maxY) const {
    minX = minY = std::numeric_limits<double>::infinity();
    maxX = maxY = -std::numeric_limits<double>::infinity();
    const auto add = [&](double x, double y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    for (const TResidualPoint& point : fCommon) {
        add(point.fX, point.fY);
    }
    for (const TActivePoint& point : fActive) {
        add(point.fX, point.fY);
    }
    if (fCarried != nullptr) {
        TPositionVector position(0);
        for (std::size_t i = 0; i < fCarried->Size(); ++i) {
            if (fCarried->Get(i, position)) {
                add(position.GetComponent(0), position.GetComponent(1));
            }
        }
    }
}

void TPlotWriter::ChooseScales(const TMap& map) {
    double horizontal = 0.0;
    double vertical = 0.0;
    double anyHorizontal = 0.0;
    for (const TResidualPoint& point : fCommon) {
        anyHorizontal = std::max(anyHorizontal, point.Horizontal());
        if (point.fAccepted) {
            horizontal = std::max(horizontal, point.Horizontal());
            vertical = std::max(vertical, std::fabs(point.fD[2]));
        }
    }
    if (!(horizontal > 0.0)) {
        horizontal = anyHorizontal > 0.0 ? anyHorizontal : 0.001;
    }
    if (!(vertical > 0.0)) {
        vertical = 0.001;
    }
    // A residual of r metres on the ground is r * scale mm on paper without exaggeration.
    fFactor = TResidualPlot::NiceAtMost(TResidualPlot::kArrowLength / (horizontal * map.Scale()));
    fArrowScale = map.Scale() * fFactor / 1000.0;
    fHeightScale = TResidualPlot::NiceAtMost(TResidualPlot::kHeightBarLength / (vertical * 1000.0));
}

void TPlotWriter::Text(double x, double y, const std::string& cssClass, const std::string& text,
                       const char* anchor) {
    fOut << "<text x=\"" << P(x) << "\" y=\"" << P(y) << "\"";
    if (!cssClass.empty()) {
        fOut << " class=\"" << cssClass << "\"";
    }
    if (anchor != nullptr) {
        fOut << " text-anchor=\"" << anchor << "\"";
    }
    fOut << ">" << Xml(text) << "</text>\n";
}

void TPlotWriter::Write() {
    fOut << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
            "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
            "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"297mm\" "
            "height=\"210mm\" viewBox=\"0 0 297 210\">\n";
    fOut << "<title>" << Xml("Kelvo : " + fRun.fInputs.GetTitle()) << "</title>\n";
    fOut << "<desc>"
         << Xml(fSolved ? "R\xE9sidus des points communs de la transformation de Helmert 3D"
                        : "Points du fichier actif ; le calcul a \xE9"
                          "chou\xE9")
         << "</desc>\n";
    fOut << "<defs>\n<style type=\"text/css\"><![CDATA[\n" << kStyle << "]]></style>\n";
    for (const auto& [id, colour] :
         {std::pair<const char*, const char*>{"head-accepted", kAcceptedColour},
          {"head-rejected", kRejectedColour}}) {
        fOut << "<marker id=\"" << id
             << "\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" markerWidth=\"5\" "
                "markerHeight=\"5\" orient=\"auto\"><path d=\"M0,1 L10,5 L0,9 z\" fill=\""
             << colour << "\"/></marker>\n";
    }
    fOut << "</defs>\n";
    const double top = WriteHeader() + 6.0;
    double minX = 0.0;
    double maxX = 0.0;
    double minY = 0.0;
    double maxY = 0.0;
    Extent(minX, maxX, minY, maxY);
    const TMap map(top, minX, maxX, minY, maxY);
    ChooseScales(map);
    fOut << "<defs><clipPath id=\"map\"><rect x=\"" << P(kMapLeft) << "\" y=\"" << P(map.Top())
         << "\" width=\"" << P(map.Width()) << "\" height=\"" << P(map.Height())
         << "\"/></clipPath></defs>\n";
    WriteMapFrame(map);
    fOut << "<g clip-path=\"url(#map)\">\n";
    if (fSolved) {
        WriteCarried(map);
        WriteCommon(map);
    } else {
        WriteActive(map);
    }
    fOut << "</g>\n";
    WriteLegend(map);
    fOut << "</svg>\n";
}

double TPlotWriter::WriteHeader() {
    double y = kMargin + 4.0;
    Text(kMargin, y, "title", fRun.fInputs.GetTitle());
    y += 6.0;
    // The date line stands alone on its line of the file.
    Text(kMargin, y, "date", "Fait: " + TListingWriter::DateText(fDate));
    y += 5.0;
    if (fSolved) {
        const std::size_t rejected = fCommon.size() - fAcceptedCount;
        const std::size_t carried = fRun.fInputs.GetTransformList().GetPointList().Size();
        const char* const dot = "  \xB7  ";
        Text(kMargin, y, "summary",
             "EMQ DD = " + Fixed(fEmq, 4) + " mm" + dot +
                 "Facteur d'\xE9"
                 "chelle = " +
                 Fixed(fRun.fComputation.GetModel().GetScale().GetCurrent().GetValue(),
                       fPrecision + 7) +
                 (fRun.fInputs.GetScaleFixed() != 0 ? " (fix\xE9)" : "") + dot +
                 "Tol\xE9rance = " + Trimmed(fRun.fInputs.GetTolerance(), 7) + " m" + dot +
                 Count(fAcceptedCount, "point") +
                 (fAcceptedCount > 1 ? " accept\xE9s" : " accept\xE9") + ", " +
                 Count(rejected, "rejet\xE9") + ", " + Count(carried, "transf\xE9r\xE9"));
        return y;
    }
    Text(kMargin, y, "failure",
         "Aucune solution : le calcul a \xE9"
         "chou\xE9.");
    const std::vector<std::string> lines = Lines(fRun.fInputs.GetErrorText());
    for (std::size_t i = 0; i < lines.size() && i < TResidualPlot::kMaxErrorLines; ++i) {
        y += 3.6;
        Text(kMargin, y, "error", lines[i]);
    }
    if (lines.size() > TResidualPlot::kMaxErrorLines) {
        y += 3.6;
        Text(kMargin, y, "error",
             "(" + std::to_string(lines.size() - TResidualPlot::kMaxErrorLines) +
                 " lignes de plus dans le listing)");
    }
    return y;
}

void TPlotWriter::WriteMapFrame(const TMap& map) {
    const double step =
        TResidualPlot::NiceAtMost(std::max(map.GroundWidth(), map.GroundHeight()) / 6.0);
    const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    // The multiples of the step from `from` over `extent`.
    const auto ticks = [step](double from, double extent) {
        std::vector<double> values;
        const double first = std::ceil(from / step - 1e-9);
        const double last = std::floor((from + extent) / step + 1e-9);
        if (std::isfinite(first) && std::isfinite(last) && last - first <= 100.0) {
            for (double k = first; k <= last; k += 1.0) {
                values.push_back(k * step);
            }
        }
        return values;
    };
    const std::vector<double> xs = ticks(map.X0(), map.GroundWidth());
    const std::vector<double> ys = ticks(map.Y0(), map.GroundHeight());

    fOut << "<path class=\"grid\" d=\"";
    for (const double x : xs) {
        fOut << "M" << P(map.PaperX(x)) << "," << P(map.Top()) << "V" << P(kMapBottom);
    }
    for (const double y : ys) {
        fOut << "M" << P(kMapLeft) << "," << P(map.PaperY(y)) << "H" << P(kMapRight);
    }
    fOut << "\"/>\n";
    fOut << "<rect class=\"frame\" x=\"" << P(kMapLeft) << "\" y=\"" << P(map.Top())
         << "\" width=\"" << P(map.Width()) << "\" height=\"" << P(map.Height()) << "\"/>\n";
    for (const double x : xs) {
        Text(map.PaperX(x), kMapBottom + 3.5, "tick", Fixed(x, decimals), "middle");
    }
    for (const double y : ys) {
        Text(kMapLeft - 1.5, map.PaperY(y) + 0.8, "tick", Fixed(y, decimals), "end");
    }
    Text(0.5 * (kMapLeft + kMapRight), kMapBottom + 8.5, "axis", "X (m)", "middle");
    const double middle = 0.5 * (map.Top() + kMapBottom);
    fOut << "<text x=\"" << P(kMargin + 2.0) << "\" y=\"" << P(middle)
         << "\" class=\"axis\" text-anchor=\"middle\" transform=\"rotate(-90 " << P(kMargin + 2.0)
         << " " << P(middle) << ")\">Y (m)</text>\n";
}

void TPlotWriter::WriteCarried(const TMap& map) {
    if (fCarried == nullptr || fCarried->Size() == 0) {
        return;
    }
    const TSpatialPointList& list = fRun.fInputs.GetTransformList().GetPointList();
    const auto position = [this](std::size_t i, double& x, double& y) {
        TPositionVector carried(0);
        if (!fCarried->Get(i, carried)) {
            return false;
        }
        x = carried.GetComponent(0);
        y = carried.GetComponent(1);
        return true;
    };
    const std::vector<std::size_t> chosen = TResidualPlot::Thin(
        fCarried->Size(), position, map.X0(), map.Y0(), map.GroundWidth(), map.GroundHeight(),
        TResidualPlot::kThinningColumns, TResidualPlot::kThinningRows);
    fCarriedDrawn = chosen.size();
    const bool named = list.Size() <= TResidualPlot::kMaxNamedCarried;
    fOut << "<g class=\"carried\">\n";
    for (const std::size_t i : chosen) {
        double x = 0.0;
        double y = 0.0;
        position(i, x, y);
        const double px = map.PaperX(x);
        const double py = map.PaperY(y);
        if (named) {
            fOut << "<g><title>" << Xml(list[i].GetNameText()) << "</title>";
        }
        fOut << "<circle cx=\"" << P(px) << "\" cy=\"" << P(py) << "\" r=\"0.5\"/>";
        if (named) {
            fOut << "<text x=\"" << P(px + 1.0) << "\" y=\"" << P(py + 2.4) << "\">"
                 << Xml(list[i].GetNameText()) << "</text></g>";
        }
        fOut << "\n";
    }
    fOut << "</g>\n";
}

void TPlotWriter::WriteCommon(const TMap& map) {
    std::vector<std::size_t> accepted;
    accepted.reserve(fAcceptedCount);
    for (std::size_t i = 0; i < fCommon.size(); ++i) {
        if (fCommon[i].fAccepted) {
            accepted.push_back(i);
        }
    }
    const std::vector<std::size_t> chosen = TResidualPlot::Thin(
        accepted.size(),
        [&](std::size_t i, double& x, double& y) {
            x = fCommon[accepted[i]].fX;
            y = fCommon[accepted[i]].fY;
            return true;
        },
        map.X0(), map.Y0(), map.GroundWidth(), map.GroundHeight(), TResidualPlot::kThinningColumns,
        TResidualPlot::kThinningRows);
    fAcceptedDrawn = chosen.size();
    for (const std::size_t i : chosen) {
        const TResidualPoint& point = fCommon[accepted[i]];
        WriteResidual(point, map.PaperX(point.fX), map.PaperY(point.fY));
    }
    // Rejected points last, so that they lie on top.
    for (const TResidualPoint& point : fCommon) {
        if (!point.fAccepted) {
            WriteResidual(point, map.PaperX(point.fX), map.PaperY(point.fY));
        }
    }
}

void TPlotWriter::WriteActive(const TMap& map) {
    const TSpatialPointList& list = fRun.fInputs.GetActivePointFile().GetPointList();
    const std::vector<std::size_t> chosen = TResidualPlot::Thin(
        fActive.size(),
        [this](std::size_t i, double& x, double& y) {
            x = fActive[i].fX;
            y = fActive[i].fY;
            return true;
        },
        map.X0(), map.Y0(), map.GroundWidth(), map.GroundHeight(), TResidualPlot::kThinningColumns,
        TResidualPlot::kThinningRows);
    fActiveDrawn = chosen.size();
    for (const std::size_t i : chosen) {
        const std::string name = Xml(list[fActive[i].fIndex].GetNameText());
        const double px = map.PaperX(fActive[i].fX);
        const double py = map.PaperY(fActive[i].fY);
        fOut << "<g class=\"active\"><title>" << name << "</title><circle cx=\"" << P(px)
             << "\" cy=\"" << P(py) << "\" r=\"0.8\"/><text x=\"" << P(px + 1.5) << "\" y=\""
             << P(py + 3.0) << "\" class=\"name\">" << name << "</text></g>\n";
    }
}

const std::string& TPlotWriter::ObservationName(std::size_t index) const {
    return fRun.fComputation.GetModel().GetObservations()[index].GetPair().GetNameText();
}

std::string TPlotWriter::ResidualTitle(const TResidualPoint& point) const {
    const int decimals = fMillimetreDecimals;
    return ObservationName(point.fObservation) + " : DX " + Fixed(point.fD[0] * 1000.0, decimals) +
           "  DY " + Fixed(point.fD[1] * 1000.0, decimals) + "  DZ " +
           Fixed(point.fD[2] * 1000.0, decimals) + "  DD " +
           Fixed(point.Length() * 1000.0, decimals) + " mm" +
           (point.fAccepted ? "" : " (rejet\xE9)");
}

void TPlotWriter::WriteResidual(const TResidualPoint& point, double px, double py) {
    const bool accepted = point.fAccepted;
    fOut << "<g class=\"" << (accepted ? "accepted" : "rejected") << "\"><title>"
         << Xml(ResidualTitle(point)) << "</title>";
    const TDrawn arrow = Arrow(point.fD[0] * 1000.0, point.fD[1] * 1000.0);
    if (std::hypot(arrow.fDx, arrow.fDy) >= kLeastDrawn) {
        fOut << "<line class=\"dxy" << (arrow.fCut ? " cut" : "") << "\" x1=\"" << P(px)
             << "\" y1=\"" << P(py) << "\" x2=\"" << P(px + arrow.fDx) << "\" y2=\""
             << P(py + arrow.fDy) << "\" marker-end=\"url(#head-"
             << (accepted ? "accepted" : "rejected") << ")\"/>";
    }
    const TDrawn bar = Drawn(0.0, -point.fD[2] * 1000.0 * fHeightScale);
    if (std::fabs(bar.fDy) >= kLeastDrawn) {
        fOut << "<line class=\"dz" << (bar.fCut ? " cut" : "") << "\" x1=\"" << P(px - 1.8)
             << "\" y1=\"" << P(py) << "\" x2=\"" << P(px - 1.8) << "\" y2=\"" << P(py + bar.fDy)
             << "\"/>";
    }
    if (accepted) {
        fOut << "<circle cx=\"" << P(px) << "\" cy=\"" << P(py) << "\" r=\"0.8\"/>";
    } else {
        fOut << "<path class=\"mark\" d=\"M" << P(px) << "," << P(py - 1.4) << "L" << P(px + 1.4)
             << "," << P(py) << "L" << P(px) << "," << P(py + 1.4) << "L" << P(px - 1.4) << ","
             << P(py) << "z\"/>";
    }
    const std::string name = ObservationName(point.fObservation);
    fOut << "<text x=\"" << P(px + 1.5) << "\" y=\"" << P(py + 3.0) << "\" class=\"name\">"
         << Xml(accepted
                    ? name
                    : name + " (DD " + Fixed(point.Length() * 1000.0, fMillimetreDecimals) + " mm)")
         << "</text></g>\n";
}

void TPlotWriter::WriteLegend(const TMap& map) {
    const double x = kLegendLeft;
    double y = map.Top() + 3.0;
    const auto drawnLine = [this, &y, x](std::size_t drawn, std::size_t all) {
        if (drawn < all) {
            y += 3.5;
            Text(x + 5.0, y, "",
                 "dont " + Grouped(static_cast<double>(drawn)) + " dessin\xE9" +
                     (drawn > 1 ? "s" : "") + " (un par case)");
        }
    };
    Text(x, y, "heading", "L\xE9gende");
    y += 6.0;
    if (fSolved) {
        const std::size_t carried = fRun.fInputs.GetTransformList().GetPointList().Size();
        fOut << "<g class=\"accepted\"><circle cx=\"" << P(x + 1.5) << "\" cy=\"" << P(y - 0.9)
             << "\" r=\"0.8\"/></g>\n";
        Text(x + 5.0, y, "", "Point commun accept\xE9 " + InBrackets(fAcceptedCount));
        drawnLine(fAcceptedDrawn, fAcceptedCount);
        y += 5.0;
        fOut << "<g class=\"rejected\"><path class=\"mark\" d=\"M" << P(x + 1.5) << ","
             << P(y - 2.3) << "l1.4,1.4l-1.4,1.4l-1.4,-1.4z\"/></g>\n";
        Text(x + 5.0, y, "",
             "Point commun rejet\xE9 " + InBrackets(fCommon.size() - fAcceptedCount));
        y += 5.0;
        fOut << "<g class=\"carried\"><circle cx=\"" << P(x + 1.5) << "\" cy=\"" << P(y - 0.9)
             << "\" r=\"0.5\"/></g>\n";
        Text(x + 5.0, y, "", "Point transf\xE9r\xE9 " + InBrackets(carried));
        drawnLine(fCarriedDrawn, carried);
        y += 8.0;

        fOut << "<g class=\"accepted\"><line class=\"dxy\" x1=\"" << P(x) << "\" y1=\""
             << P(y - 0.9) << "\" x2=\"" << P(x + 8.0) << "\" y2=\"" << P(y - 0.9)
             << "\" marker-end=\"url(#head-accepted)\"/></g>\n";
        Text(x + 10.0, y, "", "R\xE9sidu DX, DY \xD7 " + NiceText(fFactor));
        y += 5.0;
        const double arrowBar = TResidualPlot::NiceAtMost(kScaleBarLength / fArrowScale);
        const double arrowLength = arrowBar * fArrowScale;
        fOut << "<path class=\"bar\" id=\"scale-dxy\" d=\"M" << P(x) << "," << P(y - 1.8) << "V"
             << P(y) << "M" << P(x) << "," << P(y - 0.9) << "H" << P(x + arrowLength) << "M"
             << P(x + arrowLength) << "," << P(y - 1.8) << "V" << P(y) << "\"/>\n";
        Text(x + arrowLength + 2.0, y, "", NiceText(arrowBar) + " mm");
        y += 8.0;

        fOut << "<line class=\"dz\" x1=\"" << P(x + 1.5) << "\" y1=\"" << P(y) << "\" x2=\""
             << P(x + 1.5) << "\" y2=\"" << P(y - 3.0) << "\"/>\n";
        Text(x + 5.0, y - 0.5, "", "R\xE9sidu DZ (vers le haut : DZ > 0)");
        const double heightBar =
            TResidualPlot::NiceAtMost(1.5 * kScaleBarLength / 2.0 / fHeightScale);
        const double heightLength = heightBar * fHeightScale;
        y += 3.0 + heightLength;
        fOut << "<path class=\"bar\" id=\"scale-dz\" d=\"M" << P(x + 0.6) << "," << P(y) << "H"
             << P(x + 2.4) << "M" << P(x + 1.5) << "," << P(y) << "V" << P(y - heightLength) << "M"
             << P(x + 0.6) << "," << P(y - heightLength) << "H" << P(x + 2.4) << "\"/>\n";
        Text(x + 5.0, y - 0.5 * heightLength + 0.9, "", NiceText(heightBar) + " mm");
        y += 6.0;
        fOut << "<line class=\"dz cut\" x1=\"" << P(x + 1.5) << "\" y1=\"" << P(y) << "\" x2=\""
             << P(x + 1.5) << "\" y2=\"" << P(y - 3.0) << "\"/>\n";
        Text(x + 5.0, y - 0.5, "",
             "Tiret\xE9 : coup\xE9 \xE0 " + Fixed(TResidualPlot::kMaxDrawnLength, 0) + " mm");
        y += 7.0;
    } else {
        fOut << "<g class=\"active\"><circle cx=\"" << P(x + 1.5) << "\" cy=\"" << P(y - 0.9)
             << "\" r=\"0.8\"/></g>\n";
        Text(x + 5.0, y, "", "Point du fichier actif " + InBrackets(fActive.size()));
        drawnLine(fActiveDrawn, fActive.size());
        y += 8.0;
    }

    Text(x, y, "",
         std::string("Plan : X, Y du ") +
             (fRun.fInputs.GetActivePointFile().GetCoordinateKind() == 0 ? "rep\xE8re local"
                                                                         : "rep\xE8re ZCS") +
             " (m)");
    y += 4.0;
    fOut << "<path class=\"bar\" d=\"M" << P(x + 2.0) << "," << P(y + 10.0) << "V" << P(y + 2.0)
         << "l-0.8,1.6h1.6l-0.8,-1.6M" << P(x + 2.0) << "," << P(y + 10.0) << "H" << P(x + 10.0)
         << "l-1.6,-0.8v1.6l1.6,-0.8\"/>\n";
    Text(x + 2.0, y + 0.5, "axis", "Y", "middle");
    Text(x + 11.5, y + 11.0, "axis", "X");
}

} // namespace

void TResidualPlot::Write(std::ostream& out) const {
    TPlotWriter(fRun, out, fClock()).Write();
}

bool TResidualPlot::WriteFile(const std::string& fileName, std::string& errorText) const {
    TOutputFile output(fileName);
    std::string reason;
    if (output.Create(reason)) {
        errno = 0;
        std::ofstream file(output.GetTemporaryName(), std::ios::binary | std::ios::trunc);
        if (file) {
            Write(file);
            file.close();
        }
        if (!file) {
            reason = errno != 0 ? std::strerror(errno) : "write error";
        } else if (output.Commit(reason)) {
            return true;
        }
    }
    errorText = TOutputFile::FailureText(fileName, reason);
    return false;
}

TResidualPlot::TResidualPlot(const TRunOutcome& run)
    : fRun(run), fClock(&TListingWriter::LocalTime) {}

void TResidualPlot::SetClock(TClock clock) {
    fClock = std::move(clock);
}

double TResidualPlot::NiceAtMost(double value) {
    if (!(value > 0.0) || !std::isfinite(value)) {
        return 1.0;
    }
    double power = std::pow(10.0, std::floor(std::log10(value)));
    // log10 of an exact power of ten may come out a little low.
    if (10.0 * power <= value * (1.0 + 1e-12)) {
        power *= 10.0;
    }
    for (const double step : {5.0, 2.0, 1.0}) {
        // A little slack so that 0.5 or 20 computed with rounding errors stay themselves.
        if (step * power <= value * (1.0 + 1e-12)) {
            return step * power;
        }
    }
    return power / 2.0;
}

std::vector<std::size_t>
TResidualPlot::Thin(std::size_t count,
                    const std::function<bool(std::size_t, double&, double&)>& position, double left,
                    double bottom, double width, double height, int columns, int rows) {
    std::vector<std::size_t> chosen;
    const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    const bool thin = count > cells;
    std::vector<unsigned char> used(thin ? cells : 0, 0);
    for (std::size_t i = 0; i < count; ++i) {
        double x = 0.0;
        double y = 0.0;
        if (!position(i, x, y) || !std::isfinite(x) || !std::isfinite(y)) {
            continue;
        }
        if (!thin) {
            chosen.push_back(i);
            continue;
        }
        const double u = width > 0.0 ? (x - left) / width * columns : 0.0;
        const double v = height > 0.0 ? (y - bottom) / height * rows : 0.0;
        const int column =
            std::clamp(static_cast<int>(std::clamp(u, 0.0, 1.0 * columns)), 0, columns - 1);
        const int row = std::clamp(static_cast<int>(std::clamp(v, 0.0, 1.0 * rows)), 0, rows - 1);
        unsigned char& cell = used[static_cast<std::size_t>(row) * columns + column];
        if (cell == 0) {
            cell = 1;
            chosen.push_back(i);
        }
    }
    return chosen;
}

} // namespace kelvo
