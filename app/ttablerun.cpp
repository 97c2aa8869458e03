/*
 * Turns two point tables into the project's active and passive point files. FindInputs checks both
 * paths first, then Read runs the rest. It calls SetUpFiles for the frame, precision, file
 * locations, title, tolerance and scale. It then reads both tables and, with CRSs, converts every
 * point through a TCrsRun into the computation frame. Finally AddPoints builds each row's point.
 * ResultStem derives the result file names from --output or the new table's path. fCrs points at
 * the TCrsRun that the project owns once Read has created it, and is null otherwise.
 */
#include "ttablerun.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <ostream>
#include <utility>

#include "crs/tcrsrun.h"
#include "input/tfilecheck.h"
#include "input/tpointfile.h"
#include "numeric/tpositionvector.h"
#include "points/tspatialpoint.h"
#include "points/tspatialposition.h"
#include "tconsoletext.h"
#include "tproject.h"

namespace kelvo {

namespace {

// The longest title kept, as for the active file's title line.
constexpr std::size_t kMaxTitleLength = 256;

// The frame code and coordinate kind of a frame keyword (see TInputReader).
void FrameOfKeyword(const std::string& keyword, int& code, int& kind) {
    // "duv" gives code 7, "sphe" 8 and "rs2k" 5. Anything else, including the empty keyword of an
    // absent --frame, gives 9. Kind is 0 for code 9 and 2 for the others.
    code = keyword == "duv" ? 7 : keyword == "sphe" ? 8 : keyword == "rs2k" ? 5 : 9;
    kind = code == 9 ? 0 : 2;
}

void SetFrame(TPointFile& file, int code, int kind) {
    // The settings are taken as a copy, changed, and set back whole.
    TFormatSettings settings = file.GetSettings();
    settings.SetFrameCode(code);
    settings.SetCoordinateKind(kind);
    file.SetSettings(settings);
}

TFileLocation LocationOf(const std::string& name) {
    TFileLocation location;
    location.SetName(name);
    return location;
}

} // namespace

TTableRun::TTableRun(TProject& project, const TTableOptions& options)
    : fProject(project), fOptions(options) {}

bool TTableRun::FindInputs(std::ostream& err) const {
    bool found = true;
    // Both tables are checked before returning, so one run reports every unreadable table, not
    // just the first.
    for (const auto& [what, name] : {std::make_pair("new table", &fOptions.fNew),
                                     std::make_pair("old table", &fOptions.fOld)}) {
        if (!TFileCheck::IsRegularFile(*name)) {
            err << "kelvo: the " << what << " \"" << TConsoleText::Escaped(*name)
                << "\" cannot be read: " << TFileCheck::Refusal(*name) << "\n";
            found = false;
        }
    }
    return found;
}

std::string TTableRun::ResultStem() const {
    if (!fOptions.fOutput.empty()) {
        return fOptions.fOutput + ".";
    }
    const std::string& name = fOptions.fNew;
    // For "pts/new.csv", start is 4 and the dot is at 7 > 4, giving "pts/new.". For "a.b/c" the
    // dot at 1 lies before start 4, so a dot in a directory name is ignored and the result is
    // "a.b/c.".
    const std::size_t slash = name.find_last_of('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = name.find_last_of('.');
    // A leading dot names a hidden file, not an extension.
    const bool extension = dot != std::string::npos && dot > start;
    return (extension ? name.substr(0, dot) : name) + ".";
}

void TTableRun::SetUpFiles() {
    int code = 9;
    int kind = 0;
    // With CRSs the points enter as local x, y, z, so the frame code for "oloc" is used whatever
    // fFrame holds.
    FrameOfKeyword(fOptions.HasCrs() ? "oloc" : fOptions.fFrame, code, kind);
    // The transform list gets the same frame code and kind as the two point files.
    for (TPointFile* file : {&fProject.GetActivePointFile(), &fProject.GetPassivePointFile(),
                             &fProject.GetTransformList()}) {
        SetFrame(*file, code, kind);
    }
    fProject.GetActivePointFile().SetPrecision(fOptions.fDecimals);
    fProject.GetPassivePointFile().SetPrecision(fOptions.fDecimals);
    fProject.GetActivePointFile().SetLocation(LocationOf(fOptions.fNew));
    fProject.GetPassivePointFile().SetLocation(LocationOf(fOptions.fOld));
    std::string title = fOptions.fTitle;
    if (title.empty()) {
        title = fOptions.fNew + " against " + fOptions.fOld;
    }
    // A title longer than kMaxTitleLength is cut; the default one built from two long paths can
    // exceed it.
    fProject.SetTitle(title.substr(0, kMaxTitleLength));
    fProject.SetTolerance(fOptions.fTolerance);
    fProject.SetScaleFixed(fOptions.fScaleFixed ? 1 : 0);
}

int TTableRun::Read() {
    SetUpFiles();
    if (fOptions.HasCrs()) {
        auto crs = std::make_unique<TCrsRun>();
        std::string messages;
        if (!crs->Create(fOptions.fCrsNew, fOptions.fCrsOld, messages)) {
            fProject.AppendErrorText(messages);
            return 1;
        }
        // The raw pointer is taken before ownership moves to the project, and later code uses it
        // only through fCrs.
        fCrs = crs.get();
        fProject.SetCrs(std::move(crs));
    }
    // A table whose CRS is geographic is read with geographic axes; without CRSs, or with another
    // kind, plane axes are used.
    const auto axesOf = [this](bool newSystem) {
        return fCrs != nullptr && fCrs->Get(newSystem).IsGeographic()
                   ? TPointTable::TAxes::kGeographic
                   : TPointTable::TAxes::kPlane;
    };
    TPointTable newTable;
    TPointTable oldTable;
    std::string messages;
    if (!newTable.Read(fOptions.fNew, "new table", axesOf(true), messages,
                       fProject.GetWarnings())) {
        fProject.AppendErrorText(messages);
        return 3;
    }
    if (!oldTable.Read(fOptions.fOld, "old table", axesOf(false), messages,
                       fProject.GetWarnings())) {
        fProject.AppendErrorText(messages);
        return 1;
    }

    std::vector<std::array<double, 3>> newPoints;
    std::vector<std::array<double, 3>> oldPoints;
    if (fCrs != nullptr) {
        // The || short-circuits, so when the new table fails to convert, the old one is not
        // converted and only the new table's points are reported.
        if (!ToGeocentric(newTable, true, newPoints) || !ToGeocentric(oldTable, false, oldPoints)) {
            return 1;
        }
        // The frame is chosen from the new points alone. The last argument says whether either CRS
        // is geocentric.
        fCrs->GetFrame().Choose(newPoints, fCrs->GetNew().GetEllipsoid(),
                                fCrs->GetNew().GetKind() == TCrs::TKind::kGeocentric ||
                                    fCrs->GetOld().GetKind() == TCrs::TKind::kGeocentric);
        // Each point is replaced in place, so both vectors stay index-aligned with their table's
        // rows, which AddPoints relies on.
        for (std::vector<std::array<double, 3>>* points : {&newPoints, &oldPoints}) {
            for (std::array<double, 3>& point : *points) {
                const double geocentric[3] = {point[0], point[1], point[2]};
                double position[3];
                fCrs->GetFrame().ToFrame(geocentric, position);
                point = {position[0], position[1], position[2]};
            }
        }
    }
    AddPoints(newTable, fProject.GetActivePointFile(), true,
              fCrs != nullptr ? &newPoints : nullptr);
    AddPoints(oldTable, fProject.GetPassivePointFile(), false,
              fCrs != nullptr ? &oldPoints : nullptr);
    return 0;
}

bool TTableRun::ToGeocentric(const TPointTable& table, bool newSystem,
                             std::vector<std::array<double, 3>>& out) {
    // fCrs must be set, which only Read does before calling this.
    const TCrs& crs = fCrs->Get(newSystem);
    const std::string what = newSystem ? "new table" : "old table";
    const std::string& path = newSystem ? fOptions.fNew : fOptions.fOld;
    std::size_t failures = 0;
    out.clear();
    out.reserve(table.GetRows().size());
    for (const TPointTable::TRow& row : table.GetRows()) {
        double geocentric[3] = {0.0, 0.0, 0.0};
        std::string reason;
        // Every row is converted even after failures, so that all of them are counted, but only
        // the first kMaxProblems get a message. A failed row still pushes its zero coordinates,
        // which keeps out aligned with the rows.
        if (!crs.ToGeocentric(row.fCoordinates, geocentric, reason) &&
            ++failures <= TPointTable::kMaxProblems) {
            fProject.AppendErrorText(
                what + " \"" + path + "\", row " + std::to_string(row.fRow) + ": point " +
                row.fName + " does not convert from " + (newSystem ? "--crs-new" : "--crs-old") +
                " \"" + crs.GetDefinition() + "\" (" + crs.GetName() + "): " + reason + "\n");
        }
        out.push_back({geocentric[0], geocentric[1], geocentric[2]});
    }
    // With kMaxProblems + 3 failures, three points are covered by this summary line instead of
    // their own messages.
    if (failures > TPointTable::kMaxProblems) {
        fProject.AppendErrorText("... and " + std::to_string(failures - TPointTable::kMaxProblems) +
                                 " more points of the " + what + " that do not convert\n");
    }
    return failures == 0;
}

void TTableRun::AddPoints(const TPointTable& table, TPointFile& file, bool newSystem,
                          const std::vector<std::array<double, 3>>* coordinates) {
    TFormatSettings settings = file.GetSettings();
    // The frame comes from the settings that SetUpFiles gave the file, so SetUpFiles must run
    // first.
    TVReferenceFrame* const frame = settings.ResolveFrame();
    const int kind = file.GetCoordinateKind();
    TSpatialPointList& list = file.GetPointList();
    list.Reserve(list.Size() + table.GetRows().size());
    int nameWidth = file.GetNameWidth();
    for (std::size_t i = 0; i < table.GetRows().size(); ++i) {
        const TPointTable::TRow& row = table.GetRows()[i];
        // Entry i belongs to row i, because ToGeocentric pushes exactly one entry per row.
        const double* const c =
            coordinates != nullptr ? (*coordinates)[i].data() : row.fCoordinates;
        // As the point reader makes a record's point (TPointFormatter::ReadPoint) and the
        // point section parser marks it.
        TSpatialPoint point;
        point.SetState(row.fState);
        TSpatialPointName name;
        name.SetFromText(row.fName);
        name.SetTagNumber(row.fTagNumber);
        name.SetTagText("");
        point.SetName(name);
        auto position = std::make_unique<TSpatialPosition>(frame);
        position->FromVector(TPositionVector(c[0], c[1], c[2], kind));
        position->SetStatusKind(9);
        point.SetPosition(std::move(position));
        point.SetTagValue(row.fTagValue);
        // The count rises only when the list accepts the point, but every row still widens the
        // name width and sets its sigma.
        if (list.AddPoint(std::move(point))) {
            file.IncrementPointCount();
        }
        // A name longer than an int can hold is clamped before the cast.
        nameWidth = std::max(nameWidth, static_cast<int>(std::min<std::size_t>(
                                            row.fName.size(), std::numeric_limits<int>::max())));
        if (row.fHasSigma) {
            fProject.GetSigmaValues().SetPoint(
                row.fName, newSystem ? TSigmaFile::kNew : TSigmaFile::kOld, row.fSigma);
        }
    }
    // The settings are read again and only the name width is changed before they are set back.
    settings = file.GetSettings();
    settings.SetNameWidth(nameWidth);
    file.SetSettings(settings);
}

} // namespace kelvo
