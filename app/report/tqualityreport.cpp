/*
 * Builds a JSON quality report for a seven-parameter transformation run and writes it as indented
 * text. Build reads the inputs, the solved model, adjustment statistics, hypothesis tests, image
 * precision, rejections, iteration records and warnings into one ordered_json object, so members
 * keep their insertion order. Members that depend on a solution are added only when the inputs
 * carry no error text and the computation has a solution. Write lays out Build's object member by
 * member with WriteText and then streams the carried points from TCarriedPointsReport after it, so
 * those points are never held in the JSON. The helpers turn radians into gon, metres into
 * millimetres and non-finite numbers into null.
 */
#include "report/tqualityreport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "crs/tcrsrun.h"
#include "estimation/tadjustmentstatistics.h"
#include "estimation/tcomputation.h"
#include "estimation/tcomputationwarnings.h"
#include "estimation/tconfidenceregion.h"
#include "estimation/thypothesistests.h"
#include "estimation/ttransformedprecision.h"
#include "estimation/tweightedsimilarity.h"
#include "input/tlatin1text.h"
#include "input/tprojectinputs.h"
#include "input/tsigmafile.h"
#include "numeric/tangle.h"
#include "numeric/trotationmatrix.h"
#include "report/tcarriedpointsreport.h"
#include "report/tmarkuptext.h"
#include "report/trunoutcome.h"
#include "results/tdistributedcoordinates.h"
#include "results/toutputcoordinates.h"

namespace kelvo {

using Json = nlohmann::ordered_json;

const char* const TQualityReport::kFormat = "kelvo-report";

namespace {

const double kPi = 3.14159265358979323846;
// Gon per radian is 200/pi, so a right angle of pi/2 rad gives 100 gon.
const double kGonPerRadian = 200.0 / kPi;
// About 206264.8 arc seconds per radian; ProjString uses it because PROJ's helmert takes its
// rotations in arc seconds.
const double kArcSecondsPerRadian = 180.0 * 3600.0 / kPi;

// A number, or null when it is not finite (JSON has no NaN or infinity).
Json Number(double value) {
    return std::isfinite(value) ? Json(value) : Json(nullptr);
}

Json Triple(const double v[3], double factor = 1.0) {
    return Json::array({Number(v[0] * factor), Number(v[1] * factor), Number(v[2] * factor)});
}

// Same as the array overload but reads components 0 to 2 of the vector unscaled.
Json Triple(const TPositionVector& v) {
    return Json::array(
        {Number(v.GetComponent(0)), Number(v.GetComponent(1)), Number(v.GetComponent(2))});
}

// Euclidean norm, used for the dd values: a residual of (0.003, 0.004, 0) m has length 0.005 m,
// reported as 5 mm.
double Length(const double v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Names, titles and messages pass through here so the JSON text holds UTF-8 rather than Latin-1
// bytes.
std::string Utf8(const std::string& latin1) {
    return TLatin1Text::ToUtf8(latin1);
}

// A file name as the system takes it (TMarkupText::FileName).
std::string FileNameText(const std::string& name) {
    return TMarkupText::FileName(name);
}

// The keyword that sets a point file's frame code (TInputReader: "*OLOC" 9, the default,
// "*DUV" 7, "*SPHE" 8, "*RS2K" 5), and the frame in which its coordinates enter the
// estimation: as read for "*OLOC", carried into "ZCS" for the projection keywords.
const char* KeywordOf(int frameCode) {
    // Code 9 and any code not listed fall to the default, so an unknown code reports "*OLOC".
    switch (frameCode) {
    case 7:
        return "*DUV";
    case 8:
        return "*SPHE";
    case 5:
        return "*RS2K";
    default:
        return "*OLOC";
    }
}

const char* FrameOf(int frameCode) {
    // Only codes 5, 7 and 8 map to "ZCS"; every other code, 9 included, is reported as local
    // Cartesian.
    return frameCode == 5 || frameCode == 7 || frameCode == 8 ? "ZCS" : "local Cartesian";
}

double Gon(double radians) {
    return TAngle(radians).GetGon();
}

// The seven members of "parameters" and of the transformation's "inverse".
Json Parameters(const double angles[3], const double t[3], double scale) {
    // The same seven keys serve the forward parameters and the inverse, so a reader can parse both
    // with one schema.
    Json parameters;
    parameters["omega_gon"] = Number(Gon(angles[0]));
    parameters["phi_gon"] = Number(Gon(angles[1]));
    parameters["kappa_gon"] = Number(Gon(angles[2]));
    parameters["tx_m"] = Number(t[0]);
    parameters["ty_m"] = Number(t[1]);
    parameters["tz_m"] = Number(t[2]);
    parameters["scale"] = Number(scale);
    return parameters;
}

// omega, phi, kappa of a rotation matrix R = R3(kappa) R2(phi) R1(omega), whose third row is
// (sin phi, -cos phi sin omega, cos phi cos omega) and first column (cos kappa cos phi,
// -sin kappa cos phi, sin phi).
void AnglesOf(const double r[3][3], double angles[3]) {
    // omega comes from (-r21, r22) = cos phi (sin omega, cos omega); phi from sin phi against
    // hypot(r21, r22) = |cos phi|, which keeps phi within [-pi/2, pi/2]; kappa from (-r10, r00) =
    // cos phi (sin kappa, cos kappa), so the common factor cancels in each atan2 while cos phi is
    // positive.
    angles[0] = std::atan2(-r[2][1], r[2][2]);
    angles[1] = std::atan2(r[2][0], std::hypot(r[2][1], r[2][2]));
    angles[2] = std::atan2(-r[1][0], r[0][0]);
}

// The solution as the result files use it: omega, phi, kappa (radians), T (metres), m and
// R = R3(kappa) R2(phi) R1(omega).
struct TSolution {
    // The matrix is built from the angles as estimated, while angles holds the printed triple, so
    // r matches the estimation even when the printed phi differs from the estimated one.
    explicit TSolution(const TEstimationModel& model) {
        // The matrix from the angles as estimated; the angles as the listing prints them,
        // with phi within 100 gon (its sign turned when the triple was changed).
        const TAngleTriple& current = model.GetOrientation().GetCurrent();
        const TAngleTriple printed = WithPhiWithinRightAngle(current);
        // Taken from the estimated triple, not the printed one, since it tells whether printing
        // changed phi.
        phiTurned = IsPhiBeyondRightAngle(current);
        angles[0] = printed.fFirst.GetRadians();
        angles[1] = printed.fSecond.GetRadians();
        angles[2] = printed.fThird.GetRadians();
        const TFreeVector& translation = model.GetTranslation().GetCurrent();
        for (int c = 0; c < 3; ++c) {
            t[c] = translation.GetComponent(c);
        }
        scale = model.GetScale().GetCurrent().GetValue();
        const TRotationMatrix rotation(0, current.fFirst.GetRadians(), current.fSecond.GetRadians(),
                                       current.fThird.GetRadians());
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                r[i][j] = rotation.GetElement(i, j);
            }
        }
    }

    // Printed omega, phi, kappa in radians, in the order Parameters and ProjString read them.
    double angles[3];
    // The printed phi is pi - phi of the estimated one: its correlations change sign.
    bool phiTurned = false;
    double t[3];
    double scale;
    // Row-major: r[i][j] is element (i, j) of R, so Transformation reads row i as the coefficients
    // of new coordinate i.
    double r[3][3];
};

// "sigma" to "redundancy"; phiTurned: the printed phi is pi minus the estimated one, so its
// correlations with the other parameters change sign.
void AddStatistics(const TAdjustmentStatistics& statistics, bool phiTurned, Json& report) {
    // Both name arrays are indexed by the statistics' parameter index and hold seven entries each.
    const char* const sigmaNames[7] = {"omega_gon", "phi_gon", "kappa_gon", "tx_m",
                                       "ty_m",      "tz_m",    "scale"};
    const char* const parameterNames[7] = {"omega", "phi", "kappa", "tx", "ty", "tz", "scale"};
    const int u = statistics.GetUnknownCount();
    Json sigma = Json::object();
    Json names = Json::array();
    Json correlation = Json::array();
    for (int i = 0; i < u; ++i) {
        // Indices up to kKappa are angles and are turned from radians into gon: a sigma of 1e-5
        // rad is reported as about 0.000637 gon.
        const double factor = i <= TAdjustmentStatistics::kKappa ? kGonPerRadian : 1.0;
        sigma[sigmaNames[i]] = Number(statistics.GetSigma(i) * factor);
        names.push_back(parameterNames[i]);
        Json row = Json::array();
        for (int j = 0; j < u; ++j) {
            // The sign flips only when exactly one of i and j is phi, so the phi-phi diagonal
            // stays 1 and pairs without phi are unchanged; with phi turned, a phi-kappa
            // correlation of 0.3 is written as -0.3.
            const bool turned = phiTurned && (i == TAdjustmentStatistics::kPhi) !=
                                                 (j == TAdjustmentStatistics::kPhi);
            row.push_back(Number((turned ? -1.0 : 1.0) * statistics.GetCorrelation(i, j)));
        }
        correlation.push_back(row);
    }
    report["sigma"] = sigma;
    report["correlation_parameters"] = names;
    report["correlation"] = correlation;
    // Sigma0 is in metres and is reported in millimetres.
    report["sigma0_mm"] = Number(statistics.GetSigma0() * 1000.0);
    report["observations"] = statistics.GetObservationCount();
    report["unknowns"] = u;
    report["redundancy"] = statistics.GetRedundancy();
}

// One object per observation, in pairing order.
// oldErrors: the old system has errors, whose redundancy numbers are given too.
Json CommonPoints(const TEstimationModel& model, const TAdjustmentStatistics& statistics,
                  bool oldErrors) {
    // The transformation is built once and applied to each old position to give "old_in_new_m".
    const THelmertTransformation transformation = model.BuildTransformation();
    const TObservationList& observations = model.GetObservations();
    const std::vector<TAdjustmentStatistics::TObservationFigures>& figures =
        statistics.GetObservations();
    Json points = Json::array();
    // figures is indexed in step with observations; an observation without a matching figures
    // entry gets no residual members.
    for (std::size_t i = 0; i < observations.Size(); ++i) {
        const TPointPairObservation& observation = observations[i];
        TPositionVector image = observation.GetOldPosition();
        transformation.TransformPosition(image);
        Json point;
        point["name"] = Utf8(observation.GetPair().GetNameText());
        point["status"] = observation.IsActive() != 0 ? "accepted" : "rejected";
        point["new_m"] = Triple(observation.GetNewPosition());
        point["old_m"] = Triple(observation.GetOldPosition());
        point["old_in_new_m"] = Triple(image);
        if (i < figures.size()) {
            const TAdjustmentStatistics::TObservationFigures& f = figures[i];
            point["residual_mm"] = Triple(f.fResidual, 1000.0);
            point["dd_mm"] = Number(Length(f.fResidual) * 1000.0);
            // Rejected observations keep only their residual and dd; redundancy numbers,
            // standardized and leave-one-out residuals exist for accepted ones alone.
            if (f.fAccepted) {
                point["redundancy_numbers"] = Triple(f.fRedundancy);
                point["standardized_residuals"] = Triple(f.fStandardized);
                point["loo_residual_mm"] = Triple(f.fLeaveOneOut, 1000.0);
                point["loo_dd_mm"] = Number(Length(f.fLeaveOneOut) * 1000.0);
                if (oldErrors) {
                    point["redundancy_numbers_old"] = Triple(f.fRedundancyOld);
                }
            }
        }
        points.push_back(point);
    }
    return points;
}

// The precision of every observation's H(x) ("sigma_mm" and "ellipse"), in the coordinates
// of the new file.
void AddImagePrecision(const TComputation& computation, const TTransformedPrecision& precision,
                       const TOutputCoordinates& output, const TConfidenceRegion& region,
                       Json& points) {
    // Relies on points having been built by CommonPoints from the same observation list, so index
    // i names the same pair in both.
    const THelmertTransformation transformation = computation.BuildTransformation();
    const TObservationList& observations = computation.GetModel().GetObservations();
    const std::vector<TPointCovariance>& covariances = computation.GetCovariances();
    for (std::size_t i = 0; i < points.size() && i < observations.Size(); ++i) {
        const TPointPairObservation& observation = observations[i];
        double old[3];
        for (int c = 0; c < 3; ++c) {
            old[c] = observation.GetOldPosition().GetComponent(c);
        }
        TPositionVector image = observation.GetOldPosition();
        transformation.TransformPosition(image);
        const double cartesian[3] = {image.GetComponent(0), image.GetComponent(1),
                                     image.GetComponent(2)};
        double covariance[3][3];
        // Passes the old point's covariance when the list has an entry for this index and nullptr
        // otherwise.
        precision.Covariance(old, i < covariances.size() ? covariances[i].fOld : nullptr,
                             covariance);
        double coordinates[3];
        double outCovariance[3][3];
        TPointPrecision figures;
        // If either the output conversion or the confidence region fails, both members are set to
        // null and the point keeps all its other members.
        if (!output.Common(*observation.GetPair().GetActivePoint(), cartesian, covariance,
                           coordinates, outCovariance) ||
            !region.Compute(outCovariance, figures)) {
            points[i]["sigma_mm"] = nullptr;
            points[i]["ellipse"] = nullptr;
            continue;
        }
        points[i]["sigma_mm"] = Triple(figures.fSigma, 1000.0);
        // The semi-axes are turned from metres into millimetres; the orientation is written as the
        // region computed it.
        points[i]["ellipse"] = {{"a_mm", Number(figures.fEllipseA * 1000.0)},
                                {"b_mm", Number(figures.fEllipseB * 1000.0)},
                                {"orientation_gon", Number(figures.fOrientation)}};
    }
}

// "stochastic_model": the model of the estimation and the precision it was given.
Json StochasticModel(const TComputation& computation, const TSigmaFile* sigmas) {
    // Reports elements 0 and 2 of a system's default precision in millimetres, or null when there
    // is no sigma file or it has no default for that system.
    const auto defaults = [sigmas](TSigmaFile::TSystem system) {
        if (sigmas == nullptr || !sigmas->HasDefault(system)) {
            return Json(nullptr);
        }
        const double* value = sigmas->GetDefault(system);
        return Json::array({Number(value[0] * 1000.0), Number(value[2] * 1000.0)});
    };
    Json model;
    // An unweighted computation is reported as such whatever the sigma file holds;
    // "errors-in-both" needs both weighting and old-system errors.
    model["model"] = !computation.IsWeighted()                     ? "unweighted"
                     : sigmas != nullptr && sigmas->HasOldErrors() ? "errors-in-both"
                                                                   : "weighted";
    model["sigma_new_mm"] = defaults(TSigmaFile::kNew);
    model["sigma_old_mm"] = defaults(TSigmaFile::kOld);
    // Null both when there is no sigma file and when its path is empty.
    model["sigma_file"] = sigmas != nullptr && !sigmas->GetPath().empty()
                              ? Json(FileNameText(sigmas->GetPath()))
                              : Json(nullptr);
    return model;
}

// A run in coordinate reference systems: each CRS as PROJJSON (null when PROJ cannot write
// it), and the frame of the computation.
void AddCrs(const TCrsRun& crs, Json& report) {
    // One loop writes both members, pairing each member name with the system it describes.
    for (const auto& [member, system] :
         {std::make_pair("crs_new", &crs.GetNew()), std::make_pair("crs_old", &crs.GetOld())}) {
        const std::string json = system->GetProjJson();
        // Parsing with exceptions turned off, so malformed PROJJSON text does not throw out of the
        // report.
        report[member] = json.empty() ? Json(nullptr) : Json::parse(json, nullptr, false);
    }
    const TComputationFrame& frame = crs.GetFrame();
    const double degrees = 180.0 / 3.14159265358979323846;
    report["computation_frame"] = {
        {"kind", crs.FrameName()},
        {"origin_m", Json::array({Number(frame.GetOrigin()[0]), Number(frame.GetOrigin()[1]),
                                  Number(frame.GetOrigin()[2])})},
        {"latitude_deg", Number(frame.GetOriginLatitude() * degrees)},
        {"longitude_deg", Number(frame.GetOriginLongitude() * degrees)}};
}

// "proj", "matrix_4x4", "inverse" and the frames.
Json Transformation(const TSolution& solution, const TProjectInputs& inputs, const TCrsRun* crs) {
    // matrix_4x4 is the homogeneous form of X = T + m R x: each row holds m times a row of R with
    // the translation component last.
    const double m = solution.scale;
    Json matrix = Json::array();
    double inverseR[3][3];
    for (int i = 0; i < 3; ++i) {
        matrix.push_back(Json::array({Number(m * solution.r[i][0]), Number(m * solution.r[i][1]),
                                      Number(m * solution.r[i][2]), Number(solution.t[i])}));
        for (int j = 0; j < 3; ++j) {
            // R is a rotation, so its inverse is its transpose.
            inverseR[i][j] = solution.r[j][i];
        }
    }
    matrix.push_back(Json::array({0.0, 0.0, 0.0, 1.0}));
    // x = (1 / m) R^T (X - T).
    double inverseAngles[3];
    AnglesOf(inverseR, inverseAngles);
    double inverseT[3];
    for (int i = 0; i < 3; ++i) {
        // Inverse translation -(R^T T)/m: with R the identity, m = 2 and T = (10, 0, 0), it is
        // (-5, 0, 0), giving x = X/2 - 5.
        inverseT[i] = -(inverseR[i][0] * solution.t[0] + inverseR[i][1] * solution.t[1] +
                        inverseR[i][2] * solution.t[2]) /
                      m;
    }
    Json transformation;
    // The proj string is built from the printed angles, while the matrix and the inverse come from
    // r.
    transformation["proj"] = TQualityReport::ProjString(solution.angles[0], solution.angles[1],
                                                        solution.angles[2], solution.t, m);
    transformation["matrix_4x4"] = matrix;
    transformation["inverse"] = Parameters(inverseAngles, inverseT, 1.0 / m);
    // With a CRS run both frames take the computation frame's name; otherwise each comes from its
    // own file's frame code.
    transformation["frame"] =
        crs != nullptr ? crs->FrameName() : FrameOf(inputs.GetActivePointFile().GetFrameCode());
    transformation["old_frame"] =
        crs != nullptr ? crs->FrameName() : FrameOf(inputs.GetPassivePointFile().GetFrameCode());
    return transformation;
}

// The report's text: two blanks of indentation a level and one member or element a line,
// except that what holds plain values only (numbers, strings, booleans, null) stays on one
// line: an array, so that a triple or a matrix row reads as [x, y, z], and an object that is
// an array's element, so that a rejection or a cycle reads as one record.
void WriteText(const Json& value, const std::string& indent, bool element, std::ostream& out) {
    // Compact dump with invalid UTF-8 replaced instead of throwing.
    const auto plain = [](const Json& v) {
        return v.dump(-1, ' ', false, Json::error_handler_t::replace);
    };
    const std::string inner = indent + "  ";
    // Scalars and empty containers are written as they are, so an empty array reads as [].
    if (!value.is_structured() || value.empty()) {
        out << plain(value);
        return;
    }
    // An object is flattened only as an array element, so a top-level member object such as
    // "sigma" stays one member a line even when its values are plain.
    const bool flat =
        (value.is_array() || element) &&
        std::none_of(value.begin(), value.end(), [](const Json& v) { return v.is_structured(); });
    out << (value.is_array() ? "[" : "{");
    const char* separator = flat ? "" : "\n";
    for (auto member = value.begin(); member != value.end(); ++member) {
        out << separator;
        if (!flat) {
            out << inner;
        }
        if (value.is_object()) {
            out << plain(Json(member.key())) << ": ";
        }
        WriteText(member.value(), inner, value.is_array(), out);
        // The separator is written before each member, so the first one gets none.
        separator = flat ? ", " : ",\n";
    }
    // The closing bracket goes on its own line at the parent's indentation.
    if (!flat) {
        out << "\n" << indent;
    }
    out << (value.is_array() ? "]" : "}");
}

} // namespace

// Replaces the last three characters with "json": "run.lst" gives "run.json"; a name shorter than
// three characters gets "json" appended whole, so "ab" gives "abjson".
std::string TQualityReport::FileName(const std::string& listingName) {
    const std::size_t size = listingName.size();
    return (size >= 3 ? listingName.substr(0, size - 3) : listingName) + "json";
}

std::string TQualityReport::ProjString(double omega, double phi, double kappa, const double t[3],
                                       double scale) {
    // PROJ's helmert with +exact in the coordinate frame convention rotates by
    // R3(rz) R2(ry) R1(rx) with the elementary rotations of this program's R: tried with
    // cct, rx = omega, ry = phi, rz = kappa with their signs, and X = T + (1 + s 1e-6) R x.
    const double seconds[3] = {std::remainder(omega, 2.0 * kPi) * kArcSecondsPerRadian,
                               std::remainder(phi, 2.0 * kPi) * kArcSecondsPerRadian,
                               std::remainder(kappa, 2.0 * kPi) * kArcSecondsPerRadian};
    char text[512];
    // %.17g writes enough digits for each double to read back exactly; the scale goes in as parts
    // per million, so m = 1.000002 gives +s=2.
    std::snprintf(text, sizeof text,
                  "+proj=helmert +convention=coordinate_frame +exact +x=%.17g +y=%.17g +z=%.17g "
                  "+rx=%.17g +ry=%.17g +rz=%.17g +s=%.17g",
                  t[0], t[1], t[2], seconds[0], seconds[1], seconds[2], (scale - 1.0) * 1e6);
    return text;
}

// solved needs both empty error text and a solution; without it the report holds only the run
// description, stochastic model, test settings, rejections, iterations and warnings.
nlohmann::ordered_json TQualityReport::Build(const TRunOutcome& run) {
    const TProjectInputs& inputs = run.fInputs;
    const TComputation& computation = run.fComputation;
    const TEstimationModel& model = computation.GetModel();
    const std::string& errorText = inputs.GetErrorText();
    const bool solved = errorText.empty() && computation.HasSolution();
    const bool scaleFree = inputs.GetScaleFixed() == 0;
    // Constructed even when not solved, but its values are written only under solved.
    const TSolution solution(model);

    Json report;
    report["format"] = kFormat;
    report["version"] = kVersion;
    report["status"] = solved ? "success" : "failed";
    report["error"] = solved ? Json(nullptr) : Json(Utf8(errorText));
    report["title"] = Utf8(inputs.GetTitle());
    report["active_file"] = FileNameText(inputs.GetActivePointFile().GetFullName());
    report["passive_file"] = FileNameText(inputs.GetPassivePointFile().GetFullName());
    report["frame_keyword"] = KeywordOf(inputs.GetActivePointFile().GetFrameCode());
    report["precision"] = inputs.GetActivePointFile().GetPrecision();
    report["tolerance_m"] = Number(inputs.GetTolerance());
    // True whenever GetScaleFixed returns nonzero; the statistics then take scaleFree as false.
    report["scale_fixed"] = !scaleFree;
    if (run.fCrs != nullptr) {
        AddCrs(*run.fCrs, report);
    }
    // Unpaired names are listed whether or not the computation solved.
    Json unpaired = Json::array();
    for (const std::string& name :
         TComputationWarnings::UnpairedPoints(inputs.GetActivePointFile().GetPointList(),
                                              inputs.GetPassivePointFile().GetPointList())) {
        unpaired.push_back(Utf8(name));
    }
    report["unpaired_points"] = unpaired;

    if (solved) {
        report["parameters"] = Parameters(solution.angles, solution.t, solution.scale);
        TAdjustmentStatistics statistics;
        // The statistics depend on whether scale is free and on the a-priori variance, and
        // CommonPoints takes its figures from them.
        statistics.ComputeWeighted(computation, scaleFree, run.fTestSettings.fAprioriVariance);
        AddStatistics(statistics, solution.phiTurned, report);
        Json matrix = Json::array();
        for (const double* row : solution.r) {
            matrix.push_back(Triple(row));
        }
        report["rotation_matrix"] = matrix;
        const bool oldErrors = run.fSigmas != nullptr && run.fSigmas->HasOldErrors();
        report["common_points"] = CommonPoints(model, statistics, oldErrors);
    }
    report["stochastic_model"] = StochasticModel(computation, run.fSigmas);
    // Set to null first so the member keeps this place in the ordered object; a later assignment
    // replaces the value without moving it.
    report["distribution"] = nullptr;
    if (run.fDistribution != nullptr && run.fDistribution->IsPrepared()) {
        const TResidualDistribution& distribution = run.fDistribution->GetDistribution();
        const TResidualDistribution::TSettings& settings = distribution.GetSettings();
        report["distribution"] = {{"method", TResidualDistribution::Name(settings.fMethod)},
                                  {"parameter", settings.fParameter},
                                  {"nodes", distribution.GetNodeCount()}};
    }
    THypothesisTests tests;
    // Tests run only for a solved computation, and a failed Compute leaves the whole test section
    // out.
    const bool tested = solved && tests.Compute(computation, run.fTestSettings);
    report["test_settings"] = {
        {"alpha", run.fTestSettings.fAlpha},
        {"power", run.fTestSettings.fPower},
        {"alpha_global", run.fTestSettings.fAlphaGlobal},
        {"confidence", run.fTestSettings.fConfidence},
        {"lambda0", Number(THypothesisTests::NonCentrality(run.fTestSettings.fAlpha,
                                                           run.fTestSettings.fPower, 3))}};
    // Null first for the same ordering reason as "distribution".
    report["global_test"] = nullptr;
    if (tested && tests.HasApriori()) {
        const THypothesisTests::TGlobal& global = tests.GetGlobal();
        report["global_test"] = {{"sigma0_apriori", 1.0},
                                 {"sigma0_aposteriori", Number(global.fSigma0Aposteriori)},
                                 {"statistic", Number(global.fStatistic)},
                                 {"degrees_of_freedom", global.fDegreesOfFreedom},
                                 {"quantile", Number(global.fQuantile)},
                                 {"alpha", run.fTestSettings.fAlphaGlobal},
                                 {"p_value", Number(global.fPValue)},
                                 {"passed", global.fPassed}};
    }
    if (tested) {
        // tested implies solved, so "common_points" already exists here and no new member is
        // created.
        Json& points = report["common_points"];
        for (std::size_t i = 0; i < points.size() && i < tests.GetPoints().size(); ++i) {
            const THypothesisTests::TPoint& point = tests.GetPoints()[i];
            // Rejected points get no "test" member.
            if (!point.fAccepted) {
                continue;
            }
            Json test = {
                {"t_prio", Number(point.fTPrio)},
                {"t_post", Number(point.fTPost)},
                {"quantile_prio", tests.HasApriori() ? Number(tests.GetQuantilePrio()) : Json()},
                {"quantile_post", Number(tests.GetQuantilePost())},
                {"p_prio", Number(point.fPPrio)},
                {"p_post", Number(point.fPPost)},
                {"significant", point.fSignificant}};
            if (tests.HasApriori()) {
                // Both tests' verdicts; without a-priori precision there is only T_post.
                test["significant_prio"] = point.fSignificantPrio;
                test["significant_post"] = point.fSignificantPost;
            }
            test["gross_error_mm"] = Triple(point.fGrossError, 1000.0);
            test["mdb_mm"] = Triple(point.fBias, 1000.0);
            points[i]["test"] = test;
        }
    }

    TTransformedPrecision precision;
    // The precision section is added only when Compute succeeds, and writes "sigma_mm" and
    // "ellipse" into the existing common points in place.
    if (solved && precision.Compute(computation, run.fTestSettings.fAprioriVariance)) {
        AddImagePrecision(computation, precision,
                          TOutputCoordinates(inputs.GetActivePointFile(), model, run.fCrs),
                          TConfidenceRegion(run.fTestSettings.fConfidence),
                          report["common_points"]);
    }

    Json rejections = Json::array();
    for (const TComputation::TRejection& rejection : computation.GetRejections()) {
        // Each rejection keeps its own cycle; dd is in millimetres and the tolerance stays in
        // metres.
        rejections.push_back({{"cycle", rejection.fCycle},
                              {"name", Utf8(rejection.fName)},
                              {"dd_mm", Number(rejection.fLength * 1000.0)},
                              {"tolerance_m", Number(rejection.fTolerance)}});
    }
    report["rejections"] = rejections;
    Json iterations = Json::array();
    // Cycle numbers count the records from 1 in the order the computation stored them.
    int cycle = 0;
    for (const TComputation::TCycleRecord& record : computation.GetCycleRecords()) {
        iterations.push_back({{"cycle", ++cycle},
                              {"pass", record.fPass},
                              {"iterations", record.fIterations},
                              {"converged", record.fConverged}});
    }
    report["iterations"] = iterations;
    Json warnings = Json::array();
    for (const TWarning& warning : inputs.GetWarnings().Get()) {
        warnings.push_back({{"code", warning.fCode}, {"message", Utf8(warning.fMessage)}});
    }
    report["warnings"] = warnings;

    if (solved) {
        // Added last, so it follows the warnings in the written text.
        report["transformation"] = Transformation(solution, inputs, run.fCrs);
    }
    return report;
}

void TQualityReport::Write(const TRunOutcome& run, std::ostream& out) {
    // WriteText's layout of the whole object, member by member, so that the carried points
    // can follow without being held.
    const Json report = Build(run);
    out << "{";
    for (auto member = report.begin(); member != report.end(); ++member) {
        out << "\n  " << Json(member.key()).dump() << ": ";
        WriteText(member.value(), "  ", false, out);
        out << ",";
    }
    out << "\n  \"carried_points\": ";
    // The carried points are written straight to the stream after the report's members, then the
    // outer object is closed.
    TCarriedPointsReport::Write(run, out);
    out << "\n}\n";
}

} // namespace kelvo
