/*
 * Reads a coordinate reference system through PROJ and converts its coordinates to and from the
 * geocentric ones of its own datum. Create resolves the definition, unwraps bound CRSs, classifies
 * the horizontal part, promotes 2D forms to 3D and takes the ellipsoid. For a CRS that is not
 * geocentric, FindOperation then keeps the first ranked operation into the datum's geographic 3D
 * CRS. ToGeocentric, FromGeocentric and GridAxes run that operation through Convert. Convert
 * borrows a worker, an operation copy in its own context, from a mutex-guarded pool and returns it
 * afterwards.
 */
#include "crs/tcrs.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <utility>

#include <proj.h>
#include <proj_experimental.h>

#include <sys/stat.h>

namespace kelvo {

namespace {

// Radians per degree: PROJ's geographic coordinates are degrees, while TDatumEllipsoid is called
// with radians.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// A definition that names a missing path or a directory fails this test, and the string itself is
// handed to PROJ as text.
bool IsRegularFile(const std::string& name) {
    struct stat status {};
    return stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Only a plain vertical CRS passes; a bound vertical part of a compound CRS is accepted separately
// below.
bool IsVertical(PJ_TYPE type) {
    return type == PJ_TYPE_VERTICAL_CRS;
}

} // namespace

TCrs::TCrs() = default;

TCrs::~TCrs() = default;

bool TCrs::Create(const std::string& definition, std::string& reason) {
    PJ_CONTEXT* const context = fContext.Get();
    // The definition is stored before anything is checked, so it is kept even when Create fails.
    fDefinition = definition;
    std::string text = definition;
    if (IsRegularFile(definition)) {
        std::ifstream file(definition, std::ios::binary);
        // The whole file is read as the definition text.
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    fContext.Clear();
    TProjObject crs(proj_create(context, text.c_str()));
    if (!crs) {
        reason = fContext.Reason();
        // PROJ may fail without a message, so a fixed reason stands in for it.
        if (reason.empty()) {
            reason = "PROJ does not know it";
        }
        return false;
    }
    if (!proj_is_crs(crs.Get())) {
        reason = "it is not a coordinate reference system (a PROJ string needs +type=crs)";
        return false;
    }
    // A CRS bound to a transformation (+towgs84) is the CRS it is bound from: the run
    // estimates the change of datum itself.
    if (proj_get_type(crs.Get()) == PJ_TYPE_BOUND_CRS) {
        // The type is read again below, after the unwrap, so the classification sees the source
        // CRS.
        crs = TProjObject(proj_get_source_crs(context, crs.Get()));
    }
    PJ_TYPE type = proj_get_type(crs.Get());
    PJ_TYPE horizontal = type;
    // Part 0 of a compound CRS must be horizontal and part 1 vertical. A bound horizontal part is
    // unwrapped only to learn its type; the compound itself is kept whole.
    if (type == PJ_TYPE_COMPOUND_CRS) {
        const TProjObject first(proj_crs_get_sub_crs(context, crs.Get(), 0));
        const TProjObject second(proj_crs_get_sub_crs(context, crs.Get(), 1));
        horizontal = first ? proj_get_type(first.Get()) : PJ_TYPE_UNKNOWN;
        if (horizontal == PJ_TYPE_BOUND_CRS) {
            const TProjObject source(proj_get_source_crs(context, first.Get()));
            horizontal = source ? proj_get_type(source.Get()) : PJ_TYPE_UNKNOWN;
        }
        if (!second || (!IsVertical(proj_get_type(second.Get())) &&
                        proj_get_type(second.Get()) != PJ_TYPE_BOUND_CRS)) {
            reason = "its second part is not a vertical CRS";
            return false;
        }
    }
    // For any CRS but a compound one, horizontal equals type.
    switch (horizontal) {
    case PJ_TYPE_GEOGRAPHIC_2D_CRS:
    case PJ_TYPE_GEOGRAPHIC_3D_CRS:
        fKind = TKind::kGeographic;
        break;
    case PJ_TYPE_PROJECTED_CRS:
        fKind = TKind::kProjected;
        break;
    case PJ_TYPE_GEOCENTRIC_CRS:
        fKind = TKind::kGeocentric;
        break;
    case PJ_TYPE_VERTICAL_CRS:
        reason = "it is a vertical CRS only: give it with a horizontal one (EPSG:25832+7837)";
        return false;
    default:
        reason = "it is neither geographic, projected nor geocentric";
        return false;
    }
    // The clone is taken after any bound unwrap but before the 3D promotion, so GetProjJson writes
    // the 2D form when one was given.
    fGiven = TProjObject(proj_clone(context, crs.Get()));
    // Only plain 2D geographic and projected CRSs are promoted; a compound CRS already has its
    // vertical axis. If promotion fails, the 2D CRS is kept.
    if (type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_PROJECTED_CRS) {
        // The third coordinate of a two-dimensional CRS is the ellipsoidal height.
        TProjObject promoted(proj_crs_promote_to_3D(context, nullptr, crs.Get()));
        if (promoted) {
            crs = std::move(promoted);
        }
    }
    fCrs = std::move(crs);
    const char* name = proj_get_name(fCrs.Get());
    fName = name != nullptr ? name : "";

    TProjObject geodetic(proj_crs_get_geodetic_crs(context, fCrs.Get()));
    if (!geodetic) {
        reason = "it has no geodetic datum: " + fContext.Reason();
        return false;
    }
    const TProjObject ellipsoid(proj_get_ellipsoid(context, geodetic.Get()));
    double semiMajor = 0.0;
    double semiMinor = 0.0;
    int computed = 0;
    double inverseFlattening = 0.0;
    if (!ellipsoid || !proj_ellipsoid_get_parameters(context, ellipsoid.Get(), &semiMajor,
                                                     &semiMinor, &computed, &inverseFlattening)) {
        reason = "its ellipsoid cannot be had: " + fContext.Reason();
        return false;
    }
    fEllipsoid.fA = semiMajor;
    // Flattening from the two semi-axes. For example, a 6378137 and b 6356752.3141 give about
    // 0.0033528.
    fEllipsoid.fF = (semiMajor - semiMinor) / semiMajor;
    // A geocentric CRS needs no operation: fOperation stays null, and ToGeocentric and
    // FromGeocentric copy the coordinates.
    if (fKind == TKind::kGeocentric) {
        return true;
    }
    // The target must be geographic 3D so that the operation yields a third coordinate as an
    // ellipsoidal height.
    if (proj_get_type(geodetic.Get()) == PJ_TYPE_GEOGRAPHIC_2D_CRS) {
        TProjObject promoted(proj_crs_promote_to_3D(context, nullptr, geodetic.Get()));
        if (promoted) {
            geodetic = std::move(promoted);
        }
    }
    return FindOperation(geodetic, reason);
}

bool TCrs::FindOperation(const TProjObject& geographic, std::string& reason) {
    PJ_CONTEXT* const context = fContext.Get();
    PJ_OPERATION_FACTORY_CONTEXT* const factory =
        proj_create_operation_factory_context(context, nullptr);
    // The operations ranked as if every grid were there: the first is the one to use, and
    // it must be usable (the run refuses what would only be a worse conversion).
    proj_operation_factory_context_set_grid_availability_use(context, factory,
                                                             PROJ_GRID_AVAILABILITY_IGNORED);
    proj_operation_factory_context_set_spatial_criterion(
        context, factory, PROJ_SPATIAL_CRITERION_PARTIAL_INTERSECTION);
    // The factory is destroyed once the list exists, and the list once its first entry is taken;
    // best then owns its own object.
    PJ_OBJ_LIST* const operations =
        proj_create_operations(context, fCrs.Get(), geographic.Get(), factory);
    proj_operation_factory_context_destroy(factory);
    TProjObject best(operations != nullptr && proj_list_get_count(operations) > 0
                         ? proj_list_get(context, operations, 0)
                         : nullptr);
    proj_list_destroy(operations);
    if (!best) {
        reason = "PROJ finds no conversion to its geographic coordinates: " + fContext.Reason();
        return false;
    }
    // A first operation that cannot be built is refused, not replaced by a lower-ranked one. Only
    // grids reported unavailable and having a short name are listed; "?" stands in when none
    // qualify.
    if (!proj_coordoperation_is_instantiable(context, best.Get())) {
        std::string grids;
        for (int i = 0; i < proj_coordoperation_get_grid_used_count(context, best.Get()); ++i) {
            const char* shortName = nullptr;
            const char* fullName = nullptr;
            const char* packageName = nullptr;
            const char* url = nullptr;
            int directDownload = 0;
            int openLicense = 0;
            int available = 0;
            proj_coordoperation_get_grid_used(context, best.Get(), i, &shortName, &fullName,
                                              &packageName, &url, &directDownload, &openLicense,
                                              &available);
            if (available == 0 && shortName != nullptr) {
                grids += (grids.empty() ? "" : ", ") + std::string(shortName);
            }
        }
        const char* name = proj_get_name(best.Get());
        reason = std::string("its heights need the grid ") + (grids.empty() ? "?" : grids) +
                 ", which is not installed (" + (name != nullptr ? name : "") + ")";
        return false;
    }
    if (proj_coordoperation_has_ballpark_transformation(context, best.Get())) {
        const char* name = proj_get_name(best.Get());
        reason = std::string("PROJ knows no conversion of its heights to ellipsoidal heights "
                             "but a ballpark one, which takes them as they are (") +
                 (name != nullptr ? name : "") + ")";
        return false;
    }
    // Normalising puts longitude before latitude and easting before northing. Every caller of
    // Convert relies on that order.
    fOperation = TProjObject(proj_normalize_for_visualization(context, best.Get()));
    if (!fOperation) {
        reason = fContext.Reason();
        return false;
    }
    return true;
}

std::string TCrs::GetProjJson() const {
    // The lock is needed because Acquire uses the same context while cloning the operation into
    // new workers.
    const std::lock_guard<std::mutex> lock(fPoolMutex);
    const char* json = proj_as_projjson(fContext.Get(), fGiven.Get(), nullptr);
    return json != nullptr ? json : "";
}

std::unique_ptr<TCrs::TWorker> TCrs::Acquire() const {
    const std::lock_guard<std::mutex> lock(fPoolMutex);
    // Workers are reused in last-in, first-out order.
    if (!fPool.empty()) {
        std::unique_ptr<TWorker> worker = std::move(fPool.back());
        fPool.pop_back();
        return worker;
    }
    auto worker = std::make_unique<TWorker>();
    // The clone is made under the lock. If it fails, the worker holds a null operation, and
    // Convert reports that.
    worker->fOperation = TProjObject(proj_clone(worker->fContext.Get(), fOperation.Get()));
    return worker;
}

// The pool grows to the largest number of simultaneous calls, and its workers live until the TCrs
// is destroyed.
void TCrs::Release(std::unique_ptr<TWorker> worker) const {
    const std::lock_guard<std::mutex> lock(fPoolMutex);
    fPool.push_back(std::move(worker));
}

bool TCrs::Convert(bool forward, const double (&in)[3], double (&out)[3],
                   std::string& reason) const {
    std::unique_ptr<TWorker> worker = Acquire();
    bool converted = static_cast<bool>(worker->fOperation);
    if (!converted) {
        reason = "PROJ cannot copy the conversion: " + worker->fContext.Reason();
    } else {
        PJ* const operation = worker->fOperation.Get();
        // The error state is reset so that any error read after proj_trans comes from this call
        // only.
        proj_errno_reset(operation);
        worker->fContext.Clear();
        const PJ_COORD result =
            proj_trans(operation, forward ? PJ_FWD : PJ_INV, proj_coord(in[0], in[1], in[2], 0.0));
        const int error = proj_errno(operation);
        // Success needs no PROJ error and three finite results, because a point PROJ cannot
        // convert may come back as infinite values.
        converted = error == 0 && std::isfinite(result.v[0]) && std::isfinite(result.v[1]) &&
                    std::isfinite(result.v[2]);
        if (!converted) {
            const char* text =
                error != 0 ? proj_context_errno_string(worker->fContext.Get(), error) : nullptr;
            reason = text != nullptr ? text : "the coordinates come out infinite";
        }
        // The output is written even on failure; callers must go by the return value.
        for (int c = 0; c < 3; ++c) {
            out[c] = result.v[c];
        }
    }
    // The worker goes back to the pool on every path, failures included.
    Release(std::move(worker));
    return converted;
}

bool TCrs::ToGeocentric(const double (&in)[3], double (&out)[3], std::string& reason) const {
    // Non-finite input is refused before any conversion, including in the geocentric case.
    if (!std::isfinite(in[0]) || !std::isfinite(in[1]) || !std::isfinite(in[2])) {
        reason = "coordinates that are not finite";
        return false;
    }
    if (fKind == TKind::kGeocentric) {
        for (int c = 0; c < 3; ++c) {
            out[c] = in[c];
        }
        return true;
    }
    // in[1] is latitude in degrees, so 91 is refused here before reaching PROJ.
    if (fKind == TKind::kGeographic && std::fabs(in[1]) > 90.0) {
        reason = "a latitude beyond 90 degrees";
        return false;
    }
    double geographic[3];
    if (!Convert(true, in, geographic, reason)) {
        return false;
    }
    // The forward operation yields degrees and an ellipsoidal height, which the ellipsoid turns
    // into X, Y, Z.
    fEllipsoid.ToGeocentric(geographic[0] * kDegree, geographic[1] * kDegree, geographic[2], out);
    return true;
}

bool TCrs::FromGeocentric(const double (&in)[3], double (&out)[3], std::string& reason) const {
    if (fKind == TKind::kGeocentric) {
        for (int c = 0; c < 3; ++c) {
            out[c] = in[c];
        }
        return true;
    }
    double geographic[3];
    // ToGeodetic yields radians, converted here to the degrees the inverse operation takes.
    fEllipsoid.ToGeodetic(in, geographic[0], geographic[1], geographic[2]);
    geographic[0] /= kDegree;
    geographic[1] /= kDegree;
    return Convert(false, geographic, out, reason);
}

// The steps are 1 m along the ground, turned into radians by the radius of the parallel, (N + h)
// cos latitude, and of the meridian, M + h. At latitude 0 on an ellipsoid with a 6378137, w is 1,
// so the east step is 1/6378137 ≈ 1.57e-7 rad. Half the difference between the two ends is then
// the change per metre. derivatives[i][k] holds the change of grid coordinate i (easting,
// northing) per metre toward k (east, north).
bool TCrs::GridAxes(double longitude, double latitude, double height, double (&axes)[2][2]) const {
    // Easting and northing 1 m east and north of the point, and as far west and south: the
    // projection's derivatives by ground metres (central differences, whose error is of the
    // order of (1 m / earth radius)^2 of them).
    const double e2 = fEllipsoid.fF * (2.0 - fEllipsoid.fF);
    const double sinLatitude = std::sin(latitude);
    const double w = std::sqrt(1.0 - e2 * sinLatitude * sinLatitude);
    const double eastRadius = (fEllipsoid.fA / w + height) * std::cos(latitude);
    const double northRadius = fEllipsoid.fA * (1.0 - e2) / (w * w * w) + height;
    const double steps[2][2] = {{1.0 / eastRadius, 0.0}, {0.0, 1.0 / northRadius}};
    double derivatives[2][2];
    // Convert's reason is discarded; a failure only returns false.
    std::string reason;
    for (int k = 0; k < 2; ++k) {
        double ends[2][3];
        for (int side = 0; side < 2; ++side) {
            const double sign = side == 0 ? 1.0 : -1.0;
            const double geographic[3] = {(longitude + sign * steps[k][0]) / kDegree,
                                          (latitude + sign * steps[k][1]) / kDegree, height};
            if (!Convert(false, geographic, ends[side], reason)) {
                return false;
            }
        }
        for (int i = 0; i < 2; ++i) {
            derivatives[i][k] = (ends[0][i] - ends[1][i]) / 2.0;
        }
    }
    for (int i = 0; i < 2; ++i) {
        // Normalising each gradient gives its direction and removes the projection's unit and
        // scale. A zero or NaN length means no direction can be had.
        const double length = std::hypot(derivatives[i][0], derivatives[i][1]);
        if (!(length > 0.0)) {
            return false;
        }
        axes[i][0] = derivatives[i][0] / length;
        axes[i][1] = derivatives[i][1] / length;
    }
    return true;
}

} // namespace kelvo
