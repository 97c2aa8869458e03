#ifndef KELVO_APP_REPORT_THTMLREPORT_H
#define KELVO_APP_REPORT_THTMLREPORT_H

#include <cstddef>
#include <iosfwd>
#include <string>

namespace kelvo {

struct TRunOutcome;

// The report of a run for people (kelvo --report): one HTML5 file in UTF-8 beside the results
// listing, named like it with the extension "html" (site.KLV gives site.html), in French like
// the listings. It is self-contained: the style sheet is inline, the residual plot
// (TResidualPlot) is inline SVG, nothing is loaded from elsewhere (a content security policy
// forbids it) and no script is needed.
//
// Its figures are those of the quality report (TQualityReport::Build), rounded for reading:
// the run (title, date, files, frame, precision, tolerance, a-priori precision), the
// parameters with their standard deviations and the inverse, the rotation matrix, the 4 x 4
// matrix and the PROJ string, the global test with its verdict in words, three tables of the
// common points (residuals with redundancy numbers and standardized residuals; the test of a
// point; gross error, minimal detectable bias and leave-one-out residuals; each the first
// kMaxCommonRows points, then a line with the count of the others), the cycles with
// their rejections, the carried points with their standard deviations and horizontal
// confidence ellipse (TCarriedPointFigures, the first kMaxCarriedRows of them, then a line
// with the count of the others), the warnings and the plot. After a failed computation: the
// error text, the active file's points, the warnings and the plot.
//
// Printed, it is A4 portrait: every chapter starts a page (the run; the parameters and the
// global test; the common points, each of their three tables on a page of its own; the
// cycles; the carried points; the warnings; the plot), table rows are kRowHeight mm high on
// one line each and never split, and a table's head is repeated on every page.
class THtmlReport {
public:
    // The carried points listed; the others are counted in a line after the table.
    static constexpr std::size_t kMaxCarriedRows = 5000;
    // The same for the common points, in each of their three tables.
    static constexpr std::size_t kMaxCommonRows = 5000;

    // The report's name: the listing's name without its last three characters, then "html".
    static std::string FileName(const std::string& listingName);

    // Writes the report of a finished run (after the project's Compute and WriteResults),
    // dated now, whole (the project writes it into a temporary file of its set of result
    // files). The carried points are formatted as they are written.
    static void Write(const TRunOutcome& run, std::ostream& out);
};

} // namespace kelvo

#endif
