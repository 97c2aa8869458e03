#ifndef KELVO_APP_RESULTS_TPUNCHWRITER_H
#define KELVO_APP_RESULTS_TPUNCHWRITER_H

#include <string>

#include "results/tlistingwriter.h"

namespace kelvo {

class TEstimationModel;
class TPointFile;

// The punch file (PUN): the banner with "FICHIER PUNCH", the active points without partner
// (no empty line after their names), every point carried into the new system (the accepted
// common points H(x), then the transform list) with the EMQ line of the accepted points,
// and, when some point was rejected, the residual table of the rejected points.
class TPunchWriter : public TListingWriter {
public:
    TPunchWriter() = default;
    ~TPunchWriter() override;

    // Writes the whole punch file into the file named by the active point file's description
    // and closes it. True when the file was written completely; otherwise false with the
    // reason.
    bool Write(const std::string& title, double tolerance, const TPointFile& active,
               const TPointFile& passive, const TEstimationModel& model,
               const TPointFile& transformList, std::string& reason);
};

} // namespace kelvo

#endif
