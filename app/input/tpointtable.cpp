/*
 * Reads a table of points from a text file whose first row names the columns, into rows holding a
 * name, a state mark, three coordinates and optional standard deviations and tags. Read loads the
 * raw bytes and hands them to ReadText, which rejects UTF-16, notes whether the text looks like
 * UTF-8 and skips a byte order mark. TParser picks a separator from the header row and splits each
 * row into fields, honouring quotes. The header names are normalised and mapped to roles, which
 * fixes the column of each value. Each row is then checked cell by cell: problems go to errorText
 * up to kMaxProblems, and duplicate names become warnings.
 */
#include "input/tpointtable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include "input/tinputencoding.h"
#include "input/tlatin1text.h"
#include "twarninglist.h"

namespace kelvo {

namespace {

// What a column of the header stands for.
enum TRole {
    kName,
    kX,
    kY,
    // The height column, for plane and geographic tables alike.
    kThird,
    kLatitude,
    kLongitude,
    kSigmaX,
    kSigmaY,
    kSigmaZ,
    kSigmaPlan,
    kSigmaHeight,
    kTagValue,
    kTagNumber,
    kRoleCount,
    // Equal to kRoleCount, so it is no index into the columns array; ReadText filters it out
    // before it indexes by role.
    kNotRead = kRoleCount
};

// The header names of each role, normalised (see Normalised).
struct TRoleNames {
    TRole role;
    // Up to seven names and a null pointer that ends the list, where the scan in RoleOf stops.
    const char* names[8];
};
// No normalised name appears under two roles, so the first match RoleOf finds is the only one.
const TRoleNames kRoleNames[] = {
    {kName, {"name", "point", "id", "nom", "matricule", "pointname", "pointid", nullptr}},
    {kX, {"x", "e", "east", "easting", "est", nullptr}},
    {kY, {"y", "n", "north", "northing", "nord", nullptr}},
    {kThird, {"z", "h", "height", "elevation", "alt", "altitude", nullptr}},
    {kLatitude, {"lat", "latitude", nullptr}},
    {kLongitude, {"lon", "long", "longitude", nullptr}},
    {kSigmaX, {"sx", nullptr}},
    {kSigmaY, {"sy", nullptr}},
    {kSigmaZ, {"sz", nullptr}},
    {kSigmaPlan, {"splan", nullptr}},
    {kSigmaHeight, {"sheight", nullptr}},
    {kTagValue, {"tag", "tagvalue", nullptr}},
    {kTagNumber, {"tagnumber", nullptr}},
};

// What the messages call each role that must have a column.
const char* const kRoleWords[kRoleCount] = {"the name (name, point, id, nom or matricule)",
                                            "x (x, e, east, easting or est)",
                                            "y (y, n, north, northing or nord)",
                                            "the height (z, h, height, elevation, alt or altitude)",
                                            "the latitude (lat or latitude)",
                                            "the longitude (lon, long or longitude)",
                                            "sx",
                                            "sy",
                                            "sz",
                                            "splan",
                                            "sheight",
                                            "the tag value",
                                            "the tag number"};

// Only space and tab count as blanks; line ends are handled apart by the parser.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The header name in lower case without blanks, "_", "-", "." and bracketed units.
std::string Normalised(const std::string& header) {
    std::string name;
    // Bracket nesting depth: text inside any bracket, such as a unit in "X [m]", is dropped.
    int depth = 0;
    for (const char c : header) {
        if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            // A stray closing bracket leaves the depth at 0 instead of negative, so the text after
            // it is still kept.
            depth = std::max(depth - 1, 0);
        } else if (depth == 0 && !IsBlank(c) && c != '_' && c != '-' && c != '.') {
            // Only ASCII upper case is lowered: "Point_ID (text)" gives "pointid".
            name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
    return name;
}

TRole RoleOf(const std::string& header) {
    const std::string name = Normalised(header);
    for (const TRoleNames& entry : kRoleNames) {
        for (const char* const* candidate = entry.names; *candidate != nullptr; ++candidate) {
            if (name == *candidate) {
                return entry.role;
            }
        }
    }
    // A header that matches no name, including one left empty by normalising, is a column not
    // read.
    return kNotRead;
}

// One field of a row: its text (without quotes) and whether it was quoted.
struct TField {
    std::string fText;
    // Lets a quoted empty field count as a field where blanks separate; there, an unquoted empty
    // field is no field.
    bool fQuoted = false;
};

} // namespace

// Splits the text into rows of fields (see TPointTable).
class TPointTable::TParser {
public:
    // The parser keeps a reference to the text, which must outlive it; start lets it begin after a
    // byte order mark.
    explicit TParser(const std::string& text, std::size_t start) : fText(text), fAt(start) {}

    // The separator of the header row at the read position.
    char FindSeparator() const {
        // Counts of tab, ';' and ',' outside quotes, on the header row only.
        std::size_t counts[3] = {0, 0, 0};
        bool quoted = false;
        for (std::size_t i = fAt; i < fText.size(); ++i) {
            const char c = fText[i];
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && (c == '\n' || c == '\r')) {
                break;
            } else if (!quoted) {
                counts[0] += c == '\t' ? 1 : 0;
                counts[1] += c == ';' ? 1 : 0;
                counts[2] += c == ',' ? 1 : 0;
            }
        }
        // Any tab wins; otherwise the more frequent of ';' and ',' wins, with ';' on a tie, so
        // "a;b,c" picks ';'; with neither, runs of blanks separate.
        if (counts[0] > 0) {
            return '\t';
        }
        if (counts[1] > 0 || counts[2] > 0) {
            return counts[1] >= counts[2] ? ';' : ',';
        }
        return ' ';
    }

    // The next row's fields; false at the end of the text. `unclosed` tells of a quote that
    // the text never closes.
    // The fields' texts are reused from row to row, so that a long table costs no allocation
    // a field.
    bool Next(char separator, std::vector<TField>& fields, bool& unclosed) {
        unclosed = false;
        if (fAt >= fText.size()) {
            fields.clear();
            return false;
        }
        // With blanks as separator, a run of blanks is one separator, so an unquoted field is
        // never empty.
        const bool blanks = separator == ' ';
        std::size_t count = 0;
        for (;;) {
            SkipBlanks(separator);
            // The vector grows only when a row has more fields than any row before, so earlier
            // strings keep their capacity.
            if (count == fields.size()) {
                fields.emplace_back();
            }
            TField& field = fields[count];
            field.fText.clear();
            field.fQuoted = false;
            if (Peek() == '"') {
                field.fQuoted = true;
                ++fAt;
                // An unclosed quote reads to the end of the text; ReadText stops at such a row.
                unclosed = !ReadQuoted(field.fText);
                SkipBlanks(separator);
            }
            // The rest up to the separator (after a closing quote normally nothing).
            const std::size_t start = fAt;
            while (fAt < fText.size() && !AtLineEnd() &&
                   (blanks ? !IsBlank(fText[fAt]) : fText[fAt] != separator)) {
                ++fAt;
            }
            std::size_t end = fAt;
            // Trailing blanks of the field are trimmed; leading ones were skipped by SkipBlanks.
            while (end > start && IsBlank(fText[end - 1])) {
                --end;
            }
            // For a quoted field this appends any text after the closing quote to the quoted text.
            field.fText.append(fText, start, end - start);
            // Where blanks separate, a line of nothing but blanks yields no field instead of one
            // empty field; with a character separator, "a;b;" gives three fields, the last empty.
            if (!(blanks && field.fText.empty() && !field.fQuoted && AtLineEnd())) {
                ++count;
            }
            // Where blanks separate, another field follows the blanks unless the line ends there.
            if (blanks) {
                SkipBlanks(separator);
                if (fAt < fText.size() && !AtLineEnd()) {
                    continue;
                }
            } else if (fAt < fText.size() && fText[fAt] == separator) {
                ++fAt;
                continue;
            }
            // Takes "\r\n", "\n" or a lone "\r" as one line end.
            SkipLineEnd();
            // Drops the fields left over from a longer earlier row.
            fields.resize(count);
            return true;
        }
    }

private:
    // Gives -1 past the end; every byte comes out as 0 to 255, so none is taken for the end.
    int Peek() const { return fAt < fText.size() ? static_cast<unsigned char>(fText[fAt]) : -1; }
    bool AtLineEnd() const {
        return fAt >= fText.size() || fText[fAt] == '\n' || fText[fAt] == '\r';
    }
    void SkipBlanks(char separator) {
        while (fAt < fText.size() &&
               (fText[fAt] == ' ' || (fText[fAt] == '\t' && separator != '\t'))) {
            ++fAt;
        }
    }
    void SkipLineEnd() {
        if (fAt < fText.size() && fText[fAt] == '\r') {
            ++fAt;
        }
        if (fAt < fText.size() && fText[fAt] == '\n') {
            ++fAt;
        }
    }
    // A quoted field's text after its opening quote; false when no quote closes it.
    bool ReadQuoted(std::string& text) {
        while (fAt < fText.size()) {
            const char c = fText[fAt++];
            if (c != '"') {
                text += c;
            } else if (fAt < fText.size() && fText[fAt] == '"') {
                text += '"';
                ++fAt;
            } else {
                return true;
            }
        }
        return false;
    }

    const std::string& fText;
    std::size_t fAt;
};

bool TPointTable::Read(const std::string& path, const std::string& what, TAxes axes,
                       std::string& errorText, TWarningList& warnings) {
    // Binary mode keeps the "\r" bytes and the byte order mark for ReadText to handle.
    std::ifstream file(path, std::ios::binary);
    std::string content;
    if (file) {
        content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // Reports a file that did not open or a read error; an empty file goes on to ReadText, which
    // reports the missing header.
    if (!file.is_open() || file.bad()) {
        errorText += what + " \"" + path + "\": cannot be read\n";
        return false;
    }
    return ReadText(content, path, what, axes, errorText, warnings);
}

bool TPointTable::ReadText(const std::string& text, const std::string& path,
                           const std::string& what, TAxes axes, std::string& errorText,
                           TWarningList& warnings) {
    // Resets the results, so nothing from an earlier call survives this one.
    fRows.clear();
    fSigmaColumns = false;
    const std::string table = what + " \"" + path + "\"";
    std::size_t problems = 0;
    // Counts every problem but writes only the first kMaxProblems; the count decides the summary
    // line and the result.
    const auto problem = [&](const std::string& message) {
        if (++problems <= kMaxProblems) {
            errorText += message + "\n";
        }
    };

    // A UTF-16 byte order mark, in either byte order, ends the read before any parsing.
    if (text.size() >= 2 &&
        ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'))) {
        errorText += table + ": is UTF-16, which is not read: save it as UTF-8 or Latin-1\n";
        return false;
    }
    const TInputEncoding encoding = TInputEncoding::OfBytes(text.data(), text.size());
    const bool utf8 = encoding.LooksLikeUtf8();
    // Parsing starts after the three-byte mark when HasByteOrderMark reports one.
    TParser parser(text, encoding.HasByteOrderMark() ? 3 : 0);

    // The header.
    fSeparator = parser.FindSeparator();
    std::vector<TField> fields;
    bool unclosed = false;
    // A table with no row, or whose first row has only empty fields, has no header.
    if (!parser.Next(fSeparator, fields, unclosed) ||
        std::all_of(fields.begin(), fields.end(),
                    [](const TField& field) { return field.fText.empty(); })) {
        errorText += table + ": has no header row naming its columns\n";
        return false;
    }
    std::vector<std::string> headers;
    int columns[kRoleCount];
    std::fill(std::begin(columns), std::end(columns), -1);
    std::string notRead;
    for (std::size_t c = 0; c < fields.size(); ++c) {
        headers.push_back(fields[c].fText);
        const TRole role = RoleOf(fields[c].fText);
        // A role counts only for the axes asked: latitude and longitude are not read for plane
        // tables, nor x and y for geographic ones; such columns join the list of columns not read.
        const bool wanted = role != kNotRead &&
                            !(axes == TAxes::kPlane && (role == kLatitude || role == kLongitude)) &&
                            !(axes == TAxes::kGeographic && (role == kX || role == kY));
        if (!wanted) {
            // Columns with an empty header are passed over silently; named ones are listed in one
            // warning.
            if (!fields[c].fText.empty()) {
                notRead += (notRead.empty() ? "\"" : ", \"") + fields[c].fText + "\"";
            }
            continue;
        }
        // The first column for a role is kept, and each later one is a problem that fails the
        // header.
        if (columns[role] >= 0) {
            problem(table + ", row 1: two columns for " + kRoleWords[role] + ": \"" +
                    headers[static_cast<std::size_t>(columns[role])] + "\" and \"" +
                    fields[c].fText + "\"");
            continue;
        }
        columns[role] = static_cast<int>(c);
    }
    // The coordinates in the order x, y (longitude, latitude), then the third.
    const TRole needed[4] = {kName, axes == TAxes::kPlane ? kX : kLongitude,
                             axes == TAxes::kPlane ? kY : kLatitude, kThird};
    // Each of the four missing is its own problem.
    for (const TRole role : needed) {
        if (columns[role] < 0) {
            problem(table + ", row 1: no column for " + kRoleWords[role]);
        }
    }
    // The standard deviations: three along the axes, or plan and height.
    const bool axesSigmas = columns[kSigmaX] >= 0 || columns[kSigmaY] >= 0 || columns[kSigmaZ] >= 0;
    const bool planSigmas = columns[kSigmaPlan] >= 0 || columns[kSigmaHeight] >= 0;
    const std::vector<TRole> sigmaRoles = axesSigmas ? std::vector<TRole>{kSigmaX, kSigmaY, kSigmaZ}
                                                     : std::vector<TRole>{kSigmaPlan, kSigmaHeight};
    if (axesSigmas && planSigmas) {
        problem(table + ", row 1: standard deviations both as sx, sy, sz and as splan, sheight");
    } else if (axesSigmas || planSigmas) {
        for (const TRole role : sigmaRoles) {
            if (columns[role] < 0) {
                problem(table + ", row 1: no column for " + kRoleWords[role]);
            }
        }
    }
    fSigmaColumns = axesSigmas || planSigmas;
    // Header problems stop the read here, so no row is read against a broken column map.
    if (problems > 0) {
        return false;
    }
    if (!notRead.empty()) {
        warnings.Add("table-columns",
                     "the columns " + notRead + " of the " + table + " are not read");
    }

    // The rows.
    const auto column = [&](TRole role) { return static_cast<std::size_t>(columns[role]); };
    std::unordered_set<std::string> names;
    // About one row every 32 bytes, so that neither grows by steps.
    names.reserve(text.size() / 32);
    fRows.reserve(text.size() / 32);
    std::int64_t row = 1;
    // A comma can be a decimal mark unless it separates fields; '\0' turns that reading off.
    const char decimalComma = fSeparator == ',' ? '\0' : ',';
    while (parser.Next(fSeparator, fields, unclosed)) {
        // The header is row 1, so the first data row is row 2; skipped blank rows still count.
        ++row;
        // Made only for a row with a problem.
        const auto at = [&] { return table + ", row " + std::to_string(row); };
        // An unclosed quote has taken in the rest of the text, so no later row can be read.
        if (unclosed) {
            problem(at() + ": a quoted field is not closed");
            break;
        }
        // Rows with only empty fields are skipped without a problem.
        if (std::all_of(fields.begin(), fields.end(),
                        [](const TField& field) { return field.fText.empty(); })) {
            continue;
        }
        // Blanks cannot separate empty fields: a row may leave out the optional ones after the
        // last it gives.
        if (fSeparator == ' ' && fields.size() < headers.size() &&
            std::all_of(std::begin(needed), std::end(needed),
                        [&](TRole role) { return column(role) < fields.size(); })) {
            // Pads the fields left out as empty, so the optional columns read as not given.
            fields.resize(headers.size());
        }
        if (fields.size() < headers.size()) {
            problem(at() + ": " + std::to_string(fields.size()) + " fields where the header has " +
                    std::to_string(headers.size()));
            continue;
        }
        bool valid = true;
        // Fields beyond the header are accepted only when empty, as after a trailing separator;
        // the first non-empty one rejects the row.
        for (std::size_t c = headers.size(); c < fields.size(); ++c) {
            if (!fields[c].fText.empty()) {
                problem(at() + ": " + std::to_string(fields.size()) +
                        " fields where the header has " + std::to_string(headers.size()));
                valid = false;
                break;
            }
        }
        if (!valid) {
            continue;
        }
        const auto cell = [&](TRole role) {
            return at() + ", column \"" + headers[column(role)] + "\"";
        };
        // A number, or false with the problem named.
        const auto number = [&](TRole role, double& value) {
            // A copy, since a decimal comma is rewritten before parsing.
            std::string digits = fields[column(role)].fText;
            if (digits.empty()) {
                problem(cell(role) + ": is empty");
                return false;
            }
            // Only a lone comma with no point is taken as decimal: "12,5" becomes 12.5, while
            // "1,234.5" stays and fails.
            if (decimalComma != '\0' && digits.find('.') == std::string::npos &&
                std::count(digits.begin(), digits.end(), ',') == 1) {
                digits[digits.find(',')] = '.';
            }
            const char* first = digits.data();
            const char* const last = digits.data() + digits.size();
            // from_chars takes a leading minus but not a plus, so one leading plus is skipped.
            if (*first == '+') {
                ++first;
            }
            const auto [stop, error] = std::from_chars(first, last, value);
            // The whole text must be one finite number: "12 m", "inf", "nan" and values out of
            // range fail.
            if (error != std::errc() || stop != last || !std::isfinite(value)) {
                problem(cell(role) + ": \"" + fields[column(role)].fText + "\" is not a number");
                return false;
            }
            return true;
        };

        TRow point;
        point.fRow = row;
        std::string name = fields[column(kName)].fText;
        // A leading '!' or '?' is a state mark, 1 or 2, and not part of the name: "?P7" gives
        // state 2 and name P7.
        if (!name.empty() && (name[0] == '!' || name[0] == '?')) {
            point.fState = name[0] == '!' ? 1 : 2;
            name.erase(0, 1);
        }
        if (name.empty()) {
            problem(cell(kName) + ": no name");
            valid = false;
        } else if (std::any_of(name.begin(), name.end(), IsBlank)) {
            problem(cell(kName) + ": the name \"" + name +
                    "\" holds a blank, which the result files cannot hold");
            valid = false;
        } else if (utf8 && !TLatin1Text::FromUtf8(name, point.fName)) {
            problem(cell(kName) + ": the name \"" + name +
                    "\" has a character that Latin-1, the result files' encoding, cannot hold");
            valid = false;
        } else if (!utf8) {
            point.fName = name;
        }
        const TRole coordinates[3] = {needed[1], needed[2], kThird};
        for (int c = 0; c < 3; ++c) {
            // Every coordinate is parsed even after a failure, so each bad cell of the row is
            // reported.
            valid = number(coordinates[c], point.fCoordinates[c]) && valid;
        }
        if (fSigmaColumns) {
            const std::vector<TRole>& roles = sigmaRoles;
            // A row may leave all its deviations empty and have none; once one is given, each one
            // of the form must be.
            const auto given = std::count_if(roles.begin(), roles.end(), [&](TRole role) {
                return !fields[column(role)].fText.empty();
            });
            if (given > 0) {
                double sigma[3] = {};
                for (std::size_t k = 0; k < roles.size(); ++k) {
                    if (!number(roles[k], sigma[k])) {
                        valid = false;
                    } else if (sigma[k] < 0.0) {
                        problem(cell(roles[k]) + ": a standard deviation cannot be negative");
                        valid = false;
                    }
                }
                // The plan form gives x and y the plan value and z the height value: splan 3 and
                // sheight 5 give 3, 3, 5.
                if (roles.size() == 2) {
                    sigma[2] = sigma[1];
                    sigma[1] = sigma[0];
                }
                point.fHasSigma = true;
                for (int c = 0; c < 3; ++c) {
                    // Deviations are divided by 1000: 3 becomes 0.003.
                    point.fSigma[c] = sigma[c] / 1000.0;
                }
            }
        }
        // The tag value is optional in each row; an empty cell leaves the row's default.
        if (columns[kTagValue] >= 0 && !fields[column(kTagValue)].fText.empty()) {
            valid = number(kTagValue, point.fTagValue) && valid;
        }
        if (columns[kTagNumber] >= 0 && !fields[column(kTagNumber)].fText.empty()) {
            double tag = 0.0;
            if (number(kTagNumber, tag)) {
                // Only whole values up to 2147483647 in size pass, so the int conversion cannot
                // overflow: "2.0" gives 2, "2.5" fails.
                if (tag != std::floor(tag) || std::fabs(tag) > 2147483647.0) {
                    problem(cell(kTagNumber) + ": \"" + fields[column(kTagNumber)].fText +
                            "\" is not a whole number");
                    valid = false;
                } else {
                    point.fTagNumber = static_cast<int>(tag);
                }
            } else {
                valid = false;
            }
        }
        // A row with any problem is dropped, but later rows are still checked and reported.
        if (!valid) {
            continue;
        }
        // Names are compared after the state mark is removed and after conversion, so "!P1" and
        // "P1" clash; the later row is a warning, not a problem.
        if (!names.insert(point.fName).second) {
            warnings.Add("duplicate", "point " + point.fName + " given again on row " +
                                          std::to_string(row) + " of the " + table +
                                          "; the first row is used");
            continue;
        }
        fRows.push_back(std::move(point));
    }
    // Problems beyond kMaxProblems were counted but not written, so one line gives their number.
    if (problems > kMaxProblems) {
        errorText += "... and " + std::to_string(problems - kMaxProblems) +
                     " more problems in the " + table + "\n";
    }
    // True only with no problem; the rows that passed are kept either way.
    return problems == 0;
}

} // namespace kelvo
