// The whole run of the program as a user starts it: a "*OLOC" project of 10 common points and
// 1,000,000 passive points to carry over, read, estimated and written to the three result
// files. Measured: wall time and peak resident memory of the program's process (wait4's
// rusage), and the memory per passive point.
//
// The baseline, measured in the same run on the same 1,000,000 points, is PROJ's cct applying
// a Helmert transformation of the same kind (7 parameters, coordinate frame convention),
// reading a text file of x, y, z and writing one of the results. cct comes with Debian's
// proj-bin, which scripts/bench.sh installs when missing.
//
// Each side runs three times, alternating, and its fastest run counts (on a shared machine
// single runs vary by a third); the peak memory is the largest of the three.
//
// Goals: the program's wall time at most 1.0 times cct's; at most 600 bytes of peak memory
// per passive point.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCommon = 10;
constexpr int kPassive = 1000000;
constexpr int kRounds = 3;

struct TProcessRun {
    bool ran = false;
    int status = -1;
    double seconds = 0.0;
    long peakBytes = 0;
};

// Runs the program with the arguments in the directory, standard output and error going to
// the named files there; waits for it and returns its wall time and peak memory.
TProcessRun Run(const std::string& directory, const std::vector<std::string>& arguments,
                const std::string& out, const std::string& err) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    TProcessRun run;
    std::fflush(stdout); // or the child would write what is still buffered once more
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        return run;
    }
    if (pid == 0) {
        if (chdir(directory.c_str()) != 0 || std::freopen(out.c_str(), "w", stdout) == nullptr ||
            std::freopen(err.c_str(), "w", stderr) == nullptr) {
            _exit(126);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) {
        return run;
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.ran = run.status != 127 && run.status != 126;
    run.peakBytes = usage.ru_maxrss * 1024L; // kilobytes on Linux
    return run;
}

// Keeps the fastest run's time and status and the largest peak memory of the runs so far.
void Keep(TProcessRun& kept, const TProcessRun& run) {
    if (!run.ran) {
        return;
    }
    const long peak = std::max(kept.peakBytes, run.peakBytes);
    if (!kept.ran || run.seconds < kept.seconds) {
        kept = run;
    }
    kept.peakBytes = peak;
}

long FileSize(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? static_cast<long>(status.st_size) : 0L;
}

// R = R3(kappa) R2(phi) R1(omega), the program's convention.
void Rotation(double omega, double phi, double kappa, double r[3][3]) {
    const double c1 = std::cos(omega), s1 = std::sin(omega);
    const double c2 = std::cos(phi), s2 = std::sin(phi);
    const double c3 = std::cos(kappa), s3 = std::sin(kappa);
    r[0][0] = c3 * c2;
    r[0][1] = c3 * s2 * s1 + s3 * c1;
    r[0][2] = -c3 * s2 * c1 + s3 * s1;
    r[1][0] = -s3 * c2;
    r[1][1] = -s3 * s2 * s1 + c3 * c1;
    r[1][2] = s3 * s2 * c1 + c3 * s1;
    r[2][0] = s2;
    r[2][1] = -c2 * s1;
    r[2][2] = c2 * c1;
}

// Writes the project: the active file with the 10 common points in the new system, the
// passive file with them and the points to carry over in the old system, the project file,
// and the same passive points as cct input (x y z per line).
void WriteProject(const std::string& directory) {
    const double gon = 3.14159265358979323846 / 200.0;
    double r[3][3];
    Rotation(2.4e-3 * gon, -1.7e-3 * gon, 6.3e-3 * gon, r);
    const double scale = 1.0 + 4.2e-6;
    const double shift[3] = {0.412, -0.873, 0.156};
    std::mt19937 random(42);
    std::uniform_real_distribution<double> plane(0.0, 5000.0);
    std::uniform_real_distribution<double> height(400.0, 600.0);
    std::normal_distribution<double> noise(0.0, 0.002);

    std::FILE* active = std::fopen((directory + "/site.ACT").c_str(), "w");
    std::FILE* passive = std::fopen((directory + "/site.PAS").c_str(), "w");
    std::FILE* cct = std::fopen((directory + "/points.txt").c_str(), "w");
    std::fprintf(active, "Whole-run benchmark, 10 common points\n0.050\n*OLOC\n\n");
    std::fprintf(passive, "*OLOC\n");
    for (int i = 0; i < kCommon; ++i) {
        const double x[3] = {plane(random), plane(random), height(random)};
        double image[3];
        for (int k = 0; k < 3; ++k) {
            image[k] = shift[k] + scale * (r[k][0] * x[0] + r[k][1] * x[1] + r[k][2] * x[2]) +
                       noise(random);
        }
        std::fprintf(active, "C%d %.4f %.4f %.4f\n", i + 1, image[0], image[1], image[2]);
        std::fprintf(passive, "C%d %.4f %.4f %.4f\n", i + 1, x[0], x[1], x[2]);
    }
    for (int i = 0; i < kPassive; ++i) {
        const double x = plane(random), y = plane(random), z = height(random);
        std::fprintf(passive, "Q%d %.4f %.4f %.4f $ 9 bolt\n", i + 1, x, y, z);
        std::fprintf(cct, "%.4f %.4f %.4f\n", x, y, z);
    }
    std::fclose(active);
    std::fclose(passive);
    std::fclose(cct);
    std::FILE* project = std::fopen((directory + "/project.nam").c_str(), "w");
    std::fprintf(project, "site\nACT\nsite\nPAS\n");
    std::fclose(project);
}

} // namespace

int main() {
#ifndef KELVO_PROGRAM
    std::printf("wholerun: the program is not built; nothing to measure\n");
    return 0;
#else
    char pattern[] = "/tmp/kelvo-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("wholerun: mkdtemp");
        return 1;
    }
    const std::string directory = pattern;
    WriteProject(directory);
    std::printf("project: %d common points, %d passive points to carry over (%.1f MB passive "
                "file)\n",
                kCommon, kPassive, static_cast<double>(FileSize(directory + "/site.PAS")) / 1e6);

    const std::vector<std::string> kelvoArguments = {KELVO_PROGRAM, "project.nam"};
    // The same kind of transformation: rotations in arc seconds, scale in ppm.
    const std::vector<std::string> cctArguments = {
        "cct",        "-o",         "cct-points.txt", "+proj=helmert",
        "+x=0.412",   "+y=-0.873",  "+z=0.156",       "+rx=7.776",
        "+ry=-5.508", "+rz=20.412", "+s=4.2",         "+convention=coordinate_frame",
        "points.txt"};
    TProcessRun kelvo;
    TProcessRun cct;
    for (int round = 0; round < kRounds; ++round) {
        const TProcessRun k = Run(directory, kelvoArguments, "kelvo.out", "kelvo.err");
        if (!k.ran) {
            std::printf("wholerun: the program could not be started\n");
            return 1;
        }
        Keep(kelvo, k);
        Keep(cct, Run(directory, cctArguments, "cct.out", "cct.err"));
    }
    if (kelvo.status != 0 || FileSize(directory + "/site.COO") == 0) {
        std::printf("wholerun: the program ended with exit code %d and did not write all result "
                    "files; the figures below cover what it did\n",
                    kelvo.status);
    }
    std::printf("kelvo:  %8.3f s  peak memory %7.1f MB  = %6.1f bytes per passive point"
                "  (KLV %.1f MB, PUN %.1f MB, COO %.1f MB)\n",
                kelvo.seconds, static_cast<double>(kelvo.peakBytes) / 1e6,
                static_cast<double>(kelvo.peakBytes) / kPassive,
                static_cast<double>(FileSize(directory + "/site.KLV")) / 1e6,
                static_cast<double>(FileSize(directory + "/site.PUN")) / 1e6,
                static_cast<double>(FileSize(directory + "/site.COO")) / 1e6);
    if (!cct.ran || cct.status != 0) {
        std::printf("cct:    not available (install Debian's proj-bin); no baseline\n");
    } else {
        std::printf("cct:    %8.3f s  peak memory %7.1f MB  = %6.1f bytes per point\n", cct.seconds,
                    static_cast<double>(cct.peakBytes) / 1e6,
                    static_cast<double>(cct.peakBytes) / kPassive);
        std::printf(
            "ratio kelvo / cct (wall time, fastest of %d each): %.2f  (goal: at most 1.0)\n",
            kRounds, kelvo.seconds / cct.seconds);
    }
    std::printf("memory per passive point: %.1f bytes  (goal: at most 600)\n",
                static_cast<double>(kelvo.peakBytes) / kPassive);
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    return 0;
#endif
}
