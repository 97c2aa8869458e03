#include "report/tplotgeometry.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kelvo {

namespace {

// The share of the map frame the points fill, leaving room for names at its border.
constexpr double kMapFill = 0.9;
// The least extent the map shows, metres.
constexpr double kLeastExtent = 1.0;
// Bars in the legend are drawn at most this long (mm of paper).
constexpr double kScaleBarLength = 20.0;
// A name's first place, its left end right of and its baseline below its point, for common
// and active points and for the smaller names of carried points (mm of paper).
constexpr double kNameDx = 1.5;
constexpr double kNameDy = 3.0;
constexpr double kCarriedNameDx = 1.0;
constexpr double kCarriedNameDy = 2.4;
// The room between a height bar and a name left of it (mm of paper).
constexpr double kBarGap = 0.3;

} // namespace

TPlotGeometry::TPlotGeometry(std::vector<TPoint> points, std::size_t headerLines,
                             const TPointSource* carried)
    : fPoints(std::move(points)), fCarried(carried),
      fTop(HeaderLine(std::max<std::size_t>(headerLines, 1) - 1) + 6.0) {
    ChooseMap();
    ChooseScales();
    ChooseTicks();
    PlacePoints();
}

double TPlotGeometry::HeaderLine(std::size_t line) {
    // Added up line by line, as the header is read: the title, 6 mm lower the date, 5 mm
    // lower the summary (or the failure), then the error lines 3.6 mm apart.
    double y = kMargin + 4.0;
    if (line >= 1) {
        y += 6.0;
    }
    if (line >= 2) {
        y += 5.0;
    }
    for (std::size_t i = 2; i < line; ++i) {
        y += 3.6;
    }
    return y;
}

std::size_t TPlotGeometry::DrawnCount(TKind kind) const {
    return static_cast<std::size_t>(
        std::count_if(fPlaced.begin(), fPlaced.end(), [this, kind](const TPlaced& placed) {
            return fPoints[placed.fPoint].fKind == kind;
        }));
}

void TPlotGeometry::ChooseMap() {
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    // std::min and std::max keep the bound when the coordinate is NaN: a point without a
    // position does not count.
    const auto extend = [&](double x, double y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    for (const TPoint& point : fPoints) {
        extend(point.fX, point.fY);
    }
    for (std::size_t i = 0; fCarried != nullptr && i < fCarried->fCount; ++i) {
        double x = 0.0;
        double y = 0.0;
        if (fCarried->fPosition(i, x, y)) {
            extend(x, y);
        }
    }
    const double width = MapWidth();
    const double height = MapHeight();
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

void TPlotGeometry::ChooseScales() {
    double horizontal = 0.0;
    double vertical = 0.0;
    double anyHorizontal = 0.0;
    for (const TPoint& point : fPoints) {
        if (point.fKind == TKind::kRejected) {
            anyHorizontal = std::max(anyHorizontal, point.Horizontal());
        } else if (point.fKind == TKind::kAccepted) {
            anyHorizontal = std::max(anyHorizontal, point.Horizontal());
            horizontal = std::max(horizontal, point.Horizontal());
            vertical = std::max(vertical, std::fabs(point.fD[2]));
        }
    }
    // Without an accepted residual, the rejected ones set the scale, or a millimetre.
    if (!(horizontal > 0.0)) {
        horizontal = anyHorizontal > 0.0 ? anyHorizontal : 0.001;
    }
    if (!(vertical > 0.0)) {
        vertical = 0.001;
    }
    // A residual of r metres on the ground is r * scale mm on paper without exaggeration.
    fFactor = NiceAtMost(kArrowLength / (horizontal * fScale));
    fArrowScale = fScale * fFactor / 1000.0;
    fHeightScale = NiceAtMost(kHeightBarLength / (vertical * 1000.0));
    double ellipse = fCarried != nullptr ? fCarried->fLargestEllipse : 0.0;
    for (const TPoint& point : fPoints) {
        if (point.fKind != TKind::kActive && std::isfinite(point.fEllipse[0])) {
            ellipse = std::max(ellipse, point.fEllipse[0]);
        }
    }
    if (ellipse > 0.0) {
        fEllipseFactor = NiceAtMost(kEllipseLength / (ellipse * fScale));
        fEllipseScale = fScale * fEllipseFactor / 1000.0;
    }
}

void TPlotGeometry::ChooseTicks() {
    // About six grid lines along the longer side.
    fTickStep = NiceAtMost(std::max(GroundWidth(), GroundHeight()) / 6.0);
    const double step = fTickStep;
    fTickDecimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    // The multiples of the step from `from` over `extent`; none when there would be more
    // than a hundred (a map of no extent).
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
    for (const double x : ticks(fX0, GroundWidth())) {
        fXTicks.push_back({x, PaperX(x), PaperX(x), kMapBottom + 3.5});
    }
    for (const double y : ticks(fY0, GroundHeight())) {
        fYTicks.push_back({y, PaperY(y), kMapLeft - 1.5, PaperY(y) + 0.8});
    }
}

TPlotGeometry::TStroke TPlotGeometry::Drawn(double dx, double dy) const {
    const double length = std::hypot(dx, dy);
    if (length > kMaxDrawnLength) {
        const double cut = kMaxDrawnLength / length;
        return {dx * cut, dy * cut, true, true};
    }
    return {dx, dy, false, true};
}

void TPlotGeometry::PlacePoints() {
    const auto place = [this](std::size_t i) {
        const TPoint& point = fPoints[i];
        TPlaced placed{i, PaperX(point.fX), PaperY(point.fY), {}, {}, {}, {}};
        if (point.fKind == TKind::kCarried && (point.fD[0] != 0.0 || point.fD[1] != 0.0)) {
            // A carried point's correction of the residual distribution, on the residuals'
            // scale.
            placed.fArrow =
                Drawn(point.fD[0] * 1000.0 * fArrowScale, -(point.fD[1] * 1000.0) * fArrowScale);
            placed.fArrow.fShown = std::hypot(placed.fArrow.fDx, placed.fArrow.fDy) >= kLeastDrawn;
        }
        if (point.fKind == TKind::kAccepted || point.fKind == TKind::kRejected) {
            // Paper y runs downwards, ground y upwards.
            placed.fArrow =
                Drawn(point.fD[0] * 1000.0 * fArrowScale, -(point.fD[1] * 1000.0) * fArrowScale);
            placed.fArrow.fShown = std::hypot(placed.fArrow.fDx, placed.fArrow.fDy) >= kLeastDrawn;
            placed.fBar = Drawn(0.0, -point.fD[2] * 1000.0 * fHeightScale);
            placed.fBar.fShown = std::fabs(placed.fBar.fDy) >= kLeastDrawn;
        }
        if (HasEllipses() && point.fKind != TKind::kActive && point.fEllipse[0] > 0.0) {
            placed.fEllipse.fRx = point.fEllipse[0] * 1000.0 * fEllipseScale;
            placed.fEllipse.fRy = point.fEllipse[1] * 1000.0 * fEllipseScale;
            // From +x towards +y on the ground is anticlockwise on paper.
            placed.fEllipse.fAngle = -point.fEllipse[2] * 0.9;
            placed.fEllipse.fShown = placed.fEllipse.fRx >= kLeastDrawn;
        }
        fPlaced.push_back(placed);
    };
    // The points of a kind, the first of each cell of the thinning grid.
    const auto thinned = [this, &place](TKind kind) {
        std::vector<std::size_t> ofKind;
        for (std::size_t i = 0; i < fPoints.size(); ++i) {
            if (fPoints[i].fKind == kind) {
                ofKind.push_back(i);
            }
        }
        const std::vector<std::size_t> chosen = Thin(
            ofKind.size(),
            [this, &ofKind](std::size_t i, double& x, double& y) {
                x = fPoints[ofKind[i]].fX;
                y = fPoints[ofKind[i]].fY;
                return true;
            },
            fX0, fY0, GroundWidth(), GroundHeight(), kThinningColumns, kThinningRows);
        for (const std::size_t i : chosen) {
            place(ofKind[i]);
        }
    };
    if (fCarried != nullptr) {
        // Thinned as they are read; only the points drawn join the points.
        const std::vector<std::size_t> chosen =
            Thin(fCarried->fCount, fCarried->fPosition, fX0, fY0, GroundWidth(), GroundHeight(),
                 kThinningColumns, kThinningRows);
        fPoints.reserve(fPoints.size() + chosen.size());
        for (const std::size_t i : chosen) {
            fPoints.push_back(fCarried->fPoint(i));
            place(fPoints.size() - 1);
        }
    } else {
        thinned(TKind::kCarried);
    }
    thinned(TKind::kAccepted);
    // Rejected points are all drawn, last, so that they lie on top.
    for (std::size_t i = 0; i < fPoints.size(); ++i) {
        if (fPoints[i].fKind == TKind::kRejected) {
            place(i);
        }
    }
    thinned(TKind::kActive);
    PlaceNames();
}

void TPlotGeometry::PlaceNames() {
    TLabelPlacer placer({kMapLeft, fTop, kMapRight, kMapBottom});
    // Every marker and bar first, so that no name covers one drawn after it.
    for (const TPlaced& placed : fPlaced) {
        const TKind kind = fPoints[placed.fPoint].fKind;
        const double r = kind == TKind::kCarried    ? kCarriedRadius
                         : kind == TKind::kRejected ? kDiamondRadius
                                                    : kDotRadius;
        placer.AddMarker(placed.fX, placed.fY, r);
        if (placed.fBar.fShown) {
            const double x = placed.fX - kHeightBarOffset;
            const double end = placed.fY + placed.fBar.fDy;
            placer.AddObstacle({x - 0.5 * kHeightBarWidth, std::min(placed.fY, end),
                                x + 0.5 * kHeightBarWidth, std::max(placed.fY, end)});
        }
    }
    for (const TKind kind : {TKind::kRejected, TKind::kAccepted, TKind::kActive, TKind::kCarried}) {
        for (TPlaced& placed : fPlaced) {
            const TPoint& point = fPoints[placed.fPoint];
            if (point.fKind != kind || point.fNameLength == 0) {
                continue;
            }
            TLabelPlacer::TSite site{placed.fX, placed.fY, kDotRadius, kNameDx, kNameDy, kNameDx};
            double fontSize = kNameFontSize;
            if (kind == TKind::kCarried) {
                site = {placed.fX,      placed.fY,      kCarriedRadius,
                        kCarriedNameDx, kCarriedNameDy, kCarriedNameDx};
                fontSize = kCarriedNameFontSize;
            } else if (kind == TKind::kRejected) {
                site.fRadius = kDiamondRadius;
            }
            if (placed.fBar.fShown) {
                // Names left of the point end left of its height bar.
                site.fLeft = kHeightBarOffset + 0.5 * kHeightBarWidth + kBarGap;
            }
            placed.fName = placer.Place(site, point.fNameLength, fontSize);
        }
    }
}

TPlotGeometry::TLegend TPlotGeometry::Legend(bool solved, bool pointsNote, bool carriedNote,
                                             bool corrections) const {
    TLegend legend;
    legend.fX = kLegendLeft;
    double y = fTop + 3.0;
    legend.fHeading = y;
    y += 6.0;
    legend.fPoints = y;
    if (pointsNote) {
        y += 3.5;
        legend.fPointsNote = y;
    }
    if (solved) {
        y += 5.0;
        legend.fRejected = y;
        y += 5.0;
        legend.fCarried = y;
        if (carriedNote) {
            y += 3.5;
            legend.fCarriedNote = y;
        }
        y += 8.0;
        legend.fArrow = y;
        y += 5.0;
        legend.fArrowBar = y;
        legend.fArrowBarValue = NiceAtMost(kScaleBarLength / fArrowScale);
        legend.fArrowBarLength = legend.fArrowBarValue * fArrowScale;
        y += 8.0;
        legend.fHeight = y;
        legend.fHeightBarValue = NiceAtMost(1.5 * kScaleBarLength / 2.0 / fHeightScale);
        legend.fHeightBarLength = legend.fHeightBarValue * fHeightScale;
        // The bar's foot; it stands fHeightBarLength high.
        y += 3.0 + legend.fHeightBarLength;
        legend.fHeightBar = y;
        y += 6.0;
        legend.fCut = y;
        y += 7.0;
        if (corrections) {
            y += 1.0;
            legend.fCorrection = y;
            y += 7.0;
        }
        if (HasEllipses()) {
            y += 1.0;
            legend.fEllipse = y;
            y += 5.0;
            legend.fEllipseBar = y;
            legend.fEllipseBarValue = NiceAtMost(kScaleBarLength / fEllipseScale);
            legend.fEllipseBarLength = legend.fEllipseBarValue * fEllipseScale;
            y += 7.0;
        }
    } else {
        y += 8.0;
    }
    legend.fPlan = y;
    y += 4.0;
    legend.fAxes = y;
    return legend;
}

double TPlotGeometry::NiceAtMost(double value) {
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
TPlotGeometry::Thin(std::size_t count,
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
