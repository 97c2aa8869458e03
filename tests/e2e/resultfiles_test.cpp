// The result files of a run as one set, end to end through the built program: all of the set
// or none of it replaced, no temporary file after a signal, the same files for any number of
// threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/results/tlockholder.h"
#include "app/tmainrun.h"
#include "app/ttempdirectory.h"
#include "examplefiles.h"

namespace kelvo {
namespace {

using testing::RunMain;

const char* const kResultExtensions[] = {"KLV", "PUN", "COO", "json", "svg"};

// A project in the directory: `common` common points whose new coordinates are the old ones
// moved by (1000, 2000, 100) with a few millimetres of noise, and `carried` points to carry
// over. With `faults`, a faulty record (a coordinate that is no number) is put on the first
// line that starts at or after each multiple of 256 KiB of the passive file: at the borders
// of the parts the reader reads on worker threads. Returns the number of faulty records.
int WriteProject(const TTempDirectory& directory, int common, int carried, bool faults = false) {
    int faulty = 0;
    std::string active = "Site of many points\n0.05\n";
    std::string passive;
    for (int i = 0; i < common; ++i) {
        const double x = 100.0 * (i % 7) + 3.0 * i;
        const double y = 80.0 * (i % 5) + 2.0 * i;
        const double z = 10.0 * (i % 3);
        const double noise = 0.001 * ((i * 7) % 5 - 2);
        char line[160];
        std::snprintf(line, sizeof line, "C%d %.4f %.4f %.4f\n", i, x + 1000.0 + noise,
                      y + 2000.0 - noise, z + 100.0 + noise);
        active += line;
        std::snprintf(line, sizeof line, "C%d %.4f %.4f %.4f\n", i, x, y, z);
        passive += line;
    }
    std::size_t nextBorder = std::size_t(1) << 18;
    for (int i = 0; i < carried; ++i) {
        char line[160];
        if (faults && passive.size() >= nextBorder) {
            std::snprintf(line, sizeof line, "F%d 1.0 abc 2.0\n", i);
            nextBorder += std::size_t(1) << 18;
            ++faulty;
        } else {
            std::snprintf(line, sizeof line, "P%d %.4f %.4f %.4f\n", i, 0.37 * (i % 1000),
                          0.53 * (i / 1000), 0.01 * (i % 17));
        }
        passive += line;
    }
    directory.Write("site.ACT", active);
    directory.Write("site.PAS", passive);
    directory.Write("project.nam", directory / "site" + "\nACT\n" + directory / "site" + "\nPAS\n");
    return faulty;
}

// Writes "old <extension>" into each result file, as an earlier run would have left them.
void WriteEarlierResults(const TTempDirectory& directory) {
    for (const char* extension : kResultExtensions) {
        directory.Write(std::string("site.") + extension, std::string("old ") + extension + "\n");
    }
}

std::vector<std::string> ResultContents(const TTempDirectory& directory) {
    std::vector<std::string> contents;
    for (const char* extension : kResultExtensions) {
        const std::string name = directory / (std::string("site.") + extension);
        contents.push_back(std::filesystem::is_directory(name)
                               ? "<directory>"
                               : testing::WithoutDate(TTempDirectory::Read(name)));
    }
    return contents;
}

const std::set<std::string> kEveryFile = {"project.nam", "site.ACT", "site.PAS",  "site.KLV",
                                          "site.PUN",    "site.COO", "site.json", "site.svg"};

// --threads 1, 2 and 3 give byte-identical result files, messages and warnings, also when
// faulty records lie at the borders of the parts read on worker threads.
TEST(ResultFiles, AreTheSameForAnyNumberOfThreads) {
    for (const bool faults : {false, true}) {
        SCOPED_TRACE(faults ? "faults at the part borders" : "no faults");
        TTempDirectory directory;
        const int faulty = WriteProject(directory, 40, 30000, faults);
        std::vector<std::string> first;
        for (const char* threads : {"1", "2", "3"}) {
            SCOPED_TRACE(threads);
            for (const char* extension : kResultExtensions) {
                std::filesystem::remove(directory / (std::string("site.") + extension));
            }
            const testing::TMainRun run =
                RunMain({"--json", "--plot", "--threads", threads, directory / "project.nam"});
            EXPECT_EQ(run.result, faults ? 1 : 0) << run.out;
            std::vector<std::string> outcome = ResultContents(directory);
            outcome.push_back(run.out);
            outcome.push_back(run.err);
            if (faults) {
                // The start and end lines, the heading, and two messages a faulty record.
                EXPECT_GE(faulty, 3);
                EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3 + 2 * faulty)
                    << run.out;
            }
            if (first.empty()) {
                first = outcome;
                continue;
            }
            // Compared file by file, without a diff of megabytes.
            for (std::size_t i = 0; i < outcome.size(); ++i) {
                EXPECT_TRUE(outcome[i] == first[i])
                    << (i < 5 ? std::string("site.") + kResultExtensions[i]
                              : std::string(i == 5 ? "standard output" : "standard error"))
                    << " differs from the run on one thread";
            }
        }
    }
}

// Sets or clears the immutable flag of a file; false where the file system or the user
// cannot.
bool SetImmutable(const std::string& name, bool immutable) {
    const int descriptor = open(name.c_str(), O_RDONLY);
    if (descriptor < 0) {
        return false;
    }
    int flags = 0;
    bool done = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(descriptor);
    return done;
}

// A result file that cannot be replaced (immutable) or written (a directory of its name),
// the report and the plot included: the run stops with code 5 before anything is replaced,
// and the message names the first such file with the system's reason.
TEST(ResultFiles, AreAllKeptWhenOneCannotBeReplaced) {
    struct TCase {
        const char* extension;
        bool directory; // a directory of that name; otherwise an immutable file
    };
    for (const TCase& c :
         {TCase{"PUN", false}, TCase{"COO", true}, TCase{"json", true}, TCase{"svg", false}}) {
        SCOPED_TRACE(c.extension);
        TTempDirectory directory;
        WriteProject(directory, 12, 20);
        WriteEarlierResults(directory);
        const std::string blocked = directory / (std::string("site.") + c.extension);
        std::string reason = "Is a directory";
        if (c.directory) {
            std::filesystem::remove(blocked);
            std::filesystem::create_directory(blocked);
        } else if (!SetImmutable(blocked, true)) {
            GTEST_SKIP() << "this file system or user cannot make a file immutable";
        } else {
            reason = "Operation not permitted";
        }
        const std::vector<std::string> before = ResultContents(directory);
        const testing::TMainRun run = RunMain({"--json", "--plot", directory / "project.nam"});
        if (!c.directory) {
            SetImmutable(blocked, false);
        }
        EXPECT_EQ(run.result, 5);
        EXPECT_EQ(run.err,
                  "Error : cannot write the output file \"" + blocked + "\": " + reason + "\n");
        EXPECT_EQ(ResultContents(directory), before);
        EXPECT_EQ(directory.Entries(), kEveryFile);
    }
}

// The distributed coordinates file (--distribute) belongs to the set: written with the others,
// and a directory of its name stops the run before any earlier result is replaced.
TEST(ResultFiles, TakeTheDistributedFileIntoTheSet) {
    TTempDirectory directory;
    WriteProject(directory, 12, 20);
    WriteEarlierResults(directory);
    const std::string distributed = directory / "site.CDR";
    std::filesystem::create_directory(distributed);
    const std::vector<std::string> before = ResultContents(directory);
    testing::TMainRun run =
        RunMain({"--json", "--plot", "--distribute", "idw", directory / "project.nam"});
    EXPECT_EQ(run.result, 5);
    EXPECT_EQ(run.err,
              "Error : cannot write the output file \"" + distributed + "\": Is a directory\n");
    EXPECT_EQ(ResultContents(directory), before);

    std::filesystem::remove(distributed);
    run = RunMain({"--distribute", "multiquadric", directory / "project.nam"});
    EXPECT_EQ(run.result, 0) << run.out << run.err;
    const std::string text = TTempDirectory::Read(distributed);
    EXPECT_NE(text.find(" P19 "), std::string::npos) << text;
}

// A result file that is a symbolic link: the file it leads to gets the new results, the link
// stays.
TEST(ResultFiles, FollowALinkAndKeepIt) {
    TTempDirectory directory;
    TTempDirectory elsewhere;
    WriteProject(directory, 12, 20);
    const std::string target = elsewhere.Write("coordinates.txt", "old\n");
    std::filesystem::create_symlink(target, directory / "site.COO");
    const testing::TMainRun run = RunMain({directory / "project.nam"});
    EXPECT_EQ(run.result, 0) << run.out << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink(directory / "site.COO"));
    EXPECT_NE(TTempDirectory::Read(target).find("P19"), std::string::npos);
    EXPECT_EQ(elsewhere.Entries(), std::set<std::string>{"coordinates.txt"});
}

// A process id that no longer runs: a child's that has ended.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}

// The size and time of last change of a file as a journal records them.
std::string IdentityOf(const std::string& name) {
    struct stat status {};
    stat(name.c_str(), &status);
    return std::to_string(status.st_size) + " " + std::to_string(status.st_mtim.tv_sec) + " " +
           std::to_string(status.st_mtim.tv_nsec);
}

// What runs killed outright left beside the active file is cleared up by the next run, with
// a warning each: a temporary file, a commit of result files cut half-way (its journal
// names site.KLV, already replaced, and site.PUN, not yet: the earlier site.KLV is put
// back), and a journal that names a file outside the folder, which is left in place and
// touches nothing.
TEST(ResultFiles, LeftoversOfKilledRunsAreClearedByTheNextRun) {
    TTempDirectory directory;
    TTempDirectory elsewhere;
    WriteProject(directory, 12, 20);
    // A faulty passive file: the run writes nothing.
    std::ofstream(directory / "site.PAS", std::ios::app) << "F 1.0 abc 2.0\n";
    const std::string dead = std::to_string(EndedProcess());
    const std::string tag = ".kelvo-" + dead;
    // The killed commit's temporary file of site.PUN, and one of a file it was writing.
    const std::string temporary = directory / (".site.PUN" + tag + ".Ab12Cd");
    directory.Write(".site.PUN" + tag + ".Ab12Cd", "half a punch file");
    const std::string stray = directory.Write(".site.svg" + tag + ".Qq1Ww2", "half a plot");
    const std::string earlier = directory.Write(".site.KLV" + tag + ".old", "old listing\n");
    directory.Write("site.KLV", "new listing of the killed run\n");
    directory.Write("site.PUN", "old punch\n");
    const auto field = [](const std::string& text) {
        return std::to_string(text.size()) + " " + text + "\n";
    };
    directory.Write(tag + ".commit",
                    "kelvo result set 2\n" + field("kelvo-" + dead + " 1") + field("site.KLV") +
                        field(".site.KLV" + tag + ".Zz9Yy8") + field(".site.KLV" + tag + ".old") +
                        field(IdentityOf(directory / "site.KLV")) + field(IdentityOf(earlier)) +
                        field("site.PUN") + field(".site.PUN" + tag + ".Ab12Cd") + field("") +
                        field(IdentityOf(temporary)) + field("") + "end\n");
    const std::string sentinel = elsewhere.Write("site.KLV", "the user's own file\n");
    const std::string planted = "999999937";
    directory.Write(".kelvo-" + planted + ".commit",
                    "kelvo result set 2\n" + field("kelvo-" + planted + " 1") + field(sentinel) +
                        field(".x.kelvo-" + planted + ".a1B2c3") + field("") + field("1 2 3") +
                        field("") + "end\n");
    chmod((directory / (".kelvo-" + planted + ".commit")).c_str(), 0600);
    chmod((directory / (tag + ".commit")).c_str(), 0600);

    const testing::TMainRun run = RunMain({directory / "project.nam"});
    EXPECT_EQ(run.result, 1);
    const std::vector<std::string> lines = testing::Lines(run.err);
    ASSERT_EQ(lines.size(), 3U) << run.err;
    // The journals in the order the folder lists them.
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.begin() + 2),
              (std::set<std::string>{
                  "Warning : an interrupted run (process " + dead +
                      ") had replaced 1 of 2 result files: the files are as before that run "
                      "(site.KLV put back)",
                  "Warning : the journal \"" + directory / (".kelvo-" + planted + ".commit") +
                      "\" of an interrupted run (process " + planted + ") names \"" + sentinel +
                      "\", which is no file of a set of result files of its folder: it was left "
                      "in place and nothing was changed for it"}));
    EXPECT_EQ(lines[2],
              "Warning : removed the temporary files that interrupted runs left: " + stray);
    EXPECT_EQ(TTempDirectory::Read(directory / "site.KLV"), "old listing\n");
    EXPECT_EQ(TTempDirectory::Read(directory / "site.PUN"), "old punch\n");
    EXPECT_EQ(TTempDirectory::Read(sentinel), "the user's own file\n");
    EXPECT_EQ(directory.Entries(),
              (std::set<std::string>{"project.nam", "site.ACT", "site.PAS", "site.KLV", "site.PUN",
                                     ".kelvo-" + planted + ".commit"}));
}

// Two runs in one folder: while another process replaces the folder's result files (it
// holds their lock), a run waits, then ends with code 5 and a message that names it, and
// changes nothing; at its start, too, when it finds leftovers of a killed run to clear.
TEST(ResultFiles, ASecondRunWaitsForTheLockThenChangesNothing) {
    for (const bool leftovers : {false, true}) {
        SCOPED_TRACE(leftovers ? "leftovers to clear" : "no leftovers");
        TTempDirectory directory;
        WriteProject(directory, 12, 20);
        WriteEarlierResults(directory);
        if (leftovers) {
            directory.Write(".site.PUN.kelvo-" + std::to_string(EndedProcess()) + ".Ab12Cd", "");
        }
        const std::set<std::string> entries = directory.Entries();
        const std::vector<std::string> before = ResultContents(directory);
        testing::TLockHolder holder(directory.Path(), std::chrono::milliseconds(200));
        ASSERT_TRUE(holder.IsHolding());
        const testing::TMainRun run = RunMain({"--json", "--plot", directory / "project.nam"});
        const pid_t pid = holder.Pid();
        holder.Release();
        EXPECT_EQ(run.result, 5);
        const std::string message = "another run (process " + std::to_string(pid) +
                                    ") is replacing the result files in \"" + directory.Path() +
                                    "/\" and held their lock \"" + directory.Path() +
                                    "/.kelvo.lock\" for 1 s: nothing was changed; run again once "
                                    "it has ended\n";
        EXPECT_EQ(run.err, leftovers ? "Error : " + message
                                     : "Error : cannot write the output file \"" +
                                           directory / "site.KLV" + "\": " + message);
        EXPECT_EQ(ResultContents(directory), before);
        std::filesystem::remove(directory / ".kelvo.lock");
        EXPECT_EQ(directory.Entries(), entries);
    }
}

#ifdef KELVO_PROGRAM
// SIGINT, SIGTERM and SIGHUP while the result files are written: the run ends with 128 + the
// signal's number, no temporary file stays, and the earlier results are as they were.
TEST(ResultFiles, ASignalWhileWritingLeavesNoTemporaryFile) {
    TTempDirectory directory;
    WriteProject(directory, 40, 300000);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        WriteEarlierResults(directory);
        const std::vector<std::string> before = ResultContents(directory);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string project = directory / "project.nam";
            execl(KELVO_PROGRAM, KELVO_PROGRAM, "--json", "--plot", project.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // Wait for the run's temporary files: it is writing.
        const std::string tag = ".kelvo-" + std::to_string(child) + ".";
        bool writing = false;
        int status = 0;
        bool ended = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (!writing && !ended && std::chrono::steady_clock::now() < deadline) {
            for (const std::string& name : directory.Entries()) {
                writing = writing || name.find(tag) != std::string::npos;
            }
            ended = waitpid(child, &status, WNOHANG) == child;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(writing) << "the run ended before it wrote";
        kill(child, signal);
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(ResultContents(directory), before);
        EXPECT_EQ(directory.Entries(), kEveryFile);
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Out of memory (a run of many points under a small address-space limit, as `ulimit -v`
// sets): the run ends with a line that says so and exit code 70, its temporary files are
// removed, the earlier results stay. (The sanitizers reserve more address space than any
// such limit allows.)
TEST(ResultFiles, OutOfMemoryEndsTheRunWithAMessageAndCleansUp) {
    TTempDirectory directory;
    WriteProject(directory, 12, 300000);
    WriteEarlierResults(directory);
    const std::vector<std::string> before = ResultContents(directory);
    const std::string errors = directory / "errors.txt";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{80 << 20, 80 << 20};
        setrlimit(RLIMIT_AS, &limit);
        const int null = open("/dev/null", O_WRONLY);
        const int error = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(null, 1);
        dup2(error, 2);
        const std::string project = directory / "project.nam";
        execl(KELVO_PROGRAM, KELVO_PROGRAM, "--threads", "1", "--json", "--plot", project.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 70);
    EXPECT_EQ(TTempDirectory::Read(errors),
              "kelvo: the run cannot go on: out of memory; its temporary files were removed and "
              "the earlier result files are as they were\n");
    std::filesystem::remove(errors);
    EXPECT_EQ(ResultContents(directory), before);
    EXPECT_EQ(directory.Entries(), kEveryFile);
}
#endif
#endif

} // namespace
} // namespace kelvo
