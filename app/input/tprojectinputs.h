#ifndef KELVO_APP_INPUT_TPROJECTINPUTS_H
#define KELVO_APP_INPUT_TPROJECTINPUTS_H

#include <string>

#include "input/tpointfile.h"
#include "twarninglist.h"

namespace kelvo {

// What reading a project's input files gives, and the run's messages: the three point files
// (active, passive and the transform list of passive points without an active partner), the
// header values of the active file (title, tolerance, scaleFixed), the error text and the
// warnings. The input reader fills it; the project (TProject) is made of it and adds the
// computation and the result files.
//
// The error text gathers every message of reading and computing, one line each ending with a
// line feed; any message stops the run before the computation. The title is the one title
// of the run (a process runs one project).
class TProjectInputs {
public:
    // The tolerance before the active file sets one; the listing writes it as "UNDEFINED".
    static constexpr double kUndefinedTolerance = -9999.0;

    // The active and passive point files get the precision 5.
    TProjectInputs() {
        fActivePointFile.SetPrecision(5);
        fPassivePointFile.SetPrecision(5);
    }
    TProjectInputs(const TProjectInputs&) = delete;
    TProjectInputs& operator=(const TProjectInputs&) = delete;
    virtual ~TProjectInputs() = default;

    const std::string& GetErrorText() const { return fErrorText; }
    void SetErrorText(const std::string& text) { fErrorText = text; }
    // Adds to the end of the error text (in time linear in the text added).
    void AppendErrorText(const std::string& text) { fErrorText += text; }

    // The warnings of the run (reading and computing), in the order they arose. They change
    // neither the result files nor the exit code; the application prints them to standard
    // error when the run ends.
    TWarningList& GetWarnings() { return fWarnings; }
    const TWarningList& GetWarnings() const { return fWarnings; }

    TPointFile& GetActivePointFile() { return fActivePointFile; }
    const TPointFile& GetActivePointFile() const { return fActivePointFile; }
    TPointFile& GetPassivePointFile() { return fPassivePointFile; }
    const TPointFile& GetPassivePointFile() const { return fPassivePointFile; }
    TPointFile& GetTransformList() { return fTransformList; }
    const TPointFile& GetTransformList() const { return fTransformList; }

    const std::string& GetTitle() const { return fTitle; }
    void SetTitle(const std::string& title) { fTitle = title; }
    // The rejection tolerance in metres.
    double GetTolerance() const { return fTolerance; }
    void SetTolerance(double tolerance) { fTolerance = tolerance; }
    // 1: the scale factor is fixed at 1; 0: it is estimated.
    int GetScaleFixed() const { return fScaleFixed; }
    void SetScaleFixed(int scaleFixed) { fScaleFixed = scaleFixed; }

protected:
    TPointFile fActivePointFile;
    TPointFile fPassivePointFile;
    TPointFile fTransformList;
    std::string fErrorText;
    TWarningList fWarnings;
    int fScaleFixed = 0;
    double fTolerance = kUndefinedTolerance;
    std::string fTitle;
};

} // namespace kelvo

#endif
