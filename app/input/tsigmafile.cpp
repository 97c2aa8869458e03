/*
 * Reads a sigma file of a-priori standard deviations in millimetres, one line a point and system,
 * and keeps them in metres by name, beside default values and values a point table set through
 * SetPoint. Get picks a point's value, then the system's default, then zeros. Check then compares
 * the names with the active and passive point lists. SetPoint should come before Read, since Read
 * replaces a value that has no file line.
 */
#include "input/tsigmafile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "input/tfilecheck.h"
#include "input/tinputencoding.h"
#include "points/tspatialpoint.h"
#include "points/tspatialpointlist.h"
#include "twarninglist.h"

namespace kelvo {

namespace {

// At most this many missing new-system precisions are named; the others are counted.
constexpr int kMaxNamedMissing = 20;

// A standard deviation in millimetres: a whole text that is a finite number >= 0, as metres.
bool ParseMillimetres(const std::string& text, double& metres) {
    // from_chars takes no leading blanks or "+", and the whole text must be used, so "" and "2mm"
    // fail; "2.5" gives 0.0025 m.
    double value = 0.0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value) || value < 0.0) {
        return false;
    }
    metres = value / 1000.0;
    return true;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Splits on runs of blanks, so no field is empty and a line of blanks gives none; '\r' is a blank,
// so CRLF lines lose it.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) {
            ++i;
        }
        if (i > start) {
            fields.push_back(line.substr(start, i - start));
        }
    }
    return fields;
}

} // namespace

// "5" gives 0.005 m for both plan and height, and "5,8" gives plan 0.005 and height 0.008; "5,"
// fails on its empty second part. On failure the outputs are left as they were.
bool TSigmaFile::ParseDefault(const std::string& text, double& plan, double& height) {
    const std::size_t comma = text.find(',');
    double p = 0.0;
    double h = 0.0;
    if (!ParseMillimetres(text.substr(0, comma), p)) {
        return false;
    }
    h = p;
    if (comma != std::string::npos && !ParseMillimetres(text.substr(comma + 1), h)) {
        return false;
    }
    plan = p;
    height = h;
    return true;
}

// Both horizontal coordinates get the plan value and the third gets the height value.
void TSigmaFile::SetDefault(TSystem system, double plan, double height) {
    fHasDefault[system] = true;
    fDefault[system][0] = plan;
    fDefault[system][1] = plan;
    fDefault[system][2] = height;
}

bool TSigmaFile::Read(const std::string& path, TWarningList& warnings, std::string& errorText) {
    fPath = path;
    const auto cannot = [&](const std::string& reason) {
        errorText += "Error : cannot read the sigma file \"" + path + "\": " + reason + "\n";
        return false;
    };
    // A regular file only, as for the point files: a directory would read as an empty file,
    // a device like /dev/zero without end and a FIFO would wait for a writer.
    std::FILE* const file = TFileCheck::OpenRegularFile(path);
    if (file == nullptr) {
        return cannot(TFileCheck::Refusal(path));
    }
    std::string content;
    std::vector<char> buffer(1 << 16);
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
        content.append(buffer.data(), got);
    }
    // A read error is no end of the file: the lines after it would be missing unseen.
    const int error = errno;
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        return cannot(std::strerror(error));
    }

    // As in the point files, a byte-order mark is skipped and a file that looks like UTF-8
    // is named, since its names would not match the Latin-1 names of the points.
    const TInputEncoding encoding = TInputEncoding::OfBytes(content.data(), content.size());
    if (encoding.LooksLikeUtf8()) {
        warnings.Add(TInputEncoding::kWarningCode, encoding.Warning("sigma file"));
    }
    const auto fail = [&](int line, const std::string& what) {
        errorText += "Line Number " + std::to_string(line) + " : " + what +
                     " in the sigma file \"" + path + "\"\n";
        return false;
    };
    // The UTF-8 byte-order mark is three bytes.
    std::size_t start = encoding.HasByteOrderMark() ? 3 : 0;
    // Counts every line, including blank and comment lines, so the numbers in messages match the
    // file's own lines.
    int number = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            end = content.size();
        }
        const std::vector<std::string> fields = Fields(content.substr(start, end - start));
        // A last line without a line feed ends at the content's end and still sets start past it.
        start = end + 1;
        ++number;
        // Lines whose first field starts with "%" or "#" are comments; fields are never empty, so
        // [0] exists.
        if (fields.empty() || fields[0][0] == '%' || fields[0][0] == '#') {
            continue;
        }
        if (fields.size() != 4 && fields.size() != 5) {
            return fail(number, "expected NAME new|old and two or three standard deviations");
        }
        const std::string& system = fields[1];
        if (system != "new" && system != "old") {
            return fail(number, "system \"" + system + "\" is neither new nor old");
        }
        double sigma[3];
        for (std::size_t k = 2; k < fields.size(); ++k) {
            if (!ParseMillimetres(fields[k], sigma[k - 2])) {
                return fail(number, "\"" + fields[k] + "\" is not a standard deviation (mm, >= 0)");
            }
        }
        // With four fields, "P1 new 3 5" reads {3, 5} mm, which becomes x 3, y 3 and third 5.
        if (fields.size() == 4) {
            sigma[2] = sigma[1];
            sigma[1] = sigma[0];
        }
        // try_emplace keeps an entry that SetPoint made. fLine 0 marks a name not yet seen in the
        // file, so fOrder lists each file name once, in order of first appearance.
        const auto entry = fEntries.try_emplace(fields[0]).first;
        if (entry->second.fLine == 0) {
            entry->second.fLine = number;
            fOrder.push_back(fields[0]);
        }
        const int s = system == "new" ? kNew : kOld;
        // A value that a point table gave (no line) is replaced by the file's line.
        if (entry->second.fGiven[s] && entry->second.fSystemLine[s] != 0) {
            // The first line counts, as the first record of a name does in the point files.
            warnings.Add("duplicate", "point " + fields[0] + " given again for the " + system +
                                          " system on line " + std::to_string(number) +
                                          " of the sigma file (first on line " +
                                          std::to_string(entry->second.fSystemLine[s]) +
                                          "); the first line is used");
            continue;
        }
        entry->second.fGiven[s] = true;
        entry->second.fSystemLine[s] = number;
        for (int c = 0; c < 3; ++c) {
            entry->second.fSigma[s][c] = sigma[c];
        }
    }
    return true;
}

// Leaves no file line, so a later Read line for the same name and system replaces these values.
void TSigmaFile::SetPoint(const std::string& name, TSystem system, const double sigma[3]) {
    TEntry& entry = fEntries[name];
    entry.fGiven[system] = true;
    for (int c = 0; c < 3; ++c) {
        entry.fSigma[system][c] = sigma[c];
    }
    fHasPointValues = true;
}

// True when either the old-system default or any point's given old value has a component above
// zero.
bool TSigmaFile::HasOldErrors() const {
    for (int c = 0; c < 3; ++c) {
        if (fHasDefault[kOld] && fDefault[kOld][c] > 0.0) {
            return true;
        }
    }
    for (const auto& [name, entry] : fEntries) {
        for (int c = 0; c < 3; ++c) {
            if (entry.fGiven[kOld] && entry.fSigma[kOld][c] > 0.0) {
                return true;
            }
        }
    }
    return false;
}

// A point's own values for the system come first, then the default, then zeros. With only a new
// default of plan 5 and height 8 mm, any name gets {0.005, 0.005, 0.008}.
void TSigmaFile::Get(const std::string& name, TSystem system, double sigma[3]) const {
    const auto found = fEntries.find(name);
    const double* values = fHasDefault[system] ? fDefault[system] : nullptr;
    if (found != fEntries.end() && found->second.fGiven[system]) {
        values = found->second.fSigma[system];
    }
    for (int c = 0; c < 3; ++c) {
        sigma[c] = values != nullptr ? values[c] : 0.0;
    }
}

// Names that only a point table set are not in fOrder and so draw no warning. Names from the file
// draw one unless they are a passive point with state 0. The error part then applies only when
// IsGiven is true.
bool TSigmaFile::Check(const TSpatialPointList& active, const TSpatialPointList& passive,
                       TWarningList& warnings, std::string& errorText) const {
    const auto plain = [](const TSpatialPointList& list, const std::string& name) {
        const TSpatialPoint* const point = list.Find(name);
        return point != nullptr && point->GetState() == 0;
    };
    for (const std::string& name : fOrder) {
        if (!plain(passive, name)) {
            warnings.Add("sigma-unknown-point",
                         "the sigma file names point " + name + " on line " +
                             std::to_string(fEntries.at(name).fLine) +
                             ", which is neither a common nor a carried point");
        }
    }
    if (!IsGiven()) {
        return true;
    }
    int missing = 0;
    // Only points with state 0 in both lists are checked.
    for (const TSpatialPoint& point : passive) {
        const std::string& name = point.GetNameText();
        if (point.GetState() != 0 || !plain(active, name)) {
            continue;
        }
        double sigma[3];
        Get(name, kNew, sigma);
        // All three components must be above zero, so a zero from a missing default counts as
        // missing.
        if (sigma[0] > 0.0 && sigma[1] > 0.0 && sigma[2] > 0.0) {
            continue;
        }
        // The first 20 are named and the rest are counted in one summary line; the result is false
        // if any is missing.
        if (++missing <= kMaxNamedMissing) {
            errorText += "Point " + name +
                         ": no a-priori precision above 0 in the new system (give --sigma-new or "
                         "a line \"" +
                         name + " new ...\" in the sigma file)\n";
        }
    }
    if (missing > kMaxNamedMissing) {
        errorText += "... and " + std::to_string(missing - kMaxNamedMissing) +
                     " more common points without a-priori precision in the new system\n";
    }
    return missing == 0;
}

} // namespace kelvo
