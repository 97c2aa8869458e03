/*
 * Runs the program's main path through RunMain, with project and input files made in a temporary
 * directory, and checks the exit code and both output streams. The expected codes are 1 for a
 * refused or unreadable input, 3 for a faulty active file, 5 for a result file that cannot be
 * written and 6 for a failed computation. Every expected standard output is wrapped in the fixed
 * start and completion messages. Several tests compare the directory's entries before and after a
 * run to show what the run wrote. When KELVO_PROGRAM is defined, the installed program is also run
 * through the shell to check its default project file, help, version and usage errors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include "app/tmainrun.h"
#include "app/ttempdirectory.h"
#include "tapplication.h"

namespace kelvo {
namespace {

// Printed first and last on standard output by each run that gets past the command line, so each
// expectation below wraps a case's own messages in these two.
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
    // The inputs' path without extension. The project file gives the name and the extension on
    // separate lines, and the run joins them with a dot.
    const std::string site = directory / "site";
    // Its third line holds a name and no coordinates. A run that finds both input files therefore
    // fails there and ends with 3.
    directory.Write("site.ACT", "Title\n0.05\nP1\n");
    directory.Write("site.PAS", "P1 1 2 3\n");
    // A directory with an active file's name, so that an existing entry alone is not enough.
    std::filesystem::create_directory(directory / "folder.ACT");
    // Reading a FIFO waits for a writer and a device may never end: both are refused.
    ASSERT_EQ(mkfifo((directory / "fifo.PAS").c_str(), 0600), 0);
    // The checks follow the link and refuse the character device it points to.
    std::filesystem::create_symlink("/dev/zero", directory / "device.ACT");
    // Accepted, as the case "a link to a regular file is read" expects.
    std::filesystem::create_symlink(directory / "site.PAS", directory / "link.PAS");
    // A first line of 300 characters whose first 256 name an active file.
    const std::string longStem = site + std::string(256 - site.size(), 'a');
    // Write takes a name inside the directory, so only the file name of the padded stem is passed.
    directory.Write(std::filesystem::path(longStem).filename().string() + ".ACT",
                    "Title\n0.05\nP1\n");

    // What a run that reaches the faulty active record prints before it ends with 3.
    const std::string readingFailed =
        "Error reading the active file: \nline number 3 : No coordinates to read\n";
    struct TCase {
        const char* what;
        std::string projectFile; // empty: none is written
        int result;
        // Standard output between the start and completion messages.
        std::string messages;
        // On standard error: the refused file's name and the system's reason.
        std::string err = "";
    };
    // Builds the standard error line for an input that cannot be opened. For ("passive",
    // "D/site.XYZ", missing) it gives: kelvo: the passive file "D/site.XYZ" cannot be read: No
    // such file or directory.
    const auto refused = [](const std::string& what, const std::string& name,
                            const std::string& reason) {
        return "kelvo: the " + what + " file \"" + name + "\" cannot be read: " + reason + "\n";
    };
    const std::string missing = "No such file or directory";
    // Missing project lines read as the text "end of file". So two lines give the passive name
    // "end of file.end of file", and a single empty line gives the active name ".end of file". A
    // trailing blank stays part of the extension.
    const std::vector<TCase> cases = {
        {"no project file", "", 1, kInvalidProject,
         refused("project", directory / "project.nam", missing)},
        {"four lines", site + "\nACT\n" + site + "\nPAS\n", 3, readingFailed},
        {"CRLF line ends", site + "\r\nACT\r\n" + site + "\r\nPAS\r\n", 3, readingFailed},
        {"no line end at the end", site + "\nACT\n" + site + "\nPAS", 3, readingFailed},
        {"lines after the fourth are not read", site + "\nACT\n" + site + "\nPAS\nx\ny\n", 3,
         readingFailed},
        {"an over-long line keeps its first 256 characters",
         longStem + std::string(44, 'b') + "\nACT\n" + site + "\nPAS\n", 3, readingFailed},
        {"two lines only", site + "\nACT\n", 1, kInvalidInputs,
         refused("passive", "end of file.end of file", missing)},
        {"an empty project file", "\n", 1, kInvalidInputs,
         refused("active", ".end of file", missing) +
             refused("passive", "end of file.end of file", missing)},
        {"a missing passive file", site + "\nACT\n" + site + "\nXYZ\n", 1, kInvalidInputs,
         refused("passive", site + ".XYZ", missing)},
        {"a directory as active file", directory / "folder" + "\nACT\n" + site + "\nPAS\n", 1,
         kInvalidInputs, refused("active", directory / "folder.ACT", "Is a directory")},
        {"a FIFO as passive file", site + "\nACT\n" + directory / "fifo" + "\nPAS\n", 1,
         kInvalidInputs,
         refused("passive", directory / "fifo.PAS", "is a FIFO, not a regular file")},
        {"a link to a device as active file", directory / "device" + "\nACT\n" + site + "\nPAS\n",
         1, kInvalidInputs,
         refused("active", directory / "device.ACT", "is a character device, not a regular file")},
        {"a link to a regular file is read", site + "\nACT\n" + directory / "link" + "\nPAS\n", 3,
         readingFailed},
        {"extension with blanks", site + "\nACT \n" + site + "\nPAS\n", 1, kInvalidInputs,
         refused("active", site + ".ACT ", missing)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // One project path serves every case. Removing it first lets a case with an empty
        // projectFile run with no file at all.
        const std::string projectFile = directory / "project.nam";
        std::filesystem::remove(projectFile);
        if (!c.projectFile.empty()) {
            directory.Write("project.nam", c.projectFile);
        }
        // The run's exit code and both captured streams are compared whole.
        const TRun run = RunMain({projectFile});
        EXPECT_EQ(run.result, c.result);
        // A refused input adds its general message here; the file's own reason goes only to
        // standard error.
        EXPECT_EQ(run.out, kStart + c.messages + kEnd);
        EXPECT_EQ(run.err, c.err);
    }

    // An existing entry that is not a regular file is refused as project file: a directory, a
    // character device and a FIFO. The FIFO must be refused without waiting for a writer.
    for (const std::string& projectFile :
         {directory.Path(), std::string("/dev/zero"), directory / "fifo.PAS"}) {
        SCOPED_TRACE(projectFile);
        const TRun run = RunMain({projectFile});
        EXPECT_EQ(run.result, 1) << "only a regular file is a project file";
        EXPECT_EQ(run.out, kStart + kInvalidProject + kEnd);
    }
}

// A result file that is one of the input files, by name or through a link, stops the run
// before anything is read or written; the optional outputs count only with their option.
TEST(TApplicationTest, RefusesAResultFileThatIsAnInputFile) {
    // Three points, so the cases without a clash can run through to code 0.
    const std::string points = "P1 1 2 3\nP2 2 3 4\nP3 5 1 2\n";
    const std::string active = "Title\n0.05\n" + points;
    struct TCase {
        const char* what;
        std::vector<std::string> options;
        std::string activeName; // in the directory, with its extension
        std::string passiveName;
        std::string linkName; // when not empty: a link to the passive file
        // The project file itself can also collide with a result name.
        std::string projectName;
        std::string message; // with <dir> for the directory; empty: the run goes on
    };
    // The listing .KLV, punch .PUN and coordinates .COO clash without any option. The .json, .svg
    // and .html names clash only with --json, --plot or --report, as the last two cases show by
    // running to 0.
    const std::vector<TCase> cases = {
        {"the active file is the listing",
         {},
         "site.KLV",
         "site.PAS",
         "",
         "project.nam",
         "The result file \"<dir>/site.KLV\" is the active file \"<dir>/site.KLV\": give the "
         "input file another name\n"},
        {"the passive file is the coordinates file",
         {},
         "site.ACT",
         "site.COO",
         "",
         "project.nam",
         "The result file \"<dir>/site.COO\" is the passive file \"<dir>/site.COO\": give the "
         "input file another name\n"},
        {"the punch file is a link to the passive file",
         {},
         "site.ACT",
         "old.PAS",
         "site.PUN",
         "project.nam",
         "The result file \"<dir>/site.PUN\" is the passive file \"<dir>/old.PAS\": give the "
         "input file another name\n"},
        {"the project file is the punch file",
         {},
         "site.ACT",
         "site.PAS",
         "",
         "site.PUN",
         "The result file \"<dir>/site.PUN\" is the project file \"<dir>/site.PUN\": give the "
         "input file another name\n"},
        {"the passive file is the quality report",
         {"--json"},
         "site.ACT",
         "site.json",
         "",
         "project.nam",
         "The result file \"<dir>/site.json\" is the passive file \"<dir>/site.json\": give the "
         "input file another name\n"},
        {"the passive file is the plot",
         {"--plot"},
         "site.ACT",
         "site.svg",
         "",
         "project.nam",
         "The result file \"<dir>/site.svg\" is the passive file \"<dir>/site.svg\": give the "
         "input file another name\n"},
        {"the passive file is the report for people",
         {"--report"},
         "site.ACT",
         "site.html",
         "",
         "project.nam",
         "The result file \"<dir>/site.html\" is the passive file \"<dir>/site.html\": give the "
         "input file another name\n"},
        {"the sigma file is the quality report",
         {"--json", "--sigma-new", "5", "--sigmas", "<dir>/site.json"},
         "site.ACT",
         "site.PAS",
         "",
         "project.nam",
         "The result file \"<dir>/site.json\" is the sigma file \"<dir>/site.json\": give the "
         "input file another name\n"},
        {"a plot's name without --plot", {}, "site.ACT", "site.svg", "", "project.nam", ""},
        {"a report's name without --report", {}, "site.ACT", "site.html", "", "project.nam", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh directory per case, so the entry comparison sees only this case's files.
        TTempDirectory directory;
        // The two project file lines of a name: the name up to its last dot, the extension.
        const auto lines = [&directory](const std::string& name) {
            const std::size_t dot = name.rfind('.');
            return directory / name.substr(0, dot) + "\n" + name.substr(dot + 1);
        };
        directory.Write(c.activeName, active);
        directory.Write(c.passiveName, points);
        if (!c.linkName.empty()) {
            std::filesystem::create_symlink(directory / c.passiveName, directory / c.linkName);
        }
        // Write returns the path of the file it wrote, which becomes the project file argument.
        const std::string projectFile = directory.Write(
            c.projectName, lines(c.activeName) + "\n" + lines(c.passiveName) + "\n");
        // An option starting with <dir> names a sigma file. The marker becomes the directory path,
        // and the file is written with one point line: "<dir>/site.json" becomes "D/site.json",
        // and site.json is created in D.
        std::vector<std::string> arguments = c.options;
        for (std::string& argument : arguments) {
            // rfind starting at position 0 matches only a prefix.
            if (argument.rfind("<dir>", 0) == 0) {
                argument = directory.Path() + argument.substr(5);
                directory.Write(argument.substr(directory.Path().size() + 1), "P1 new 3 4\n");
            }
        }
        // The project file goes after every option.
        arguments.push_back(projectFile);
        // Snapshot taken before the run; a refused run must leave it unchanged.
        const std::set<std::string> entries = directory.Entries();

        const TRun run = RunMain(arguments);
        // No clash expected: the run succeeds, and the passive file, though it has a result
        // extension, keeps its content.
        if (c.message.empty()) {
            EXPECT_EQ(run.result, 0);
            EXPECT_EQ(TTempDirectory::Read(directory / c.passiveName), points);
            continue;
        }
        std::string message = c.message;
        // Replaces every <dir> marker with the directory path.
        for (std::size_t at = message.find("<dir>"); at != std::string::npos;
             at = message.find("<dir>")) {
            message.replace(at, 5, directory.Path());
        }
        EXPECT_EQ(run.result, 1);
        // The refusal goes to standard output between the start and end messages, and standard
        // error stays empty.
        EXPECT_EQ(run.out, kStart + message + kEnd);
        EXPECT_EQ(run.err, "");
        // Nothing is created, removed or rewritten, because the check comes before any input is
        // read or output written.
        EXPECT_EQ(directory.Entries(), entries);
        EXPECT_EQ(TTempDirectory::Read(directory / c.activeName), active);
        EXPECT_EQ(TTempDirectory::Read(directory / c.passiveName), points);
    }
}

// The output name replaces the last three characters of the active name with the extension,
// whatever they are. ".dat1" loses "at1", "abc" becomes "COO", and lower-case ".act" still gets
// "PUN". With fewer than three characters, as in "ab", the extension is appended.
TEST(TApplicationTest, DerivesTheOutputNamesFromTheActiveFile) {
    EXPECT_EQ(TApplication::OutputName("c:\\data\\site.ACT", "KLV"), "c:\\data\\site.KLV");
    EXPECT_EQ(TApplication::OutputName("/data/site.act", "PUN"), "/data/site.PUN");
    EXPECT_EQ(TApplication::OutputName("c:\\x\\a.dat1", "KLV"), "c:\\x\\a.dKLV");
    EXPECT_EQ(TApplication::OutputName("abc", "COO"), "COO");
    EXPECT_EQ(TApplication::OutputName("ab", "KLV"), "abKLV");
}

// A directory where the listing goes makes writing it fail. The run ends with 5 and the reason on
// standard error, and the later result files are never written.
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
    // The listing failed first, so neither the punch nor the coordinates file exists.
    EXPECT_FALSE(std::filesystem::exists(site + ".PUN"));
    EXPECT_FALSE(std::filesystem::exists(site + ".COO"));
}

// The point Far lies ten million units along the first coordinate, away from the other three
// points, and its check fails. The run ends with 6.
TEST(TApplicationTest, APointTooFarFromTheSiteIsReportedInTheErrorReport) {
    TTempDirectory directory;
    const std::string site = directory / "site";
    directory.Write("site.ACT", "Title\n0.05\n*DUV\nP1 600000 200000 400\nP2 600100 200000 400\n"
                                "P3 600000 200100 400\nFar 1e7 200000 400\n");
    directory.Write("site.PAS", "*OLOC\nP1 0 0 0\nP2 100 0 0\nP3 0 100 0\nFar 5 5 5\n");
    const std::string projectFile =
        directory.Write("project.nam", site + "\nACT\n" + site + "\nPAS\n");

    const TRun run = RunMain({projectFile});
    EXPECT_EQ(run.result, 6);
    EXPECT_EQ(run.out, kStart + kEnd);
    EXPECT_EQ(run.err, "Point Far: incorrect value (position too far from the site for the "
                       "projection frame)\n");
    const std::string listing = TTempDirectory::Read(site + ".KLV");
    // The same message stands in the listing.
    EXPECT_NE(listing.find("Point Far: incorrect value (position too far from the site for the "
                           "projection frame)\n"),
              std::string::npos)
        << listing;
    // Only the listing is added; no punch or coordinates file follows the failure.
    EXPECT_EQ(directory.Entries(),
              (std::set<std::string>{"project.nam", "site.ACT", "site.KLV", "site.PAS"}));
}

// A failed computation (here too few pairs) ends with code 6 and its error report, whose
// error text also goes to standard error; punch and coordinates files of an earlier run stay
// and a warning names them. When not even the error report can be written, the code is 5 and
// the messages go to standard output.
TEST(TApplicationTest, AFailedComputationEndsWithCodeSixAndNamesEarlierResults) {
    // The exact text, including its double space, that the computation reports for too few pairs.
    const std::string tooFewPairs = "Solution Not found: Not enough point pairs to compute a "
                                    "solution or  tolerance is too optimistic. \n";
    struct TCase {
        const char* what;
        std::vector<std::string> earlier; // result files there before the run
        int result;
        std::string out; // between the start and completion messages
        std::string err; // with <dir> for the directory
    };
    // The warning names only the punch and coordinates files it finds; an earlier listing is
    // overwritten, not named. A name ending in '/' is made a directory.
    const std::vector<TCase> cases = {
        {"no earlier files", {}, 6, "", tooFewPairs},
        {"an earlier coordinates file",
         {"site.COO"},
         6,
         "",
         tooFewPairs + "Warning : <dir>/site.COO is from an earlier run\n"},
        {"earlier punch and coordinates files",
         {"site.KLV", "site.PUN", "site.COO"},
         6,
         "",
         tooFewPairs + "Warning : <dir>/site.PUN and <dir>/site.COO are from an earlier run\n"},
        {"a listing that cannot be written",
         {"site.KLV/"},
         5,
         tooFewPairs,
         "Error : cannot write the output file \"<dir>/site.KLV\": Is a directory\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDirectory directory;
        const std::string site = directory / "site";
        // Both files hold the same two points only.
        directory.Write("site.ACT", "Title\n0.05\nP1 1 2 3\nP2 2 3 4\n");
        directory.Write("site.PAS", "P1 1 2 3\nP2 2 3 4\n");
        for (const std::string& name : c.earlier) {
            if (name.back() == '/') {
                std::filesystem::create_directory(directory / name);
            } else {
                directory.Write(name, "earlier\n");
            }
        }
        const std::string projectFile =
            directory.Write("project.nam", site + "\nACT\n" + site + "\nPAS\n");

        const TRun run = RunMain({projectFile});
        std::string err = c.err;
        for (std::size_t at = err.find("<dir>"); at != std::string::npos; at = err.find("<dir>")) {
            err.replace(at, 5, directory.Path());
        }
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.out, kStart + c.out + kEnd);
        EXPECT_EQ(run.err, err);
        // With code 6 the listing is the error report and holds the failure text.
        if (c.result == 6) {
            EXPECT_NE(TTempDirectory::Read(site + ".KLV").find(tooFewPairs), std::string::npos);
        }
        // An earlier punch or coordinates file keeps its content; otherwise none is created. Read
        // yields "<missing>" for an absent file.
        for (const char* extension : {".PUN", ".COO"}) {
            const bool earlier = std::find(c.earlier.begin(), c.earlier.end(),
                                           std::string("site") + extension) != c.earlier.end();
            EXPECT_EQ(TTempDirectory::Read(site + extension), earlier ? "earlier\n" : "<missing>");
        }
    }
}

#ifdef KELVO_PROGRAM

// Exit code and both streams of one run of the installed program.
struct TProgramRun {
    int result;
    std::string out;
    std::string err;
};

// Runs the installed form of the program in the directory with the arguments (each quoted
// for the shell).
TProgramRun RunProgram(const TTempDirectory& directory, const std::string& arguments) {
    // The streams go to files in the directory, which are read back and then removed. The
    // directory then holds only what the program itself wrote.
    const std::string command = "cd '" + directory.Path() + "' && '" KELVO_PROGRAM "' " +
                                arguments + " >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    // A run that did not exit normally, such as one ended by a signal, counts as -1.
    TProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                    TTempDirectory::Read(directory / "stdout.txt"),
                    TTempDirectory::Read(directory / "stderr.txt")};
    std::filesystem::remove(directory / "stdout.txt");
    std::filesystem::remove(directory / "stderr.txt");
    return run;
}

// With no argument, the program reads the fixed name c:\temp\file.nam in the current directory.
// Here the first run finds none and ends with 1.
TEST(TProgramTest, ReadsTheFixedProjectFileOfTheCurrentDirectoryByDefault) {
    TTempDirectory directory;
    TProgramRun run = RunProgram(directory, "");
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.out, kStart + kInvalidProject + kEnd);

    // On this file system the backslashes are part of one plain file name in the directory.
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

    // A given project file replaces the default one. Its passive file is missing, so the run ends
    // with 1.
    directory.Write("other.nam", "site\nACT\nmissing\nPAS\n");
    run = RunProgram(directory, "other.nam");
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.out, kStart + kInvalidInputs + kEnd);
}

// Help and version exit with 0 on standard output. An unknown option or two project files exit
// with 64, the problem and usage going to standard error. None of them prints the start message or
// writes a file.
TEST(TProgramTest, AnswersHelpVersionAndWrongCommandLinesWithoutRunning) {
    TTempDirectory directory;
    struct TCase {
        std::string arguments;
        int result;
        std::string outStart; // the start of standard output
        std::string errStart; // the start of standard error
    };
    for (const TCase& c :
         {TCase{"--help", 0,
                "Usage: kelvo [--json] [--plot] [--report] [options] [--] [PROJECT_FILE]", ""},
          TCase{"--version", 0, std::string("kelvo ") + KELVO_VERSION + "\n", ""},
          TCase{"--verbose", 64, "", "kelvo: unknown option '--verbose'\nUsage:"},
          TCase{"a.nam b.nam", 64, "", "kelvo: more than one project file"}}) {
        SCOPED_TRACE(c.arguments);
        const TProgramRun run = RunProgram(directory, c.arguments);
        EXPECT_EQ(run.result, c.result);
        // Only the start of each stream is compared, so the rest of the help and usage text can
        // change freely.
        EXPECT_EQ(run.out.substr(0, c.outStart.size()), c.outStart);
        EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart);
        EXPECT_EQ(run.out.find("Kelvo is starting"), std::string::npos);
        // Standard error is empty exactly when the exit code is 0.
        EXPECT_EQ(c.result == 0, run.err.empty());
    }
    EXPECT_EQ(directory.Entries(), std::set<std::string>{}) << "nothing is written";
}

#endif

} // namespace
} // namespace kelvo
