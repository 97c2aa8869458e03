#ifndef KELVO_APP_ESTIMATION_TRESIDUALDISTRIBUTION_H
#define KELVO_APP_ESTIMATION_TRESIDUALDISTRIBUTION_H

#include <cstddef>
#include <string>
#include <vector>

namespace kelvo {

// The residuals of the accepted common points, r = X - H(x), interpolated onto other points
// by their horizontal distances, so that a transformed point keeps the local fit of the
// control around it:
// - inverse-distance weighting: the correction is sum w_i r_i / sum w_i with w_i = 1 / d_i^K
//   (K > 0, 2 by default), computed as (d_min / d_i)^K relative to the nearest node, so that
//   any finite K and any distance give it; a point at distance 0 from nodes takes the mean of
//   their residuals, of one node its residual exactly;
// - Hardy's multiquadric: the correction is sum a_i phi(d_i) with phi(d) = sqrt(d^2 + C^2)
//   (C >= 0 metres, 0 by default), the coefficients a solved once from phi(d_ij) a = r on the
//   nodes, each coordinate separately; at a node it gives that node's residual (up to the
//   rounding of the solution, checked to kNodeTolerance: a C far larger than the distances
//   between the nodes makes their equations alike, and is named). The n x n system takes n^2
//   doubles and n^3 / 3 operations, so it is refused beyond kMaxMultiquadricNodes.
// Both are O(n) a point; Correction reads the object only, so any number of threads may call
// it at once.
class TResidualDistribution {
public:
    enum class TMethod { kNone, kInverseDistance, kMultiquadric };
    struct TSettings {
        TMethod fMethod = TMethod::kNone;
        double fParameter = 0.0; // K or C
    };
    // A common point: its plan position (x, y of H(x)) and its residual r = X - H(x); with a
    // third coordinate z, the distances are those between points of space (the chords
    // between the points' feet on an ellipsoid, for a run in coordinate reference systems).
    struct TNode {
        double fX;
        double fY;
        double fResidual[3];
        double fZ = 0.0;
    };
    static constexpr std::size_t kMaxMultiquadricNodes = 4000;
    // How near the multiquadric must come to each node's residual (metres): a micrometre.
    static constexpr double kNodeTolerance = 1e-6;

    // "idw", "idw:K", "multiquadric" or "multiquadric:C" (K a number > 0, C a number >= 0);
    // false, settings untouched, for anything else.
    static bool Parse(const std::string& text, TSettings& settings);
    // The method's name as the option gives it ("idw", "multiquadric"; "" for none).
    static const char* Name(TMethod method);

    // Takes the nodes and, for the multiquadric, solves the coefficients. False with a
    // message ending in a line feed appended to errorText: no node, more nodes than
    // kMaxMultiquadricNodes, or a system that cannot be solved (two nodes at one plan
    // position, or a C that makes the equations alike: the message names C).
    bool Prepare(const TSettings& settings, std::vector<TNode> nodes, std::string& errorText);
    const TSettings& GetSettings() const { return fSettings; }
    std::size_t GetNodeCount() const { return fNodes.size(); }
    // The correction at the plan position (x, y), metres; zeros before Prepare.
    void Correction(double x, double y, double (&correction)[3]) const {
        Correction(x, y, 0.0, correction);
    }
    // The same at the position (x, y, z) of nodes with a third coordinate.
    void Correction(double x, double y, double z, double (&correction)[3]) const;

private:
    // Whether the multiquadric gives every node's residual to kNodeTolerance.
    bool PassesThroughTheNodes() const;
    // The message of a multiquadric that cannot be solved, naming its cause.
    std::string MultiquadricFailure() const;

    TSettings fSettings;
    std::vector<TNode> fNodes;
    // The multiquadric's coefficients, three a node.
    std::vector<double> fCoefficients;
};

} // namespace kelvo

#endif
