#include "fuzzentry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "app/ttempdirectory.h"
#include "frames/tzelmgridgeoid.h"
#include "tapplication.h"

namespace kelvo {

namespace {

// Thrown by the grid geoid's outside handler: the program would have ended with exit code 1.
// The program's entry catches every exception (and ends the run with its exit code 70), so
// the handler also notes that it threw.
struct TOutsideGrid {};
bool gOutsideGrid = false;

[[noreturn]] void Broken(const std::string& promise, const std::string& directory) {
    std::fprintf(stderr, "fuzz entry: %s (in %s)\n", promise.c_str(), directory.c_str());
    std::abort();
}

// Sends a standard stream to nowhere while it lives.
class TSilenced {
public:
    explicit TSilenced(std::ostream& stream) : fStream(stream), fSaved(stream.rdbuf(&fSink)) {}
    TSilenced(const TSilenced&) = delete;
    TSilenced& operator=(const TSilenced&) = delete;
    ~TSilenced() { fStream.rdbuf(fSaved); }

private:
    // Takes everything and keeps nothing.
    class TSink : public std::streambuf {
    protected:
        int overflow(int c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
    };

    TSink fSink;
    std::ostream& fStream;
    std::streambuf* fSaved;
};

void ThrowOutsideGrid() {
    gOutsideGrid = true;
    throw TOutsideGrid();
}

// What a fuzz input finds in its folder besides its inputs (the second and third bits of its
// first byte choose): nothing; the result files of an earlier run with temporary files of a
// killed run; the same with the journal of a commit that a killed run cut short (its
// listing replaced, its punch file not); or the same with a planted journal that names a
// file outside the folder and one in the folder above.
enum class TLeftovers { kNone, kTemporaryFiles, kKilledCommit, kPlantedJournal };

// A process id above any the system gives (pid_max is at most 2^22): no process runs under
// it.
const char* const kDeadProcess = "999999937";

const char* const kEarlierResults[] = {"site.KLV", "site.PUN", "site.COO", "site.json", "site.svg"};

// The text an earlier run's result file is planted with, and the listing of the killed run.
std::string Earlier(const std::string& name) {
    return "planted earlier " + name + "\n";
}
const char* const kKilledListing = "planted listing of the killed run\n";

std::string Field(const std::string& text) {
    return std::to_string(text.size()) + " " + text + "\n";
}

// The size and time of last change of a file, as a journal records them.
std::string IdentityOf(const std::string& name) {
    struct stat status {};
    stat(name.c_str(), &status);
    return std::to_string(status.st_size) + " " + std::to_string(status.st_mtim.tv_sec) + " " +
           std::to_string(status.st_mtim.tv_nsec);
}

// Writes the leftovers into the folder; the sentinel file outside it is named by the
// planted journal.
void Plant(TLeftovers leftovers, const TTempDirectory& directory, const std::string& sentinel) {
    if (leftovers == TLeftovers::kNone) {
        return;
    }
    const std::string tag = std::string(".kelvo-") + kDeadProcess;
    for (const char* name : kEarlierResults) {
        directory.Write(name, Earlier(name));
    }
    directory.Write(".site.svg" + tag + ".Qq1Ww2", "half a plot");
    directory.Write(tag + ".Zz9Yy8", "half a file of a long name");
    const std::string journal = directory / (tag + ".commit");
    if (leftovers == TLeftovers::kKilledCommit) {
        const std::string earlier =
            directory.Write(".site.KLV" + tag + ".old", Earlier("site.KLV"));
        directory.Write("site.KLV", kKilledListing);
        const std::string punch = directory.Write(".site.PUN" + tag + ".Ab12Cd", "new punch");
        directory.Write(tag + ".commit",
                        "kelvo result set 2\n" + Field(tag.substr(1) + " 1") + Field("site.KLV") +
                            Field(".site.KLV" + tag + ".Cd34Ef") +
                            Field(".site.KLV" + tag + ".old") +
                            Field(IdentityOf(directory / "site.KLV")) + Field(IdentityOf(earlier)) +
                            Field("site.PUN") + Field(".site.PUN" + tag + ".Ab12Cd") +
                            Field(".site.PUN" + tag + ".old") + Field(IdentityOf(punch)) +
                            Field(IdentityOf(directory / "site.PUN")) + "end\n");
        // The killed run kept the earlier punch file (a hard link) before it was killed.
        link((directory / "site.PUN").c_str(), (directory / (".site.PUN" + tag + ".old")).c_str());
        chmod(journal.c_str(), 0600);
    } else if (leftovers == TLeftovers::kPlantedJournal) {
        const std::string above =
            "../" + sentinel.substr(sentinel.rfind('/', sentinel.rfind('/') - 1) + 1);
        directory.Write(tag + ".commit", "kelvo result set 2\n" + Field(tag.substr(1) + " 1") +
                                             Field(sentinel) + Field(".x" + tag + ".a1B2c3") +
                                             Field("") + Field(IdentityOf(sentinel)) + Field("") +
                                             Field(above) + Field(".y" + tag + ".a1B2c3") +
                                             Field("") + Field(IdentityOf(sentinel)) + Field("") +
                                             "end\n");
        chmod(journal.c_str(), 0600);
    }
}

} // namespace

int RunFuzzInput(const std::uint8_t* data, std::size_t size) {
    const char* const first = reinterpret_cast<const char*>(data);
    const char* const last = first + size;
    const void* nul = size > 0 ? std::memchr(first, '\0', size) : nullptr;
    const char* const split = nul != nullptr ? static_cast<const char*>(nul) : last;

    // Half of the inputs, those whose first byte is odd, ask for the report and the plot.
    const bool withReportAndPlot = size > 0 && (data[0] & 1) != 0;
    const TLeftovers leftovers =
        size > 0 ? static_cast<TLeftovers>((data[0] >> 1) & 3) : TLeftovers::kNone;
    const TTempDirectory directory;
    // A folder beside it, with a file a planted journal names: nothing may touch it.
    const TTempDirectory outside;
    const std::string sentinel = outside.Write("site.KLV", "the user's own file\n");
    directory.Write("site.ACT", std::string(first, split));
    directory.Write("site.PAS", std::string(split == last ? last : split + 1, last));
    const std::string projectFile = directory.Write(
        "project.nam", directory / "site" + "\nACT\n" + directory / "site" + "\nPAS\n");
    Plant(leftovers, directory, sentinel);

    int code = 0;
    {
        const TSilenced silentOut(std::cout);
        const TSilenced silentErr(std::cerr);
        const TZelmGridGeoid::TOutsideHandler previous =
            TZelmGridGeoid::SetOutsideHandler(ThrowOutsideGrid);
        std::ostringstream out;
        std::ostringstream err;
        const char* const plain[] = {"kelvo", projectFile.c_str(), nullptr};
        const char* const withOutputs[] = {"kelvo", "--json", "--plot", projectFile.c_str(),
                                           nullptr};
        gOutsideGrid = false;
        code = withReportAndPlot ? TApplication::Main(4, withOutputs, out, err)
                                 : TApplication::Main(2, plain, out, err);
        if (gOutsideGrid) {
            code = 1;
        }
        TZelmGridGeoid::SetOutsideHandler(previous);
    }

    if (code != 0 && code != 1 && code != 3 && code != 6) {
        Broken("exit code " + std::to_string(code), directory.Path());
    }
    if (outside.Entries() != std::set<std::string>{"site.KLV"} ||
        TTempDirectory::Read(sentinel) != "the user's own file\n") {
        Broken("a file outside the folder was changed", outside.Path());
    }
    // A result file is this run's, the earlier run's (as planted), or the killed run's.
    enum class TOrigin { kMissing, kThisRun, kEarlier, kKilledRun };
    const auto origin = [&directory](const char* name) {
        const std::string text = TTempDirectory::Read(directory / name);
        return text == "<missing>"      ? TOrigin::kMissing
               : text == Earlier(name)  ? TOrigin::kEarlier
               : text == kKilledListing ? TOrigin::kKilledRun
                                        : TOrigin::kThisRun;
    };
    const TOrigin listing = origin("site.KLV");
    const TOrigin punch = origin("site.PUN");
    const TOrigin coordinates = origin("site.COO");
    const TOrigin report = origin("site.json");
    const TOrigin plot = origin("site.svg");
    std::set<std::string> names = directory.Entries();
    for (const char* name : kEarlierResults) {
        names.erase(name);
    }
    for (const char* input : {"site.ACT", "site.PAS", "project.nam"}) {
        if (names.erase(input) == 0) {
            Broken(std::string("the input file ") + input + " is gone", directory.Path());
        }
    }
    if (leftovers == TLeftovers::kPlantedJournal) {
        // Refused and left in place.
        names.erase(std::string(".kelvo-") + kDeadProcess + ".commit");
    }
    if (!names.empty()) {
        Broken("a file is left behind: " + *names.begin(), directory.Path());
    }
    // The set of result files is one run's: this run's whole (the report and the plot with
    // the listing when asked for), or after a failed computation this run's error report
    // beside the earlier punch and coordinates files, or the earlier set as it was; never a
    // file of the killed run beside earlier ones.
    const auto is = [](TOrigin origin, std::initializer_list<TOrigin> allowed) {
        return std::find(allowed.begin(), allowed.end(), origin) != allowed.end();
    };
    const TOrigin asked = withReportAndPlot ? TOrigin::kThisRun : TOrigin::kMissing;
    const std::initializer_list<TOrigin> before = {TOrigin::kMissing, TOrigin::kEarlier};
    const bool optional = withReportAndPlot ? report == asked && plot == asked
                                            : is(report, before) && is(plot, before);
    if (code == 0 && !(listing == TOrigin::kThisRun && punch == TOrigin::kThisRun &&
                       coordinates == TOrigin::kThisRun && optional)) {
        Broken("exit code 0 without every file of the set, this run's", directory.Path());
    }
    if (code == 6 && !(listing == TOrigin::kThisRun && is(punch, before) &&
                       is(coordinates, before) && optional)) {
        Broken("exit code 6 without this run's error report (and the report and plot asked "
               "for), or with a punch or coordinates file not from before",
               directory.Path());
    }
    if ((code == 1 || code == 3) &&
        !(is(listing, before) && is(punch, before) && is(coordinates, before) &&
          is(report, before) && is(plot, before))) {
        Broken("exit code " + std::to_string(code) +
                   " with a result file that was not there "
                   "before",
               directory.Path());
    }
    return code;
}

} // namespace kelvo
