// What the benchmarks that run the program as a process of its own share: running it with
// its wall time, processor time and peak memory, keeping the best of several runs, file
// sizes, and the program's rotation matrix for generating points.
#ifndef KELVO_BENCH_BENCHPROCESS_H
#define KELVO_BENCH_BENCHPROCESS_H

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct TProcessRun {
    bool ran = false;
    int status = -1;
    double seconds = 0.0;
    double userSeconds = 0.0;   // processor time of the process in user mode
    double systemSeconds = 0.0; // and in the kernel for it
    long peakBytes = 0;
};

// Runs the program with the arguments in the directory, standard output and error going to
// the named files there; waits for it and returns its wall time, processor time and peak memory.
// The pages the runs before have left to write go to the disk first (sync), so that no run pays
// for the one before it.
TProcessRun Run(const std::string& directory, const std::vector<std::string>& arguments,
                const std::string& out, const std::string& err) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    TProcessRun run;
    std::fflush(stdout); // or the child would write what is still buffered once more
    sync();
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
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
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.ran = run.status != 127 && run.status != 126;
    run.peakBytes = usage.ru_maxrss * 1024L; // kilobytes on Linux
    run.userSeconds = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
    run.systemSeconds = static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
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

} // namespace

#endif
