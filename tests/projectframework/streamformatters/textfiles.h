#ifndef KELVO_TESTS_PROJECTFRAMEWORK_STREAMFORMATTERS_TEXTFILES_H
#define KELVO_TESTS_PROJECTFRAMEWORK_STREAMFORMATTERS_TEXTFILES_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>

namespace kelvo::testing {

// The two line-end conventions survey files come with.
enum class LineEnd { kLf, kCrLf };

inline std::ostream& operator<<(std::ostream& out, LineEnd style) {
    return out << (style == LineEnd::kLf ? "LF" : "CRLF");
}

// The text with every line feed written in the given convention.
inline std::string WithLineEnds(const std::string& text, LineEnd style) {
    if (style == LineEnd::kLf) {
        return text;
    }
    std::string converted;
    for (char c : text) {
        if (c == '\n') {
            converted += '\r';
        }
        converted += c;
    }
    return converted;
}

// A fresh path in the test's temporary directory, unique per process and call.
inline std::string TempPath(const std::string& stem) {
    static int counter = 0;
    std::ostringstream path;
    path << ::testing::TempDir() << "kelvo_" << stem << "_" << ::getpid() << "_" << ++counter
         << ".txt";
    return path.str();
}

// Writes the bytes to a fresh file and returns its path; the file is removed with the object.
class TTempFile {
public:
    explicit TTempFile(const std::string& contents, const std::string& stem = "text")
        : fPath(TempPath(stem)) {
        std::ofstream out(fPath, std::ios::binary);
        out << contents;
    }
    // A path for a file still to be written.
    TTempFile() : fPath(TempPath("out")) {}
    ~TTempFile() { std::remove(fPath.c_str()); }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    const std::string& Path() const { return fPath; }
    std::string Contents() const {
        std::ifstream in(fPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string fPath;
};

} // namespace kelvo::testing

#endif
