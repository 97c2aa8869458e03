#ifndef KELVO_APP_TTABLERUN_H
#define KELVO_APP_TTABLERUN_H

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

#include "input/tpointtable.h"
#include "ttableoptions.h"

namespace kelvo {

class TCrsRun;
class TPointFile;
class TProject;

// A run from two point tables (TPointTable) instead of a project file: the new table stands
// for the active file, the old one for the passive file, and the options (TTableOptions) for
// the active file's title, tolerance, keywords and *PREC. The points enter the project's
// point files as the input reader would have read them from point files with the same
// records, so that the computation and the result files are those of the project run.
//
// With --frame the coordinates are those of the frame keyword. With --crs-new and --crs-old
// (TCrsRun) each table's coordinates are converted from its CRS into the Cartesian frame of
// the computation (TComputationFrame) and enter as x, y, z of a local frame, as "*OLOC"
// points do; the project keeps the TCrsRun for the result files and reports, which write the
// new CRS's coordinates. A CRS that PROJ does not take, or a point that does not convert,
// ends the run before anything is written, with the CRS, the point and PROJ's reason.
class TTableRun {
public:
    // The project and the options must outlive the run.
    TTableRun(TProject& project, const TTableOptions& options);

    // Whether both tables are regular files (or links to one); otherwise a line on err for
    // each that is not, as for the project's input files.
    bool FindInputs(std::ostream& err) const;
    // The result files' names without their extensions, with the dot: "PREFIX." (--output)
    // or the new table's name without its extension ("pts/new.csv" gives "pts/new.").
    std::string ResultStem() const;
    // Sets the project's header values and keywords, reads both tables and puts their points
    // into the point files (and their standard deviations into the run's precision). The
    // exit code: 0; 3 for problems of the new table; 1 for the old table's, for a CRS PROJ
    // does not take and for a point that does not convert. The messages go to the project's
    // error text.
    int Read();

private:
    // The settings of the point files (frame code and kind, precision) and the header values.
    void SetUpFiles();
    // The geocentric coordinates of the table's points in its CRS; false with a message for
    // each that does not convert (at most TPointTable::kMaxProblems named).
    bool ToGeocentric(const TPointTable& table, bool newSystem,
                      std::vector<std::array<double, 3>>& out);
    // The table's points into the point file, in the frame its settings resolve, with the
    // coordinates given (the table's own when null).
    void AddPoints(const TPointTable& table, TPointFile& file, bool newSystem,
                   const std::vector<std::array<double, 3>>* coordinates);

    TProject& fProject;
    const TTableOptions& fOptions;
    TCrsRun* fCrs = nullptr;
};

} // namespace kelvo

#endif
