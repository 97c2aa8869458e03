/*
 * Parses and checks the command-line options of a run from two point tables. The caller asks
 * IsValueOption (or IsFlag) whether a name takes a value, then calls Set for each value-taking
 * option, and calls Check once all options are in to judge the combination. Both Set and Check
 * report a problem as message text, and an empty string means there is none.
 */
#include "ttableoptions.h"

#include <charconv>
#include <cmath>

#include "input/tinputencoding.h"
#include "input/tlatin1text.h"

namespace kelvo {

namespace {

// Only options that take a value are listed; --fixed-scale is a flag and is matched by IsFlag
// instead.
const char* const kValueOptions[] = {"--new",     "--old",   "--tolerance", "--frame", "--crs-new",
                                     "--crs-old", "--title", "--decimals",  "--output"};

} // namespace

bool TTableOptions::IsValueOption(const std::string& name) {
    for (const char* option : kValueOptions) {
        if (name == option) {
            return true;
        }
    }
    return false;
}

// Any name that the branches below do not match falls through to fOutput, so only names that
// IsValueOption accepts belong here. The empty check comes first, so every branch can rely on at
// least one character.
std::string TTableOptions::Set(const std::string& name, const std::string& value) {
    if (value.empty()) {
        return "option '" + name + "' needs a value";
    }
    if (name == "--tolerance") {
        const char* const end = value.data() + value.size();
        // The whole text must parse: "1.5m" stops before 'm' and is refused. A negative or
        // infinite number parses, so it is left in fTolerance, but fToleranceGiven stays false.
        const auto [stop, error] = std::from_chars(value.data(), end, fTolerance);
        if (error != std::errc() || stop != end || !std::isfinite(fTolerance) || fTolerance < 0.0) {
            return "option '--tolerance' takes a number of metres >= 0, not '" + value + "'";
        }
        fToleranceGiven = true;
    } else if (name == "--frame") {
        std::string keyword;
        // Only A to Z are lowered, so "DUV" and "Duv" both give "duv". Other bytes pass unchanged,
        // and the lowered form is what is stored.
        for (const char c : value) {
            keyword += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        if (keyword != "oloc" && keyword != "duv" && keyword != "sphe" && keyword != "rs2k") {
            return "option '--frame' takes oloc, duv, sphe or rs2k, not '" + value + "'";
        }
        fFrame = keyword;
    } else if (name == "--decimals") {
        const char* const end = value.data() + value.size();
        // "3.0" stops at the dot and is refused, as are "8" and "-1".
        const auto [stop, error] = std::from_chars(value.data(), end, fDecimals);
        if (error != std::errc() || stop != end || fDecimals < 0 || fDecimals > 7) {
            return "option '--decimals' takes a whole number from 0 to 7, not '" + value + "'";
        }
    } else if (name == "--title") {
        // The listings are Latin-1; a terminal gives UTF-8.
        fTitle = value;
        // A value that does not look like UTF-8 is kept byte for byte as Latin-1.
        if (TInputEncoding::OfBytes(value.data(), value.size()).LooksLikeUtf8() &&
            !TLatin1Text::FromUtf8(value, fTitle)) {
            return "option '--title' has a character that Latin-1, the result files' encoding, "
                   "cannot hold";
        }
    } else {
        (name == "--new"       ? fNew
         : name == "--old"     ? fOld
         : name == "--crs-new" ? fCrsNew
         : name == "--crs-old" ? fCrsOld
                               : fOutput) = value;
    }
    return "";
}

std::string TTableOptions::Check(bool projectFileGiven) const {
    if (!IsGiven()) {
        // Table options are detected by differing from their defaults, so "--decimals 5" given
        // alone is not noticed.
        if (fToleranceGiven || fScaleFixed || !fFrame.empty() || !fCrsNew.empty() ||
            !fCrsOld.empty() || !fTitle.empty() || fDecimals != 5 || !fOutput.empty()) {
            return "the options of a run from tables need --new and --old";
        }
        return "";
    }
    // IsGiven is true with either option alone, so this catches one given without the other.
    if (fNew.empty() || fOld.empty()) {
        return "options '--new' and '--old' go together";
    }
    if (projectFileGiven) {
        return "options '--new' and '--old' replace the project file: give none";
    }
    if (!fToleranceGiven) {
        return "a run from tables needs --tolerance";
    }
    // This is an error only when exactly one of the two is given.
    if (fCrsNew.empty() != fCrsOld.empty()) {
        return "options '--crs-new' and '--crs-old' go together";
    }
    // HasCrs tests only --crs-new, which is enough because the check above leaves both or neither.
    if (!fFrame.empty() && HasCrs()) {
        return "option '--frame' does not go with '--crs-new' and '--crs-old'";
    }
    return "";
}

const char* TTableOptions::Usage() {
    return "       kelvo --new NEW --old OLD --tolerance T [--fixed-scale]\n"
           "             [--frame oloc|duv|sphe|rs2k | --crs-new CRS --crs-old CRS]\n"
           "             [--title TEXT] [--decimals N] [--output PREFIX] [options]\n";
}

} // namespace kelvo
