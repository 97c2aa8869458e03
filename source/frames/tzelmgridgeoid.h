#ifndef KELVO_FRAMES_TZELMGRIDGEOID_H
#define KELVO_FRAMES_TZELMGRIDGEOID_H

#include "frames/tageoidmodel.h"
#include "numeric/tmatrix.h"
#include "numeric/tpositionvector.h"

namespace kelvo {

// A geoid tabulated on a 1 km grid of the site frame and interpolated bicubically
// (Catmull-Rom). Three 15 x 14 grids: undulation in metres, deflections A and B in units of
// 0.0001 gon. Column j (0..13) lies at x = (j - 6) km, row i (0..14) at y = (i - 1) km.
//
// Valid area: lower.x <= x <= upper.x and lower.y <= y <= upper.y (edges included), which
// must lie at least one grid line inside the grid on every side. A query outside it is fatal:
// "Error : spatial position not in the DUV grid" and a line end go to standard error and the
// program ends with exit code 1 (or, where a harness has set one, the outside handler runs).
//
// The undulation takes positions of the site frame and of the plane frames on its x, y
// (registered ids 7 and 9 to 13) as they are and converts any other into the site frame; the
// deflections always convert. Deflections are rounded to 0.01 units (half up, toward zero for
// negative values) before they become angles. Frames and ellipsoid are non-owning.
class TZelmGridGeoid : public TAGeoidModel {
public:
    static constexpr int kRows = 15;
    static constexpr int kCols = 14;

    // Each grid is taken as a 15 x 14 copy of the argument (a 15 x 14 matrix).
    TZelmGridGeoid(const std::string& name, const TMatrix& undulation, const TMatrix& deflectionA,
                   const TMatrix& deflectionB, const TPositionVector& lowerCorner,
                   const TPositionVector& upperCorner, TGeodeticRefFrame* geodeticFrame,
                   const TReferenceEllipsoid* ellipsoid, TVReferenceFrame* localFrame);

    void GetUndulation(TLength& out, const TSpatialPosition& position) const override;
    void GetDeflectionA(TAngle& out, const TSpatialPosition& position) const override;
    void GetDeflectionB(TAngle& out, const TSpatialPosition& position) const override;
    void GetDeflectionATan(TAngle& out, const TSpatialPosition& position,
                           const TAngle& alpha) const override;
    void GetDeflectionATanLatitude(TAngle& out, const TSpatialPosition& position) const override;
    std::string GetName() const override { return fName; }
    TGeodeticRefFrame* GetGeodeticFrame() const override { return fGeodeticFrame; }
    const TReferenceEllipsoid* GetEllipsoid() const override { return fEllipsoid; }
    TVReferenceFrame* GetLocalFrame() const override { return fLocalFrame; }
    void SetId(int id) override { fId = id; }
    int GetId() const override { return fId; }
    // The valid area's test of the position's x, y (as the undulation takes them), without
    // its fatal end.
    bool Covers(const TSpatialPosition& position) const override;

    // The bicubic interpolation of grid at x, y (metres), without the bounds test.
    static double Interpolate(const TMatrix& grid, double x, double y);
    // A deflection grid value (0.0001 gon) rounded to two decimals, as an angle.
    static TAngle DeflectionAngle(double units);

    // What a query outside the valid area does after its message: null (the default) ends
    // the program with exit code 1; a handler set here runs instead, and must not return (a
    // harness that runs the program many times in one process throws from it). Returns the
    // previous handler. Process-wide, not locked: set it while no query runs. Without a
    // handler, the end of the program goes through TProgramEnd (on a thread that runs a task
    // for another, the owner of the task ends the program).
    using TOutsideHandler = void (*)();
    static TOutsideHandler SetOutsideHandler(TOutsideHandler handler);

private:
    // x, y of the position (ends the program outside the valid area).
    void CheckedXY(const TSpatialPosition& position, double& x, double& y) const;
    // x, y of the position as the undulation takes them: positions of the site frame and of
    // the plane frames on its x, y as they are, any other converted into the site frame.
    void UndulationXY(const TSpatialPosition& position, double& x, double& y) const;
    bool Inside(double x, double y) const;
    // Ends the program (or runs the outside handler) when x, y lie outside the valid area.
    void EnsureInside(double x, double y) const;
    double DeflectionAUnits(const TSpatialPosition& local) const;

    std::string fName;
    TMatrix fUndulation;
    TMatrix fDeflectionA;
    TMatrix fDeflectionB;
    TPositionVector fLowerCorner;
    TPositionVector fUpperCorner;
    TGeodeticRefFrame* fGeodeticFrame;
    const TReferenceEllipsoid* fEllipsoid;
    TVReferenceFrame* fLocalFrame;
    int fId = 5;
};

} // namespace kelvo

#endif
