/*
 * Interpolates geoid undulation and deflection grids at a plane position in a local frame. The
 * grids have kRows by kCols nodes one kilometre apart. Positions are converted into the local
 * frame when needed and checked against the corner bounds. A position outside the bounds ends the
 * program unless a handler is set. Interpolation is Catmull-Rom over the 4 by 4 nodes around the
 * point, dropping to one dimension on a grid line and returning the node value when the point lies
 * exactly on a node. Deflection values are rounded to hundredths and scaled to gon.
 */
#include "frames/tzelmgridgeoid.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "frames/tvreferenceframe.h"
#include "points/tspatialposition.h"
#include "tprogramend.h"

namespace kelvo {

namespace {

// Shared by every grid in the program and changed only through SetOutsideHandler.
TZelmGridGeoid::TOutsideHandler gOutsideHandler = nullptr;

// Catmull-Rom weights w0..w3 at parameter t in [0, 1): (t^3, t^2, t, 1) times the basis
// matrix.
void Weights(double t, double w[4]) {
    static const double kBasis[4][4] = {{-0.5, 1.5, -1.5, 0.5},
                                        {1.0, -2.5, 2.0, -0.5},
                                        {-0.5, 0.0, 0.5, 0.0},
                                        {0.0, 1.0, 0.0, 0.0}};
    // At t = 0 the weights are (0, 1, 0, 0), all on the second node. At t = 0.5 they are (-0.0625,
    // 0.5625, 0.5625, -0.0625), which sum to 1.
    const double powers[4] = {t * t * t, t * t, t, 1.0};
    for (int n = 0; n < 4; ++n) {
        w[n] = 0.0;
        for (int k = 0; k < 4; ++k) {
            w[n] += powers[k] * kBasis[k][n];
        }
    }
}

// The grid line nearest to the point (on a tie the larger index), and the first of the four
// lines that enclose it; offset[i] = (i - shift) - coordinate in kilometres.
void NearestLines(double coordinate, int count, int shift, int& nearest, int& first,
                  double& nearestOffset, double offsets[]) {
    nearest = 0;
    for (int i = 0; i < count; ++i) {
        offsets[i] = static_cast<double>(i - shift) - coordinate;
        // The <= comparison lets a later line win a tie.
        if (std::fabs(offsets[i]) <= std::fabs(offsets[nearest])) {
            nearest = i;
        }
    }
    nearestOffset = offsets[nearest];
    first = nearestOffset > 0.0 ? nearest - 2 : nearest - 1;
}

bool UsedUnchangedForUndulation(const TVReferenceFrame* frame, const TVReferenceFrame* local) {
    if (frame == local) {
        return true;
    }
    if (frame == nullptr || !frame->IsRegistered()) {
        return false;
    }
    const int id = frame->GetId();
    // Registered frames with these ids, like the local frame itself, have their plane x, y used
    // without conversion.
    return id == 7 || (id >= 9 && id <= 13);
}

} // namespace

TZelmGridGeoid::TZelmGridGeoid(const std::string& name, const TMatrix& undulation,
                               const TMatrix& deflectionA, const TMatrix& deflectionB,
                               const TPositionVector& lowerCorner,
                               const TPositionVector& upperCorner, TGeodeticRefFrame* geodeticFrame,
                               const TReferenceEllipsoid* ellipsoid, TVReferenceFrame* localFrame)
    : fName(name), fUndulation(kRows, kCols), fDeflectionA(kRows, kCols),
      fDeflectionB(kRows, kCols), fLowerCorner(lowerCorner), fUpperCorner(upperCorner),
      fGeodeticFrame(geodeticFrame), fEllipsoid(ellipsoid), fLocalFrame(localFrame) {
    fUndulation = undulation;
    fDeflectionA = deflectionA;
    fDeflectionB = deflectionB;
}

double TZelmGridGeoid::Interpolate(const TMatrix& grid, double x, double y) {
    const double xk = x / 1000.0;
    const double yk = y / 1000.0;
    double dx[kCols];
    double dy[kRows];
    int jx = 0;
    int iy = 0;
    int c0 = 0;
    int r0 = 0;
    double dxNearest = 0.0;
    double dyNearest = 0.0;
    // Column j lies at x = (j - 6) km and row i at y = (i - 1) km. Metres are divided by 1000
    // above to match.
    NearestLines(xk, kCols, 6, jx, c0, dxNearest, dx);
    NearestLines(yk, kRows, 1, iy, r0, dyNearest, dy);
    if (dxNearest == 0.0 && dyNearest == 0.0) {
        return grid.GetElement(iy, jx);
    }
    double wx[4];
    double wy[4];
    // -dx[c0 + 1] is the fraction of a kilometre past the second enclosing line. For coordinate
    // 2.3 it is 0.3.
    Weights(-dx[c0 + 1], wx);
    Weights(-dy[r0 + 1], wy);
    double result = 0.0;
    // A point on a column line only needs the four values in that column.
    if (dxNearest == 0.0) {
        for (int m = 0; m < 4; ++m) {
            result += wy[m] * grid.GetElement(r0 + m, jx);
        }
        return result;
    }
    if (dyNearest == 0.0) {
        for (int n = 0; n < 4; ++n) {
            result += wx[n] * grid.GetElement(iy, c0 + n);
        }
        return result;
    }
    for (int m = 0; m < 4; ++m) {
        double row = 0.0;
        for (int n = 0; n < 4; ++n) {
            row += wx[n] * grid.GetElement(r0 + m, c0 + n);
        }
        result += wy[m] * row;
    }
    return result;
}

TAngle TZelmGridGeoid::DeflectionAngle(double units) {
    const double hundredths = units * 100.0;
    // Truncates toward zero, then rounds half up. 1.236 gives 124 hundredths, that is 1.24 units
    // and 1.24e-4 gon. For negative values the fraction is below 0.5, so it is dropped.
    double k = std::trunc(hundredths);
    if (hundredths - k >= 0.5) {
        k += 1.0;
    }
    TAngle angle;
    angle.SetGon(k / 100.0 * 0.0001);
    return angle;
}

bool TZelmGridGeoid::Inside(double x, double y) const {
    return fLowerCorner.GetComponent(0) <= x && x <= fUpperCorner.GetComponent(0) &&
           fLowerCorner.GetComponent(1) <= y && y <= fUpperCorner.GetComponent(1);
}

void TZelmGridGeoid::UndulationXY(const TSpatialPosition& position, double& x, double& y) const {
    // Only undulation skips conversion for the frames accepted above. Every deflection getter
    // always converts into the local frame.
    if (UsedUnchangedForUndulation(position.GetFrame(), fLocalFrame)) {
        PlaneXY(position, x, y);
    } else {
        PlaneXY(ConvertedTo(position, fLocalFrame), x, y);
    }
}

// Reports coverage without ending the program, unlike the getters.
bool TZelmGridGeoid::Covers(const TSpatialPosition& position) const {
    double x = 0.0;
    double y = 0.0;
    UndulationXY(position, x, y);
    return Inside(x, y);
}

// Takes the position as given, so callers convert into the local frame first.
void TZelmGridGeoid::CheckedXY(const TSpatialPosition& position, double& x, double& y) const {
    PlaneXY(position, x, y);
    EnsureInside(x, y);
}

void TZelmGridGeoid::EnsureInside(double x, double y) const {
    if (!Inside(x, y)) {
        const char* const message = "Error : spatial position not in the DUV grid\n";
        // With no handler set, TProgramEnd::End receives exit code 1 and the message.
        if (gOutsideHandler == nullptr) {
            // On a thread that runs a task for another, the owner ends the program once the
            // tasks have ended (TProgramEnd).
            TProgramEnd::End(1, message);
        }
        std::cerr << message << std::flush;
        gOutsideHandler();
        std::exit(1);
    }
}

// Returns the previous handler so that a caller can put it back.
TZelmGridGeoid::TOutsideHandler TZelmGridGeoid::SetOutsideHandler(TOutsideHandler handler) {
    const TOutsideHandler previous = gOutsideHandler;
    gOutsideHandler = handler;
    return previous;
}

void TZelmGridGeoid::GetUndulation(TLength& out, const TSpatialPosition& position) const {
    double x = 0.0;
    double y = 0.0;
    UndulationXY(position, x, y);
    EnsureInside(x, y);
    out = TLength(Interpolate(fUndulation, x, y));
}

double TZelmGridGeoid::DeflectionAUnits(const TSpatialPosition& local) const {
    double x = 0.0;
    double y = 0.0;
    CheckedXY(local, x, y);
    return Interpolate(fDeflectionA, x, y);
}

void TZelmGridGeoid::GetDeflectionA(TAngle& out, const TSpatialPosition& position) const {
    out = DeflectionAngle(DeflectionAUnits(ConvertedTo(position, fLocalFrame)));
}

void TZelmGridGeoid::GetDeflectionB(TAngle& out, const TSpatialPosition& position) const {
    double x = 0.0;
    double y = 0.0;
    CheckedXY(ConvertedTo(position, fLocalFrame), x, y);
    out = DeflectionAngle(Interpolate(fDeflectionB, x, y));
}

void TZelmGridGeoid::GetDeflectionATan(TAngle& out, const TSpatialPosition& position,
                                       const TAngle& alpha) const {
    const TAngle a = DeflectionAngle(DeflectionAUnits(ConvertedTo(position, fLocalFrame)));
    // Deflection A in radians times the tangent of the given angle.
    out = TAngle(a.GetRadians() * alpha.Tan());
}

void TZelmGridGeoid::GetDeflectionATanLatitude(TAngle& out,
                                               const TSpatialPosition& position) const {
    // Latitude in the geodetic frame. The result is deflection A in radians times tan(phi), which
    // grows without bound near the poles.
    const double phi = LatitudeIn(position, fGeodeticFrame);
    const TAngle a = DeflectionAngle(DeflectionAUnits(ConvertedTo(position, fLocalFrame)));
    out = TAngle(a.GetRadians() * std::tan(phi));
}

} // namespace kelvo
