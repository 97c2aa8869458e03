#include "tproject.h"

#include <memory>
#include <set>

#include "numeric/tpositionvector.h"
#include "projectframework/streamformatters/tpointformatter.h"
#include "registry/trefsystemfactory.h"
#include "tcoordinateswriter.h"
#include "tfilecheck.h"
#include "tgeometrywarnings.h"
#include "tinputreader.h"
#include "toutputfile.h"
#include "tpunchwriter.h"
#include "tresultslisting.h"

namespace kelvo {

namespace {

const char* const kEarlierResultsWarning = "earlier-results";

const char* const kIncorrectValueReason =
    " (position too far from the site for the projection frame)";

// Puts the active point file's location back when leaving the scope.
class TLocationRestorer {
public:
    explicit TLocationRestorer(TPointFile& file) : fFile(file), fLocation(file.GetLocation()) {}
    TLocationRestorer(const TLocationRestorer&) = delete;
    TLocationRestorer& operator=(const TLocationRestorer&) = delete;
    ~TLocationRestorer() { fFile.SetLocation(fLocation); }

private:
    TPointFile& fFile;
    TFileLocation fLocation;
};

} // namespace

TProject::TProject() {
    fActivePointFile.SetPrecision(5);
    fPassivePointFile.SetPrecision(5);
}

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
    const TLocationRestorer restorer(fActivePointFile);
    std::vector<std::unique_ptr<TOutputFile>> outputs;
    const auto fail = [this](const std::string& name, const std::string& reason) {
        fOutputErrorText += TOutputFile::FailureText(name, reason);
        return false;
    };

    for (const auto& [file, location] : files) {
        outputs.push_back(std::make_unique<TOutputFile>(location.GetFullName()));
        TOutputFile& output = *outputs.back();
        std::string reason;
        if (!output.Create(reason)) {
            return fail(output.GetFinalName(), reason);
        }
        TFileLocation temporary;
        temporary.SetName(output.GetTemporaryName());
        fActivePointFile.SetLocation(temporary);
        if (!WriteResultFile(file, reason)) {
            return fail(output.GetFinalName(), reason);
        }
    }
    for (const std::unique_ptr<TOutputFile>& output : outputs) {
        std::string reason;
        if (!output->Commit(reason)) {
            return fail(output->GetFinalName(), reason);
        }
    }
    return true;
}

bool TProject::WriteResultFile(TResultFile file, std::string& reason) {
    const TEstimationModel& model = fComputation.GetModel();
    switch (file) {
    case TResultFile::kErrorReport:
        return TResultsListing().WriteErrorReport(fTitle, fTolerance, fActivePointFile, fErrorText,
                                                  reason);
    case TResultFile::kResultsListing: {
        TResultsListing listing;
        listing.SetCarriedPoints(&fCarried);
        const bool written = listing.WriteResults(fTitle, fTolerance, fActivePointFile,
                                                  fPassivePointFile, model, fTransformList, reason);
        NotePointFailure(listing);
        return written;
    }
    case TResultFile::kPunchFile: {
        TPunchWriter punch;
        punch.SetCarriedPoints(&fCarried);
        const bool written = punch.Write(fTitle, fTolerance, fActivePointFile, fPassivePointFile,
                                         model, fTransformList, reason);
        NotePointFailure(punch);
        return written;
    }
    case TResultFile::kCoordinatesFile: {
        TCoordinatesWriter coordinates;
        coordinates.SetCarriedPoints(&fCarried);
        coordinates.SetWarnings(&fResultWarnings);
        const bool written = coordinates.Write(fTitle, fTolerance, fActivePointFile,
                                               fPassivePointFile, model, fTransformList, reason);
        NotePointFailure(coordinates);
        return written;
    }
    }
    reason = "no writer for this result file";
    return false;
}

void TProject::NotePointFailure(const TListingWriter& writer) {
    if (!writer.GetPointFailure().empty()) {
        fPointFailures += writer.GetPointFailure() + "\n";
    }
}

} // namespace kelvo
