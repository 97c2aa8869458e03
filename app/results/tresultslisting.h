#ifndef KELVO_APP_RESULTS_TRESULTSLISTING_H
#define KELVO_APP_RESULTS_TRESULTSLISTING_H

#include <string>

#include "results/tlistingwriter.h"

namespace kelvo {

class TEstimationModel;
class TPointFile;

// The results listing (KLV): after a successful computation the banner, the active points
// without partner, the rejected points, the parameter block (rotation matrix, angles in gon,
// translation, scale factor), the table of the active points in both systems, the residual
// tables of the accepted points (with the EMQ line) and of the rejected points, and the
// passive points carried into the new system; after a failed computation the banner and the
// error report.
//
// A rotation element that rounds to zero at its decimals is written as 0, never as "-0.0...".
//
// Sections written only under their condition: the missing active points when the active
// file's point count exceeds the number of pairs; the rejected points and their residual
// table when some observation is rejected; the passive points' table when the active point
// count is less than the passive point count.
class TResultsListing : public TListingWriter {
public:
    TResultsListing() = default;
    ~TResultsListing() override;

    // Writes the whole results listing into the file named by the active point file's
    // description and closes it. True when the file was written completely; otherwise false
    // with the reason (for instance the stream's opening message).
    bool WriteResults(const std::string& title, double tolerance, const TPointFile& active,
                      const TPointFile& passive, const TEstimationModel& model,
                      const TPointFile& transformList, std::string& reason);
    // Writes the banner and the error text unchanged after "Kelvo terminated under the
    // following error conditions: ", and closes the file; true when written completely.
    bool WriteErrorReport(const std::string& title, double tolerance, const TPointFile& active,
                          const std::string& errorText, std::string& reason);

    // The point counts taken from the two point files when the listing started.
    int GetActiveCount() const { return fActiveCount; }
    int GetPassiveCount() const { return fPassiveCount; }

private:
    // Lists the observations with active flag 0 under "POINTS ACTIFS HORS TOLÉRANCE:".
    void WriteRejectedNames();
    void WriteParameterBlock();
    // The table of every observation's new and old positions.
    void WriteActiveTable();
    // The passive points carried into the new system.
    void WritePassiveTable();

    int fActiveCount = 0;
    int fPassiveCount = 0;
};

} // namespace kelvo

#endif
