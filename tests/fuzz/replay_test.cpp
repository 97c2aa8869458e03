#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzzentry.h"
#include "readerentries.h"

namespace kelvo {
namespace {

// The files of a folder under tests/fuzz/, in name order.
std::vector<std::filesystem::path> FilesOf(const std::string& folder) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path path =
        std::filesystem::path(KELVO_SOURCE_DIR) / "tests/fuzz" / folder;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The seed corpus and every minimised reproducer of the fuzz campaigns run through the fuzz
// entry, which stops the process on a broken promise about the result files; the sanitizer
// build stops it on any memory error or undefined behaviour as well.
TEST(FuzzReplay, CorpusAndReproducersRunClean) {
    for (const char* folder : {"corpus", "reproducers"}) {
        const std::vector<std::filesystem::path> files = FilesOf(folder);
        ASSERT_FALSE(files.empty()) << "tests/fuzz/" << folder << " is not found";
        for (const std::filesystem::path& file : files) {
            SCOPED_TRACE(file.string());
            // Named first, so that a sanitizer report that stops the process can be traced.
            std::fprintf(stderr, "replaying %s\n", file.string().c_str());
            std::ifstream in(file, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
            const int code =
                RunFuzzInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            EXPECT_TRUE(code == 0 || code == 1 || code == 3 || code == 6) << code;
        }
    }
}

// The seeds of the in-memory targets through their entries: the input reader (the same
// points, messages and warnings in parts of every size) and the value readers.
TEST(FuzzReplay, ReaderAndValueSeedsRunClean) {
    const struct {
        const char* folder;
        void (*entry)(const std::uint8_t*, std::size_t);
    } targets[] = {{"reader/corpus", &RunReaderInput}, {"value/corpus", &RunValueInput}};
    for (const auto& target : targets) {
        const std::vector<std::filesystem::path> files = FilesOf(target.folder);
        ASSERT_FALSE(files.empty()) << "tests/fuzz/" << target.folder << " is not found";
        for (const std::filesystem::path& file : files) {
            SCOPED_TRACE(file.string());
            std::fprintf(stderr, "replaying %s\n", file.string().c_str());
            std::ifstream in(file, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
            std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
            target.entry(input.data(), input.size());
            if (target.entry == &RunReaderInput && !input.empty()) {
                // The first byte moved by 120 (from 8 to 247 this changes its half): the same
                // part size, read on the worker thread instead of the calling thread or back.
                input[0] =
                    static_cast<std::uint8_t>(input[0] < 128 ? input[0] + 120 : input[0] - 120);
                target.entry(input.data(), input.size());
            }
        }
    }
}

} // namespace
} // namespace kelvo
