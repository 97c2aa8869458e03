#include "estimation/tresidualdistribution.h"

#include <charconv>
#include <cmath>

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
        if (coefficients.IsDefined() == 0) {
            errorText += "Error : the multiquadric distribution cannot be solved on these common "
                         "points (two of them at one plan position?); use --distribute idw\n";
            return false;
        }
        fCoefficients.assign(3 * n, 0.0);
        for (int i = 0; i < size; ++i) {
            for (int c = 0; c < 3; ++c) {
                fCoefficients[3 * i + c] = coefficients.GetElement(i, c);
            }
        }
    }
    fNodes = std::move(nodes);
    return true;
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
    // The weights 1 / d^K; a node so near that its weight is not finite decides alone (with
    // the others as near).
    const double k = fSettings.fParameter;
    double weights = 0.0;
    double sum[3] = {0.0, 0.0, 0.0};
    double nearSum[3] = {0.0, 0.0, 0.0};
    std::size_t near = 0;
    for (const TNode& node : fNodes) {
        const double dx = x - node.fX;
        const double dy = y - node.fY;
        const double dz = z - node.fZ;
        const double squared = dx * dx + dy * dy + dz * dz;
        const double w = k == 2.0 ? 1.0 / squared : std::pow(squared, -0.5 * k);
        if (!std::isfinite(w)) {
            ++near;
            for (int c = 0; c < 3; ++c) {
                nearSum[c] += node.fResidual[c];
            }
            continue;
        }
        weights += w;
        for (int c = 0; c < 3; ++c) {
            sum[c] += w * node.fResidual[c];
        }
    }
    for (int c = 0; c < 3; ++c) {
        correction[c] = near > 0 ? nearSum[c] / static_cast<double>(near) : sum[c] / weights;
    }
}

} // namespace kelvo
