#ifndef KELVO_APP_REPORT_TRUNOUTCOME_H
#define KELVO_APP_REPORT_TRUNOUTCOME_H

#include "estimation/thypothesistests.h"

namespace kelvo {

class TCarriedPoints;
class TComputation;
class TCrsRun;
class TDistributedCoordinates;
class TProjectInputs;
class TSigmaFile;

// A finished run as the outputs beyond the three result files (the quality report, the
// residual plot) read it: its inputs and messages, its computation and the transform list
// carried into the new system (empty after an error report). The objects belong to the
// project and must outlive the outcome.
struct TRunOutcome {
    const TProjectInputs& fInputs;
    const TComputation& fComputation;
    const TCarriedPoints& fCarried;
    // The a-priori precision of the run; null when the run had no way to give one.
    const TSigmaFile* fSigmas = nullptr;
    // The settings of the hypothesis tests (--alpha, --power, --confidence).
    TTestSettings fTestSettings = TTestSettings();
    // The residual distribution of the run (--distribute), prepared; null without one.
    const TDistributedCoordinates* fDistribution = nullptr;
    // The CRSs of a run in coordinate reference systems (the points of both files are in its
    // computation frame); null for other runs.
    const TCrsRun* fCrs = nullptr;
};

} // namespace kelvo

#endif
