#include "report/tcarriedpointsreport.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "estimation/tcarriedpoints.h"
#include "estimation/tcomputation.h"
#include "estimation/tconfidenceregion.h"
#include "estimation/ttransformedprecision.h"
#include "estimation/tweightedsimilarity.h"
#include "input/tlatin1text.h"
#include "input/tprojectinputs.h"
#include "input/tsigmafile.h"
#include "registry/trefsystemfactory.h"
#include "report/trunoutcome.h"
#include "results/tdistributedcoordinates.h"
#include "results/toutputcoordinates.h"
#include "tconcurrenttasks.h"
#include "tprogramend.h"

namespace kelvo {

namespace {

// A number as the rest of the report writes it (the shortest text that reads back as the
// same double, with ".0" on a whole number), or null when it is not finite.
void AppendNumber(std::string& text, double value) {
    if (!std::isfinite(value)) {
        text += "null";
        return;
    }
    char buffer[32];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string_view written(buffer, static_cast<std::size_t>(result.ptr - buffer));
    text += written;
    if (written.find_first_of(".e") == std::string_view::npos) {
        text += ".0";
    }
}

void AppendTriple(std::string& text, const double v[3], double factor) {
    text += '[';
    for (int c = 0; c < 3; ++c) {
        if (c > 0) {
            text += ", ";
        }
        AppendNumber(text, v[c] * factor);
    }
    text += ']';
}

// What the records of a run share; read by every thread at once.
struct TContext {
    const TRunOutcome& run;
    const TTransformedPrecision& precision;
    bool precise;
    const TOutputCoordinates& output;
    const TConfidenceRegion& region;
};

// With a residual distribution: the point's correction and its length, millimetres.
void AppendCorrection(const TContext& context, std::size_t place, std::string& text) {
    if (context.run.fDistribution == nullptr) {
        return;
    }
    double correction[3];
    text += ", \"correction_mm\": ";
    if (!context.run.fDistribution->GetCarried(place, correction)) {
        text += "null, \"correction_length_mm\": null";
        return;
    }
    AppendTriple(text, correction, 1000.0);
    text += ", \"correction_length_mm\": ";
    AppendNumber(text,
                 1000.0 * std::sqrt(correction[0] * correction[0] + correction[1] * correction[1] +
                                    correction[2] * correction[2]));
}

// The record of the point at this place of the transform list.
void AppendRecord(const TContext& context, std::size_t place, std::string& text) {
    const TSpatialPoint& point = context.run.fInputs.GetTransformList().GetPointList()[place];
    text += "{\"name\": ";
    text += nlohmann::json(TLatin1Text::ToUtf8(point.GetNameText()))
                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    TPositionVector carried(0);
    double cartesian[3];
    double coordinates[3];
    double covariance[3][3] = {};
    double outCovariance[3][3];
    TPointPrecision figures;
    bool converted = false;
    bool figured = false;
    if (context.run.fCarried.Get(place, carried)) {
        for (int c = 0; c < 3; ++c) {
            cartesian[c] = carried.GetComponent(c);
        }
        double old[3][3];
        const double(*oldCovariance)[3] =
            context.precise && TCarriedPointsReport::OldCovariance(context.run, point, old)
                ? old
                : nullptr;
        if (context.precise) {
            context.precision.CovarianceOfImage(cartesian, oldCovariance, covariance);
        }
        converted = context.output.Carried(cartesian, covariance, coordinates, outCovariance);
        figured = converted && context.precise && context.region.Compute(outCovariance, figures);
    }
    text += ", \"new_m\": ";
    if (converted) {
        AppendTriple(text, coordinates, 1.0);
    } else {
        text += "null";
    }
    if (!figured) {
        text += ", \"sigma_mm\": null, \"ellipsoid\": null, \"ellipse\": null";
        AppendCorrection(context, place, text);
        text += '}';
        return;
    }
    text += ", \"sigma_mm\": ";
    AppendTriple(text, figures.fSigma, 1000.0);
    text += ", \"ellipsoid\": {\"semi_axes_mm\": ";
    AppendTriple(text, figures.fSemiAxes, 1000.0);
    text += ", \"axes\": [";
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            text += ", ";
        }
        AppendTriple(text, figures.fAxes[k], 1.0);
    }
    text += "]}, \"ellipse\": {\"a_mm\": ";
    AppendNumber(text, figures.fEllipseA * 1000.0);
    text += ", \"b_mm\": ";
    AppendNumber(text, figures.fEllipseB * 1000.0);
    text += ", \"orientation_gon\": ";
    AppendNumber(text, figures.fOrientation);
    text += '}';
    AppendCorrection(context, place, text);
    text += '}';
}

} // namespace

bool TCarriedPointsReport::OldCovariance(const TRunOutcome& run, const TSpatialPoint& point,
                                         double (&covariance)[3][3]) {
    if (run.fSigmas == nullptr) {
        return false;
    }
    double sigma[3];
    run.fSigmas->Get(point.GetNameText(), TSigmaFile::kOld, sigma);
    return (sigma[0] > 0.0 || sigma[1] > 0.0 || sigma[2] > 0.0) &&
           TPointCovariance::Propagate(point, sigma, TRefSystemFactory::Instance().FrameById(0),
                                       covariance);
}

void TCarriedPointsReport::Write(const TRunOutcome& run, std::ostream& out) {
    const TComputation& computation = run.fComputation;
    const std::size_t count =
        std::min(run.fCarried.Size(), run.fInputs.GetTransformList().GetPointList().Size());
    if (count == 0 || !run.fInputs.GetErrorText().empty() || !computation.HasSolution()) {
        out << "[]";
        return;
    }
    TTransformedPrecision precision;
    const bool precise = precision.Compute(computation, run.fTestSettings.fAprioriVariance);
    const TOutputCoordinates output(run.fInputs.GetActivePointFile(), computation.GetModel());
    const TConfidenceRegion region(run.fTestSettings.fConfidence);
    const TContext context{run, precision, precise, output, region};

    out << "[";
    std::vector<std::string> texts(TConcurrentTasks::ThreadCount());
    for (std::size_t first = 0; first < count; first += kBlock) {
        const std::size_t last = std::min(count, first + kBlock);
        const std::vector<std::size_t> ranges = TConcurrentTasks::Split(last - first, texts.size());
        const std::size_t parts = ranges.size() - 1;
        const std::vector<std::exception_ptr> thrown =
            TConcurrentTasks::Run(parts, [&](std::size_t part) {
                std::string& text = texts[part];
                text.clear();
                for (std::size_t i = first + ranges[part]; i < first + ranges[part + 1]; ++i) {
                    text += i == 0 ? "\n    " : ",\n    ";
                    AppendRecord(context, i, text);
                }
            });
        for (std::size_t part = 0; part < parts; ++part) {
            if (thrown[part]) {
                TProgramEnd::Rethrow(thrown[part]);
            }
            out << texts[part];
        }
    }
    out << "\n  ]";
}

} // namespace kelvo
