// Carries 1,000,000 positions from "ZELM XYHg1985Machine" to "ZCS" and back through the frame
// conversion, and the same arithmetic written as a plain loop over arrays as the baseline,
// both in this run. Prints points per second of each and their ratio.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "frames/ta2dplus1mapprojection.h"
#include "frames/tamodifiedlocalastronomicalrf.h"
#include "frames/treferenceellipsoid.h"
#include "numeric/units.h"
#include "points/tspatialposition.h"
#include "registry/tgraph.h"
#include "registry/trefsystemfactory.h"

using namespace kelvo;

namespace {

// Each of the million positions is converted there and back, so the rates below divide 2 * kPoints
// by the measured time.
constexpr int kPoints = 1000000;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The parabolic geoid "ZG1985 h=Machine" and the plane-to-local formulas of "ZELM XYHe" on
// "ZCS", with the frame quantities taken once.
struct Baseline {
    // The origin x0, y0, z0 and the coefficients a, b are fixed here; phi0, h0, kappa, n0, ep2, c1
    // and s1 start at zero and are set by main from the frame and the ellipsoid before any call.
    double x0 = 2000.0, y0 = 2097.79265, z0 = 2433.66, h0 = 0.0, phi0 = 0.0, kappa = 0.0;
    double n0 = 0.0, ep2 = 0.0, c1 = 0.0, s1 = 0.0, a = 0.614, b = -0.106;

    // Scales the offset from the fixed point by 0.001 and turns it by the angle given by c1 and
    // s1, then takes the quadratic. For example, an offset of 1000 in x with c1 = 1 and s1 = 0
    // gives u = 1, v = 0 and 0.614 / 2 * 0.01 = 0.00307.
    double Undulation(double x, double y) const {
        const double du = (x - 2000.0) * 0.001;
        const double dv = (y - 2097.79265) * 0.001;
        const double u = du * c1 - dv * s1;
        const double v = du * s1 + dv * c1;
        return (a / 2.0 * u * u + b / 2.0 * v * v) * 0.01;
    }
    // Divides n0 by 1 + ep2 cos²(phi0) cos²(azimuth). The azimuth is atan2(dx, dy) plus kappa, so
    // it is counted from the y axis.
    double Radius(double dx, double dy) const {
        const double c = std::cos(phi0) * std::cos(kappa + std::atan2(dx, dy));
        return n0 / (1.0 + ep2 * c * c);
    }
    // Turns the height h into the local z in place. The undulation is added first; psi comes from
    // the distance over r + he; then the cos psi and tangent terms are applied and the result is
    // shifted by z0 - h0.
    void Forward(double x, double y, double& h) const {
        const double he = h + Undulation(x, y);
        const double dx = x - x0, dy = y - y0, d = std::sqrt(dx * dx + dy * dy);
        const double r = Radius(dx, dy);
        const double s = d * r / (r + he);
        const double psi = std::asin(d / (r + he));
        h = he * std::cos(psi) + (z0 - h0) - s * std::tan(psi / 2.0);
    }
    // Undoes Forward in reverse order: height from z, psi and s, the tangent term, the division by
    // cos psi, and last the undulation.
    void Backward(double x, double y, double& z) const {
        const double dx = x - x0, dy = y - y0, d = std::sqrt(dx * dx + dy * dy);
        const double r = Radius(dx, dy);
        const double height = h0 + (z - z0);
        const double psi = std::atan(d / (r + height));
        const double s = std::cos(psi) * d * r / (r + height);
        const double he = (height + s * std::tan(psi / 2.0)) / std::cos(psi);
        z = he - Undulation(x, y);
    }
};

} // namespace

int main() {
    TRefSystemFactory& registry = TRefSystemFactory::Instance();
    TVReferenceFrame* source = registry.FrameById(13);
    TVReferenceFrame* zcs = registry.FrameById(0);
    // The graph instance is obtained here, before the clock starts.
    TGraph::GraphInstance();

    std::vector<TSpatialPosition> positions;
    positions.reserve(kPoints);
    std::vector<double> xs(kPoints), ys(kPoints), hs(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        // The products run in long long because i * 104729 exceeds int for large i. Taken modulo
        // kPoints, they spread x over [-4000, 5000) and y over [500, 11500). For example, i = 1
        // gives x = -4000 + 9000 * 7919 / 1e6 = -3928.729.
        xs[i] = -4000.0 + 9000.0 * ((i * 7919LL) % kPoints) / kPoints;
        ys[i] = 500.0 + 11000.0 * ((i * 104729LL) % kPoints) / kPoints;
        hs[i] = 400.0 + (i % 100);
        positions.emplace_back(source, xs[i], ys[i], hs[i], 2);
    }

    // The difference of the graph's search counts gives the searches made by the conversions
    // alone.
    const long searchesBefore = TGraph::GraphInstance().GetSearchCount();
    auto start = std::chrono::steady_clock::now();
    for (TSpatialPosition& position : positions) {
        position.ConvertTo(zcs);
    }
    for (TSpatialPosition& position : positions) {
        position.ConvertTo(source);
    }
    const double library = Seconds(start);
    const long searches = TGraph::GraphInstance().GetSearchCount() - searchesBefore;

    Baseline baseline;
    {
        // phi0 and h0 are taken from components 0 and 2 of the "ZCS" origin as given by ToVector
        // with 1.
        TSpatialPosition origin(nullptr);
        auto* local = dynamic_cast<TAModifiedLocalAstronomicalRF*>(zcs);
        local->GetOrigin(origin);
        TPositionVector geodetic(1);
        origin.ToVector(geodetic, 1);
        baseline.phi0 = geodetic.GetComponent(0);
        baseline.h0 = geodetic.GetComponent(2);
        baseline.kappa = 37.77864 * units::kRadiansPerGon;
        const TReferenceEllipsoid* grs80 = registry.EllipsoidById(0);
        baseline.n0 = grs80->PrimeVerticalRadius(baseline.phi0);
        baseline.ep2 = grs80->GetSecondEccentricitySquared();
        const double alpha1 = (48.219 - 38.90742) * units::kRadiansPerGon;
        baseline.c1 = std::cos(alpha1);
        baseline.s1 = std::sin(alpha1);
    }
    // The baseline converts a copy, so hs stays the reference for the round-trip error.
    std::vector<double> heights = hs;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPoints; ++i) {
        baseline.Forward(xs[i], ys[i], heights[i]);
    }
    for (int i = 0; i < kPoints; ++i) {
        baseline.Backward(xs[i], ys[i], heights[i]);
    }
    const double plain = Seconds(start);

    // Takes the largest absolute height change after there and back, over both the frame
    // conversion and the plain loop.
    double worst = 0.0;
    for (int i = 0; i < kPoints; ++i) {
        worst = std::fmax(worst, std::fabs(positions[i].GetVector().GetComponent(2) - hs[i]));
        worst = std::fmax(worst, std::fabs(heights[i] - hs[i]));
    }
    const double libraryRate = 2.0 * kPoints / library;
    const double plainRate = 2.0 * kPoints / plain;
    std::printf("positions: %d, there and back (\"ZELM XYHg1985Machine\" <-> \"ZCS\")\n", kPoints);
    std::printf("graph searches during the run: %ld\n", searches);
    std::printf("frame conversion: %12.0f points/s\n", libraryRate);
    std::printf("plain loop:       %12.0f points/s\n", plainRate);
    std::printf("ratio (plain / conversion): %.1f\n", plainRate / libraryRate);
    std::printf("largest round-trip height error: %.3g m\n", worst);
    TRefSystemFactory::DestroyInstance();
    return 0;
}
