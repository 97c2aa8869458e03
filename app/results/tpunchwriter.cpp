/*
 * Writes the punch file in one fixed order through the inherited listing helpers: OpenOutput must
 * succeed first, and CloseOutput ends every pass that gets that far and decides the result.
 */
#include "results/tpunchwriter.h"

#include "estimation/testimationmodel.h"
#include "estimation/tpointpair.h"
#include "input/tpointfile.h"

namespace kelvo {

TPunchWriter::~TPunchWriter() = default;

bool TPunchWriter::Write(const std::string& title, double tolerance, const TPointFile& active,
                         const TPointFile& passive, const TEstimationModel& model,
                         const TPointFile& transformList, std::string& reason) {
    // On failure nothing is written and the caller gets reason as OpenOutput left it.
    if (!OpenOutput(title, tolerance, active, &passive, &transformList, &model, "", reason)) {
        return false;
    }
    WriteBanner("FICHIER PUNCH");
    WriteMissingPoints(false);

    EndLine();
    EndLine();
    WriteText("COORDONN\xC9"
              "ES POINTS PASSIFS DANS LE NOUVEAU SYST\xC8"
              "ME");
    EndLine();
    EndLine();
    WritePointTableHeader();
    for (const TPointPairObservation& observation : model.GetObservations()) {
        // Only observations with a nonzero IsActive get a row in this table.
        if (observation.IsActive() != 0) {
            WritePointRow(observation.GetPair().GetNameText(), TransformedOld(observation));
        }
    }
    WriteTransformListRows();
    WriteEmqLine();

    // The residual table is added only when HasRejected is true.
    if (HasRejected()) {
        WriteResidualTable(false);
    }
    return CloseOutput(reason);
}

} // namespace kelvo
