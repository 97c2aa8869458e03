#include "estimation/tresidualdistribution.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "numeric/tmatrix.h"

namespace kelvo {

namespace {

const char* const kInverseDistanceName = "idw";
const char* const kMultiquadricName = "multiquadric";

} // namespace

bool TResidualDistribution::Parse(const std::string& text, TSettings& settings) {
    const std::size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    TSettings parsed;
    if (name == kInverseDistanceName) {
        parsed = {TMethod::kInverseDistance, 2.0};
    } else if (name == kMultiquadricName) {
        parsed = {TMethod::kMultiquadric, 0.0};
    } else {
        return false;
    }
    if (colon != std::string::npos) {
        const char* const first = text.data() + colon + 1;
        const char* const last = text.data() + text.size();
        double value = 0.0;
        const auto [stop, error] = std::from_chars(first, last, value);
        const bool valid = parsed.fMethod == TMethod::kInverseDistance ? value > 0.0 : value >= 0.0;
        if (first == last || error != std::errc() || stop != last || !std::isfinite(value) ||
            !valid) {
            return false;
        }
        parsed.fParameter = value;
    }
    settings = parsed;
    return true;
}

const char* TResidualDistribution::Name(TMethod method) {
    return method == TMethod::kInverseDistance ? kInverseDistanceName
           : method == TMethod::kMultiquadric  ? kMultiquadricName
                                               : "";
}

bool TResidualDistribution::Prepare(const TSettings& settings, std::vector<TNode> nodes,
                                    std::string& errorText) {
    fSettings = settings;
    fNodes.clear();
    fCoefficients.clear();
    if (nodes.empty()) {
        errorText += "Error : no accepted common point to distribute residuals from\n";
        return false;
    }
    if (settings.fMethod == TMethod::kMultiquadric) {
        const std::size_t n = nodes.size();
        if (n > kMaxMultiquadricNodes) {
            errorText += "Error : the multiquadric distribution solves one equation per accepted "
                         "common point and takes at most " +
                         std::to_string(kMaxMultiquadricNodes) + " of them; this run has " +
                         std::to_string(n) + " (use --distribute idw)\n";
            return false;
        }
        const int size = static_cast<int>(n);
        TMatrix phi(size, size);
        TMatrix residuals(size, 3);
        const double c2 = settings.fParameter * settings.fParameter;
        for (int i = 0; i < size; ++i) {
            for (int j = 0; j < size; ++j) {
                const double dx = nodes[i].fX - nodes[j].fX;
                const double dy = nodes[i].fY - nodes[j].fY;
                const double dz = nodes[i].fZ - nodes[j].fZ;
                phi.ElementRef(i, j) = std::sqrt(dx * dx + dy * dy + dz * dz + c2);
            }
            for (int c = 0; c < 3; ++c) {
                residuals.ElementRef(i, c) = nodes[i].fResidual[c];
            }
        }
        const TMatrix coefficients = phi.SolveColumns(residuals);
        fCoefficients.assign(3 * n, 0.0);
        for (int i = 0; coefficients.IsDefined() != 0 && i < size; ++i) {
            for (int c = 0; c < 3; ++c) {
                fCoefficients[3 * i + c] = coefficients.GetElement(i, c);
            }
        }
        fNodes = std::move(nodes);
        if (coefficients.IsDefined() == 0 || !PassesThroughTheNodes()) {
            errorText += MultiquadricFailure();
            fNodes.clear();
            fCoefficients.clear();
            return false;
        }
        return true;
    }
    fNodes = std::move(nodes);
    return true;
}

bool TResidualDistribution::PassesThroughTheNodes() const {
    // The interpolation passes through every residual by construction; a system that its
    // rounding errors swamp (a C that makes every equation alike) does not, to far beyond a
    // micrometre.
    for (const TNode& node : fNodes) {
        double correction[3];
        Correction(node.fX, node.fY, node.fZ, correction);
        for (int c = 0; c < 3; ++c) {
            if (!(std::fabs(correction[c] - node.fResidual[c]) <= kNodeTolerance)) {
                return false;
            }
        }
    }
    return true;
}

std::string TResidualDistribution::MultiquadricFailure() const {
    // Two nodes at one plan position make two equations one; otherwise C does: with C much
    // larger than the distances between the nodes, sqrt(d^2 + C^2) is C for all of them to
    // the digits a double holds.
    std::vector<std::pair<double, double>> places;
    double low[2] = {std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity()};
    double high[2] = {-low[0], -low[1]};
    for (const TNode& node : fNodes) {
        places.emplace_back(node.fX, node.fY);
        low[0] = std::min(low[0], node.fX);
        low[1] = std::min(low[1], node.fY);
        high[0] = std::max(high[0], node.fX);
        high[1] = std::max(high[1], node.fY);
    }
    std::sort(places.begin(), places.end());
    if (std::adjacent_find(places.begin(), places.end()) != places.end() ||
        !(fSettings.fParameter > 0.0)) {
        return "Error : the multiquadric distribution cannot be solved on these common points "
               "(two of them at one plan position?); use --distribute idw\n";
    }
    char text[512];
    std::snprintf(text, sizeof text,
                  "Error : the multiquadric distribution cannot be solved with C = %g m: so far "
                  "beyond the distances between the common points (at most %.0f m) C makes their "
                  "equations alike; take a smaller C or --distribute idw\n",
                  fSettings.fParameter, std::hypot(high[0] - low[0], high[1] - low[1]));
    return text;
}

void TResidualDistribution::Correction(double x, double y, double z,
                                       double (&correction)[3]) const {
    correction[0] = correction[1] = correction[2] = 0.0;
    if (fSettings.fMethod == TMethod::kMultiquadric) {
        const double c2 = fSettings.fParameter * fSettings.fParameter;
        for (std::size_t i = 0; i < fNodes.size(); ++i) {
            const double dx = x - fNodes[i].fX;
            const double dy = y - fNodes[i].fY;
            const double dz = z - fNodes[i].fZ;
            const double phi = std::sqrt(dx * dx + dy * dy + dz * dz + c2);
            for (int c = 0; c < 3; ++c) {
                correction[c] += fCoefficients[3 * i + c] * phi;
            }
        }
        return;
    }
    if (fSettings.fMethod != TMethod::kInverseDistance || fNodes.empty()) {
        return;
    }
    // The weights 1 / d^K taken relative to the nearest node's, w = (d_min / d)^K: the
    // nearest weighs 1 and no weight exceeds it, so that their sum neither underflows (a far
    // point, a large K: 1 / d^K itself is 0 for every node) nor overflows (a point next to a
    // node), and the correction, a ratio of the sums, is the same for any finite K. Nodes at
    // the point's place (d = 0) decide alone: their mean.
    const double k = fSettings.fParameter;
    double nearest = std::numeric_limits<double>::infinity();
    for (const TNode& node : fNodes) {
        const double dx = x - node.fX;
        const double dy = y - node.fY;
        const double dz = z - node.fZ;
        nearest = std::min(nearest, dx * dx + dy * dy + dz * dz);
    }
    double weights = 0.0;
    double sum[3] = {0.0, 0.0, 0.0};
    for (const TNode& node : fNodes) {
        const double dx = x - node.fX;
        const double dy = y - node.fY;
        const double dz = z - node.fZ;
        const double squared = dx * dx + dy * dy + dz * dz;
        // (d_min^2 / d^2)^(K/2); at d = d_min = 0 the node is at the point.
        const double ratio = squared > 0.0 ? nearest / squared : nearest > 0.0 ? 0.0 : 1.0;
        const double w = k == 2.0 ? ratio : std::pow(ratio, 0.5 * k);
        weights += w;
        for (int c = 0; c < 3; ++c) {
            sum[c] += w * node.fResidual[c];
        }
    }
    for (int c = 0; c < 3; ++c) {
        correction[c] = sum[c] / weights;
    }
}

} // namespace kelvo
