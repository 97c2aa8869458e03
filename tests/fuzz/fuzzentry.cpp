#include "fuzzentry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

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

} // namespace

int RunFuzzInput(const std::uint8_t* data, std::size_t size) {
    const char* const first = reinterpret_cast<const char*>(data);
    const char* const last = first + size;
    const void* nul = size > 0 ? std::memchr(first, '\0', size) : nullptr;
    const char* const split = nul != nullptr ? static_cast<const char*>(nul) : last;

    // Half of the inputs, those whose first byte is odd, ask for the report and the plot.
    const bool withReportAndPlot = size > 0 && (data[0] & 1) != 0;
    const TTempDirectory directory;
    directory.Write("site.ACT", std::string(first, split));
    directory.Write("site.PAS", std::string(split == last ? last : split + 1, last));
    const std::string projectFile = directory.Write(
        "project.nam", directory / "site" + "\nACT\n" + directory / "site" + "\nPAS\n");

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
    std::set<std::string> names = directory.Entries();
    const bool listing = names.erase("site.KLV") > 0;
    const bool punch = names.erase("site.PUN") > 0;
    const bool coordinates = names.erase("site.COO") > 0;
    const bool report = names.erase("site.json") > 0;
    const bool plot = names.erase("site.svg") > 0;
    for (const char* input : {"site.ACT", "site.PAS", "project.nam"}) {
        if (names.erase(input) == 0) {
            Broken(std::string("the input file ") + input + " is gone", directory.Path());
        }
    }
    if (!names.empty()) {
        Broken("a file is left behind: " + *names.begin(), directory.Path());
    }
    // The set of result files: the report and the plot come with the listing when asked for.
    const bool optional = report == withReportAndPlot && plot == withReportAndPlot;
    if (code == 0 && !(listing && punch && coordinates && optional)) {
        Broken("exit code 0 without every file of the set", directory.Path());
    }
    if (code == 6 && !(listing && !punch && !coordinates && optional)) {
        Broken("exit code 6 without the error report (and the report and plot asked for), or "
               "with a punch or coordinates file",
               directory.Path());
    }
    if ((code == 1 || code == 3) && (listing || punch || coordinates || report || plot)) {
        Broken("exit code " + std::to_string(code) + " with a result file", directory.Path());
    }
    return code;
}

} // namespace kelvo
