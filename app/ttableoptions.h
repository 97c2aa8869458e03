#ifndef KELVO_APP_TTABLEOPTIONS_H
#define KELVO_APP_TTABLEOPTIONS_H

#include <string>

namespace kelvo {

// The options of a run from two point tables instead of a project file, which stand for the
// project file, the active file's header and its keywords:
//   --new FILE, --old FILE   the tables of the new (active) and the old (passive) points
//   --tolerance T            the rejection tolerance in metres (line 2 of an active file)
//   --fixed-scale            the scale factor held at 1 (text after the tolerance)
//   --frame KEYWORD          oloc, duv, sphe or rs2k: the frame keyword (*OLOC by default)
//   --crs-new CRS, --crs-old CRS   coordinate reference systems that PROJ knows, instead of
//                            a frame keyword
//   --title TEXT             the title (line 1; by default the two tables' names)
//   --decimals N             *PREC N, 0 to 7 (5 by default)
//   --output PREFIX          the result files PREFIX.KLV and so on (by default the new
//                            table's name without its extension)
// Parsing takes one option at a time (Set, SetFlag); Check then judges the combination.
struct TTableOptions {
    std::string fNew;
    std::string fOld;
    double fTolerance = 0.0;
    bool fToleranceGiven = false;
    bool fScaleFixed = false;
    // "oloc", "duv", "sphe" or "rs2k"; empty when not given (oloc).
    std::string fFrame;
    std::string fCrsNew;
    std::string fCrsOld;
    // Latin-1 (the command line's UTF-8 converted), empty when not given.
    std::string fTitle;
    int fDecimals = 5;
    std::string fOutput;

    // A run from tables: --new or --old given.
    bool IsGiven() const { return !fNew.empty() || !fOld.empty(); }
    // A run in coordinate reference systems: --crs-new given.
    bool HasCrs() const { return !fCrsNew.empty(); }

    // Whether the option takes a value, or is --fixed-scale.
    static bool IsValueOption(const std::string& name);
    static bool IsFlag(const std::string& name) { return name == "--fixed-scale"; }
    // Sets the option from its value; the problem, or empty when the value is right.
    std::string Set(const std::string& name, const std::string& value);
    // The problem with the options as given (empty when there is none): table options
    // without --new and --old, one of them without the other, with a project file, without
    // --tolerance, --frame with --crs-new or --crs-old, one of those without the other.
    std::string Check(bool projectFileGiven) const;
    // The lines of the usage about a run from tables.
    static const char* Usage();
};

} // namespace kelvo

#endif
