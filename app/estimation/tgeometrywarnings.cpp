/*
 * Raises the warnings about a solved transformation's geometry that its residuals cannot show, and
 * appends them to a warning list without changing anything else. PrincipalExtents forms the
 * covariance of the active observations' old positions, takes its symmetric eigenvalues and
 * returns their square roots, greatest first. Check uses the first two extents for the
 * near-collinear test. It then carries the old centroid of the active points through the model's
 * transformation. The greatest distance of any carried active point from that centroid becomes a
 * radius, and every carried point beyond that radius is counted as extrapolated.
 */
#include "estimation/tgeometrywarnings.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "estimation/tcarriedpoints.h"
#include "estimation/testimationmodel.h"
#include "estimation/tobservationlist.h"
#include "numeric/tcolumnvector.h"
#include "numeric/tmatrix.h"
#include "numeric/tpositionvector.h"
#include "twarninglist.h"

namespace kelvo {

namespace {

// printf-style formatting into a string, for the messages' numbers.
template <typename... TArgs> std::string Format(const char* format, TArgs... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

} // namespace

bool TGeometryWarnings::PrincipalExtents(const TObservationList& observations, double extents[3]) {
    // Centroid and covariance, relative to the first point so that coordinates far from the
    // origin lose no digits.
    double pivot[3] = {0.0, 0.0, 0.0};
    double sum[3] = {0.0, 0.0, 0.0};
    double products[3][3] = {};
    std::size_t count = 0;
    // Only active observations contribute, and the first active one sets the pivot, so its own
    // deviations are zero.
    for (const TPointPairObservation& observation : observations) {
        if (observation.IsActive() == 0) {
            continue;
        }
        double d[3];
        for (int c = 0; c < 3; ++c) {
            const double x = observation.GetOldPosition().GetComponent(c);
            if (count == 0) {
                pivot[c] = x;
            }
            d[c] = x - pivot[c];
            sum[c] += d[c];
        }
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b) {
                products[a][b] += d[a] * d[b];
            }
        }
        ++count;
    }
    // With no active point or only one there is no spread to measure, so the extents are left as
    // they were.
    if (count < 2) {
        return false;
    }
    const double n = static_cast<double>(count);
    TMatrix covariance(3, 3);
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            // Population covariance, divided by n: for two points at x = 0 and x = 2, sum = 2 and
            // products = 4, so (4 - 4 / 2) / 2 = 1, and the extent sqrt(1) = 1 m is each point's
            // distance from the centroid 1.
            covariance.ElementRef(a, b) = (products[a][b] - sum[a] * sum[b] / n) / n;
        }
    }
    TColumnVector values;
    TMatrix vectors;
    // When the eigen decomposition fails, the extents are left as they were and no collinearity
    // warning follows.
    if (!covariance.SymmetricEigen(values, vectors)) {
        return false;
    }
    // Index 2 - a reverses the order, so extents[0] is the greatest.
    for (int a = 0; a < 3; ++a) {
        // Ascending eigenvalues; rounding may leave a flat direction slightly negative.
        extents[a] = std::sqrt(std::fmax(values.GetElement(2 - a), 0.0));
    }
    return true;
}

void TGeometryWarnings::Check(const TEstimationModel& model, const TCarriedPoints& carried,
                              TWarningList& warnings) {
    const TObservationList& observations = model.GetObservations();
    double extents[3];
    // The test is skipped when the extents cannot be had; for example extents of 100 m and 0.8 m
    // warn, because 0.8 < 0.01 * 100.
    if (PrincipalExtents(observations, extents) && extents[1] < kCollinearRatio * extents[0]) {
        warnings.Add("near-collinear",
                     Format("the accepted common points lie nearly on one line (principal "
                            "extents %.3f m and %.3f m, the second under 1 %% of the first): the "
                            "rotation about that line is weakly determined and points off the "
                            "line may be carried far off without a residual showing it",
                            extents[0], extents[1]));
    }

    // In the new system: H keeps ratios of distances, and H of the old centroid is the
    // centroid of the carried accepted points.
    const THelmertTransformation transformation = model.BuildTransformation();
    // A plain mean of the active old positions, without the pivot used by PrincipalExtents.
    std::size_t count = 0;
    double centre[3] = {0.0, 0.0, 0.0};
    for (const TPointPairObservation& observation : observations) {
        if (observation.IsActive() != 0) {
            for (int c = 0; c < 3; ++c) {
                centre[c] += observation.GetOldPosition().GetComponent(c);
            }
            ++count;
        }
    }
    // Without active points there is no centroid, and without carried points there is nothing to
    // test.
    if (count == 0 || carried.Size() == 0) {
        return;
    }
    TPositionVector centroid(centre[0] / static_cast<double>(count),
                             centre[1] / static_cast<double>(count),
                             centre[2] / static_cast<double>(count), 0);
    // When the centroid cannot be carried into the new system, the extrapolation test is skipped.
    if (!transformation.TransformPosition(centroid)) {
        return;
    }
    // Distances are measured in the new system, from the carried centroid captured by reference.
    const auto distance = [&centroid](const TPositionVector& position) {
        double squares = 0.0;
        for (int c = 0; c < 3; ++c) {
            const double d = position.GetComponent(c) - centroid.GetComponent(c);
            squares += d * d;
        }
        return std::sqrt(squares);
    };
    // Active points whose transformation fails do not count towards the radius.
    double radius = 0.0;
    for (const TPointPairObservation& observation : observations) {
        TPositionVector image = observation.GetOldPosition();
        if (observation.IsActive() != 0 && transformation.TransformPosition(image)) {
            radius = std::fmax(radius, distance(image));
        }
    }
    std::size_t outside = 0;
    double largest = 0.0;
    for (std::size_t i = 0; i < carried.Size(); ++i) {
        TPositionVector position(0);
        // Only points strictly beyond the radius count; points whose Get fails are passed over.
        if (carried.Get(i, position) && distance(position) > radius) {
            ++outside;
            largest = std::fmax(largest, distance(position));
        }
    }
    // A zero radius, with every active point landing on the centroid, gives no warning and so no
    // division by zero; a radius of 50 m and a farthest carried point at 120 m report 2.40.
    if (outside > 0 && radius > 0.0) {
        warnings.Add("extrapolation",
                     Format("%zu carried point%s farther from the centroid of the accepted "
                            "common points than any of them (up to %.2f times the distance of "
                            "the farthest, %.3f m): %s extrapolated",
                            outside, outside == 1 ? " lies" : "s lie", largest / radius, radius,
                            outside == 1 ? "its coordinates are" : "their coordinates are"));
    }
}

} // namespace kelvo
