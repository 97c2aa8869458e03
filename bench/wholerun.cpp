// The whole run of the program as a user starts it: a "*OLOC" project of 10 common points and
// 1,000,000 passive points to carry over, read, estimated and written to the three result
// files. Measured: wall time and peak resident memory of the program's process (wait4's
// rusage), and the memory per passive point.
//
// Two baselines run on the same points in the same run, each as a process of its own:
// - PROJ's cct applying a Helmert transformation of the same kind (7 parameters, coordinate
//   frame convention), reading a text file of x, y, z and writing one of the results. cct
//   comes with Debian's proj-bin, which scripts/bench.sh installs when missing.
// - The floor: this program itself (option --floor) reading the passive file with
//   std::from_chars and writing the same three files' worth of numbers (the listing's and
//   the punch file's rows of name and coordinates, the coordinates file's records) with
//   std::to_chars, in a plain loop on one thread. It is what reading and writing the text
//   costs at the least on this machine.
//
// Each side runs three times, alternating, and its fastest run counts (on a shared machine
// single runs vary by a third); the peak memory is the largest of the three.
//
// Goals: the program's wall time at most 1.0 times cct's; at most 300 bytes of peak memory
// per passive point; 10,000,000 points within 11 times the time of 1,000,000 and within the
// same bytes per point.
//
//   bench_wholerun [--points=N] [--keep=DIR] [--project=DIR]
//     --points=N    N passive points instead of 1,000,000
//     --keep=DIR    the project and the results of the last runs in DIR (created), kept
//     --project=DIR writes the project into DIR (created) and stops: for comparing the
//                   program's results before and after a change
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "benchprocess.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCommon = 10;
constexpr long kDefaultPassive = 1000000;
constexpr int kRounds = 3;

// The transformation the project's points follow (old into new system) and that cct and the
// floor apply: rotations in gon, translations in metres, scale.
constexpr double kOmegaGon = 2.4e-3;
constexpr double kPhiGon = -1.7e-3;
constexpr double kKappaGon = 6.3e-3;
constexpr double kScale = 1.0 + 4.2e-6;
constexpr double kShift[3] = {0.412, -0.873, 0.156};

// Writes the project: the active file with the 10 common points in the new system, the
// passive file with them and the points to carry over in the old system, the project file,
// and the same passive points as cct input (x y z per line).
void WriteProject(const std::string& directory, long passivePoints) {
    const double gon = 3.14159265358979323846 / 200.0;
    double r[3][3];
    Rotation(kOmegaGon * gon, kPhiGon * gon, kKappaGon * gon, r);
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
            image[k] = kShift[k] + kScale * (r[k][0] * x[0] + r[k][1] * x[1] + r[k][2] * x[2]) +
                       noise(random);
        }
        std::fprintf(active, "C%d %.4f %.4f %.4f\n", i + 1, image[0], image[1], image[2]);
        std::fprintf(passive, "C%d %.4f %.4f %.4f\n", i + 1, x[0], x[1], x[2]);
    }
    for (long i = 0; i < passivePoints; ++i) {
        const double x = plane(random), y = plane(random), z = height(random);
        std::fprintf(passive, "Q%ld %.4f %.4f %.4f $ 9 bolt\n", i + 1, x, y, z);
        std::fprintf(cct, "%.4f %.4f %.4f\n", x, y, z);
    }
    std::fclose(active);
    std::fclose(passive);
    std::fclose(cct);
    std::FILE* project = std::fopen((directory + "/project.nam").c_str(), "w");
    std::fprintf(project, "site\nACT\nsite\nPAS\n");
    std::fclose(project);
}

// The floor's record of one passive point.
struct TFloorPoint {
    std::string name;
    double c[3];
    int tagNumber;
    double tagValue;
};

// Output in blocks of 64 KiB, formatted with std::to_chars.
class TFloorOutput {
public:
    explicit TFloorOutput(const std::string& path)
        : fFile(std::fopen(path.c_str(), "wb")), fBlock(kBlock) {}
    ~TFloorOutput() {
        Drain();
        if (fFile != nullptr) {
            std::fclose(fFile);
        }
    }
    bool IsOpen() const { return fFile != nullptr; }
    // Room for one line of at most this many characters.
    void Reserve(std::size_t length) {
        if (fUsed + length > kBlock) {
            Drain();
        }
    }
    void Text(const char* text, std::size_t length) {
        std::memcpy(fBlock.data() + fUsed, text, length);
        fUsed += length;
    }
    void Left(const std::string& text, std::size_t width) {
        Text(text.data(), text.size());
        Blanks(width > text.size() ? width - text.size() : 0);
    }
    void Fixed(double value, std::size_t width, int decimals) {
        char number[64];
        const char* last =
            std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, decimals)
                .ptr;
        const std::size_t length = static_cast<std::size_t>(last - number);
        Blanks(width > length ? width - length : 0);
        Text(number, length);
    }
    void Integer(int value, std::size_t width) {
        char number[16];
        const char* last = std::to_chars(number, number + sizeof number, value).ptr;
        const std::size_t length = static_cast<std::size_t>(last - number);
        Blanks(width > length ? width - length : 0);
        Text(number, length);
    }

private:
    static constexpr std::size_t kBlock = 1 << 16;
    void Blanks(std::size_t count) {
        std::memset(fBlock.data() + fUsed, ' ', count);
        fUsed += count;
    }
    void Drain() {
        if (fFile != nullptr && fUsed > 0) {
            std::fwrite(fBlock.data(), 1, fUsed, fFile);
        }
        fUsed = 0;
    }

    std::FILE* fFile;
    std::vector<char> fBlock;
    std::size_t fUsed = 0;
};

const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    return p;
}

// The floor, run in the project's directory: the passive file read with std::from_chars
// (keyword lines passed over; per record the name, three coordinates, the tag value and tag
// number), every point carried by the project's transformation, and three files written
// with std::to_chars: two tables of the name and the carried coordinates (the listing's and
// the punch file's rows: name in 7 columns, two blanks, 14 columns and 5 decimals each) and
// the coordinates file's records (name in 13, coordinates in 11 with 5 decimals, tag number
// in 6, three differences in 7 with 2 decimals, tag value in 11 with 5 decimals).
int RunFloor() {
    std::FILE* input = std::fopen("site.PAS", "rb");
    if (input == nullptr) {
        return 2;
    }
    std::string text;
    {
        char block[1 << 16];
        for (std::size_t got; (got = std::fread(block, 1, sizeof block, input)) > 0;) {
            text.append(block, got);
        }
        std::fclose(input);
    }
    std::vector<TFloorPoint> points;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        p = SkipBlanks(p, end);
        const char* const last = std::find(p, end, '\n');
        if (p < last && *p != '*') {
            TFloorPoint point{};
            const char* name = p;
            while (p < last && *p != ' ' && *p != '\t') {
                ++p;
            }
            point.name.assign(name, p);
            for (double& c : point.c) {
                p = std::from_chars(SkipBlanks(p, last), last, c).ptr;
            }
            point.tagNumber = -1;
            point.tagValue = -1.0;
            p = SkipBlanks(p, last);
            if (p < last && *p == '$') {
                ++p;
                if (p < last && *p != ' ') {
                    p = std::from_chars(p, last, point.tagValue).ptr;
                }
                std::from_chars(SkipBlanks(p, last), last, point.tagNumber);
            }
            points.push_back(std::move(point));
        }
        p = last + 1;
    }

    const double gon = 3.14159265358979323846 / 200.0;
    double r[3][3];
    Rotation(kOmegaGon * gon, kPhiGon * gon, kKappaGon * gon, r);
    for (TFloorPoint& point : points) {
        const double x[3] = {point.c[0], point.c[1], point.c[2]};
        for (int k = 0; k < 3; ++k) {
            point.c[k] = kShift[k] + kScale * (r[k][0] * x[0] + r[k][1] * x[1] + r[k][2] * x[2]);
        }
    }

    for (const char* name : {"floor.KLV", "floor.PUN"}) {
        TFloorOutput table(name);
        if (!table.IsOpen()) {
            return 3;
        }
        for (const TFloorPoint& point : points) {
            table.Reserve(point.name.size() + 64);
            table.Left(point.name, 7);
            for (const double c : point.c) {
                table.Text("  ", 2);
                table.Fixed(c, 14, 5);
            }
            table.Text("\n", 1);
        }
    }
    TFloorOutput records("floor.COO");
    if (!records.IsOpen()) {
        return 3;
    }
    for (const TFloorPoint& point : points) {
        records.Reserve(point.name.size() + 128);
        records.Text(" ", 1);
        records.Left(point.name, 13);
        for (const double c : point.c) {
            records.Text(" ", 1);
            records.Fixed(c, 11, 5);
        }
        records.Text(" ", 1);
        records.Integer(point.tagNumber, 6);
        for (int k = 0; k < 3; ++k) {
            records.Text(" ", 1);
            records.Fixed(0.0, 7, 2);
        }
        records.Text(" ", 1);
        records.Fixed(point.tagValue, 11, 5);
        records.Text("\n", 1);
    }
    return 0;
}

const char* OptionValue(const char* argument, const char* option) {
    const std::size_t length = std::strlen(option);
    return std::strncmp(argument, option, length) == 0 ? argument + length : nullptr;
}

int Usage() {
    std::fprintf(stderr, "usage: bench_wholerun [--points=N] [--keep=DIR] [--project=DIR]\n");
    return 64;
}

} // namespace

int main(int argc, char** argv) {
#ifndef KELVO_PROGRAM
    (void)argc;
    (void)argv;
    std::printf("wholerun: the program is not built; nothing to measure\n");
    return 0;
#else
    long passivePoints = kDefaultPassive;
    std::string keep;
    std::string projectOnly;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--floor") == 0) {
            return RunFloor();
        }
        if (const char* value = OptionValue(argv[i], "--points=")) {
            char* last = nullptr;
            passivePoints = std::strtol(value, &last, 10);
            if (*value == '\0' || *last != '\0' || passivePoints < 1) {
                return Usage();
            }
        } else if (const char* value = OptionValue(argv[i], "--keep=")) {
            keep = value;
        } else if (const char* value = OptionValue(argv[i], "--project=")) {
            projectOnly = value;
        } else {
            return Usage();
        }
    }
    std::string directory;
    if (!projectOnly.empty() || !keep.empty()) {
        directory = projectOnly.empty() ? keep : projectOnly;
        std::error_code error;
        std::filesystem::create_directories(directory, error);
        if (error) {
            std::printf("wholerun: cannot create %s: %s\n", directory.c_str(),
                        error.message().c_str());
            return 1;
        }
    } else {
        char pattern[] = "/tmp/kelvo-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            std::perror("wholerun: mkdtemp");
            return 1;
        }
        directory = pattern;
    }
    WriteProject(directory, passivePoints);
    std::printf("project: %d common points, %ld passive points to carry over (%.1f MB passive "
                "file)\n",
                kCommon, passivePoints,
                static_cast<double>(FileSize(directory + "/site.PAS")) / 1e6);
    if (!projectOnly.empty()) {
        std::printf("project written into %s\n", projectOnly.c_str());
        return 0;
    }
    const double points = static_cast<double>(passivePoints);

    const std::vector<std::string> kelvoArguments = {KELVO_PROGRAM, "project.nam"};
    // The same kind of transformation: rotations in arc seconds, scale in ppm.
    const std::vector<std::string> cctArguments = {
        "cct",        "-o",         "cct-points.txt", "+proj=helmert",
        "+x=0.412",   "+y=-0.873",  "+z=0.156",       "+rx=7.776",
        "+ry=-5.508", "+rz=20.412", "+s=4.2",         "+convention=coordinate_frame",
        "points.txt"};
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::vector<std::string> floorArguments = {self, "--floor"};
    TProcessRun kelvo;
    TProcessRun cct;
    TProcessRun floor;
    for (int round = 0; round < kRounds; ++round) {
        const TProcessRun k = Run(directory, kelvoArguments, "kelvo.out", "kelvo.err");
        if (!k.ran) {
            std::printf("wholerun: the program could not be started\n");
            return 1;
        }
        Keep(kelvo, k);
        Keep(cct, Run(directory, cctArguments, "cct.out", "cct.err"));
        Keep(floor, Run(directory, floorArguments, "floor.out", "floor.err"));
    }
    if (kelvo.status != 0 || FileSize(directory + "/site.COO") == 0) {
        std::printf("wholerun: the program ended with exit code %d and did not write all result "
                    "files; the figures below cover what it did\n",
                    kelvo.status);
    }
    std::printf("kelvo:  %8.3f s  (processor %6.2f s user + %5.2f s system)  peak memory %7.1f MB"
                "  = %6.1f bytes per passive point  (KLV %.1f MB, PUN %.1f MB, COO %.1f MB)\n",
                kelvo.seconds, kelvo.userSeconds, kelvo.systemSeconds,
                static_cast<double>(kelvo.peakBytes) / 1e6,
                static_cast<double>(kelvo.peakBytes) / points,
                static_cast<double>(FileSize(directory + "/site.KLV")) / 1e6,
                static_cast<double>(FileSize(directory + "/site.PUN")) / 1e6,
                static_cast<double>(FileSize(directory + "/site.COO")) / 1e6);
    if (!cct.ran || cct.status != 0) {
        std::printf("cct:    not available (install Debian's proj-bin); no baseline\n");
    } else {
        std::printf(
            "cct:    %8.3f s  (processor %6.2f s user + %5.2f s system)  peak memory %7.1f MB"
            "  = %6.1f bytes per point\n",
            cct.seconds, cct.userSeconds, cct.systemSeconds,
            static_cast<double>(cct.peakBytes) / 1e6, static_cast<double>(cct.peakBytes) / points);
    }
    if (!floor.ran || floor.status != 0) {
        std::printf("floor:  failed (exit code %d); no floor\n", floor.status);
    } else {
        std::printf(
            "floor:  %8.3f s  (processor %6.2f s user + %5.2f s system)  peak memory %7.1f MB"
            "  = %6.1f bytes per point  (from_chars / to_chars in a plain loop, one thread)\n",
            floor.seconds, floor.userSeconds, floor.systemSeconds,
            static_cast<double>(floor.peakBytes) / 1e6,
            static_cast<double>(floor.peakBytes) / points);
    }
    if (cct.ran && cct.status == 0) {
        std::printf(
            "ratio kelvo / cct (wall time, fastest of %d each): %.2f  (goal: at most 1.0)\n",
            kRounds, kelvo.seconds / cct.seconds);
    }
    if (floor.ran && floor.status == 0) {
        std::printf("ratio kelvo / floor (wall time, fastest of %d each): %.2f\n", kRounds,
                    kelvo.seconds / floor.seconds);
    }
    std::printf("memory per passive point: %.1f bytes  (goal: at most 300)\n",
                static_cast<double>(kelvo.peakBytes) / points);
    if (keep.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    } else {
        std::printf("project and results kept in %s\n", keep.c_str());
    }
    return 0;
#endif
}
