/*
 * Runs one project from its inputs to its result files. ReadInputs reads the active file and then
 * the passive one, SetUpPrecision sets the a-priori precision, and Compute estimates the
 * transformation. WriteResults then carries the transform list and writes the result files as one
 * set, or writes the error report when anything failed. The error text is the shared state: each
 * step checks it and appends to it, and an empty text means success so far. Frame conversions
 * throw a C string on an incorrect value; Compute and WriteResults catch it and name the points
 * that cause it.
 */
#include "tproject.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>

#include "crs/tcrsrun.h"
#include "estimation/tcomputationwarnings.h"
#include "estimation/tgeometrywarnings.h"
#include "input/tfilecheck.h"
#include "input/tinputreader.h"
#include "numeric/tpositionvector.h"
#include "projectframework/streamformatters/tpointformatter.h"
#include "registry/trefsystemfactory.h"
#include "report/thtmlreport.h"
#include "report/tqualityreport.h"
#include "report/tresidualplot.h"
#include "report/trunoutcome.h"
#include "results/tcoordinateswriter.h"
#include "results/toutputfile.h"
#include "results/tpunchwriter.h"
#include "results/tresultset.h"
#include "results/tresultslisting.h"
#include "tconcurrenttasks.h"
#include "tprogramend.h"

namespace kelvo {

namespace {

const char* const kEarlierResultsWarning = "earlier-results";

const char* const kIncorrectValueReason =
    " (position too far from the site for the projection frame)";

} // namespace

TProject::TProject() = default;

TProject::~TProject() = default;

// The passive file's settings are checked only after the active file has been read, because the
// active file's frame keywords also set them. Each file is read by a reader of its own.
int TProject::ReadInputs(const TFileLocation& activeFile, const TFileLocation& passiveFile) {
    fActivePointFile.SetLocation(activeFile);
    fPassivePointFile.SetLocation(passiveFile);

    if (!fActivePointFile.GetLocation().IsUsable() ||
        !fActivePointFile.GetSettings().IsComplete()) {
        fErrorText = "Parameters of the active file are not defined. \n" + fErrorText;
        return 4;
    }
    TInputReader(*this).ReadActiveFile();
    if (!fErrorText.empty()) {
        fErrorText = "Error reading the active file: \n" + fErrorText;
        return 3;
    }

    if (!fPassivePointFile.GetLocation().IsUsable() ||
        !fPassivePointFile.GetSettings().IsComplete()) {
        fErrorText = "Parameters of the passive file are not defined. \n" + fErrorText;
        return 2;
    }
    TInputReader(*this).ReadPassiveFile();
    if (!fErrorText.empty()) {
        fErrorText = "Error Reading the passive file: \n" + fErrorText;
        return 1;
    }
    return 0;
}

// plan and height are reused for both defaults, and each default is set only when its text parses.
// Check runs only when there is no sigma file or when reading it succeeded.
bool TProject::SetUpPrecision(const std::string& sigmaNew, const std::string& sigmaOld,
                              const std::string& sigmaFile) {
    double plan = 0.0;
    double height = 0.0;
    if (TSigmaFile::ParseDefault(sigmaNew, plan, height)) {
        fSigmas.SetDefault(TSigmaFile::kNew, plan, height);
    }
    if (TSigmaFile::ParseDefault(sigmaOld, plan, height)) {
        fSigmas.SetDefault(TSigmaFile::kOld, plan, height);
    }
    return (sigmaFile.empty() || fSigmas.Read(sigmaFile, fWarnings, fErrorText)) &&
           fSigmas.Check(fActivePointFile.GetPointList(), fPassivePointFile.GetPointList(),
                         fWarnings, fErrorText);
}

void TProject::SetCrs(std::unique_ptr<TCrsRun> crs) {
    fCrs = std::move(crs);
}

void TProject::Compute() {
    // Without any given precision, neither callback is installed.
    if (fSigmas.IsGiven()) {
        fComputation.SetPrecision(
            [this](const std::string& name, double* sigmaNew, double* sigmaOld) {
                fSigmas.Get(name, TSigmaFile::kNew, sigmaNew);
                fSigmas.Get(name, TSigmaFile::kOld, sigmaOld);
            });
        if (fCrs != nullptr) {
            // The points are x, y, z of the computation frame; their standard deviations are
            // along their CRS's horizontal and vertical axes at them.
            const TCrsRun& crs = *fCrs;
            // The rule holds a reference to the CRS object, so it stays valid only while fCrs
            // keeps that same object.
            fComputation.SetCovarianceRule([&crs](const TSpatialPoint& point, bool newSystem,
                                                  const double sigma[3],
                                                  double(&covariance)[3][3]) {
                return crs.PointCovariance(point, newSystem, sigma, covariance);
            });
        }
    }
    int transformCount = fTransformList.GetPointCount();
    try {
        fComputation.Compute(fActivePointFile.GetPointList(), fPassivePointFile.GetPointList(),
                             fTransformList.GetPointList(), transformCount, fTolerance, fScaleFixed,
                             fActivePointFile.GetPrecision(),
                             TRefSystemFactory::Instance().FrameById(0), fErrorText);
    } catch (const char* text) {
        // A thrown incorrect value adds per-point messages. The warnings check below still runs,
        // and because the error text is no longer empty it is told there is no solution.
        fErrorText += IncorrectValueMessages(text);
    }
    // Raises the transform list's point count to transformCount one step at a time; the count is
    // never lowered.
    while (fTransformList.GetPointCount() < transformCount) {
        fTransformList.IncrementPointCount();
    }
    TComputationWarnings::Check(fComputation, fActivePointFile.GetPointList(),
                                fPassivePointFile.GetPointList(), fTolerance, fScaleFixed,
                                fErrorText.empty() && fComputation.HasSolution(), fWarnings);
}

// Converts every point with state 0 in the active and passive files into the Cartesian frame,
// catching each failure separately. A name already reported is skipped, so a point found in both
// files is named once. When no point fails, one general line is returned; a null text becomes
// "incorrect value".
std::string TProject::IncorrectValueMessages(const char* text) const {
    const std::string what = text != nullptr ? text : "incorrect value";
    TVReferenceFrame* const cartesianFrame = TRefSystemFactory::Instance().FrameById(0);
    std::string messages;
    std::set<std::string> named;
    for (const TPointFile* file : {&fActivePointFile, &fPassivePointFile}) {
        for (const TSpatialPoint& point : file->GetPointList()) {
            if (point.GetState() != 0 || named.count(point.GetNameText()) != 0) {
                continue;
            }
            try {
                TPositionVector position(0);
                TEstimationModel::CartesianPosition(point, cartesianFrame, position);
            } catch (const char*) {
                named.insert(point.GetNameText());
                messages +=
                    "Point " + point.GetNameText() + ": " + what + kIncorrectValueReason + "\n";
            }
        }
    }
    return messages.empty() ? "Error : " + what + kIncorrectValueReason + "\n" : messages;
}

// Works in two stages, each guarded by the error text: first it carries the transform list and
// distributes the residuals when asked, then it writes the result set. Any error along the way
// falls through to the error report, for which the carried points are cleared and earlier result
// files are noted.
bool TProject::WriteResults() {
    fOutputErrorText.clear();
    if (fErrorText.empty()) {
        try {
            fCarried.Compute(fTransformList.GetPointList(),
                             fComputation.GetModel().BuildTransformation(),
                             TRefSystemFactory::Instance().FrameById(0));
            fErrorText += UncarriedPointMessages();
            fDistributed.SetCrs(fCrs.get());
            // The distribution runs only when carrying left no error. Prepare may add to the error
            // text, which then also stops the results from being written.
            if (fErrorText.empty() && IsDistributing() &&
                fDistributed.Prepare(fDistributionSettings, fActivePointFile,
                                     fComputation.GetModel(), fErrorText)) {
                fDistributed.ComputeCarried(fActivePointFile, fComputation.GetModel(), fCarried);
            }
        } catch (const char* text) {
            fErrorText += IncorrectValueMessages(text);
        }
    }
    if (fErrorText.empty()) {
        try {
            fPointFailures.clear();
            fResultWarnings.Clear();
            TGeometryWarnings::Check(fComputation.GetModel(), fCarried, fResultWarnings);
            // Remembers the warning count so that the warnings added while writing, through
            // beforeReport, can be dropped when the set is not written.
            const std::size_t warningCount = fWarnings.Get().size();
            std::vector<std::pair<TResultFile, TFileLocation>> files = {
                {TResultFile::kResultsListing, fListingFile},
                {TResultFile::kPunchFile, fPunchFile},
                {TResultFile::kCoordinatesFile, fCoordinatesFile}};
            if (IsDistributing()) {
                files.emplace_back(TResultFile::kDistributedCoordinates, fDistributedFile);
            }
            // The callback runs between the result files and the reports, so the reports list the
            // geometry, width and test warnings it adds.
            const bool written = WriteFiles(std::move(files), [this] {
                for (const TWarning& warning : fResultWarnings.Get()) {
                    fWarnings.Add(warning.fCode, warning.fMessage);
                }
                AddOutlierTestWarnings();
            });
            if (!written) {
                // The result files' warnings belong to results that were not written.
                fWarnings.KeepFirst(warningCount);
            }
            if (written || fPointFailures.empty()) {
                // The carried points stay for the residual plot.
                return written;
            }
            // A point that could not be written ends the computation, not the writing.
            fOutputErrorText.clear();
            // The output error text is dropped because the error report replaces the failed
            // results.
            fErrorText += fPointFailures;
        } catch (const char* text) {
            fErrorText += IncorrectValueMessages(text);
        }
    }
    fCarried.Clear();
    NoteEarlierResults();
    // The error report is a set of its own under the listing's name; the reports and the plot join
    // it when named.
    return WriteFiles({{TResultFile::kErrorReport, fListingFile}}, [] {});
}

void TProject::AddOutlierTestWarnings() {
    // Opt-in with the a-priori precision, so that a plain run says what it said.
    if (!fSigmas.IsGiven()) {
        return;
    }
    THypothesisTests tests;
    if (tests.Compute(fComputation, fTestSettings)) {
        tests.AddWarnings(fComputation, fWarnings);
    }
}

// Pairs the carried points with the transform list by index, up to the shorter of the two. For
// each point that could not be carried, ToCartesian tells non-finite coordinates apart from other
// failures.
std::string TProject::UncarriedPointMessages() const {
    TVReferenceFrame* const cartesianFrame = TRefSystemFactory::Instance().FrameById(0);
    const TSpatialPointList& points = fTransformList.GetPointList();
    std::string messages;
    for (std::size_t i = 0; i < fCarried.Size() && i < points.Size(); ++i) {
        TPositionVector carried(0);
        if (fCarried.Get(i, carried)) {
            continue;
        }
        const std::string& name = points[i].GetNameText();
        if (TEstimationModel::ToCartesian(points[i], cartesianFrame, carried) ==
            TEstimationModel::TCartesianOutcome::kNotFinite) {
            messages += TEstimationModel::NotFiniteMessage(name);
        } else {
            messages += "Point " + name + ": cannot be carried into the new system\n";
        }
    }
    return messages;
}

// Only names of existing regular files count. With three files the text reads "a, b and c are from
// an earlier run"; with one, "a is from an earlier run".
void TProject::NoteEarlierResults() {
    std::vector<std::string> earlier;
    for (const TFileLocation* location : {&fPunchFile, &fCoordinatesFile, &fDistributedFile}) {
        if (!location->GetFullName().empty() &&
            TFileCheck::IsRegularFile(location->GetFullName())) {
            earlier.push_back(location->GetFullName());
        }
    }
    if (earlier.size() == 1) {
        fWarnings.Add(kEarlierResultsWarning, earlier[0] + " is from an earlier run");
    } else if (earlier.size() > 1) {
        std::string names = earlier[0];
        // Joins all names but the last with commas; the last follows " and ".
        for (std::size_t i = 1; i + 1 < earlier.size(); ++i) {
            names += ", " + earlier[i];
        }
        fWarnings.Add(kEarlierResultsWarning,
                      names + " and " + earlier.back() + " are from an earlier run");
    }
}

// The result files come first in the list and the reports after them, so indices below resultCount
// are results. The whole set is created before any writing; then the results are written at the
// same time, then the reports, and then the set is committed.
bool TProject::WriteFiles(std::vector<std::pair<TResultFile, TFileLocation>> files,
                          const std::function<void()>& beforeReport) {
    const std::size_t resultCount = files.size();
    if (!fReportFile.GetFullName().empty()) {
        files.emplace_back(TResultFile::kQualityReport, fReportFile);
    }
    if (!fPlotFile.GetFullName().empty()) {
        files.emplace_back(TResultFile::kResidualPlot, fPlotFile);
    }
    if (!fHtmlReportFile.GetFullName().empty()) {
        files.emplace_back(TResultFile::kHtmlReport, fHtmlReportFile);
    }
    const std::size_t count = files.size();
    std::vector<std::string> names;
    for (const auto& file : files) {
        names.push_back(file.second.GetFullName());
    }
    TResultSet set(names);
    std::string failure;
    if (!set.Create(failure)) {
        fOutputErrorText += failure;
        return false;
    }
    std::vector<std::string> reasons(count);
    // Not vector<bool>: its elements share words, and the tasks set theirs at the same time.
    std::vector<char> written(count, 0);
    std::vector<TResultFileNotes> notes(count);
    // Each task touches its own file, notes and reason only, and reads the project.
    const auto write = [&](std::size_t i) {
        TFileLocation temporary;
        temporary.SetName(set.File(i).GetWritingName());
        written[i] = WriteResultFile(files[i].first, temporary, notes[i], reasons[i]) &&
                     set.File(i).Sync(reasons[i]);
    };
    // The outcome of the files [first, last): false, with the failure of the first in order
    // that could not be written, when any could not.
    const auto check = [&](std::size_t first, std::size_t last,
                           const std::vector<std::exception_ptr>& thrown) {
        // Walks the range in list order so the first failure decides, and point failures of files
        // after it are not gathered. A writer's exception is thrown again only after its point
        // failure has been recorded.
        for (std::size_t i = first; i < last; ++i) {
            if (!notes[i].fPointFailure.empty()) {
                fPointFailures += notes[i].fPointFailure + "\n";
            }
            // thrown is indexed from the start of the range, hence i - first.
            if (thrown[i - first]) {
                TProgramEnd::Rethrow(thrown[i - first]);
            }
            if (!written[i]) {
                fOutputErrorText += TOutputFile::FailureText(names[i], reasons[i]);
                return false;
            }
        }
        return true;
    };

    if (!check(0, resultCount,
               TConcurrentTasks::Run(resultCount, [&](std::size_t i) { write(i); }))) {
        return false;
    }
    // Only the result files have filled their notes at this point; the notes of the reports are
    // still empty.
    for (const TResultFileNotes& note : notes) {
        for (const TWarning& warning : note.fWarnings.Get()) {
            fResultWarnings.Add(warning.fCode, warning.fMessage);
        }
    }
    beforeReport();
    // The reports are written after beforeReport, so they see the warnings it added.
    if (!check(resultCount, count, TConcurrentTasks::Run(count - resultCount, [&](std::size_t i) {
                   write(resultCount + i);
               }))) {
        return false;
    }
    // The recovery warnings from the commit are added whether or not the commit succeeded.
    const bool committed = set.Commit(failure);
    for (const TWarning& warning : set.GetRecoveryWarnings()) {
        fWarnings.Add(warning.fCode, warning.fMessage);
    }
    if (!committed) {
        fOutputErrorText += failure;
        return false;
    }
    return true;
}

// Each writer is local to its call, so concurrent calls share only the project's data, which they
// read.
bool TProject::WriteResultFile(TResultFile file, const TFileLocation& output,
                               TResultFileNotes& notes, std::string& reason) const {
    const TEstimationModel& model = fComputation.GetModel();
    switch (file) {
    case TResultFile::kErrorReport: {
        TResultsListing listing;
        listing.SetOutputLocation(output);
        listing.SetCrs(fCrs.get());
        return listing.WriteErrorReport(fTitle, fTolerance, fActivePointFile, fErrorText, reason);
    }
    case TResultFile::kResultsListing: {
        TResultsListing listing;
        listing.SetOutputLocation(output);
        listing.SetCarriedPoints(&fCarried);
        listing.SetCrs(fCrs.get());
        const bool written = listing.WriteResults(fTitle, fTolerance, fActivePointFile,
                                                  fPassivePointFile, model, fTransformList, reason);
        notes.fPointFailure = listing.GetPointFailure();
        return written;
    }
    case TResultFile::kPunchFile: {
        TPunchWriter punch;
        punch.SetOutputLocation(output);
        punch.SetCarriedPoints(&fCarried);
        punch.SetCrs(fCrs.get());
        const bool written = punch.Write(fTitle, fTolerance, fActivePointFile, fPassivePointFile,
                                         model, fTransformList, reason);
        notes.fPointFailure = punch.GetPointFailure();
        return written;
    }
    case TResultFile::kCoordinatesFile: {
        TCoordinatesWriter coordinates;
        coordinates.SetOutputLocation(output);
        coordinates.SetCarriedPoints(&fCarried);
        coordinates.SetWarnings(&notes.fWarnings);
        coordinates.SetCrs(fCrs.get());
        const bool written = coordinates.Write(fTitle, fTolerance, fActivePointFile,
                                               fPassivePointFile, model, fTransformList, reason);
        notes.fPointFailure = coordinates.GetPointFailure();
        return written;
    }
    // Uses the same writer as the coordinates file with the distribution added, and collects no
    // width warnings.
    case TResultFile::kDistributedCoordinates: {
        TCoordinatesWriter coordinates;
        coordinates.SetOutputLocation(output);
        coordinates.SetCarriedPoints(&fCarried);
        coordinates.SetDistribution(&fDistributed);
        coordinates.SetCrs(fCrs.get());
        const bool written = coordinates.Write(fTitle, fTolerance, fActivePointFile,
                                               fPassivePointFile, model, fTransformList, reason);
        notes.fPointFailure = coordinates.GetPointFailure();
        return written;
    }
    case TResultFile::kQualityReport:
    case TResultFile::kResidualPlot:
    case TResultFile::kHtmlReport: {
        // The three reports share one stream and one error check; they differ only in which writer
        // runs.
        std::ofstream stream(output.GetFullName(), std::ios::binary | std::ios::trunc);
        // errno is reset after opening, so only an error from writing or flushing is given with
        // its system text; otherwise the general reason is used.
        errno = 0;
        // The distribution is passed only when distributing, and null otherwise.
        const TRunOutcome run{*this,     fComputation,  fCarried,
                              &fSigmas,  fTestSettings, IsDistributing() ? &fDistributed : nullptr,
                              fCrs.get()};
        if (file == TResultFile::kQualityReport) {
            TQualityReport::Write(run, stream);
        } else if (file == TResultFile::kResidualPlot) {
            TResidualPlot(run).Write(stream);
        } else {
            THtmlReport::Write(run, stream);
        }
        stream.flush();
        if (!stream) {
            // The system's reason, for instance "No space left on device".
            reason = errno != 0 ? std::strerror(errno) : "the file could not be written";
            return false;
        }
        return true;
    }
    }
    // Reached only for a value outside the listed enumerators.
    reason = "no writer for this result file";
    return false;
}

} // namespace kelvo
