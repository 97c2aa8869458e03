/*
 * Writes the "carried_points" array as text, one record per point, built by hand rather than as a
 * JSON object. Points go in blocks of kBlock. Each block is split into ranges that are formatted
 * in parallel, each thread into its own string of texts. Once all parts end, the strings are
 * written in order. So the output keeps list order and holds only one block's text at a time. An
 * exception in a part is rethrown before that part's text is written.
 */
#include "report/tcarriedpointsreport.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "estimation/tcarriedpoints.h"
#include "estimation/tcomputation.h"
#include "input/tlatin1text.h"
#include "input/tprojectinputs.h"
#include "report/tcarriedpointfigures.h"
#include "report/trunoutcome.h"
#include "results/tdistributedcoordinates.h"
#include "tconcurrenttasks.h"
#include "tprogramend.h"

namespace kelvo {

namespace {

// A number as the rest of the report writes it (the shortest text that reads back as the
// same double, with ".0" on a whole number), or null when it is not finite.
void AppendNumber(std::string& text, double value) {
    // JSON has no NaN or infinity, so non-finite values become null.
    if (!std::isfinite(value)) {
        text += "null";
        return;
    }
    char buffer[32];
    // The shortest round-trip form of any double fits in 32 characters.
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string_view written(buffer, static_cast<std::size_t>(result.ptr - buffer));
    text += written;
    // A whole number gets ".0" so that it reads as a floating value: to_chars gives "3" for 3.0,
    // which is written "3.0", while "1e+20" keeps its form.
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

// With a residual distribution: the point's correction and its length, millimetres.
void AppendCorrection(const TRunOutcome& run, std::size_t place, std::string& text) {
    // Without a residual distribution the record has no correction members at all.
    if (run.fDistribution == nullptr) {
        return;
    }
    double correction[3];
    text += ", \"correction_mm\": ";
    // Both correction members are null when the point has no correction.
    if (!run.fDistribution->GetCarried(place, correction)) {
        text += "null, \"correction_length_mm\": null";
        return;
    }
    AppendTriple(text, correction, 1000.0);
    text += ", \"correction_length_mm\": ";
    AppendNumber(text, 1000.0 * TDistributedCoordinates::Length(correction));
}

// The record of the point at this place of the transform list.
void AppendRecord(const TRunOutcome& run, const TCarriedPointFigures& figures, std::size_t place,
                  std::string& text) {
    const TSpatialPoint& point = run.fInputs.GetTransformList().GetPointList()[place];
    text += "{\"name\": ";
    // The Latin-1 name is converted to UTF-8 and dumped as a JSON string. The replace handler
    // turns invalid UTF-8 into a replacement character instead of throwing.
    text += nlohmann::json(TLatin1Text::ToUtf8(point.GetNameText()))
                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const TCarriedPointFigure figure = figures.At(place);
    text += ", \"new_m\": ";
    if (figure.fConverted) {
        AppendTriple(text, figure.fCoordinates, 1.0);
    } else {
        text += "null";
    }
    // Without figures the three precision members are null, but the correction members still
    // follow.
    if (!figure.fFigured) {
        text += ", \"sigma_mm\": null, \"ellipsoid\": null, \"ellipse\": null";
        AppendCorrection(run, place, text);
        text += '}';
        return;
    }
    const TPointPrecision& precision = figure.fPrecision;
    text += ", \"sigma_mm\": ";
    AppendTriple(text, precision.fSigma, 1000.0);
    text += ", \"ellipsoid\": {\"semi_axes_mm\": ";
    AppendTriple(text, precision.fSemiAxes, 1000.0);
    text += ", \"axes\": [";
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            text += ", ";
        }
        // Axis directions are written unscaled; only lengths are turned into millimetres.
        AppendTriple(text, precision.fAxes[k], 1.0);
    }
    text += "]}, \"ellipse\": {\"a_mm\": ";
    AppendNumber(text, precision.fEllipseA * 1000.0);
    text += ", \"b_mm\": ";
    AppendNumber(text, precision.fEllipseB * 1000.0);
    text += ", \"orientation_gon\": ";
    // The orientation stays in gon, unscaled.
    AppendNumber(text, precision.fOrientation);
    text += '}';
    AppendCorrection(run, place, text);
    text += '}';
}

} // namespace

void TCarriedPointsReport::Write(const TRunOutcome& run, std::ostream& out) {
    const std::size_t count =
        std::min(run.fCarried.Size(), run.fInputs.GetTransformList().GetPointList().Size());
    // A failed run, or one with nothing carried, gives an empty array on one line.
    if (count == 0 || !run.fInputs.GetErrorText().empty() || !run.fComputation.HasSolution()) {
        out << "[]";
        return;
    }
    const TCarriedPointFigures figures(run);

    out << "[";
    // One string per thread, reused by every block; each part clears its own before writing.
    std::vector<std::string> texts(TConcurrentTasks::ThreadCount());
    for (std::size_t first = 0; first < count; first += kBlock) {
        const std::size_t last = std::min(count, first + kBlock);
        const std::vector<std::size_t> ranges = TConcurrentTasks::Split(last - first, texts.size());
        // Split gives boundaries within the block, with part p covering ranges[p] up to
        // ranges[p+1], so there is one part fewer than there are boundaries.
        const std::size_t parts = ranges.size() - 1;
        const std::vector<std::exception_ptr> thrown =
            TConcurrentTasks::Run(parts, [&](std::size_t part) {
                std::string& text = texts[part];
                text.clear();
                for (std::size_t i = first + ranges[part]; i < first + ranges[part + 1]; ++i) {
                    // The separator depends on the global index: only the array's first record
                    // goes without a comma, whichever block and part holds it.
                    text += i == 0 ? "\n    " : ",\n    ";
                    AppendRecord(run, figures, i, text);
                }
            });
        for (std::size_t part = 0; part < parts; ++part) {
            // Parts are checked in order. The first failing part's exception is rethrown after the
            // earlier parts' text was written and before its own.
            if (thrown[part]) {
                TProgramEnd::Rethrow(thrown[part]);
            }
            out << texts[part];
        }
    }
    // The closing bracket sits at two blanks, the indentation of the "carried_points" member.
    out << "\n  ]";
}

} // namespace kelvo
