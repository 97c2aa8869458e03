#ifndef KELVO_APP_REPORT_TRESIDUALPLOT_H
#define KELVO_APP_REPORT_TRESIDUALPLOT_H

#include <cstddef>
#include <ctime>
#include <functional>
#include <iosfwd>
#include <string>

#include "report/trunoutcome.h"

namespace kelvo {

// The residual plot of a run (kelvo --plot): one SVG 1.1 picture for A4 landscape, 297 by
// 210 mm with one user unit a millimetre of paper, in UTF-8 (the Latin-1 title, point names
// and error text are converted; characters XML does not allow become U+FFFD).
//
// The map is the plan view x, y (metres) of the 3D Cartesian coordinates of the new system
// that the results listing gives: the active file's own frame for "*OLOC", the frame "ZCS"
// for the projection keywords. Its scale is the same along both axes; it shows every common
// point and every point carried over, with coordinate ticks and a grid.
//
// After a successful computation (empty error text and an assembled solution):
// - an accepted common point is a black dot with its name; its horizontal residual (DX, DY)
//   of the listing, d = H(x) - X, is a red arrow from the dot, exaggerated by the factor
//   written in the legend ("x f", f being 1, 2 or 5 times a power of ten, chosen so that the
//   largest accepted horizontal residual is drawn between 6 and TPlotGeometry::kArrowLength
//   mm long), with a scale bar in millimetres of residual; its DZ is a blue bar left of the
//   dot, upwards for a positive DZ, on a scale of its own (the largest accepted |DZ| drawn at
//   most TPlotGeometry::kHeightBarLength mm long) with its own scale bar;
// - a rejected common point is an orange diamond named with its DD in millimetres, its
//   residuals drawn in orange on the same scales;
// - an arrow or bar longer than TPlotGeometry::kMaxDrawnLength mm is cut at that length and
//   drawn dashed;
// - a point carried over is a small grey dot, named when there are at most
//   kMaxNamedCarried of them.
// The header holds the title, the date line ("Fait: " and the listing's date form), and the
// EMQ, scale factor, tolerance and the numbers of accepted, rejected and carried points.
//
// After a failed computation the map shows the points of the active file (state 0, those
// with Cartesian coordinates) as black dots with names, and the header the error text (at
// most kMaxErrorLines lines, then the number of lines left out).
//
// Many points: when more than TPlotGeometry::kThinningColumns x kThinningRows points of one
// kind (carried, accepted, or the active points of a failed run) would be drawn, only the
// first point in list order of each cell of a grid of that many cells over the map is drawn,
// and the legend says how many were drawn. Rejected points are always all drawn. Every step
// is one pass over the points.
//
// TPlotGeometry places everything on the page; this class gathers what the plot shows from
// the run and writes it.
//
// Each point is a group (<g>) whose <title> holds its name and residuals (a tooltip in
// browsers); names are <text> elements, so a viewer's search finds them.
class TResidualPlot {
public:
    using TClock = std::function<std::tm()>;

    // Carried points are named when there are at most so many; the header shows at most so
    // many lines of an error text.
    static constexpr std::size_t kMaxNamedCarried = 100;
    static constexpr std::size_t kMaxErrorLines = 8;

    // The plot of a finished run: title, tolerance, error text, computation and the transform
    // list with its carried points (carried here when the run holds none). The run's objects
    // must outlive the plot.
    explicit TResidualPlot(const TRunOutcome& run);

    // Replaces the clock of the date line (the current local time by default).
    void SetClock(TClock clock);
    // How the date line writes the date: as the listing does ("Wed Dec 16 23:11:45 2026", the
    // default), or as the report for people does (16/12/2026 23:11:45).
    enum class TDateFormat { kListing, kReport };
    void SetDateFormat(TDateFormat format) { fDateFormat = format; }

    // Writes the whole SVG document (the project writes it into a temporary file of its set
    // of result files).
    void Write(std::ostream& out) const;

private:
    const TRunOutcome fRun;
    TClock fClock;
    TDateFormat fDateFormat = TDateFormat::kListing;
};

} // namespace kelvo

#endif
