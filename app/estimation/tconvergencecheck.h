#ifndef KELVO_APP_ESTIMATION_TCONVERGENCECHECK_H
#define KELVO_APP_ESTIMATION_TCONVERGENCECHECK_H

namespace kelvo {

class TEstimationModel;
class TLeastSquaresResult;

// Tests the increments of one iteration against the threshold, applies them to the model and
// stores what the iteration produced (point residuals, standard deviations).
//
// One threshold serves every increment: metres for the translations, radians for the angles,
// the bare number for the scale. An increment passes when |dx| <= threshold (a NaN never
// passes); a translation increment also passes within the resolution of the coordinates
// (SetResolution). The check holds the model, not owned, and lives for one iteration.
class TConvergenceCheck {
public:
    // Threshold 1e-6 until SetThreshold; not converged; standard deviation of unit weight 1.0.
    explicit TConvergenceCheck(TEstimationModel& model);
    TConvergenceCheck(const TConvergenceCheck&) = delete;
    TConvergenceCheck& operator=(const TConvergenceCheck&) = delete;
    virtual ~TConvergenceCheck() = default;

    // Tests and applies the translation, orientation and scale increments (in this order),
    // sets the converged flag when every test passed, derives the standard deviations and
    // stores the point residuals and the standard deviation of unit weight. True when
    // converged. The result's dx must have the model's u elements and v its n rows.
    virtual bool Check(const TLeastSquaresResult& result);
    // The first step of Check alone: tests and applies the increments and sets the converged
    // flag; true when converged. Needs only the result's dx.
    bool ApplyIncrements(const TLeastSquaresResult& result);
    // The three standard-deviation steps, when the result's flag says that Q and the
    // variance factor are filled: sigma(k) = s0 sqrt(Q(k, k)) with s0 = sqrt(variance factor)
    // for each free parameter (metres, radians, bare number), and s0 itself. The translation's
    // are those of t of the centroid-reduced model, not of the final T. Without Q and the
    // factor the standard deviations are left as they were.
    virtual void ComputeStandardDeviations(const TLeastSquaresResult& result);
    // Each free translation increment is tested and stored as the last increment; the current
    // translation is not changed: it stays 0, the least-squares translation of
    // centroid-reduced coordinates (the absolute one is formed from the centroids at the end).
    virtual bool TestTranslation(const TLeastSquaresResult& result);
    // Each free angle increment is tested, stored as the last increment and added (radians)
    // to the current angle; with the model's orientation increments kAboutCurrentRotation
    // the current rotation is turned by them instead and the angles taken back from it
    // (TEstimationModel::TOrientationIncrements).
    virtual bool TestOrientation(const TLeastSquaresResult& result);
    // When the scale is free its increment is tested, stored as the last increment and added
    // to the current m. True when the scale is held.
    virtual bool TestScale(const TLeastSquaresResult& result);
    virtual void TranslationDeviations(const TLeastSquaresResult& result);
    virtual void OrientationDeviations(const TLeastSquaresResult& result);
    virtual void ScaleDeviation(const TLeastSquaresResult& result);
    // Every active observation with row index r gets the residual (v[r], v[r+1], v[r+2]),
    // metres; rejected observations keep theirs.
    virtual void StorePointResiduals(const TLeastSquaresResult& result);
    // The model's standard deviation of unit weight becomes this check's (metres), when the
    // standard deviations were derived; otherwise the model keeps its own.
    virtual void StoreUnitWeightDeviation();

    // The threshold of a precision setting: 10^-(p + 1) for p = 0 ... 4, 6, 7, and 1e-6 for
    // p = 5 and every other value.
    static double ThresholdForPrecision(int precision);

    void SetThreshold(double threshold) { fThreshold = threshold; }
    double GetThreshold() const { return fThreshold; }
    // The smallest translation increment (metres) that the coordinates resolve, 0 until set.
    // The translation of centroid-reduced coordinates is 0 but for rounding, so its
    // increments are the rounding of the misclosures' mean: some epsilon times the largest
    // coordinate (about 1e-6 m at 10^9 m), which a fine threshold would wait for forever.
    // Translation increments then pass at max(threshold, resolution).
    void SetResolution(double resolution) { fResolution = resolution; }
    unsigned char IsConverged() const { return fConverged; }
    double GetUnitWeightDeviation() const { return fUnitWeightDeviation; }

private:
    bool Passes(double increment) const;

    TEstimationModel& fModel;
    unsigned char fConverged = 0;
    double fUnitWeightDeviation = 1.0;
    bool fDeviationsComputed = false;
    double fThreshold = 1e-6;
    double fResolution = 0.0;
};

} // namespace kelvo

#endif
