/*
 * For each point of the transform list, works out the coordinates the coordinates file writes and
 * their precision at the run's confidence. The constructor decides once how many points have
 * figures and whether the parameters' precision could be computed. After that, At only reads. It
 * combines TTransformedPrecision's propagation, OldCovariance's term for old coordinates that
 * carry errors, TOutputCoordinates's conversion and TConfidenceRegion.
 */
#include "report/tcarriedpointfigures.h"

#include <algorithm>

#include "crs/tcrsrun.h"
#include "estimation/tcarriedpoints.h"
#include "estimation/tcomputation.h"
#include "estimation/tweightedsimilarity.h"
#include "input/tprojectinputs.h"
#include "input/tsigmafile.h"
#include "registry/trefsystemfactory.h"
#include "report/trunoutcome.h"

namespace kelvo {

TCarriedPointFigures::TCarriedPointFigures(const TRunOutcome& run)
    : fRun(run), fOutput(run.fInputs.GetActivePointFile(), run.fComputation.GetModel(), run.fCrs),
      fRegion(run.fTestSettings.fConfidence) {
    // After input errors, or without a solution, Count stays 0 and fPrecise stays false, so no
    // figures are made.
    if (!run.fInputs.GetErrorText().empty() || !run.fComputation.HasSolution()) {
        return;
    }
    // Only places held by both the carried points and the transform list get figures.
    fCount = std::min(run.fCarried.Size(), run.fInputs.GetTransformList().GetPointList().Size());
    fPrecise = fPrecision.Compute(run.fComputation, run.fTestSettings.fAprioriVariance);
}

bool TCarriedPointFigures::OldCovariance(const TRunOutcome& run, const TSpatialPoint& point,
                                         double (&covariance)[3][3]) {
    // A run without sigma values treats every old coordinate as error-free.
    if (run.fSigmas == nullptr) {
        return false;
    }
    double sigma[3];
    run.fSigmas->Get(point.GetNameText(), TSigmaFile::kOld, sigma);
    // A point whose three old standard deviations are all 0 also counts as error-free, and no
    // covariance is built for it.
    if (!(sigma[0] > 0.0 || sigma[1] > 0.0 || sigma[2] > 0.0)) {
        return false;
    }
    // In coordinate reference systems along the old CRS's horizontal and vertical axes.
    return run.fCrs != nullptr
               ? run.fCrs->PointCovariance(point, false, sigma, covariance)
               : TPointCovariance::Propagate(
                     point, sigma, TRefSystemFactory::Instance().FrameById(0), covariance);
}

TCarriedPointFigure TCarriedPointFigures::At(std::size_t place) const {
    TCarriedPointFigure figure;
    TPositionVector carried(0);
    // A place that was not carried gives a figure with both flags false.
    if (!fRun.fCarried.Get(place, carried)) {
        return figure;
    }
    const TSpatialPoint& point = fRun.fInputs.GetTransformList().GetPointList()[place];
    double cartesian[3];
    for (int c = 0; c < 3; ++c) {
        cartesian[c] = carried.GetComponent(c);
    }
    double old[3][3];
    // The old-system covariance is looked up only when the parameters' precision exists; nullptr
    // tells CovarianceOfImage that there is no old-system term.
    const double(*oldCovariance)[3] = fPrecise && OldCovariance(fRun, point, old) ? old : nullptr;
    double covariance[3][3] = {};
    // Without precision the covariance stays zero, so the conversion still gets a defined matrix,
    // but fFigured ends false.
    if (fPrecise) {
        fPrecision.CovarianceOfImage(cartesian, oldCovariance, covariance);
    }
    double outCovariance[3][3];
    figure.fConverted = fOutput.Carried(cartesian, covariance, figure.fCoordinates, outCovariance);
    // A figure needs all three steps: a converted point, the parameters' precision and a
    // confidence region.
    figure.fFigured =
        figure.fConverted && fPrecise && fRegion.Compute(outCovariance, figure.fPrecision);
    return figure;
}

} // namespace kelvo
