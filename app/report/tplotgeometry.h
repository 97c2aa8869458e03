#ifndef KELVO_APP_REPORT_TPLOTGEOMETRY_H
#define KELVO_APP_REPORT_TPLOTGEOMETRY_H

#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

#include "report/tlabelplacer.h"

namespace kelvo {

// The geometry of the residual plot (TResidualPlot): where everything goes on the A4
// landscape page, in millimetres of paper with y downwards (as in SVG), from the plan
// positions of the points in metres and their residuals. It chooses the map's scale, its
// ticks and grid, the exaggeration of the residuals and the scales of their arrows and bars,
// thins many points to one per grid cell, and places the markers, arrows, bars and names of
// the points drawn and the lines of the header and the legend. It knows nothing of how they
// are written.
//
// The map shows every point given with a position, at one scale along both axes, filling
// kMapFill of its frame; the horizontal residuals (DX, DY) are arrows exaggerated by a factor
// 1, 2 or 5 times a power of ten that draws the largest accepted one between 6 and
// kArrowLength mm long, the DZ are vertical bars left of the point on a scale of their own
// (the largest accepted |DZ| at most kHeightBarLength mm long); an arrow or bar longer than
// kMaxDrawnLength is cut at that length. When points have confidence ellipses (a run with
// a-priori precision), they are drawn around the markers on a scale of their own, the largest
// of a drawn point kEllipseLength mm in semi-major axis. The names are placed by TLabelPlacer:
// beside their point where they cover no other name, marker or height bar, else moved out with a
// leader line; rejected points are named first, then accepted, active and carried ones.
class TPlotGeometry {
public:
    // The page and the map's frame, millimetres of paper.
    static constexpr double kPageWidth = 297.0;
    static constexpr double kPageHeight = 210.0;
    static constexpr double kMargin = 10.0;
    static constexpr double kMapLeft = 32.0;
    static constexpr double kMapRight = 214.0;
    static constexpr double kMapBottom = 186.0;
    static constexpr double kLegendLeft = 222.0;
    // Residual arrows and height bars, millimetres of paper.
    static constexpr double kArrowLength = 15.0;
    static constexpr double kHeightBarLength = 8.0;
    static constexpr double kMaxDrawnLength = 30.0;
    static constexpr double kEllipseLength = 6.0;
    // Shorter arrows and bars are not drawn.
    static constexpr double kLeastDrawn = 0.05;
    // The thinning grid: at most 64 x 48 = 3072 markers of a kind.
    static constexpr int kThinningColumns = 64;
    static constexpr int kThinningRows = 48;
    // Markers: the radius of the dot of a common or active point and of a carried point, the
    // half diagonal of a rejected point's diamond; the height bar's distance left of its point
    // and its stroke width.
    static constexpr double kDotRadius = 0.8;
    static constexpr double kCarriedRadius = 0.5;
    static constexpr double kDiamondRadius = 1.4;
    static constexpr double kHeightBarOffset = 1.8;
    static constexpr double kHeightBarWidth = 0.8;
    // Font sizes of the names of common and active points and of carried points (mm, the
    // user unit of the page).
    static constexpr double kNameFontSize = 2.3;
    static constexpr double kCarriedNameFontSize = 1.9;

    enum class TKind { kAccepted, kRejected, kCarried, kActive };

    // A point to draw: its kind, its plan position x, y (metres; NaN when it has none: it is
    // counted but not drawn), its residual d = H(x) - X (metres; zero but for common points;
    // for a carried point its correction of the residual distribution, drawn as an arrow on
    // the residuals' scale, when there is one),
    // the number of characters of its name as written (0: no name) and the caller's number
    // of the point, handed back with its placement.
    struct TPoint {
        TKind fKind;
        double fX;
        double fY;
        double fD[3];
        std::size_t fNameLength;
        std::size_t fTag;
        // Its horizontal confidence ellipse: semi-axes a >= b (metres; a = 0: none) and the
        // direction of a in gon from +x towards +y.
        double fEllipse[3] = {0.0, 0.0, 0.0};

        double Horizontal() const { return std::hypot(fD[0], fD[1]); }
        double Length() const { return std::sqrt(fD[0] * fD[0] + fD[1] * fD[1] + fD[2] * fD[2]); }
    };

    // An arrow or bar on paper: its vector from the point, cut at kMaxDrawnLength, and
    // whether it is drawn at all (at least kLeastDrawn long).
    struct TStroke {
        double fDx;
        double fDy;
        bool fCut;
        bool fShown;
    };

    // An ellipse on paper: its semi-axes (mm) and the turn of its first axis in degrees as
    // SVG's rotate takes it (clockwise on paper), shown when the first is at least
    // kLeastDrawn.
    struct TEllipse {
        double fRx = 0.0;
        double fRy = 0.0;
        double fAngle = 0.0;
        bool fShown = false;
    };

    // A placed name: its anchor point (x; y the baseline), how that relates to the text, its
    // box and its leader line, if any.
    using TAnchor = TLabelPlacer::TAnchor;
    using TName = TLabelPlacer::TLabel;

    // A drawn point: the index of the given point, its marker's centre, its residual arrow
    // (y downwards), its height bar (from the marker's height, up for a positive DZ) and its
    // name (when it has one).
    struct TPlaced {
        std::size_t fPoint;
        double fX;
        double fY;
        TStroke fArrow;
        TStroke fBar;
        TName fName;
        TEllipse fEllipse;
    };

    // A grid line: its ground value (metres), its paper position along its axis, and the
    // anchor point of its label (x the middle of an x label, the right end of a y label).
    struct TTick {
        double fValue;
        double fPaper;
        double fLabelX;
        double fLabelY;
    };

    // The rows of the legend: the baseline of each row's text (mm of paper), a symbol drawn
    // relative to it. The first row is that of the accepted common points, or of the active
    // file's points after a failed computation; the lines "dont n dessinés" under it and under
    // the carried points are shown when their notes are. Rows that the run does not have stay
    // 0. The scale bars' lengths on paper and the millimetres of residual they stand for.
    struct TLegend {
        double fX = 0.0;
        double fHeading = 0.0;
        double fPoints = 0.0;
        double fPointsNote = 0.0;
        double fRejected = 0.0;
        double fCarried = 0.0;
        double fCarriedNote = 0.0;
        double fArrow = 0.0;
        double fArrowBar = 0.0;
        double fArrowBarLength = 0.0;
        double fArrowBarValue = 0.0;
        double fHeight = 0.0;
        double fHeightBar = 0.0;
        double fHeightBarLength = 0.0;
        double fHeightBarValue = 0.0;
        double fCut = 0.0;
        double fCorrection = 0.0;
        double fEllipse = 0.0;
        double fEllipseBar = 0.0;
        double fEllipseBarLength = 0.0;
        double fEllipseBarValue = 0.0;
        double fPlan = 0.0;
        double fAxes = 0.0;
    };

    // The carried points of a plot, given one at a time by their number rather than held: a
    // run may carry millions, and the plot draws at most kThinningColumns x kThinningRows of
    // them. fPosition gives a point's plan position (false: it has none), fPoint the whole
    // point (kind kCarried), fLargestEllipse the largest semi-major axis of their ellipses
    // (metres; 0 without any).
    struct TPointSource {
        std::size_t fCount = 0;
        std::function<bool(std::size_t, double&, double&)> fPosition;
        std::function<TPoint(std::size_t)> fPoint;
        double fLargestEllipse = 0.0;
    };

    // The geometry of a plot of these points and the carried points of the source (when not
    // null) under a header of this many lines (at least 1). The carried points are read in
    // two passes (the map's extent, then the thinning) and only those drawn are held; the
    // plot is the same as with all of them given as points.
    TPlotGeometry(std::vector<TPoint> points, std::size_t headerLines,
                  const TPointSource* carried = nullptr);

    // The baseline of the header's line of this number from 0 (the title).
    static double HeaderLine(std::size_t line);

    const std::vector<TPoint>& Points() const { return fPoints; }
    // The drawn points in drawing order: carried points, accepted ones (each thinned, in the
    // order given), then every rejected point, or the thinned active points. Names stay
    // inside the map's frame (unless they find no free place).
    const std::vector<TPlaced>& Placed() const { return fPlaced; }
    // The number of points of this kind drawn.
    std::size_t DrawnCount(TKind kind) const;

    // The map's frame on paper.
    double MapTop() const { return fTop; }
    double MapWidth() const { return kMapRight - kMapLeft; }
    double MapHeight() const { return kMapBottom - fTop; }
    // Millimetres of paper per metre, and the ground coordinates of the map's lower left
    // corner and its ground extent (metres).
    double Scale() const { return fScale; }
    double X0() const { return fX0; }
    double Y0() const { return fY0; }
    double GroundWidth() const { return MapWidth() / fScale; }
    double GroundHeight() const { return MapHeight() / fScale; }
    double PaperX(double x) const { return kMapLeft + (x - fX0) * fScale; }
    double PaperY(double y) const { return kMapBottom - (y - fY0) * fScale; }

    // The grid lines along x and y every TickStep metres, and the decimals their values need.
    const std::vector<TTick>& XTicks() const { return fXTicks; }
    const std::vector<TTick>& YTicks() const { return fYTicks; }
    double TickStep() const { return fTickStep; }
    int TickDecimals() const { return fTickDecimals; }
    // The middle of the axis titles: X (m) under the map, Y (m) left of it (turned upwards).
    double XAxisTitleX() const { return 0.5 * (kMapLeft + kMapRight); }
    double XAxisTitleY() const { return kMapBottom + 8.5; }
    double YAxisTitleX() const { return kMargin + 2.0; }
    double YAxisTitleY() const { return 0.5 * (fTop + kMapBottom); }

    // The exaggeration of the horizontal residuals, paper millimetres per millimetre of
    // horizontal residual (the map's scale times the factor) and per millimetre of DZ.
    double Factor() const { return fFactor; }
    double ArrowScale() const { return fArrowScale; }
    double HeightScale() const { return fHeightScale; }
    // Whether points have ellipses; their exaggeration and paper millimetres per millimetre
    // of semi-axis.
    bool HasEllipses() const { return fEllipseScale > 0.0; }
    double EllipseFactor() const { return fEllipseFactor; }
    double EllipseScale() const { return fEllipseScale; }

    // The legend of a solved run, with the notes of thinned accepted and carried points and
    // the row of the corrections when asked for, or of a failed one, with the note of thinned
    // active points.
    TLegend Legend(bool solved, bool pointsNote, bool carriedNote, bool corrections = false) const;

    // The thinning: of `count` points, those whose position (given by `position`; false for a
    // point without one) falls into the rectangle [left, left + width) x [bottom, bottom +
    // height) divided into columns x rows cells, the first of each cell, in list order. All
    // the points with a position inside when count is at most columns x rows. One pass, one
    // byte a cell.
    static std::vector<std::size_t>
    Thin(std::size_t count, const std::function<bool(std::size_t, double&, double&)>& position,
         double left, double bottom, double width, double height, int columns, int rows);

    // The greatest number 1, 2 or 5 times a power of ten that is at most value (> 0).
    static double NiceAtMost(double value);

private:
    void ChooseMap();
    void ChooseTicks();
    void ChooseScales();
    void PlacePoints();
    void PlaceNames();
    TStroke Drawn(double dx, double dy) const;

    std::vector<TPoint> fPoints;
    const TPointSource* fCarried = nullptr;
    std::vector<TPlaced> fPlaced;
    double fTop = 0.0;
    double fScale = 1.0;
    double fX0 = 0.0;
    double fY0 = 0.0;
    std::vector<TTick> fXTicks;
    std::vector<TTick> fYTicks;
    double fTickStep = 1.0;
    int fTickDecimals = 0;
    double fFactor = 1.0;
    double fArrowScale = 1.0;
    double fHeightScale = 1.0;
    double fEllipseFactor = 0.0;
    double fEllipseScale = 0.0;
};

} // namespace kelvo

#endif
