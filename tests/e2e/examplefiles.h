#ifndef KELVO_TESTS_E2E_EXAMPLEFILES_H
#define KELVO_TESTS_E2E_EXAMPLEFILES_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "../registry/tregistryenvironment.h"
#include "app/estimation/estimationfixture.h"
#include "app/tmainrun.h"
#include "app/ttempdirectory.h"
#include "frames/tareferenceframe.h"
#include "numeric/tpositionvector.h"
#include "points/tspatialposition.h"
#include "registry/trefsystemfactory.h"

namespace kelvo {
namespace testing {

// One point record of an input file, as a surveyor reads it: the state mark ('\0', '!' or
// '?'), the name and the three coordinates as written (numbers and texts), and the tag value
// and number of its tag block (empty when it gives none).
struct TInputRecord {
    char mark;
    std::string name;
    double c[3];
    std::string text[3] = {};
    std::string tagValue = {};
    std::string tagNumber = {};
};

// What the end-to-end checks need from an active or passive file, read here on its own
// terms: header, keywords and records (tags and remarks after the coordinates are ignored).
struct TInputFile {
    std::string title;
    double tolerance = 0.0;
    bool scaleFixed = false;
    int precision = 5;
    std::string frameKeyword = "*OLOC";
    std::vector<TInputRecord> records;
};

inline std::string TrimLeft(const std::string& line) {
    const std::size_t start = line.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : line.substr(start);
}

inline TInputFile ReadInputFile(const std::string& path, bool active) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    TInputFile file;
    std::size_t i = 0;
    if (active) {
        while (i < lines.size() && TrimLeft(lines[i]).rfind('%', 0) == 0) {
            ++i; // comments before the title
        }
        file.title = lines.at(i++);
        std::istringstream tolerance(lines.at(i++));
        tolerance >> file.tolerance;
        std::string rest;
        file.scaleFixed = static_cast<bool>(tolerance >> rest);
        while (i < lines.size() && TrimLeft(lines[i]).rfind('%', 0) == 0) {
            ++i; // comments after the tolerance
        }
    }
    for (; i < lines.size() && TrimLeft(lines[i]).rfind('*', 0) == 0; ++i) {
        std::istringstream keyword(lines[i]);
        std::string word;
        keyword >> word;
        if (word == "*PREC") {
            int p = 5;
            keyword >> p;
            file.precision = (p >= 0 && p <= 7) ? p : 5;
        } else {
            file.frameKeyword = word;
        }
    }
    for (; i < lines.size(); ++i) {
        const std::string line = TrimLeft(lines[i]);
        if (line.empty() || line[0] == '%' || line[0] == '#') {
            continue;
        }
        TInputRecord record{'\0', "", {0.0, 0.0, 0.0}};
        std::istringstream fields(line);
        if (line[0] == '!' || line[0] == '?') {
            record.mark = line[0];
            fields.get();
        }
        fields >> record.name >> record.text[0] >> record.text[1] >> record.text[2];
        for (int c = 0; c < 3; ++c) {
            record.c[c] = std::strtod(record.text[c].c_str(), nullptr);
        }
        // "$VALUE NUMBER words" or "$ NUMBER words".
        std::string tag;
        std::string number;
        if (fields >> tag && tag[0] == '$') {
            record.tagValue = tag.substr(1);
            if (fields >> number && number.find_first_not_of("-0123456789") == std::string::npos) {
                record.tagNumber = number;
            }
        }
        file.records.push_back(record);
    }
    return file;
}

// Whether the line is a date line: the listings' ("  Fait: " and the time of the run) or the
// residual plot's (a <text> element of class "date").
inline bool IsDateLine(const std::string& line) {
    return line.rfind("  Fait: ", 0) == 0 ||
           (line.rfind("<text ", 0) == 0 &&
            line.find(" class=\"date\">Fait: ") != std::string::npos);
}

// The text with its date lines replaced by a fixed one.
inline std::string WithoutDate(const std::string& text) {
    std::string out;
    for (const std::string& line : Lines(text)) {
        out += (IsDateLine(line) ? "  Fait: <date>" : line) + "\n";
    }
    return out;
}

// Cartesian coordinates for the estimation: x, y, z as read for "*OLOC"; for the projection
// keywords x, y, h carried by the library's frame into "ZCS" (the conversion is the library's;
// what is checked here is the estimation on top of it).
inline TVec3 Cartesian(const std::string& keyword, const TInputRecord& record) {
    static const std::map<std::string, std::string> kFrames = {{"*DUV", "ZELM XYHg1985Machine"},
                                                               {"*SPHE", "ZELM XYHs"},
                                                               {"*RS2K", "ZELM XYHg2000Machine"}};
    if (keyword == "*OLOC") {
        return {record.c[0], record.c[1], record.c[2]};
    }
    TSpatialPosition position(Frame(kFrames.at(keyword)), record.c[0], record.c[1], record.c[2], 2);
    EXPECT_TRUE(position.ConvertTo(Frame("ZCS"))) << record.name;
    TPositionVector v(0);
    position.ToVector(v, 0);
    return {v.GetComponent(0), v.GetComponent(1), v.GetComponent(2)};
}

struct TProgramRun {
    int result;
    std::string out;
    std::string err;
};

#ifdef KELVO_PROGRAM
// Runs the built program from the directory with the arguments (each quoted for the shell),
// its standard output and error going to files that are removed afterwards.
inline TProgramRun RunProgram(const std::string& directory, const std::string& arguments) {
    const std::string command = "cd '" + directory + "' && '" KELVO_PROGRAM "' " + arguments +
                                " >../kelvo-stdout.txt 2>../kelvo-stderr.txt";
    const int status = std::system(command.c_str());
    const std::string parent = std::filesystem::path(directory).parent_path().string();
    TProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                    TTempDirectory::Read(parent + "/kelvo-stdout.txt"),
                    TTempDirectory::Read(parent + "/kelvo-stderr.txt")};
    std::filesystem::remove(parent + "/kelvo-stdout.txt");
    std::filesystem::remove(parent + "/kelvo-stderr.txt");
    return run;
}
#endif

// A copy of examples/<name>/ (inputs, project file and the sigma file where there is one) at
// the same relative place under a fresh directory, so that the project file's relative names
// work from that directory.
class TExampleCopy {
public:
    explicit TExampleCopy(const std::string& name)
        : fRoot(fTemp / "work"), fFolder(fRoot + "/examples/" + name) {
        const std::string source = std::string(KELVO_SOURCE_DIR) + "/examples/" + name;
        std::filesystem::create_directories(fFolder);
        for (const char* file : {"project.nam", "site.ACT", "site.PAS", "site.sig"}) {
            if (std::filesystem::exists(source + "/" + file)) {
                std::filesystem::copy_file(source + "/" + file, fFolder + "/" + file);
            }
        }
    }

    // The directory to run from, and the folder of the example's files under it.
    const std::string& Root() const { return fRoot; }
    const std::string& Folder() const { return fFolder; }
    std::string File(const std::string& name) const { return fFolder + "/" + name; }

    // Replaces the first occurrence of the text in one of the example's files.
    void Edit(const std::string& name, const std::string& from, const std::string& to) const {
        std::string text = TTempDirectory::Read(File(name));
        const std::size_t at = text.find(from);
        if (at == std::string::npos) {
            throw std::runtime_error("no '" + from + "' in " + name);
        }
        text.replace(at, from.size(), to);
        std::ofstream(File(name), std::ios::binary) << text;
    }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(fFolder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    TTempDirectory fTemp;
    std::string fRoot;
    std::string fFolder;
};

} // namespace testing
} // namespace kelvo

#endif
