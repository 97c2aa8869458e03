/*
 * Writes the residual plot of a run as an SVG page of 297 x 210 mm whose viewBox units are
 * millimetres. TPlotWriter's constructor gathers everything first: for a solved run the carried
 * points as a lazy source, the common points with their residuals, then the confidence ellipses;
 * for a failed run the active file's points; last the header lines. Write then emits the prolog,
 * style sheet and arrow markers and the header, hands the points to TPlotGeometry for placing, and
 * writes the clipped map (carried points first), then the legend. PlanOf and AlongPlan put every
 * position, vector and covariance in the map's plan, which in a run in coordinate reference
 * systems is east and north at the site's centroid.
 */
#include "report/tresidualplot.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "crs/tcrsrun.h"
#include "estimation/tcarriedpoints.h"
#include "estimation/tcomputation.h"
#include "estimation/tconfidenceregion.h"
#include "estimation/testimationmodel.h"
#include "estimation/ttransformedprecision.h"
#include "input/tlatin1text.h"
#include "input/tprojectinputs.h"
#include "input/tsigmafile.h"
#include "numeric/tpositionvector.h"
#include "points/tspatialpoint.h"
#include "registry/trefsystemfactory.h"
#include "report/tcarriedpointfigures.h"
#include "report/tmarkuptext.h"
#include "report/tplotgeometry.h"
#include "report/trunoutcome.h"
#include "results/tdistributedcoordinates.h"
#include "results/tlistingwriter.h"

namespace kelvo {

namespace {

// Arrow-head colours of accepted and rejected residuals; the style sheet gives the .dxy strokes
// the same two values, so each arrow and its head match.
const char* const kAcceptedColour = "#c62828";
const char* const kRejectedColour = "#e66100";
// Leader lines run from a displaced name back to its point; written as a presentation attribute,
// like the ellipses.
const char* const kLeaderColour = "#555";
// The confidence ellipses, drawn with presentation attributes (the style sheet stays that of
// every plot).
const char* const kEllipseColour = "#1565c0";
// The corrections of the residual distribution on the carried points.
const char* const kCorrectionColour = "#2e7d32";

// The value with these decimals; never "-0".
std::string Fixed(double value, int decimals) {
    // Delegated so that every number in the SVG, coordinates included, is formatted the same way.
    return TMarkupText::Fixed(value, decimals);
}

// The value with at most these decimals, without trailing zeros: 0.025 for 0.0250000.
std::string Trimmed(double value, int decimals) {
    // Trace: Fixed(0.025, 7) gives "0.0250000", trailing zeros go to "0.025"; Fixed(3, 2) gives
    // "3.00", then "3.", then "3".
    std::string text = Fixed(value, decimals);
    // Only text with a decimal point is trimmed; without this test "100" would lose its zeros and
    // become "1".
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text;
}

// Colours, sizes and strokes of the classes used below; the sizes of names and the width of
// height bars are those the geometry places them by.
std::string Style() {
    // The style sheet is the only place that sets fonts; the name sizes and the height-bar width
    // come from TPlotGeometry so that what is drawn matches the room the geometry reserved when
    // placing names and bars.
    return "text{font-family:sans-serif;font-size:2.6px;fill:#000}\n"
           ".title{font-size:5px;font-weight:bold}\n"
           ".date,.summary{font-size:3px}\n"
           ".failure{font-size:3.2px;font-weight:bold;fill:#b00020}\n"
           ".error{font-family:monospace;font-size:2.6px;fill:#b00020}\n"
           ".heading{font-size:3.2px;font-weight:bold}\n"
           ".frame{fill:none;stroke:#000;stroke-width:0.3}\n"
           ".grid{fill:none;stroke:#d0d0d0;stroke-width:0.15}\n"
           ".tick{font-size:2.3px;fill:#333}\n"
           ".axis{font-size:3px}\n"
           ".name{font-size:" +
           Trimmed(TPlotGeometry::kNameFontSize, 2) +
           "px}\n"
           ".accepted circle,.active circle{fill:#000}\n"
           ".accepted .dxy{stroke:#c62828;stroke-width:0.35}\n"
           ".rejected .mark{fill:#fff;stroke:#e66100;stroke-width:0.4}\n"
           ".rejected .dxy{stroke:#e66100;stroke-width:0.35}\n"
           ".rejected text{fill:#b34700}\n"
           ".dz{stroke:#1f6fb4;stroke-width:" +
           Trimmed(TPlotGeometry::kHeightBarWidth, 2) +
           "}\n"
           ".rejected .dz{stroke:#e66100}\n"
           ".cut{stroke-dasharray:1,0.6}\n"
           ".carried circle{fill:#9a9a9a}\n"
           ".carried text{font-size:" +
           Trimmed(TPlotGeometry::kCarriedNameFontSize, 2) +
           "px;fill:#7a7a7a}\n"
           ".bar{fill:none;stroke:#000;stroke-width:0.3}\n";
}

// A paper coordinate.
std::string P(double value) {
    // Two decimals of a millimetre are a hundredth of a millimetre on paper.
    return Fixed(value, 2);
}

// A positive whole number with its thousands set apart by blanks: "100 000".
std::string Grouped(double value) {
    // Blanks are inserted from the right so the positions still to be visited are not shifted:
    // "1234567" gives "1234 567", then "1 234 567", and the loop stops once at would be zero or
    // less.
    std::string digits = Fixed(value, 0);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), " ");
    }
    return digits;
}

// A factor or a length from NiceAtMost: grouped when whole, else its significant digits.
std::string NiceText(double value) {
    // Values of at least 1 go through Fixed with no decimals, which rounds, so they are taken as
    // whole; smaller ones keep their significant digits through %g, e.g. 0.25 stays "0.25".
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
    // Conversion comes before escaping, so the escaping works on UTF-8 and every Latin-1 character
    // reaches the file as valid UTF-8.
    return TMarkupText::Escape(TLatin1Text::ToUtf8(latin1), TMarkupText::TDialect::kXml);
}

// "n point" with the French plural ("0 rejeté", "2 rejetés").
std::string Count(std::size_t n, const std::string& word) {
    // Only counts above one take the "s": 0 and 1 stay singular, 2 and up are plural.
    return Grouped(static_cast<double>(n)) + " " + word + (n > 1 ? "s" : "");
}

// A number of points in brackets: "(1 000 000)".
std::string InBrackets(std::size_t n) {
    return "(" + Grouped(static_cast<double>(n)) + ")";
}

// The lines of a text, without their line feeds; no empty last line.
std::vector<std::string> Lines(const std::string& text) {
    // Trace: "a\n\nb\n" gives "a", "" and "b"; an empty text gives no line at all, and a text
    // without a line feed gives itself.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        // Steps past the line feed; after the last one start equals the size and the loop ends
        // without an empty line.
        start = end + 1;
    }
    return lines;
}

// The writing of one plot: what it shows, gathered from the project, placed by the plot's
// geometry, then the SVG text.
class TPlotWriter {
public:
    using TKind = TPlotGeometry::TKind;

    // All gathering happens here, in an order the steps rely on: GatherCarried sets the carried
    // source before GatherEllipses scans it, GatherResiduals fills fPoints before GatherEllipses
    // gives them ellipses, and GatherHeader runs last because it uses the counts.
    TPlotWriter(const TRunOutcome& run, std::ostream& out, const std::tm& date, bool reportDate)
        : fRun(run), fOut(out), fDate(date), fReportDate(reportDate) {
        const TComputation& computation = run.fComputation;
        // A run with any error text counts as failed even when the computation holds a solution;
        // the plot then shows the active file's points.
        fSolved = run.fInputs.GetErrorText().empty() && computation.HasSolution();
        fPrecision = run.fInputs.GetActivePointFile().GetPrecision();
        // Precision is in decimals of a metre, so a millimetre figure has three fewer: 5 gives 2,
        // and 3 or less gives 0.
        fMillimetreDecimals = std::max(fPrecision - 3, 0);
        if (fSolved) {
            GatherCarried();
            GatherResiduals();
            GatherEllipses();
        } else {
            GatherActive();
        }
        GatherHeader();
    }

    void Write();

private:
    // One line of the header: its class and its text.
    struct THeaderLine {
        // A CSS class of the style sheet, taken from string literals.
        const char* fClass;
        std::string fText;
    };

    void GatherResiduals();
    void GatherCarried();
    void GatherActive();
    void GatherHeader();
    // With a-priori precision, the horizontal confidence ellipse of every common point's H(x)
    // and the largest of the carried points' (TTransformedPrecision), in the plan of the map.
    void GatherEllipses();
    // A carried point as the plot draws it, with its ellipse.
    TPlotGeometry::TPoint CarriedPoint(std::size_t i) const;
    // The ellipse of a carried point (semi-axes in metres, orientation in gon); false
    // without a-priori precision or without the point.
    bool CarriedEllipse(std::size_t i, double (&ellipse)[3]) const;
    // A point's ellipse, when it has one.
    void WriteEllipse(const TPlotGeometry::TPlaced& placed);
    // The map's plan position of a position of the computation: its x, y, or in a run in
    // coordinate reference systems east and north at the site's centroid.
    void PlanOf(const TPositionVector& position, double& x, double& y) const;
    // A vector or a covariance at a position as the map draws it: as it is, or in a run in
    // coordinate reference systems along the new CRS's horizontal axes and the vertical there.
    void AlongPlan(const TPositionVector& at, double (&vector)[3]) const;
    void AlongPlan(const TPositionVector& at, double (&covariance)[3][3]) const;

    void WriteMapFrame(const TPlotGeometry& geometry);
    void WritePoint(const TPlotGeometry& geometry, const TPlotGeometry::TPlaced& placed);
    // A common point; its name as written in the SVG.
    void WriteResidual(const TPlotGeometry::TPoint& point, const TPlotGeometry::TPlaced& placed,
                       const std::string& name);
    void WriteLegend(const TPlotGeometry& geometry);
    // A horizontal scale bar of this length from (x, y - 0.9) with its text right of it.
    void WriteScaleBar(const char* id, double x, double y, double length, const std::string& text);

    // A text line (Latin-1) and its line feed.
    void Text(double x, double y, const std::string& cssClass, const std::string& text,
              const char* anchor = nullptr);
    // A <text> element of XML character data, no line feed; no class when empty, the default
    // anchor (start) when null.
    void TextElement(double x, double y, const std::string& cssClass, const char* anchor,
                     const std::string& xml);
    // A point's name (XML character data) where the geometry placed it, after its leader line.
    void WriteName(const TPlotGeometry::TName& label, const std::string& cssClass,
                   const std::string& xml);
    // The name written beside a point (Latin-1).
    std::string Name(const TPlotGeometry::TPoint& point) const;
    std::string ResidualTitle(const TPlotGeometry::TPoint& point) const;
    const std::string& ObservationName(std::size_t index) const;

    // Held by value; the pointers it holds (fCrs, fSigmas, fDistribution) still refer to the
    // objects the run owns.
    const TRunOutcome fRun;
    std::ostream& fOut;
    std::tm fDate;
    bool fReportDate;
    bool fSolved = false;
    int fPrecision = 5;
    int fMillimetreDecimals = 2;

    // The points of the map: carried, then common points (tagged with their observation) for
    // a solved run, the active file's points (tagged with their place in its list) otherwise.
    std::vector<TPlotGeometry::TPoint> fPoints;
    // Every observation of the model, accepted or rejected; the rejected count in the header and
    // legend is this minus fAcceptedCount.
    std::size_t fCommonCount = 0;
    std::size_t fAcceptedCount = 0;
    // Points of the active file that were plotted, for the legend of a failed run; skipped points
    // are not counted.
    std::size_t fActiveCount = 0;
    // Root mean square of the accepted points' residual lengths, in millimetres; 0 when none is
    // accepted.
    double fEmq = 0.0;
    // Either the run's carried points or fOwnCarried; stays null in a failed run, which then gives
    // the geometry no carried source.
    const TCarriedPoints* fCarried = nullptr;
    TCarriedPoints fOwnCarried;
    // Carried names are written only up to TResidualPlot::kMaxNamedCarried points; above that
    // their names are empty and they get no tooltip.
    bool fCarriedNamed = false;
    // Its callbacks capture this, so the writer has to stay where it is for as long as the
    // geometry built in Write reads them.
    TPlotGeometry::TPointSource fCarriedSource;
    // The precision of transformed points and its confidence region (with a-priori
    // precision only).
    TTransformedPrecision fTransformedPrecision;
    std::optional<TConfidenceRegion> fRegion;
    std::vector<THeaderLine> fHeader;
};

// Each residual is the old position carried by the model's transformation minus the new position,
// in metres: an old point carried to x = 100.003 against a new x = 100.000 gives fD[0] = +0.003,
// drawn as 3 mm.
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
        const bool accepted = observation.IsActive() != 0;
        // The point is tagged with its observation index, which Name, ResidualTitle and
        // GatherEllipses use to find the observation again.
        TPlotGeometry::TPoint point{accepted ? TKind::kAccepted : TKind::kRejected,
                                    x.GetComponent(0),
                                    x.GetComponent(1),
                                    {0.0, 0.0, 0.0},
                                    0,
                                    i};
        // Overwrites the x and y given above with the plan position, which differs from them only
        // in a run in coordinate reference systems.
        PlanOf(x, point.fX, point.fY);
        for (int c = 0; c < 3; ++c) {
            point.fD[c] = transformed.GetComponent(c) - x.GetComponent(c);
        }
        AlongPlan(x, point.fD);
        // The name length is stored so the geometry can place the label without asking for the
        // name again.
        point.fNameLength = Name(point).size();
        if (accepted) {
            ++fAcceptedCount;
            // Length is in metres, so the square times 10^6 is in mm²: lengths of 0.003 and 0.004
            // m add 9 + 16 = 25, and two accepted points give an EMQ of sqrt(12.5) = 3.54 mm.
            sum += point.Length() * point.Length() * 1000000.0;
        }
        fPoints.push_back(point);
        ++fCommonCount;
    }
    // With no accepted point the EMQ is 0 instead of a division by zero.
    fEmq = fAcceptedCount > 0 ? std::sqrt(sum / static_cast<double>(fAcceptedCount)) : 0.0;
}

// Without a-priori sigmas, or when the transformed precision cannot be computed, fRegion stays
// empty; then no common or carried point gets an ellipse, since CarriedEllipse also tests fRegion.
void TPlotWriter::GatherEllipses() {
    if (fRun.fSigmas == nullptr || !fRun.fSigmas->IsGiven() ||
        !fTransformedPrecision.Compute(fRun.fComputation, fRun.fTestSettings.fAprioriVariance)) {
        return;
    }
    fRegion.emplace(fRun.fTestSettings.fConfidence);
    const TObservationList& observations = fRun.fComputation.GetModel().GetObservations();
    const std::vector<TPointCovariance>& covariances = fRun.fComputation.GetCovariances();
    // At this stage fPoints holds only common points, because the carried points are read from
    // their source, so every fTag here is an observation index.
    for (TPlotGeometry::TPoint& point : fPoints) {
        double covariance[3][3];
        const TPositionVector& position = observations[point.fTag].GetOldPosition();
        const double old[3] = {position.GetComponent(0), position.GetComponent(1),
                               position.GetComponent(2)};
        // The old point's own covariance is passed only when the computation has an entry for this
        // observation; otherwise null is passed.
        fTransformedPrecision.Covariance(
            old, point.fTag < covariances.size() ? covariances[point.fTag].fOld : nullptr,
            covariance);
        // Rotated into the plan at the new position, where the point is drawn, before the plan
        // ellipse is taken from it.
        AlongPlan(observations[point.fTag].GetNewPosition(), covariance);
        fRegion->PlanEllipse(covariance, point.fEllipse[0], point.fEllipse[1], point.fEllipse[2]);
    }
    // The scale of the ellipses takes the largest of every carried point, drawn or not.
    double ellipse[3];
    for (std::size_t i = 0; i < fCarriedSource.fCount; ++i) {
        // Each carried ellipse is computed here only for its major semi-axis and thrown away;
        // CarriedPoint computes it again for the points the geometry draws. Non-finite semi-axes
        // are left out of the maximum.
        if (CarriedEllipse(i, ellipse) && std::isfinite(ellipse[0])) {
            fCarriedSource.fLargestEllipse = std::max(fCarriedSource.fLargestEllipse, ellipse[0]);
        }
    }
}

bool TPlotWriter::CarriedEllipse(std::size_t i, double (&ellipse)[3]) const {
    const TSpatialPointList& carried = fRun.fInputs.GetTransformList().GetPointList();
    TPositionVector position(0);
    // Also false when the carried point could not be computed, so such a point keeps no ellipse.
    if (!fRegion || i >= carried.Size() || !fCarried->Get(i, position)) {
        return false;
    }
    const double image[3] = {position.GetComponent(0), position.GetComponent(1),
                             position.GetComponent(2)};
    double old[3][3];
    // The old point's covariance is used only when TCarriedPointFigures finds one; otherwise the
    // ellipse reflects the transformation's precision alone.
    const bool oldErrors = TCarriedPointFigures::OldCovariance(fRun, carried[i], old);
    double covariance[3][3];
    fTransformedPrecision.CovarianceOfImage(image, oldErrors ? old : nullptr, covariance);
    AlongPlan(position, covariance);
    fRegion->PlanEllipse(covariance, ellipse[0], ellipse[1], ellipse[2]);
    return true;
}

// The ellipse is centred on the point and turned about that centre; SVG's rotate takes degrees,
// clockwise on the page since y points down.
void TPlotWriter::WriteEllipse(const TPlotGeometry::TPlaced& placed) {
    const TPlotGeometry::TEllipse& ellipse = placed.fEllipse;
    if (!ellipse.fShown) {
        return;
    }
    fOut << "<ellipse cx=\"" << P(placed.fX) << "\" cy=\"" << P(placed.fY) << "\" rx=\""
         << P(ellipse.fRx) << "\" ry=\"" << P(ellipse.fRy) << "\" transform=\"rotate("
         << P(ellipse.fAngle) << " " << P(placed.fX) << " " << P(placed.fY)
         << ")\" fill=\"none\" stroke=\"" << kEllipseColour << "\" stroke-width=\"0.15\"/>";
}

// Without coordinate reference systems the plan is simply the computation's x and y; with them the
// frame's Plan gives the east and north the map is drawn in.
void TPlotWriter::PlanOf(const TPositionVector& position, double& x, double& y) const {
    if (fRun.fCrs == nullptr) {
        x = position.GetComponent(0);
        y = position.GetComponent(1);
        return;
    }
    const double at[3] = {position.GetComponent(0), position.GetComponent(1),
                          position.GetComponent(2)};
    double plan[3];
    fRun.fCrs->GetFrame().Plan(at, plan);
    x = plan[0];
    y = plan[1];
}

// Each output component is the dot product of the vector with one row of axes; when there are no
// coordinate reference systems or Axes fails, the vector is left as it came.
void TPlotWriter::AlongPlan(const TPositionVector& at, double (&vector)[3]) const {
    const double position[3] = {at.GetComponent(0), at.GetComponent(1), at.GetComponent(2)};
    double axes[3][3];
    if (fRun.fCrs == nullptr ||
        !fRun.fCrs->Axes(true, TCrsRun::TAxes::kHorizontal, position, axes)) {
        return;
    }
    // A copy, because the loop overwrites vector while later components still need the original
    // values.
    const double in[3] = {vector[0], vector[1], vector[2]};
    for (int i = 0; i < 3; ++i) {
        vector[i] = axes[i][0] * in[0] + axes[i][1] * in[1] + axes[i][2] * in[2];
    }
}

// The input is copied because AlongAxes reads in and writes the rotated matrix into covariance;
// without coordinate reference systems the covariance stays as it came.
void TPlotWriter::AlongPlan(const TPositionVector& at, double (&covariance)[3][3]) const {
    const double position[3] = {at.GetComponent(0), at.GetComponent(1), at.GetComponent(2)};
    double in[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            in[i][j] = covariance[i][j];
        }
    }
    if (fRun.fCrs != nullptr) {
        fRun.fCrs->AlongAxes(true, TCrsRun::TAxes::kHorizontal, position, in, covariance);
    }
}

// The run's carried points are reused only when there is one for every point of the transform
// list; otherwise they are computed anew with the computation's transformation, and a failure
// leaves them empty so the plot is still written.
void TPlotWriter::GatherCarried() {
    const TSpatialPointList& list = fRun.fInputs.GetTransformList().GetPointList();
    if (fRun.fCarried.Size() == list.Size()) {
        fCarried = &fRun.fCarried;
    } else {
        try {
            fOwnCarried.Compute(list, fRun.fComputation.BuildTransformation(),
                                TRefSystemFactory::Instance().FrameById(0));
        } catch (const char*) {
            fOwnCarried.Clear();
        }
        fCarried = &fOwnCarried;
    }
    fCarriedNamed = list.Size() <= TResidualPlot::kMaxNamedCarried;
    // The carried points are not gathered: the geometry reads them from the source, so that
    // the plot of millions of points holds those it draws only.
    fCarriedSource.fCount = fCarried->Size();
    // Returns false for a point that has no computed position, so the geometry can pass over it.
    fCarriedSource.fPosition = [this](std::size_t i, double& x, double& y) {
        TPositionVector position(0);
        if (!fCarried->Get(i, position)) {
            return false;
        }
        PlanOf(position, x, y);
        return true;
    };
    fCarriedSource.fPoint = [this](std::size_t i) { return CarriedPoint(i); };
}

TPlotGeometry::TPoint TPlotWriter::CarriedPoint(std::size_t i) const {
    // A point without a computed position keeps NaN coordinates, which the geometry can recognise.
    const double none = std::numeric_limits<double>::quiet_NaN();
    TPlotGeometry::TPoint point{TKind::kCarried, none, none, {0.0, 0.0, 0.0}, 0, i};
    TPositionVector position(0);
    const bool carried = fCarried->Get(i, position);
    if (carried) {
        PlanOf(position, point.fX, point.fY);
    }
    double correction[3];
    // Points without a distributed correction keep a zero correction vector and so get no
    // correction arrow.
    if (fRun.fDistribution != nullptr && fRun.fDistribution->GetCarried(i, correction)) {
        if (fRun.fCrs != nullptr && carried) {
            // Given along the new CRS's coordinates, which may not be horizontal.
            const double at[3] = {position.GetComponent(0), position.GetComponent(1),
                                  position.GetComponent(2)};
            // The correction is turned at the point's own position before AlongPlan, so both
            // rotations need a computed position; without one the correction stays as given.
            fRun.fDistribution->CorrectionAt(at, correction);
            AlongPlan(position, correction);
        }
        for (int c = 0; c < 3; ++c) {
            point.fD[c] = correction[c];
        }
    }
    point.fNameLength = Name(point).size();
    // The result is ignored: without an ellipse the point's fEllipse is simply not filled here.
    CarriedEllipse(i, point.fEllipse);
    return point;
}

// A failed run draws the active file's points that have state 0, placed through the Cartesian
// frame with identifier 0; each is tagged with its place in the file's list so Name can find it.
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
                TPlotGeometry::TPoint point{TKind::kActive,
                                            position.GetComponent(0),
                                            position.GetComponent(1),
                                            {0.0, 0.0, 0.0},
                                            0,
                                            i};
                PlanOf(position, point.fX, point.fY);
                point.fNameLength = Name(point).size();
                fPoints.push_back(point);
                ++fActiveCount;
            }
        } catch (const char*) {
            // Too far from the site for its frame: the error text names it.
        }
    }
}

// The header is title, date, then either the one summary line of a solved run or the failure line
// followed by the error text; every text is Latin-1 and converted when written.
void TPlotWriter::GatherHeader() {
    fHeader.push_back({"title", fRun.fInputs.GetTitle()});
    // The report date format writes day, month and year numerically; otherwise the listing's own
    // date text is used.
    if (fReportDate) {
        char date[64];
        std::strftime(date, sizeof date, "%d/%m/%Y %H:%M:%S", &fDate);
        fHeader.push_back({"date", std::string("Fait le ") + date});
    } else {
        fHeader.push_back({"date", "Fait: " + TListingWriter::DateText(fDate)});
    }
    if (fSolved) {
        const std::size_t rejected = fCommonCount - fAcceptedCount;
        const std::size_t carried = fRun.fInputs.GetTransformList().GetPointList().Size();
        const char* const dot = "  \xB7  ";
        // The scale factor gets fPrecision + 7 decimals, e.g. 12 when the precision is 5.
        fHeader.push_back(
            {"summary", "EMQ DD = " + Fixed(fEmq, 4) + " mm" + dot +
                            "Facteur d'\xE9"
                            "chelle = " +
                            Fixed(fRun.fComputation.GetModel().GetScale().GetCurrent().GetValue(),
                                  fPrecision + 7) +
                            (fRun.fInputs.GetScaleFixed() != 0 ? " (fix\xE9)" : "") + dot +
                            "Tol\xE9rance = " + Trimmed(fRun.fInputs.GetTolerance(), 7) + " m" +
                            dot + Count(fAcceptedCount, "point") +
                            (fAcceptedCount > 1 ? " accept\xE9s" : " accept\xE9") + ", " +
                            Count(rejected, "rejet\xE9") + ", " +
                            Count(carried, "transf\xE9r\xE9")});
        // A solved run has no failure or error lines.
        return;
    }
    fHeader.push_back({"failure", "Aucune solution : le calcul a \xE9"
                                  "chou\xE9."});
    const std::vector<std::string> lines = Lines(fRun.fInputs.GetErrorText());
    // Only the first kMaxErrorLines lines are shown; were the cap 10, an error text of 12 lines
    // would show 10 and then a line counting the 2 left in the listing.
    for (std::size_t i = 0; i < lines.size() && i < TResidualPlot::kMaxErrorLines; ++i) {
        fHeader.push_back({"error", lines[i]});
    }
    if (lines.size() > TResidualPlot::kMaxErrorLines) {
        fHeader.push_back(
            {"error", "(" + std::to_string(lines.size() - TResidualPlot::kMaxErrorLines) +
                          " lignes de plus dans le listing)"});
    }
}

// Only Text converts and escapes its text; TextElement writes its argument as it is.
void TPlotWriter::Text(double x, double y, const std::string& cssClass, const std::string& text,
                       const char* anchor) {
    TextElement(x, y, cssClass, anchor, Xml(text));
    fOut << "\n";
}

// An empty class leaves out the attribute, so the text takes the default text rule of the style
// sheet.
void TPlotWriter::TextElement(double x, double y, const std::string& cssClass, const char* anchor,
                              const std::string& xml) {
    fOut << "<text x=\"" << P(x) << "\" y=\"" << P(y) << "\"";
    if (!cssClass.empty()) {
        fOut << " class=\"" << cssClass << "\"";
    }
    if (anchor != nullptr) {
        fOut << " text-anchor=\"" << anchor << "\"";
    }
    fOut << ">" << xml << "</text>";
}

void TPlotWriter::WriteName(const TPlotGeometry::TName& label, const std::string& cssClass,
                            const std::string& xml) {
    // The leader is written before the text so the name is painted over its line.
    if (label.fLeader) {
        // Presentation attributes: the style sheet stays that of every plot.
        fOut << "<line x1=\"" << P(label.fLeaderX1) << "\" y1=\"" << P(label.fLeaderY1)
             << "\" x2=\"" << P(label.fLeaderX2) << "\" y2=\"" << P(label.fLeaderY2)
             << "\" stroke=\"" << kLeaderColour << "\" stroke-width=\"0.12\"/>";
    }
    // The start anchor maps to null, the SVG default, so no attribute is written for it.
    const char* const anchor = label.fAnchor == TPlotGeometry::TAnchor::kMiddle ? "middle"
                               : label.fAnchor == TPlotGeometry::TAnchor::kEnd  ? "end"
                                                                                : nullptr;
    TextElement(label.fX, label.fY, cssClass, anchor, xml);
}

// Can only be called once per writer: fPoints is moved into the geometry below, leaving it empty.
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
    fOut << "<defs>\n<style type=\"text/css\"><![CDATA[\n" << Style() << "]]></style>\n";
    // The arrow heads: of the residuals, and of the corrections with a residual distribution.
    std::vector<std::pair<const char*, const char*>> heads = {{"head-accepted", kAcceptedColour},
                                                              {"head-rejected", kRejectedColour}};
    // The correction marker is defined only when the run has a residual distribution, as are the
    // only lines that use it.
    if (fRun.fDistribution != nullptr) {
        heads.emplace_back("head-correction", kCorrectionColour);
    }
    for (const auto& [id, colour] : heads) {
        fOut << "<marker id=\"" << id
             << "\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" markerWidth=\"5\" "
                "markerHeight=\"5\" orient=\"auto\"><path d=\"M0,1 L10,5 L0,9 z\" fill=\""
             << colour << "\"/></marker>\n";
    }
    fOut << "</defs>\n";
    // The header is written before the geometry exists, since the geometry takes the number of
    // header lines to find the map's top.
    for (std::size_t i = 0; i < fHeader.size(); ++i) {
        // The date line stands alone on its line of the file.
        Text(TPlotGeometry::kMargin, TPlotGeometry::HeaderLine(i), fHeader[i].fClass,
             fHeader[i].fText);
    }
    // fCarried is null in a failed run, as GatherCarried only runs for a solved one.
    const TPlotGeometry geometry(std::move(fPoints), fHeader.size(),
                                 fCarried != nullptr ? &fCarriedSource : nullptr);
    fOut << "<defs><clipPath id=\"map\"><rect x=\"" << P(TPlotGeometry::kMapLeft) << "\" y=\""
         << P(geometry.MapTop()) << "\" width=\"" << P(geometry.MapWidth()) << "\" height=\""
         << P(geometry.MapHeight()) << "\"/></clipPath></defs>\n";
    WriteMapFrame(geometry);
    // Everything drawn in the map is clipped to its frame, so arrows, ellipses and names that
    // reach past it are cut at the border.
    fOut << "<g clip-path=\"url(#map)\">\n";
    const std::vector<TPlotGeometry::TPlaced>& placed = geometry.Placed();
    auto next = placed.begin();
    // The carried points come first and in a group of their own, so the common points, written
    // later, are painted over them; the loop takes placed points as long as they are carried and
    // leaves next at the first other one.
    if (fCarried != nullptr && fCarried->Size() > 0) {
        fOut << "<g class=\"carried\">\n";
        for (; next != placed.end() && geometry.Points()[next->fPoint].fKind == TKind::kCarried;
             ++next) {
            WritePoint(geometry, *next);
        }
        fOut << "</g>\n";
    }
    for (; next != placed.end(); ++next) {
        WritePoint(geometry, *next);
    }
    fOut << "</g>\n";
    WriteLegend(geometry);
    fOut << "</svg>\n";
}

// All grid lines form one path; x tick labels are centred under their line, y labels end left of
// the frame.
void TPlotWriter::WriteMapFrame(const TPlotGeometry& geometry) {
    const double left = TPlotGeometry::kMapLeft;
    const double right = TPlotGeometry::kMapRight;
    const double top = geometry.MapTop();
    const double bottom = TPlotGeometry::kMapBottom;
    fOut << "<path class=\"grid\" d=\"";
    for (const TPlotGeometry::TTick& tick : geometry.XTicks()) {
        fOut << "M" << P(tick.fPaper) << "," << P(top) << "V" << P(bottom);
    }
    for (const TPlotGeometry::TTick& tick : geometry.YTicks()) {
        fOut << "M" << P(left) << "," << P(tick.fPaper) << "H" << P(right);
    }
    fOut << "\"/>\n";
    fOut << "<rect class=\"frame\" x=\"" << P(left) << "\" y=\"" << P(top) << "\" width=\""
         << P(geometry.MapWidth()) << "\" height=\"" << P(geometry.MapHeight()) << "\"/>\n";
    const int decimals = geometry.TickDecimals();
    for (const TPlotGeometry::TTick& tick : geometry.XTicks()) {
        Text(tick.fLabelX, tick.fLabelY, "tick", Fixed(tick.fValue, decimals), "middle");
    }
    for (const TPlotGeometry::TTick& tick : geometry.YTicks()) {
        Text(tick.fLabelX, tick.fLabelY, "tick", Fixed(tick.fValue, decimals), "end");
    }
    // In coordinate reference systems the plan is east and north at the site's centroid.
    const bool crs = fRun.fCrs != nullptr;
    Text(geometry.XAxisTitleX(), geometry.XAxisTitleY(), "axis", crs ? "E (m)" : "X (m)", "middle");
    const double x = geometry.YAxisTitleX();
    const double y = geometry.YAxisTitleY();
    // The y axis title is turned by -90 degrees about its own anchor so it reads upwards along the
    // frame.
    fOut << "<text x=\"" << P(x) << "\" y=\"" << P(y)
         << "\" class=\"axis\" text-anchor=\"middle\" transform=\"rotate(-90 " << P(x) << " "
         << P(y) << ")\">" << (crs ? "N" : "Y") << " (m)</text>\n";
}

// The name of a rejected point includes its residual length in millimetres, so the geometry
// reserves room for it.
std::string TPlotWriter::Name(const TPlotGeometry::TPoint& point) const {
    switch (point.fKind) {
    case TKind::kAccepted:
        return ObservationName(point.fTag);
    case TKind::kRejected:
        return ObservationName(point.fTag) + " (DD " +
               Fixed(point.Length() * 1000.0, fMillimetreDecimals) + " mm)";
    case TKind::kCarried:
        return fCarriedNamed
                   ? fRun.fInputs.GetTransformList().GetPointList()[point.fTag].GetNameText()
                   : std::string();
    case TKind::kActive:
        return fRun.fInputs.GetActivePointFile().GetPointList()[point.fTag].GetNameText();
    }
    // Reached only with a kind the switch does not list.
    return std::string();
}

// The name is converted once here and used both as tooltip and as label.
void TPlotWriter::WritePoint(const TPlotGeometry& geometry, const TPlotGeometry::TPlaced& placed) {
    const TPlotGeometry::TPoint& point = geometry.Points()[placed.fPoint];
    const std::string name = Xml(Name(point));
    const TPlotGeometry::TName& label = placed.fName;
    switch (point.fKind) {
    case TKind::kAccepted:
    case TKind::kRejected:
        WriteResidual(point, placed, name);
        break;
    case TKind::kCarried:
        // Named carried points get a group whose title is the tooltip; unnamed ones are written
        // bare to keep a plot of many points small.
        if (fCarriedNamed) {
            fOut << "<g><title>" << name << "</title>";
        }
        WriteEllipse(placed);
        // The correction arrow is written before the dot so the dot is painted on top of its
        // start.
        if (placed.fArrow.fShown) {
            fOut << "<line x1=\"" << P(placed.fX) << "\" y1=\"" << P(placed.fY) << "\" x2=\""
                 << P(placed.fX + placed.fArrow.fDx) << "\" y2=\""
                 << P(placed.fY + placed.fArrow.fDy) << "\" stroke=\"" << kCorrectionColour
                 << "\" stroke-width=\"0.25\" marker-end=\"url(#head-correction)\"/>";
        }
        fOut << "<circle cx=\"" << P(placed.fX) << "\" cy=\"" << P(placed.fY) << "\" r=\""
             << Trimmed(TPlotGeometry::kCarriedRadius, 2) << "\"/>";
        if (fCarriedNamed) {
            WriteName(label, "", name);
            fOut << "</g>";
        }
        fOut << "\n";
        break;
    case TKind::kActive:
        // Active points always carry their name; only one group per point is written.
        fOut << "<g class=\"active\"><title>" << name << "</title><circle cx=\"" << P(placed.fX)
             << "\" cy=\"" << P(placed.fY) << "\" r=\"" << Trimmed(TPlotGeometry::kDotRadius, 2)
             << "\"/>";
        WriteName(label, "name", name);
        fOut << "</g>\n";
        break;
    }
}

// Returns a reference into the model's observation list, valid as long as the run's computation.
const std::string& TPlotWriter::ObservationName(std::size_t index) const {
    return fRun.fComputation.GetModel().GetObservations()[index].GetPair().GetNameText();
}

// The tooltip of a common point: all three residual components and the length in millimetres; e.g.
// fD = (0.0012, -0.0005, 0.002) with 2 decimals gives "DX 1.20  DY -0.50  DZ 2.00".
std::string TPlotWriter::ResidualTitle(const TPlotGeometry::TPoint& point) const {
    const int decimals = fMillimetreDecimals;
    return ObservationName(point.fTag) + " : DX " + Fixed(point.fD[0] * 1000.0, decimals) +
           "  DY " + Fixed(point.fD[1] * 1000.0, decimals) + "  DZ " +
           Fixed(point.fD[2] * 1000.0, decimals) + "  DD " +
           Fixed(point.Length() * 1000.0, decimals) + " mm" +
           (point.fKind == TKind::kAccepted ? "" : " (rejet\xE9)");
}

void TPlotWriter::WriteResidual(const TPlotGeometry::TPoint& point,
                                const TPlotGeometry::TPlaced& placed, const std::string& name) {
    const bool accepted = point.fKind == TKind::kAccepted;
    const double px = placed.fX;
    const double py = placed.fY;
    // The title is the group's first child so it serves as the tooltip of everything in the group.
    fOut << "<g class=\"" << (accepted ? "accepted" : "rejected") << "\"><title>"
         << Xml(ResidualTitle(point)) << "</title>";
    WriteEllipse(placed);
    const TPlotGeometry::TStroke& arrow = placed.fArrow;
    if (arrow.fShown) {
        // A residual the geometry had to shorten gets the cut class, drawn dashed.
        fOut << "<line class=\"dxy" << (arrow.fCut ? " cut" : "") << "\" x1=\"" << P(px)
             << "\" y1=\"" << P(py) << "\" x2=\"" << P(px + arrow.fDx) << "\" y2=\""
             << P(py + arrow.fDy) << "\" marker-end=\"url(#head-"
             << (accepted ? "accepted" : "rejected") << ")\"/>";
    }
    const TPlotGeometry::TStroke& bar = placed.fBar;
    if (bar.fShown) {
        // The height bar stands kHeightBarOffset to the left of the point so it does not cover the
        // horizontal arrow; its length fDy comes from the geometry.
        const double x = px - TPlotGeometry::kHeightBarOffset;
        fOut << "<line class=\"dz" << (bar.fCut ? " cut" : "") << "\" x1=\"" << P(x) << "\" y1=\""
             << P(py) << "\" x2=\"" << P(x) << "\" y2=\"" << P(py + bar.fDy) << "\"/>";
    }
    if (accepted) {
        fOut << "<circle cx=\"" << P(px) << "\" cy=\"" << P(py) << "\" r=\""
             << Trimmed(TPlotGeometry::kDotRadius, 2) << "\"/>";
    } else {
        // A rejected point is an open diamond of this radius, its corners above, right of, below
        // and left of the point.
        const double r = TPlotGeometry::kDiamondRadius;
        fOut << "<path class=\"mark\" d=\"M" << P(px) << "," << P(py - r) << "L" << P(px + r) << ","
             << P(py) << "L" << P(px) << "," << P(py + r) << "L" << P(px - r) << "," << P(py)
             << "z\"/>";
    }
    WriteName(placed.fName, "name", name);
    fOut << "</g>\n";
}

void TPlotWriter::WriteScaleBar(const char* id, double x, double y, double length,
                                const std::string& text) {
    // Two end ticks from y - 1.8 to y joined at mid-height y - 0.9 by the bar itself; the text
    // stands 2 mm beyond the bar's end, on baseline y.
    fOut << "<path class=\"bar\" id=\"" << id << "\" d=\"M" << P(x) << "," << P(y - 1.8) << "V"
         << P(y) << "M" << P(x) << "," << P(y - 0.9) << "H" << P(x + length) << "M" << P(x + length)
         << "," << P(y - 1.8) << "V" << P(y) << "\"/>\n";
    Text(x + length + 2.0, y, "", text);
}

// Row positions come from geometry.Legend, which needs to know which optional notes and rows
// appear; each symbol is drawn beside the text whose baseline is the row's y.
void TPlotWriter::WriteLegend(const TPlotGeometry& geometry) {
    const double x = TPlotGeometry::kLegendLeft;
    // The line under a row that says how many of its points were drawn.
    const auto note = [this, x](double y, std::size_t drawn) {
        Text(x + 5.0, y, "",
             "dont " + Grouped(static_cast<double>(drawn)) + " dessin\xE9" +
                 (drawn > 1 ? "s" : "") + " (un par case)");
    };
    // The first row: the accepted common points, or the active file's points.
    const TKind kind = fSolved ? TKind::kAccepted : TKind::kActive;
    const std::size_t count = fSolved ? fAcceptedCount : fActiveCount;
    const std::size_t drawn = geometry.DrawnCount(kind);
    const std::size_t carried = fRun.fInputs.GetTransformList().GetPointList().Size();
    const std::size_t carriedDrawn = geometry.DrawnCount(TKind::kCarried);
    const bool corrections = fSolved && fRun.fDistribution != nullptr;
    const TPlotGeometry::TLegend legend =
        geometry.Legend(fSolved, drawn < count, fSolved && carriedDrawn < carried, corrections);
    Text(x, legend.fHeading, "heading", "L\xE9gende");
    double y = legend.fPoints;
    fOut << "<g class=\"" << (fSolved ? "accepted" : "active") << "\"><circle cx=\"" << P(x + 1.5)
         << "\" cy=\"" << P(y - 0.9) << "\" r=\"0.8\"/></g>\n";
    Text(x + 5.0, y, "",
         (fSolved ? "Point commun accept\xE9 " : "Point du fichier actif ") + InBrackets(count));
    if (drawn < count) {
        note(legend.fPointsNote, drawn);
    }
    if (fSolved) {
        y = legend.fRejected;
        fOut << "<g class=\"rejected\"><path class=\"mark\" d=\"M" << P(x + 1.5) << ","
             << P(y - 2.3) << "l1.4,1.4l-1.4,1.4l-1.4,-1.4z\"/></g>\n";
        Text(x + 5.0, y, "", "Point commun rejet\xE9 " + InBrackets(fCommonCount - fAcceptedCount));
        y = legend.fCarried;
        fOut << "<g class=\"carried\"><circle cx=\"" << P(x + 1.5) << "\" cy=\"" << P(y - 0.9)
             << "\" r=\"0.5\"/></g>\n";
        Text(x + 5.0, y, "", "Point transf\xE9r\xE9 " + InBrackets(carried));
        if (carriedDrawn < carried) {
            note(legend.fCarriedNote, carriedDrawn);
        }

        y = legend.fArrow;
        fOut << "<g class=\"accepted\"><line class=\"dxy\" x1=\"" << P(x) << "\" y1=\""
             << P(y - 0.9) << "\" x2=\"" << P(x + 8.0) << "\" y2=\"" << P(y - 0.9)
             << "\" marker-end=\"url(#head-accepted)\"/></g>\n";
        // Factor is the enlargement the geometry applied to the residual arrows; the scale bar
        // below shows what a length of arrow stands for.
        Text(x + 10.0, y, "", "R\xE9sidu DX, DY \xD7 " + NiceText(geometry.Factor()));
        y = legend.fArrowBar;
        const double arrowLength = legend.fArrowBarLength;
        WriteScaleBar("scale-dxy", x, y, arrowLength, NiceText(legend.fArrowBarValue) + " mm");

        y = legend.fHeight;
        fOut << "<line class=\"dz\" x1=\"" << P(x + 1.5) << "\" y1=\"" << P(y) << "\" x2=\""
             << P(x + 1.5) << "\" y2=\"" << P(y - 3.0) << "\"/>\n";
        Text(x + 5.0, y - 0.5, "", "R\xE9sidu DZ (vers le haut : DZ > 0)");
        y = legend.fHeightBar;
        const double heightLength = legend.fHeightBarLength;
        // A vertical bar with end ticks 1.8 wide, drawn upwards from y, as positive height
        // residuals point up.
        fOut << "<path class=\"bar\" id=\"scale-dz\" d=\"M" << P(x + 0.6) << "," << P(y) << "H"
             << P(x + 2.4) << "M" << P(x + 1.5) << "," << P(y) << "V" << P(y - heightLength) << "M"
             << P(x + 0.6) << "," << P(y - heightLength) << "H" << P(x + 2.4) << "\"/>\n";
        // The text is set halfway up the bar.
        Text(x + 5.0, y - 0.5 * heightLength + 0.9, "", NiceText(legend.fHeightBarValue) + " mm");
        y = legend.fCut;
        fOut << "<line class=\"dz cut\" x1=\"" << P(x + 1.5) << "\" y1=\"" << P(y) << "\" x2=\""
             << P(x + 1.5) << "\" y2=\"" << P(y - 3.0) << "\"/>\n";
        Text(x + 5.0, y - 0.5, "",
             "Tiret\xE9 : coup\xE9 \xE0 " + Fixed(TPlotGeometry::kMaxDrawnLength, 0) + " mm");
        // The correction row is added only when a residual distribution exists, matching the
        // arrows CarriedPoint gives.
        if (corrections) {
            y = legend.fCorrection;
            fOut << "<line x1=\"" << P(x) << "\" y1=\"" << P(y - 0.9) << "\" x2=\"" << P(x + 8.0)
                 << "\" y2=\"" << P(y - 0.9) << "\" stroke=\"" << kCorrectionColour
                 << "\" stroke-width=\"0.25\" marker-end=\"url(#head-correction)\"/>\n";
            Text(x + 10.0, y, "",
                 "Correction distribu\xE9"
                 "e \xD7 " +
                     NiceText(geometry.Factor()));
        }
        if (geometry.HasEllipses()) {
            y = legend.fEllipse;
            fOut << "<ellipse cx=\"" << P(x + 1.5) << "\" cy=\"" << P(y - 0.9)
                 << "\" rx=\"1.5\" ry=\"0.8\" fill=\"none\" stroke=\"" << kEllipseColour
                 << "\" stroke-width=\"0.15\"/>\n";
            // The confidence level is a fraction, written as a percentage: 0.95 gives "95".
            Text(x + 5.0, y, "",
                 "Ellipse de confiance " + Trimmed(100.0 * fRun.fTestSettings.fConfidence, 2) +
                     " % \xD7 " + NiceText(geometry.EllipseFactor()));
            y = legend.fEllipseBar;
            const double ellipseLength = legend.fEllipseBarLength;
            WriteScaleBar("scale-ellipse", x, y, ellipseLength,
                          NiceText(legend.fEllipseBarValue) + " mm (demi-axe)");
        }
    }

    // In coordinate reference systems the plan is east and north; otherwise the active file's
    // coordinate kind picks the frame named: kind 0 gives one name, any other kind the other.
    Text(x, legend.fPlan, "",
         fRun.fCrs != nullptr
             ? std::string("Plan : E, N au centre du site (m)")
             : std::string("Plan : X, Y du ") +
                   (fRun.fInputs.GetActivePointFile().GetCoordinateKind() == 0 ? "rep\xE8re local"
                                                                               : "rep\xE8re ZCS") +
                   " (m)");
    y = legend.fAxes;
    // A small pair of axes: an upward arrow for north or Y and a rightward arrow for east or X,
    // both from (x + 2, y + 10).
    fOut << "<path class=\"bar\" d=\"M" << P(x + 2.0) << "," << P(y + 10.0) << "V" << P(y + 2.0)
         << "l-0.8,1.6h1.6l-0.8,-1.6M" << P(x + 2.0) << "," << P(y + 10.0) << "H" << P(x + 10.0)
         << "l-1.6,-0.8v1.6l1.6,-0.8\"/>\n";
    Text(x + 2.0, y + 0.5, "axis", fRun.fCrs != nullptr ? "N" : "Y", "middle");
    Text(x + 11.5, y + 11.0, "axis", fRun.fCrs != nullptr ? "E" : "X");
}

} // namespace

void TResidualPlot::Write(std::ostream& out) const {
    // Each call builds a new writer and reads the clock anew, so two writes can show different
    // times.
    TPlotWriter(fRun, out, fClock(), fDateFormat == TDateFormat::kReport).Write();
}

// The clock defaults to the listing writer's local time; SetClock replaces the source of the time
// that Write puts in the header.
TResidualPlot::TResidualPlot(const TRunOutcome& run)
    : fRun(run), fClock(&TListingWriter::LocalTime) {}

void TResidualPlot::SetClock(TClock clock) {
    fClock = std::move(clock);
}

} // namespace kelvo
