#ifndef KELVO_APP_TPROJECT_H
#define KELVO_APP_TPROJECT_H

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "estimation/tcarriedpoints.h"
#include "estimation/tcomputation.h"
#include "estimation/thypothesistests.h"
#include "input/tprojectinputs.h"
#include "input/tsigmafile.h"
#include "projectframework/streamformatters/tfilelocation.h"
#include "results/tdistributedcoordinates.h"
#include "twarninglist.h"

namespace kelvo {

class TCrsRun;
class TListingWriter;

// Everything of one run: its inputs and messages (TProjectInputs: the three point files,
// the header values of the active file, the error text and the warnings), the computation
// (pairs, estimation model, solution), the project file and the three output files.
//
// Writing the results (WriteResults) is done file by file through WriteResultFile, the files
// at the same time; every file is written under a temporary name beside its final name, and
// the files are renamed into place only after all of them were written completely (see
// WriteResults).
class TProject : public TProjectInputs {
public:
    // The result files a writer may be asked for.
    enum class TResultFile {
        kErrorReport,            // the results listing holding the error report
        kResultsListing,         // the results listing (KLV)
        kPunchFile,              // the punch file (PUN)
        kCoordinatesFile,        // the coordinates file (COO)
        kQualityReport,          // the quality report (--json)
        kResidualPlot,           // the residual plot (--plot)
        kDistributedCoordinates, // the distributed coordinates file (--distribute)
        kHtmlReport,             // the report for people (--report)
    };

    TProject();
    TProject(const TProject&) = delete;
    TProject& operator=(const TProject&) = delete;
    ~TProject() override;

    void SetProjectFile(const TFileLocation& location) { fProjectFile = location; }
    TFileLocation GetProjectFile() const { return fProjectFile; }
    void SetListingFile(const TFileLocation& location) { fListingFile = location; }
    const TFileLocation& GetListingFile() const { return fListingFile; }
    void SetPunchFile(const TFileLocation& location) { fPunchFile = location; }
    const TFileLocation& GetPunchFile() const { return fPunchFile; }
    void SetCoordinatesFile(const TFileLocation& location) { fCoordinatesFile = location; }
    const TFileLocation& GetCoordinatesFile() const { return fCoordinatesFile; }
    // The quality report, the residual plot and the report for people, written with the result
    // files when their names are set (not empty).
    void SetReportFile(const TFileLocation& location) { fReportFile = location; }
    const TFileLocation& GetReportFile() const { return fReportFile; }
    void SetPlotFile(const TFileLocation& location) { fPlotFile = location; }
    const TFileLocation& GetPlotFile() const { return fPlotFile; }
    // The residual distribution (--distribute) and its file (CDR), written after the
    // coordinates file as one of the result files.
    void SetDistribution(const TResidualDistribution::TSettings& settings,
                         const TFileLocation& location) {
        fDistributionSettings = settings;
        fDistributedFile = location;
    }
    const TDistributedCoordinates& GetDistributedCoordinates() const { return fDistributed; }
    bool IsDistributing() const {
        return fDistributionSettings.fMethod != TResidualDistribution::TMethod::kNone;
    }
    void SetHtmlReportFile(const TFileLocation& location) { fHtmlReportFile = location; }
    const TFileLocation& GetHtmlReportFile() const { return fHtmlReportFile; }

    // Gives the locations to the active and passive point files and reads both files. Each
    // failure puts its heading in front of the error text gathered so far:
    //   4 "Parameters of the active file are not defined. " (location not usable or format
    //     settings incomplete);
    //   3 "Error reading the active file: " (any message while reading it);
    //   2 "Parameters of the passive file are not defined. ";
    //   1 "Error Reading the passive file: ";
    //   0 both files read without any message.
    int ReadInputs(const TFileLocation& activeFile, const TFileLocation& passiveFile);

    // Pairs the points, estimates the transformation and rejects outliers. Its messages go
    // to the error text. A point whose position cannot be carried into the computation's
    // frame (an "incorrect value" angle) ends the computation with a message naming it. The
    // warnings about the computation (TComputationWarnings: active points without partner, a
    // solution left with few common points, a tolerance far above every residual) join the
    // warnings.
    void Compute();

    // The a-priori precision of the run (the options --sigma-new, --sigma-old, --sigmas),
    // once both files are read: reads the sigma file and checks it against the points
    // (TSigmaFile::Read, Check; its warnings join the run's). False, with the messages in the
    // error text, on a malformed sigma file or a common point without new-system precision.
    // Compute then estimates weighted (TComputation::SetPrecision) when any precision is given.
    bool SetUpPrecision(const std::string& sigmaNew, const std::string& sigmaOld,
                        const std::string& sigmaFile);
    const TSigmaFile& GetSigmas() const { return fSigmas; }
    // The precision to fill before SetUpPrecision (the standard deviations of point tables).
    TSigmaFile& GetSigmaValues() { return fSigmas; }

    // A run in coordinate reference systems (a run from tables with --crs-new and --crs-old):
    // the points of both files are in its computation frame, the a-priori standard deviations
    // are along each CRS's horizontal and vertical axes (TCrsRun::Covariance), and the result
    // files and reports give the new CRS's coordinates. Null for other runs.
    void SetCrs(std::unique_ptr<TCrsRun> crs);
    const TCrsRun* GetCrs() const { return fCrs.get(); }
    // The settings of the hypothesis tests (--alpha, --power, --confidence). With an a-priori
    // precision, WriteResults adds a warning for each point the test of a point flags, and the
    // report gives the tests.
    void SetTestSettings(const TTestSettings& settings) { fTestSettings = settings; }

    // The computation with its results (pairs, model, solution) for the result writers.
    TComputation& GetComputation() { return fComputation; }
    const TComputation& GetComputation() const { return fComputation; }

    // Writes the results: the results listing, the punch file and the coordinates file; or,
    // when the error text is not empty, the results listing holding the error report alone;
    // and with either the quality report, the residual plot and the report for people when
    // their names are set.
    // With the results, the warnings about the solution's geometry (TGeometryWarnings: common
    // points nearly on one line, carried points beyond the common points) join the warnings.
    // The files are one set (TResultSet): every name is checked and gets its temporary file
    // before anything is written; the three files are written at the same time, each on a
    // thread of its own, then the reports and the plot; only when every file was written
    // completely and made durable is the set renamed into place, all of it or none. So a
    // failure leaves every older result file as it was, and no temporary file remains. What
    // a failure reports is the first file of the set, in the order listing, punch file,
    // coordinates file, report, plot, report for people, that could not be created, written or
    // renamed, with the
    // system's reason.
    //
    // False when a file could not be created, written or renamed: GetOutputErrorText then
    // tells which file and why.
    //
    // Before any result file, the transform list is carried into the new system; each point
    // that cannot be (its coordinates come out non-finite, TEstimationModel::NotFiniteMessage,
    // or it has none: "Point <name>: cannot be carried into the new system") adds a line to
    // the error text, and the error report is written instead. So does a point that cannot be
    // converted while the results are written ("incorrect value", or a writer's point
    // failure, TListingWriter::GetPointFailure): the results written so far are discarded.
    // A non-empty error text after WriteResults therefore means that the computation failed
    // and the listing holds the error report.
    //
    // With the error report, a warning "earlier-results" names the punch and coordinates
    // files that exist (from an earlier run: they are left in place), for instance
    // "site.PUN and site.COO are from an earlier run". The coordinates file's warnings about
    // values wider than their fields (TCoordinatesWriter) join the warnings only when all
    // three files were written.
    bool WriteResults();
    // The transform list carried into the new system by the last WriteResults that wrote the
    // results (kept for the residual plot); empty before it and after an error report.
    const TCarriedPoints& GetCarriedPoints() const { return fCarried; }

    // "Error : cannot write the output file \"<name>\": <reason>" and a line feed for the file
    // that failed; empty when none did.
    const std::string& GetOutputErrorText() const { return fOutputErrorText; }

protected:
    // What writing one result file gives besides the file.
    struct TResultFileNotes {
        // The first point the writer could not write ("Point <name>: <what>",
        // TListingWriter::GetPointFailure); empty when it wrote every point.
        std::string fPointFailure;
        // The writer's warnings (the coordinates file's values wider than their fields).
        TWarningList fWarnings;
    };

    // The seam of the result writers. Writes one result file, whole, into the file `output`
    // (a temporary file beside the final one, which WriteResults renames into place) through
    // an output stream (a TPointFormatter in mode 0) on the active point file's description
    // with that location. Returns true when the file was written completely: the stream was
    // opened (no opening message) and its Flush() after the last line succeeded (output is
    // buffered, so write errors show at the latest there). Otherwise returns false and puts
    // the reason in `reason`, for instance the stream's opening message. The writer must not
    // rename, remove or keep the file.
    //
    // A writer reads what it needs from the project: GetTitle, GetTolerance, the three point
    // files, GetErrorText (error report), GetComputation (pairs, model, BuildTransformation)
    // and GetCarriedPoints; what else it has to tell goes into `notes`. It changes nothing of
    // the project: WriteResults runs the writers of the three result files at the same time,
    // each on a thread of its own. It may throw the "incorrect value" of the frame
    // conversions; WriteResults handles it.
    //
    // The error report and the results listing are written by TResultsListing, the punch
    // file by TPunchWriter and the coordinates file by TCoordinatesWriter.
    virtual bool WriteResultFile(TResultFile file, const TFileLocation& output,
                                 TResultFileNotes& notes, std::string& reason) const;

private:
    // Writes the files under temporary names, all at the same time, and renames them into
    // place, in order, when all were written; false (and the output error text) on failure.
    // The outcome is that of writing them one after the other and stopping at the first
    // failure: the first file in order that could not be created or written (or whose writer
    // threw, which is thrown again here) decides, and only the notes of the files up to it
    // count (their point failures join fPointFailures; the warnings of all of them, when all
    // were written, join fResultWarnings).
    //
    // The quality report, the residual plot and the report for people (when their names are
    // set) join the set: they
    // are written after the other files (whose warnings they list), once `beforeReport` has
    // run, and the whole set is replaced at once (TResultSet) or not at all.
    bool WriteFiles(std::vector<std::pair<TResultFile, TFileLocation>> files,
                    const std::function<void()>& beforeReport);

    // One line per point of the transform list that fCarried could not carry (see
    // WriteResults).
    std::string UncarriedPointMessages() const;
    // The warnings of the test of a point (THypothesisTests), with an a-priori precision.
    void AddOutlierTestWarnings();
    // The "earlier-results" warning when the punch or coordinates file exists.
    void NoteEarlierResults();

    // The messages for an "incorrect value" thrown while converting points: one line per
    // point of the active and passive files that cannot be carried into the computation's
    // frame, or one general line when none of them is the cause.
    std::string IncorrectValueMessages(const char* text) const;

    std::string fOutputErrorText;
    // While the result files are written: the points the writers could not write, one line
    // each, and the writers' warnings, kept until every file is written.
    std::string fPointFailures;
    TWarningList fResultWarnings;
    TFileLocation fProjectFile;
    TFileLocation fListingFile;
    TFileLocation fPunchFile;
    TFileLocation fCoordinatesFile;
    TFileLocation fReportFile;
    TFileLocation fPlotFile;
    TResidualDistribution::TSettings fDistributionSettings;
    TFileLocation fDistributedFile;
    TDistributedCoordinates fDistributed;
    TFileLocation fHtmlReportFile;
    TComputation fComputation;
    TSigmaFile fSigmas;
    TTestSettings fTestSettings;
    // The transform list carried into the new system once for the result files.
    TCarriedPoints fCarried;
    std::unique_ptr<TCrsRun> fCrs;
};

} // namespace kelvo

#endif
