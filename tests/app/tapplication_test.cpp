#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "tapplication.h"
#include "tmainrun.h"
#include "ttempdirectory.h"

namespace kelvo {
namespace {

const std::string kStart = "Kelvo is starting.....\n";
const std::string kEnd = "Kelvo Completed.....\n";
const std::string kInvalidProject = "Invalid Project File\n";
const std::string kInvalidInputs = "Invalid Active or Passive File specified in Project File\n";

using testing::RunMain;
using TRun = testing::TMainRun;

// Project files and what the run makes of them. The active file has a faulty record, so a
// run that finds both input files ends reading it (result 3).
TEST(TApplicationTest, ReadsTheProjectFileAndChecksTheInputFiles) {
    TTempDirectory directory;
    const std::string site = directory / "site";
    directory.Write("site.ACT", "Title\n0.05\nP1\n");
    directory.Write("site.PAS", "P1 1 2 3\n");
    std::filesystem::create_directory(directory / "folder.ACT");
    // A first line of 300 characters whose first 256 name an active file.
    const std::string longStem = site + std::string(256 - site.size(), 'a');
    directory.Write(std::filesystem::path(longStem).filename().string() + ".ACT",
                    "Title\n0.05\nP1\n");

    const std::string readingFailed =
        "Error reading the active file: \nline number 3 : No coordinates to read\n";
    struct TCase {
        const char* what;
        std::string projectFile; // empty: none is written
        int result;
        std::string messages;
    };
    const std::vector<TCase> cases = {
        {"no project file", "", 1, kInvalidProject},
        {"four lines", site + "\nACT\n" + site + "\nPAS\n", 3, readingFailed},
        {"CRLF line ends", site + "\r\nACT\r\n" + site + "\r\nPAS\r\n", 3, readingFailed},
        {"no line end at the end", site + "\nACT\n" + site + "\nPAS", 3, readingFailed},
        {"lines after the fourth are not read", site + "\nACT\n" + site + "\nPAS\nx\ny\n", 3,
         readingFailed},
        {"an over-long line keeps its first 256 characters",
         longStem + std::string(44, 'b') + "\nACT\n" + site + "\nPAS\n", 3, readingFailed},
        {"two lines only", site + "\nACT\n", 1, kInvalidInputs},
        {"an empty project file", "\n", 1, kInvalidInputs},
        {"a missing passive file", site + "\nACT\n" + site + "\nXYZ\n", 1, kInvalidInputs},
        {"a directory as active file", directory / "folder" + "\nACT\n" + site + "\nPAS\n", 1,
         kInvalidInputs},
        {"extension with blanks", site + "\nACT \n" + site + "\nPAS\n", 1, kInvalidInputs},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string projectFile = directory / "project.nam";
        std::filesystem::remove(projectFile);
        if (!c.projectFile.empty()) {
            directory.Write("project.nam", c.projectFile);
        }
        const TRun run = RunMain({projectFile});
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.out, kStart + c.messages + kEnd);
        EXPECT_EQ(run.err, "");
    }

    const TRun folder = RunMain({directory.Path()});
    EXPECT_EQ(folder.result, 1) << "a directory is no project file";
    EXPECT_EQ(folder.out, kStart + kInvalidProject + kEnd);
}

TEST(TApplicationTest, DerivesTheOutputNamesFromTheActiveFile) {
    EXPECT_EQ(TApplication::OutputName("c:\\data\\site.ACT", "KLV"), "c:\\data\\site.KLV");
    EXPECT_EQ(TApplication::OutputName("/data/site.act", "PUN"), "/data/site.PUN");
    EXPECT_EQ(TApplication::OutputName("c:\\x\\a.dat1", "KLV"), "c:\\x\\a.dKLV");
    EXPECT_EQ(TApplication::OutputName("abc", "COO"), "COO");
    EXPECT_EQ(TApplication::OutputName("ab", "KLV"), "abKLV");
}

TEST(TApplicationTest, AResultFileThatCannotBeWrittenEndsWithCodeFive) {
    TTempDirectory directory;
    const std::string site = directory / "site";
    directory.Write("site.ACT", "Title\n0.05\nP1 1 2 3\nP2 2 3 4\nP3 5 1 2\n");
    directory.Write("site.PAS", "P1 1 2 3\nP2 2 3 4\nP3 5 1 2\n");
    std::filesystem::create_directory(directory / "site.KLV");
    const std::string projectFile =
        directory.Write("project.nam", site + "\nACT\n" + site + "\nPAS\n");

    const TRun run = RunMain({projectFile});
    EXPECT_EQ(run.result, 5);
    EXPECT_EQ(run.out, kStart + kEnd);
    EXPECT_EQ(run.err,
              "Error : cannot write the output file \"" + site + ".KLV\": Is a directory\n");
    EXPECT_FALSE(std::filesystem::exists(site + ".PUN"));
    EXPECT_FALSE(std::filesystem::exists(site + ".COO"));
}

TEST(TApplicationTest, APointTooFarFromTheSiteIsReportedInTheErrorReport) {
    TTempDirectory directory;
    const std::string site = directory / "site";
    directory.Write("site.ACT", "Title\n0.05\n*DUV\nP1 600000 200000 400\nP2 600100 200000 400\n"
                                "P3 600000 200100 400\nFar 1e7 200000 400\n");
    directory.Write("site.PAS", "*OLOC\nP1 0 0 0\nP2 100 0 0\nP3 0 100 0\nFar 5 5 5\n");
    const std::string projectFile =
        directory.Write("project.nam", site + "\nACT\n" + site + "\nPAS\n");

    const TRun run = RunMain({projectFile});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.out, kStart + kEnd);
    EXPECT_EQ(run.err, "");
    const std::string listing = TTempDirectory::Read(site + ".KLV");
    EXPECT_NE(listing.find("Point Far: incorrect value (position too far from the site for the "
                           "projection frame)\n"),
              std::string::npos)
        << listing;
    EXPECT_EQ(directory.Entries(),
              (std::set<std::string>{"project.nam", "site.ACT", "site.KLV", "site.PAS"}));
}

#ifdef KELVO_PROGRAM

struct TProgramRun {
    int result;
    std::string out;
    std::string err;
};

// Runs the installed form of the program in the directory with the arguments (each quoted
// for the shell).
TProgramRun RunProgram(const TTempDirectory& directory, const std::string& arguments) {
    const std::string command = "cd '" + directory.Path() + "' && '" KELVO_PROGRAM "' " +
                                arguments + " >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    TProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                    TTempDirectory::Read(directory / "stdout.txt"),
                    TTempDirectory::Read(directory / "stderr.txt")};
    std::filesystem::remove(directory / "stdout.txt");
    std::filesystem::remove(directory / "stderr.txt");
    return run;
}

TEST(TProgramTest, ReadsTheFixedProjectFileOfTheCurrentDirectoryByDefault) {
    TTempDirectory directory;
    TProgramRun run = RunProgram(directory, "");
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.out, kStart + kInvalidProject + kEnd);

    directory.Write("c:\\temp\\file.nam", "site\nACT\nsite\nPAS\n");
    directory.Write("site.ACT", "Title\n0.05\n*PREC 3 x\nP1 1 2 3\n");
    directory.Write("site.PAS", "P1 1 2 3\n");
    run = RunProgram(directory, "");
    EXPECT_EQ(run.result, 3);
    EXPECT_EQ(run.out, kStart +
                           "Error reading the active file: \n"
                           "Line Number 3 : Warning : Too many characters on a line\n" +
                           kEnd);
    EXPECT_EQ(run.err, "");

    directory.Write("other.nam", "site\nACT\nmissing\nPAS\n");
    run = RunProgram(directory, "other.nam");
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.out, kStart + kInvalidInputs + kEnd);
}

TEST(TProgramTest, AnswersHelpVersionAndWrongCommandLinesWithoutRunning) {
    TTempDirectory directory;
    struct TCase {
        std::string arguments;
        int result;
        std::string outStart; // the start of standard output
        std::string errStart; // the start of standard error
    };
    for (const TCase& c : {TCase{"--help", 0, "Usage: kelvo [--json] [--plot] [--] [PROJECT_FILE]", ""},
                           TCase{"--version", 0, std::string("kelvo ") + KELVO_VERSION + "\n", ""},
                           TCase{"--verbose", 64, "", "kelvo: unknown option '--verbose'\nUsage:"},
                           TCase{"a.nam b.nam", 64, "", "kelvo: more than one project file"}}) {
        SCOPED_TRACE(c.arguments);
        const TProgramRun run = RunProgram(directory, c.arguments);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.out.substr(0, c.outStart.size()), c.outStart);
        EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart);
        EXPECT_EQ(run.out.find("Kelvo is starting"), std::string::npos);
        EXPECT_EQ(c.result == 0, run.err.empty());
    }
    EXPECT_EQ(directory.Entries(), std::set<std::string>{}) << "nothing is written";
}

#endif

} // namespace
} // namespace kelvo
