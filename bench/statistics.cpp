// What the statistics cost on a large project: 10,000 common points and 1,000,000 points to
// carry over ("*OLOC"), the program run as a user starts it, each configuration as a process
// of its own (fastest of three runs; the peak memory the largest):
// - plain: the three result files only (the baseline of every ratio);
// - --json: the quality report with the statistics of the unweighted fit, the tests of the
//   points and the precision of every transformed point (10,000 H(x) and 1,000,000 carried
//   points with sigma, ellipsoid and ellipse);
// - --json with --sigma-new 5,10 --sigma-old 15: the same after the estimation with errors in
//   both systems (the Gauss-Helmert model), the global test added;
// - the same with --threads 1, to show what the second core gives;
// - --plot and --report: the residual plot and the report for people, which draw the carried
//   points thinned to a grid as they read them (goal: a peak within 10 % of the plain run's).
// Printed: wall and processor time, peak memory, the report's size, and each time and memory as
// a ratio to the plain run.
// A second table does the same for the residual distribution (--distribute) on 200 common
// points and the same carried points: plain, idw and multiquadric (goal: a few seconds). The
// carried points are written block by block, so the report's memory must stay within some tens of
// MB of the plain run's however large the report grows.
//
//   bench_statistics [--points=N]   N carried points instead of 1,000,000
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "benchprocess.h"

namespace {

constexpr int kStatisticsCommon = 10000;
constexpr int kDistributionCommon = 200;
constexpr long kDefaultCarried = 1000000;
constexpr int kRounds = 3;

// The project: common points over 5 km in a similarity with 3 mm of noise in the new and 5 mm
// in the old system, the carried points over the same area.
void WriteProject(const std::string& directory, int common, long carried) {
    const double gon = 3.14159265358979323846 / 200.0;
    double r[3][3];
    Rotation(3.1e-3 * gon, -2.2e-3 * gon, 41.7 * gon, r);
    const double scale = 1.0 + 7.3e-6;
    const double shift[3] = {1520.412, -873.25, 42.156};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> plane(0.0, 5000.0);
    std::uniform_real_distribution<double> height(400.0, 600.0);
    std::normal_distribution<double> noise(0.0, 1.0);

    std::FILE* active = std::fopen((directory + "/site.ACT").c_str(), "w");
    std::FILE* passive = std::fopen((directory + "/site.PAS").c_str(), "w");
    std::fprintf(active, "Statistics benchmark, %d common points\n0.100\n*OLOC\n\n", common);
    std::fprintf(passive, "*OLOC\n");
    for (int i = 0; i < common; ++i) {
        const double x[3] = {plane(random), plane(random), height(random)};
        double image[3];
        for (int k = 0; k < 3; ++k) {
            image[k] = shift[k] + scale * (r[k][0] * x[0] + r[k][1] * x[1] + r[k][2] * x[2]) +
                       0.003 * noise(random);
        }
        std::fprintf(active, "C%d %.4f %.4f %.4f\n", i + 1, image[0], image[1], image[2]);
        std::fprintf(passive, "C%d %.4f %.4f %.4f\n", i + 1, x[0] + 0.005 * noise(random),
                     x[1] + 0.005 * noise(random), x[2] + 0.005 * noise(random));
    }
    for (long i = 0; i < carried; ++i) {
        std::fprintf(passive, "Q%ld %.4f %.4f %.4f\n", i + 1, plane(random), plane(random),
                     height(random));
    }
    std::fclose(active);
    std::fclose(passive);
    std::FILE* project = std::fopen((directory + "/project.nam").c_str(), "w");
    std::fprintf(project, "site\nACT\nsite\nPAS\n");
    std::fclose(project);
}

struct TConfiguration {
    const char* label;
    std::vector<std::string> options;
};

// Runs each configuration kRounds times, alternating, on the project of the directory and
// prints the table; false when a run fails.
bool Measure(const std::string& directory, const std::vector<TConfiguration>& configurations) {
    const std::size_t count = configurations.size();
    std::vector<TProcessRun> kept(count);
    std::vector<long> reportBytes(count, 0);
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t k = 0; k < count; ++k) {
            std::vector<std::string> arguments = {KELVO_PROGRAM};
            arguments.insert(arguments.end(), configurations[k].options.begin(),
                             configurations[k].options.end());
            arguments.push_back("project.nam");
            std::filesystem::remove(directory + "/site.json");
            const TProcessRun run = Run(directory, arguments, "out.txt", "err.txt");
            if (!run.ran || run.status != 0) {
                std::fprintf(stderr, "%s: the program ended with %d (see %s/err.txt)\n",
                             configurations[k].label, run.status, directory.c_str());
                return false;
            }
            Keep(kept[k], run);
            reportBytes[k] = FileSize(directory + "/site.json");
        }
    }
    std::printf("%-26s %9s %9s %9s %10s %8s %8s\n", "run", "wall (s)", "cpu (s)", "peak (MB)",
                "json (MB)", "wall x", "peak x");
    for (std::size_t k = 0; k < count; ++k) {
        const TProcessRun& run = kept[k];
        std::printf("%-26s %9.2f %9.2f %9.1f %10.1f %8.2f %8.2f\n", configurations[k].label,
                    run.seconds, run.userSeconds + run.systemSeconds, run.peakBytes / 1e6,
                    reportBytes[k] / 1e6, run.seconds / kept[0].seconds,
                    static_cast<double>(run.peakBytes) / static_cast<double>(kept[0].peakBytes));
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    long carried = kDefaultCarried;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--points=", 9) == 0 && std::atol(argv[i] + 9) > 0) {
            carried = std::atol(argv[i] + 9);
        } else {
            std::fprintf(stderr, "usage: bench_statistics [--points=N]\n");
            return 64;
        }
    }
    char pattern[] = "/tmp/kelvo-bench-statistics-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string directory = pattern;

    WriteProject(directory, kStatisticsCommon, carried);
    std::printf("%d common points, %ld carried points; fastest of %d runs\n\n", kStatisticsCommon,
                carried, kRounds);
    bool measured =
        Measure(directory,
                {{"plain", {}},
                 {"--json", {"--json"}},
                 {"--json, errors in both", {"--json", "--sigma-new", "5,10", "--sigma-old", "15"}},
                 {"the same, --threads 1",
                  {"--json", "--sigma-new", "5,10", "--sigma-old", "15", "--threads", "1"}},
                 {"--plot", {"--plot"}},
                 {"--report", {"--report"}}});

    if (measured) {
        WriteProject(directory, kDistributionCommon, carried);
        std::printf("\n%d common points, %ld carried points; fastest of %d runs\n\n",
                    kDistributionCommon, carried, kRounds);
        measured = Measure(
            directory,
            {{"plain", {}},
             {"--distribute idw", {"--distribute", "idw"}},
             {"--distribute multiquadric", {"--distribute", "multiquadric"}},
             {"the same, --threads 1", {"--distribute", "multiquadric", "--threads", "1"}}});
    }
    std::filesystem::remove_all(directory);
    return measured ? 0 : 1;
}
