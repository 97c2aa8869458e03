#ifndef KELVO_APP_REPORT_TQUALITYREPORT_H
#define KELVO_APP_REPORT_TQUALITYREPORT_H

#include <iosfwd>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace kelvo {

struct TRunOutcome;

// The quality report of a run (kelvo --json): a JSON file in UTF-8 beside the results
// listing, named like it with the extension "json" (site.KLV gives site.json). It is written
// after the result files whenever the inputs were read, also when the computation failed
// ("status": "failed" and the error text); it holds the parameters as the listing prints
// them, unrounded, with their standard deviations and correlations, sigma0, the figures of
// every common point (residuals, redundancy numbers, standardized and leave-one-out
// residuals; TAdjustmentStatistics), the active points without partner, the rejection log,
// the iterations of each cycle, the run's warnings, the transformation for other tools (a
// PROJ string, the 4 x 4 matrix and the inverse), the precision of every transformed point
// (TTransformedPrecision), in coordinate reference systems both CRSs as PROJJSON and the frame
// of the computation, and, last, the carried points (TCarriedPointsReport). README.md lists
// every member; docs/report.schema.json is its schema. Numbers are written at full double
// precision; a figure that cannot be had is null. Names, the title and the messages are Latin-1 and
// converted (TLatin1Text).
class TQualityReport {
public:
    // The value of the member "format", and that of "version".
    static const char* const kFormat;
    static constexpr int kVersion = 1;

    // The report's name: the listing's name without its last three characters, then "json"
    // (the listing's name is at least three characters long, as TApplication makes it).
    static std::string FileName(const std::string& listingName);

    // The report of a finished run (after the project's Compute and WriteResults), but for
    // the carried points, which Write streams.
    static nlohmann::ordered_json Build(const TRunOutcome& run);

    // Builds the report and writes it, indented by two blanks, then "carried_points" as the
    // last member, written as the points are computed; a line feed at the end (the project
    // writes it into a temporary file of its set of result files).
    static void Write(const TRunOutcome& run, std::ostream& out);

    // The transformation X = m R(omega, phi, kappa) x + T (radians, metres) as a PROJ string:
    // "+proj=helmert +convention=coordinate_frame +exact +x= +y= +z= +rx= +ry= +rz= +s=" with
    // the rotations in arc-seconds (signed, within half a turn), the scale as m - 1 in ppm,
    // every number with 17 significant digits.
    static std::string ProjString(double omega, double phi, double kappa, const double t[3],
                                  double scale);
};

} // namespace kelvo

#endif
