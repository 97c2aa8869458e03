#ifndef KELVO_APP_INPUT_TSIGMAFILE_H
#define KELVO_APP_INPUT_TSIGMAFILE_H

#include <string>
#include <unordered_map>
#include <vector>

namespace kelvo {

class TSpatialPointList;
class TWarningList;

// The a-priori precision of a run's coordinates: standard deviations of every point's
// coordinates in the new (active) and the old (passive) system, from the defaults of the
// command line (--sigma-new, --sigma-old) and the per-point values of a sigma file
// (--sigmas), which override them. Values are kept in metres along the input files' own axes
// (x, y, z, or x, y, h in the projection frames); the user writes millimetres.
//
// The sigma file holds one line per point and system:
//   NAME new|old SX SY SZ        (three standard deviations)
//   NAME new|old SPLAN SHEIGHT   (x and y get SPLAN, z or h SHEIGHT)
// in millimetres, fields separated by blanks; blank lines and lines starting with "%" or "#"
// (after blanks) are skipped. The first line of a name and system counts; a later one is
// named in a warning and left out. The file is read as Latin-1, like the point files: a
// UTF-8 byte-order mark at its start is skipped, and a file that looks like UTF-8 is named
// in a warning.
class TSigmaFile {
public:
    enum TSystem { kNew = 0, kOld = 1 };

    // "PLAN[,HEIGHT]" in millimetres, both finite and >= 0 (HEIGHT = PLAN when left out), as
    // metres; false, the outputs untouched, for anything else ("5,", "a", "-1", "5,10,2").
    static bool ParseDefault(const std::string& text, double& plan, double& height);

    // Sets the default of a system (metres); a system without one has standard deviations 0.
    void SetDefault(TSystem system, double plan, double height);
    bool HasDefault(TSystem system) const { return fHasDefault[system]; }
    const double* GetDefault(TSystem system) const { return fDefault[system]; }

    // Reads the sigma file. On a malformed line (a wrong field count, a system other than
    // "new" or "old", a value that is not a finite number >= 0) appends
    // "Line Number <n> : <what> in the sigma file \"<path>\"" and a line feed to errorText and
    // returns false; so does a file that cannot be read, with the reason ("Error : cannot
    // read the sigma file \"<path>\": Is a directory"): one that cannot be opened, that is no
    // regular file (or a link to one), or whose reading fails part way. Its warnings (the
    // encoding, a name and system given twice: "duplicate") join `warnings`.
    bool Read(const std::string& path, TWarningList& warnings, std::string& errorText);
    // A point's standard deviations (metres) given elsewhere than in a sigma file (the
    // columns of a point table), as if by a sigma file's line, before the sigma file is read:
    // its line for the same name and system replaces them. A name given so is a point of the
    // run and gets no warning "sigma-unknown-point".
    void SetPoint(const std::string& name, TSystem system, const double sigma[3]);
    const std::string& GetPath() const { return fPath; }

    // Whether any a-priori precision was given: a default or a sigma file.
    bool IsGiven() const {
        return fHasDefault[kNew] || fHasDefault[kOld] || !fPath.empty() || fHasPointValues;
    }
    // Whether some old-system standard deviation is above 0 (errors in both systems).
    bool HasOldErrors() const;

    // The standard deviations (metres, along the file's axes) of the named point in the
    // system: its sigma file line, else the system's default, else 0.
    void Get(const std::string& name, TSystem system, double sigma[3]) const;

    // What the run's points make of the values, once both files are read (active: new
    // system, passive: old; the common points are the plain points of the same name in both):
    // - a warning "sigma-unknown-point" for every name of the sigma file that is neither a
    //   common point nor a plain passive point to be carried over ("the sigma file names
    //   point Q9 on line 4, which is neither a common nor a carried point");
    // - when any precision is given, every common point needs a new-system standard
    //   deviation above 0 in each coordinate: otherwise "Point <name>: no a-priori precision
    //   above 0 in the new system (give --sigma-new or a line \"<name> new ...\" in the sigma
    //   file)" and a line feed are appended to errorText for the first such points (at most
    //   20), and false is returned.
    bool Check(const TSpatialPointList& active, const TSpatialPointList& passive,
               TWarningList& warnings, std::string& errorText) const;

private:
    struct TEntry {
        bool fGiven[2] = {false, false};
        double fSigma[2][3] = {};
        int fLine = 0;               // the first line that names the point (0: none)
        int fSystemLine[2] = {0, 0}; // the line that gave each system (0: a point table)
    };

    bool fHasDefault[2] = {false, false};
    bool fHasPointValues = false;
    double fDefault[2][3] = {};
    std::string fPath;
    std::unordered_map<std::string, TEntry> fEntries;
    std::vector<std::string> fOrder; // names in the order of their first line
};

} // namespace kelvo

#endif
