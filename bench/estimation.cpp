// The whole estimation of a run: pairing, pass 1, pass 2 with one rejection per cycle, and
// the solution, on common points with 1% planted gross errors and the scale free. Checks that
// exactly the planted errors are rejected.
//
// The baseline, measured in the same run, is the least work any such estimation does: one
// pass per cycle over the points that forms the 7 x 7 normal equations of the similarity
// from plain arrays (design rows and their products) and solves them. The ratio tells how
// much the estimation costs beyond that floor: it computes the closed-form solution (one more
// pass over the points) and runs one or more iterations per cycle, judges the residuals after
// each, and pairs the points and builds the model once per run.
// With 1% of errors the cycles grow with the points, so the whole run grows as points times
// cycles; the time per point and cycle (ns) staying flat while the points grow tenfold shows
// that no step is worse than linear within a cycle.
//
// A second table gives what the quality report costs on top (kelvo --json): the statistics
// of the solution alone (TAdjustmentStatistics: sigmas, redundancy numbers, leave-one-out
// residuals; goal: linear in the points), and the whole program on the same points read from
// files, without and with --json (fastest of three runs each). Goal: the 10,000-point run with
// --json under 1 s.
//
// A third table gives the rejection loop's worst case, every point beyond the tolerance (see
// ReportWorstCase). Goal: 16,000 points under 2 s.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "estimation/tadjustmentstatistics.h"
#include "estimation/tcomputation.h"
#include "frames/tvreferenceframe.h"
#include "numeric/tangle.h"
#include "numeric/tcolumnvector.h"
#include "numeric/tfreevector.h"
#include "numeric/tmatrix.h"
#include "numeric/tpositionvector.h"
#include "numeric/trotationmatrix.h"
#include "points/tspatialorientation.h"
#include "points/tspatialpoint.h"
#include "points/tspatialpointlist.h"
#include "points/tspatialposition.h"
#include "points/tspatialvector.h"
#include "tapplication.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A local Euclidean frame that holds x, y, z as given: the points of the run are read in it.
class TLocalFrame : public kelvo::TVReferenceFrame {
public:
    std::string GetName() const override { return "local"; }
    int GetId() const override { return 0; }
    bool IsRegistered() const override { return false; }
    void GetPositionVector(kelvo::TPositionVector& out, const kelvo::TSpatialPosition& attribute,
                           int) const override {
        out = attribute.GetVector();
    }
    void GetOrientationMatrix(kelvo::TRotationMatrix& out,
                              const kelvo::TSpatialOrientation& attribute, int) const override {
        out = attribute.GetVector();
    }
    void GetFreeVector(kelvo::TFreeVector& out, const kelvo::TSpatialVector& attribute,
                       int) const override {
        out = attribute.GetVector();
    }
    void SetPositionVector(kelvo::TSpatialPosition& attribute,
                           const kelvo::TPositionVector& vector) const override {
        attribute.SetVector(vector);
    }
    void SetOrientationMatrix(kelvo::TSpatialOrientation& attribute,
                              const kelvo::TRotationMatrix& matrix) const override {
        attribute.SetVector(matrix);
    }
    void SetFreeVector(kelvo::TSpatialVector& attribute,
                       const kelvo::TFreeVector& vector) const override {
        attribute.SetVector(vector);
    }
    kelvo::TVRefFrameTransformation* GetOwnTransformation() override { return nullptr; }
    kelvo::TVReferenceFrame* GetBaseFrame() override { return nullptr; }
    void GetOrigin(kelvo::TSpatialPosition&) const override {}
    void GetFirstAngle(kelvo::TAngle& out) const override { out = kelvo::TAngle(0.0); }
    void GetSecondAngle(kelvo::TAngle& out) const override { out = kelvo::TAngle(0.0); }
    bool IsGraphFrame() const override { return false; }
    bool ConvertVector(kelvo::TSpatialVector&, kelvo::TVReferenceFrame*) override { return false; }
    bool ConvertPosition(kelvo::TSpatialPosition&, kelvo::TVReferenceFrame*) override {
        return false;
    }
};

struct TData {
    std::vector<double> oldXyz;
    std::vector<double> newXyz;
    std::vector<bool> planted;
};

// n old points over 2 km x 2 km x 200 m around (600 km, 200 km, 400 m), their images under a
// similarity (small angles, 12 ppm scale) with 2 mm of noise per coordinate, and gross errors
// of 0.2 to 1 m in a random direction at every hundredth point.
TData Generate(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> spread(-1000.0, 1000.0);
    std::uniform_real_distribution<double> size(0.2, 1.0);
    std::normal_distribution<double> normal(0.0, 1.0);
    const double omega = 2e-5, phi = -3e-5, kappa = 0.4, m = 1.000012;
    const double c1 = std::cos(omega), s1 = std::sin(omega), c2 = std::cos(phi), s2 = std::sin(phi),
                 c3 = std::cos(kappa), s3 = std::sin(kappa);
    const double r[3][3] = {{c3 * c2, c3 * s2 * s1 + s3 * c1, -c3 * s2 * c1 + s3 * s1},
                            {-s3 * c2, -s3 * s2 * s1 + c3 * c1, s3 * s2 * c1 + c3 * s1},
                            {s2, -c2 * s1, c2 * c1}};
    const double t[3] = {1200.5, -800.25, 45.1};
    TData data;
    for (std::size_t i = 0; i < n; ++i) {
        const double x[3] = {600000.0 + spread(random), 200000.0 + spread(random),
                             400.0 + 0.1 * spread(random)};
        const bool gross = i % 100 == 50;
        double error[3] = {normal(random), normal(random), normal(random)};
        const double norm =
            std::sqrt(error[0] * error[0] + error[1] * error[1] + error[2] * error[2]);
        const double grossSize = size(random);
        for (int k = 0; k < 3; ++k) {
            const double image = m * (r[k][0] * x[0] + r[k][1] * x[1] + r[k][2] * x[2]) + t[k];
            const double noise = gross ? grossSize * error[k] / norm : 0.002 * normal(random);
            data.oldXyz.push_back(x[k]);
            data.newXyz.push_back(image + noise);
        }
        data.planted.push_back(gross);
    }
    return data;
}

void Fill(kelvo::TSpatialPointList& list, const std::vector<double>& xyz,
          kelvo::TVReferenceFrame* frame) {
    kelvo::TSpatialPoint point;
    for (std::size_t i = 0; i < xyz.size() / 3; ++i) {
        point.SetNameTextSilently("P" + std::to_string(i));
        point.SetPosition(std::make_unique<kelvo::TSpatialPosition>(
            frame, xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], 0));
        list.AddPoint(point);
    }
    point.SetListener(nullptr);
}

// The point lists of one run of the computation on the data, and the computation.
struct TRun {
    TRun(const TData& data, kelvo::TVReferenceFrame* frame) {
        Fill(active, data.newXyz, frame);
        Fill(passive, data.oldXyz, frame);
    }
    // Tolerance 5 cm, scale free, precision 5.
    void Compute() {
        computation.Compute(active, passive, transformList, transformCount, 0.05, 0, 5, nullptr,
                            errorText);
    }

    kelvo::TSpatialPointList active;
    kelvo::TSpatialPointList passive;
    kelvo::TSpatialPointList transformList;
    int transformCount = 0;
    std::string errorText;
    kelvo::TComputation computation;
};

// The floor: per cycle, one pass forming the normal equations of the reduced similarity at
// the identity from plain arrays, and their solution.
double Baseline(const TData& data, int cycles, double& sink) {
    const std::size_t n = data.planted.size();
    const Clock::time_point start = Clock::now();
    for (int cycle = 0; cycle < cycles; ++cycle) {
        double mean[2][3] = {{0, 0, 0}, {0, 0, 0}};
        for (std::size_t i = 0; i < n; ++i) {
            for (int k = 0; k < 3; ++k) {
                mean[0][k] += data.oldXyz[3 * i + k];
                mean[1][k] += data.newXyz[3 * i + k];
            }
        }
        for (int k = 0; k < 3; ++k) {
            mean[0][k] /= static_cast<double>(n);
            mean[1][k] /= static_cast<double>(n);
        }
        kelvo::TMatrix normal(7, 7);
        kelvo::TColumnVector rhs(7);
        double* nData = normal.GetData();
        double* rData = rhs.GetData();
        for (std::size_t i = 0; i < n; ++i) {
            const double x = data.oldXyz[3 * i] - mean[0][0];
            const double y = data.oldXyz[3 * i + 1] - mean[0][1];
            const double z = data.oldXyz[3 * i + 2] - mean[0][2];
            const double rows[3][7] = {{0.0, -z, y, 1.0, 0.0, 0.0, x},
                                       {z, 0.0, -x, 0.0, 1.0, 0.0, y},
                                       {-y, x, 0.0, 0.0, 0.0, 1.0, z}};
            const double w[3] = {x - (data.newXyz[3 * i] - mean[1][0]),
                                 y - (data.newXyz[3 * i + 1] - mean[1][1]),
                                 z - (data.newXyz[3 * i + 2] - mean[1][2])};
            for (int row = 0; row < 3; ++row) {
                for (int a = 0; a < 7; ++a) {
                    for (int b = a; b < 7; ++b) {
                        nData[7 * a + b] += rows[row][a] * rows[row][b];
                    }
                    rData[a] -= rows[row][a] * w[row];
                }
            }
        }
        for (int a = 0; a < 7; ++a) {
            for (int b = 0; b < a; ++b) {
                nData[7 * a + b] = nData[7 * b + a];
            }
        }
        sink += normal.Solve(rhs).GetElement(0);
    }
    return SecondsSince(start);
}

// The project files of the data in a new directory: the new points as the active file, the
// old ones as the passive file, tolerance 0.05 m. Returns the project file's name.
std::string WriteProject(const TData& data, std::string& directory) {
    char pattern[] = "/tmp/kelvo-bench-XXXXXX";
    directory = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    std::ofstream active(directory + "/site.ACT");
    std::ofstream passive(directory + "/site.PAS");
    active << "Estimation benchmark\n0.05\n";
    char line[160];
    for (std::size_t i = 0; i < data.planted.size(); ++i) {
        std::snprintf(line, sizeof line, "P%zu %.4f %.4f %.4f\n", i, data.newXyz[3 * i],
                      data.newXyz[3 * i + 1], data.newXyz[3 * i + 2]);
        active << line;
        std::snprintf(line, sizeof line, "P%zu %.4f %.4f %.4f\n", i, data.oldXyz[3 * i],
                      data.oldXyz[3 * i + 1], data.oldXyz[3 * i + 2]);
        passive << line;
    }
    const std::string site = directory + "/site";
    std::ofstream(directory + "/project.nam") << site << "\nACT\n" << site << "\nPAS\n";
    return directory + "/project.nam";
}

// The fastest of three runs of the program on the project, in seconds; -1 when a run fails.
double WholeRun(const std::string& project, bool json) {
    double best = 1e300;
    for (int repeat = 0; repeat < 3; ++repeat) {
        std::vector<const char*> argv = {"kelvo"};
        if (json) {
            argv.push_back("--json");
        }
        argv.push_back(project.c_str());
        std::ostringstream out;
        std::ostringstream err;
        const Clock::time_point start = Clock::now();
        const int result =
            kelvo::TApplication::Main(static_cast<int>(argv.size()), argv.data(), out, err);
        const double seconds = SecondsSince(start);
        if (result != 0) {
            return -1.0;
        }
        best = seconds < best ? seconds : best;
    }
    return best;
}

void ReportCosts() {
    std::printf("\n%8s %10s %10s %12s %12s\n", "points", "stats (s)", "ns/pt", "run (s)",
                "--json (s)");
    TLocalFrame frame;
    for (const std::size_t n : {1000u, 10000u}) {
        const TData data = Generate(n, 17);
        TRun run(data, &frame);
        run.Compute();
        double stats = 1e300;
        for (int repeat = 0; repeat < 5; ++repeat) {
            kelvo::TAdjustmentStatistics statistics;
            const Clock::time_point start = Clock::now();
            statistics.Compute(run.computation.GetModel(), true);
            const double seconds = SecondsSince(start);
            stats = seconds < stats ? seconds : stats;
        }
        std::string directory;
        const std::string project = WriteProject(data, directory);
        const double plain = WholeRun(project, false);
        const double json = WholeRun(project, true);
        std::filesystem::remove_all(directory);
        std::printf("%8zu %10.4f %10.0f %12.4f %12.4f\n", n, stats,
                    1e9 * stats / static_cast<double>(n), plain, json);
    }
}

// The rejection loop's worst case: every common point lies beyond the tolerance (0 m), so
// each cycle rejects one point until two remain and the run fails with "Solution Not found":
// one cycle of pass 1, then n - 2 cycles of pass 2. Goal: 16,000 points under 2 s.
// Baseline: one estimation of all n points (Baseline with one cycle, fastest of 20), so the
// ratio is the run's cost in full estimations. The order column is a hash of the rejection
// order (FNV-1a of the observation indices), to compare the rejections of two builds.
int ReportWorstCase() {
    std::printf("\n%8s %9s %6s %10s %10s %10s %9s %17s\n", "points", "rejected", "cycles",
                "iterations", "run (s)", "fit (s)", "ratio", "order");
    const std::string failed = std::string(kelvo::TComputation::kNoSolutionMessage) + "\n";
    int status = 0;
    TLocalFrame frame;
    for (const std::size_t n : {500u, 4000u, 16000u}) {
        const TData data = Generate(n, 17);
        double fit = 1e300;
        double sink = 0.0;
        for (int repeat = 0; repeat < 20; ++repeat) {
            const double seconds = Baseline(data, 1, sink);
            fit = seconds < fit ? seconds : fit;
        }
        double best = 1e300;
        std::uint64_t order = 14695981039346656037ull;
        // The fastest of three runs; a run of a second or more is timed once.
        for (int repeat = 0; repeat < 3 && (repeat == 0 || best < 1.0); ++repeat) {
            TRun run(data, &frame);
            const Clock::time_point start = Clock::now();
            run.computation.Compute(run.active, run.passive, run.transformList, run.transformCount,
                                    0.0, 0, 5, nullptr, run.errorText);
            const double seconds = SecondsSince(start);
            best = seconds < best ? seconds : best;
            if (repeat > 0) {
                continue;
            }
            const kelvo::TComputation& computation = run.computation;
            for (const kelvo::TComputation::TRejection& rejection : computation.GetRejections()) {
                order = (order ^ rejection.fIndex) * 1099511628211ull;
            }
            if (computation.GetRejections().size() != n - 2 || run.errorText != failed) {
                std::printf("unexpected: %zu rejections, error text: %s",
                            computation.GetRejections().size(), run.errorText.c_str());
                status = 1;
            }
            std::printf("%8zu %9zu %6d %10d ", n, computation.GetRejections().size(),
                        computation.GetCycleCount(), computation.GetIterationCount());
        }
        std::printf("%10.4f %10.6f %9.0f %17llx\n", best, fit, best / fit,
                    static_cast<unsigned long long>(order));
        if (sink == 12345.678) {
            std::printf(" ");
        }
    }
    return status;
}

} // namespace

int main() {
    std::printf("%8s %8s %9s %7s %6s %10s %10s %10s %7s %9s\n", "points", "planted", "rejected",
                "exact", "cycles", "iterations", "run (s)", "base (s)", "ratio", "ns/pt/cy");
    int status = 0;
    TLocalFrame frame;
    for (const std::size_t n : {1000u, 10000u}) {
        const TData data = Generate(n, 17);
        double best = 1e300;
        double baseline = 1e300;
        double sink = 0.0;
        int cycles = 1;
        for (int repeat = 0; repeat < 5; ++repeat) {
            TRun run(data, &frame);
            const std::string& errorText = run.errorText;
            const kelvo::TComputation& computation = run.computation;

            const Clock::time_point start = Clock::now();
            run.Compute();
            const double seconds = SecondsSince(start);
            best = seconds < best ? seconds : best;
            const double base = Baseline(data, computation.GetCycleCount(), sink);
            baseline = base < baseline ? base : baseline;

            if (repeat > 0) {
                continue;
            }
            std::size_t planted = 0;
            std::size_t rejected = 0;
            bool exact = errorText.empty();
            const kelvo::TObservationList& observations = computation.GetModel().GetObservations();
            for (std::size_t i = 0; i < observations.Size(); ++i) {
                const bool isRejected = observations[i].IsActive() == 0;
                planted += data.planted[i] ? 1 : 0;
                rejected += isRejected ? 1 : 0;
                exact = exact && isRejected == data.planted[i];
            }
            if (!exact) {
                std::printf("error text: %s", errorText.c_str());
                status = 1;
            }
            cycles = computation.GetCycleCount();
            std::printf("%8zu %8zu %9zu %7s %6d %10d ", n, planted, rejected, exact ? "yes" : "NO",
                        computation.GetCycleCount(), computation.GetIterationCount());
        }
        std::printf("%10.4f %10.4f %7.2f %9.0f\n", best, baseline, best / baseline,
                    1e9 * best / (static_cast<double>(n) * cycles));
        if (sink == 12345.678) {
            std::printf(" ");
        }
    }
    ReportCosts();
    return ReportWorstCase() != 0 ? 1 : status;
}
