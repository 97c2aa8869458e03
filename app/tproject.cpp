#include "tproject.h"

#include <memory>
#include <set>

#include "estimation/tcomputationwarnings.h"
#include "estimation/tgeometrywarnings.h"
#include "input/tinputreader.h"
#include "numeric/tpositionvector.h"
#include "projectframework/streamformatters/tpointformatter.h"
#include "registry/trefsystemfactory.h"
#include "results/tcoordinateswriter.h"
#include "results/toutputfile.h"
#include "results/tpunchwriter.h"
#include "results/tresultslisting.h"
#include "tconcurrenttasks.h"
#include "tfilecheck.h"
#include "tprogramend.h"

namespace kelvo {

namespace {

const char* const kEarlierResultsWarning = "earlier-results";

const char* const kIncorrectValueReason =
    " (position too far from the site for the projection frame)";

} // namespace

TProject::TProject() = default;

TProject::~TProject() = default;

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

void TProject::Compute() {
    int transformCount = fTransformList.GetPointCount();
    try {
        fComputation.Compute(fActivePointFile.GetPointList(), fPassivePointFile.GetPointList(),
                             fTransformList.GetPointList(), transformCount, fTolerance, fScaleFixed,
                             fActivePointFile.GetPrecision(),
                             TRefSystemFactory::Instance().FrameById(0), fErrorText);
    } catch (const char* text) {
        fErrorText += IncorrectValueMessages(text);
    }
    while (fTransformList.GetPointCount() < transformCount) {
        fTransformList.IncrementPointCount();
    }
    TComputationWarnings::Check(fComputation, fActivePointFile.GetPointList(),
                                fPassivePointFile.GetPointList(), fTolerance, fScaleFixed,
                                fErrorText.empty() && fComputation.HasSolution(), fWarnings);
}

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

bool TProject::WriteResults() {
    fOutputErrorText.clear();
    if (fErrorText.empty()) {
        try {
            fCarried.Compute(fTransformList.GetPointList(),
                             fComputation.GetModel().BuildTransformation(),
                             TRefSystemFactory::Instance().FrameById(0));
            fErrorText += UncarriedPointMessages();
        } catch (const char* text) {
            fErrorText += IncorrectValueMessages(text);
        }
    }
    if (fErrorText.empty()) {
        try {
            fPointFailures.clear();
            fResultWarnings.Clear();
            TGeometryWarnings::Check(fComputation.GetModel(), fCarried, fResultWarnings);
            const bool written = WriteFiles({{TResultFile::kResultsListing, fListingFile},
                                             {TResultFile::kPunchFile, fPunchFile},
                                             {TResultFile::kCoordinatesFile, fCoordinatesFile}});
            if (written) {
                for (const TWarning& warning : fResultWarnings.Get()) {
                    fWarnings.Add(warning.fCode, warning.fMessage);
                }
            }
            if (written || fPointFailures.empty()) {
                // The carried points stay for the residual plot.
                return written;
            }
            // A point that could not be written ends the computation, not the writing.
            fOutputErrorText.clear();
            fErrorText += fPointFailures;
        } catch (const char* text) {
            fErrorText += IncorrectValueMessages(text);
        }
    }
    fCarried.Clear();
    const bool written = WriteFiles({{TResultFile::kErrorReport, fListingFile}});
    NoteEarlierResults();
    return written;
}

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

void TProject::NoteEarlierResults() {
    std::vector<std::string> earlier;
    for (const TFileLocation* location : {&fPunchFile, &fCoordinatesFile}) {
        if (TFileCheck::IsRegularFile(location->GetFullName())) {
            earlier.push_back(location->GetFullName());
        }
    }
    if (earlier.size() == 1) {
        fWarnings.Add(kEarlierResultsWarning, earlier[0] + " is from an earlier run");
    } else if (earlier.size() == 2) {
        fWarnings.Add(kEarlierResultsWarning,
                      earlier[0] + " and " + earlier[1] + " are from an earlier run");
    }
}

bool TProject::WriteFiles(const std::vector<std::pair<TResultFile, TFileLocation>>& files) {
    const std::size_t count = files.size();
    std::vector<std::unique_ptr<TOutputFile>> outputs;
    std::vector<std::string> reasons(count);
    // Not vector<bool>: its elements share words, and the tasks set theirs at the same time.
    std::vector<char> created(count, 0);
    std::vector<char> written(count, 0);
    std::vector<TResultFileNotes> notes(count);
    for (std::size_t i = 0; i < count; ++i) {
        outputs.push_back(std::make_unique<TOutputFile>(files[i].second.GetFullName()));
        created[i] = outputs[i]->Create(reasons[i]);
        if (!created[i]) {
            // The files after it would not be written one after the other either.
            break;
        }
    }
    // Each task touches its own output, notes and reason only, and reads the project.
    const std::vector<std::exception_ptr> thrown = TConcurrentTasks::Run(count, [&](std::size_t i) {
        if (!created[i]) {
            return;
        }
        TFileLocation temporary;
        temporary.SetName(outputs[i]->GetTemporaryName());
        written[i] = WriteResultFile(files[i].first, temporary, notes[i], reasons[i]) &&
                     outputs[i]->Sync(reasons[i]);
    });

    for (std::size_t i = 0; i < count; ++i) {
        if (created[i] && !notes[i].fPointFailure.empty()) {
            fPointFailures += notes[i].fPointFailure + "\n";
        }
        if (thrown[i]) {
            TProgramEnd::Rethrow(thrown[i]);
        }
        if (!created[i] || !written[i]) {
            fOutputErrorText += TOutputFile::FailureText(outputs[i]->GetFinalName(), reasons[i]);
            return false;
        }
    }
    for (const TResultFileNotes& note : notes) {
        for (const TWarning& warning : note.fWarnings.Get()) {
            fResultWarnings.Add(warning.fCode, warning.fMessage);
        }
    }
    for (const std::unique_ptr<TOutputFile>& output : outputs) {
        std::string reason;
        if (!output->Commit(reason)) {
            fOutputErrorText += TOutputFile::FailureText(output->GetFinalName(), reason);
            return false;
        }
    }
    return true;
}

bool TProject::WriteResultFile(TResultFile file, const TFileLocation& output,
                               TResultFileNotes& notes, std::string& reason) const {
    const TEstimationModel& model = fComputation.GetModel();
    switch (file) {
    case TResultFile::kErrorReport: {
        TResultsListing listing;
        listing.SetOutputLocation(output);
        return listing.WriteErrorReport(fTitle, fTolerance, fActivePointFile, fErrorText, reason);
    }
    case TResultFile::kResultsListing: {
        TResultsListing listing;
        listing.SetOutputLocation(output);
        listing.SetCarriedPoints(&fCarried);
        const bool written = listing.WriteResults(fTitle, fTolerance, fActivePointFile,
                                                  fPassivePointFile, model, fTransformList, reason);
        notes.fPointFailure = listing.GetPointFailure();
        return written;
    }
    case TResultFile::kPunchFile: {
        TPunchWriter punch;
        punch.SetOutputLocation(output);
        punch.SetCarriedPoints(&fCarried);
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
        const bool written = coordinates.Write(fTitle, fTolerance, fActivePointFile,
                                               fPassivePointFile, model, fTransformList, reason);
        notes.fPointFailure = coordinates.GetPointFailure();
        return written;
    }
    }
    reason = "no writer for this result file";
    return false;
}

} // namespace kelvo
