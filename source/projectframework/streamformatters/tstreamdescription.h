#ifndef KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TSTREAMDESCRIPTION_H
#define KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TSTREAMDESCRIPTION_H

#include <string>

#include "projectframework/streamformatters/tfilelocation.h"
#include "projectframework/streamformatters/tformatsettings.h"

namespace kelvo {

// A text file of points: where it is and how its points are written. Stream formatters are
// opened on a description; the program's point files derive from it.
class TStreamDescription {
public:
    TStreamDescription() = default;
    TStreamDescription(const TStreamDescription&) = default;
    TStreamDescription& operator=(const TStreamDescription&) = default;
    virtual ~TStreamDescription() = default;

    void SetLocation(const TFileLocation& location) { fLocation = location; }
    const TFileLocation& GetLocation() const { return fLocation; }
    void SetFileName(const std::string& name) { fLocation.SetName(name); }
    std::string GetFullName() const { return fLocation.GetFullName(); }

    // A copy of the settings; change the copy and store it back with SetSettings.
    TFormatSettings GetSettings() const { return fSettings; }
    void SetSettings(const TFormatSettings& settings) { fSettings = settings; }
    void SetPrecision(int precision) { fSettings.SetPrecision(precision); }
    // The settings' ResolveFrame: the frame of the frame code, now stored in these settings.
    TVReferenceFrame* ResolveFrame() { return fSettings.ResolveFrame(); }

    TVReferenceFrame* GetFrame() const { return fSettings.GetFrame(); }
    int GetFrameCode() const { return fSettings.GetFrameCode(); }
    int GetCoordinateForm() const { return fSettings.GetCoordinateForm(); }
    TSpatialPosition* GetLocalFrameOrigin() const { return fSettings.GetLocalFrameOrigin(); }
    const TAngle& GetLocalFrameFirstAngle() const { return fSettings.GetLocalFrameFirstAngle(); }
    const TAngle& GetLocalFrameSecondAngle() const { return fSettings.GetLocalFrameSecondAngle(); }
    int GetCoordinateKind() const { return fSettings.GetCoordinateKind(); }
    int GetAngleFormat() const { return fSettings.GetAngleFormat(); }
    int GetLengthFormat() const { return fSettings.GetLengthFormat(); }
    int GetTableSettingA() const { return fSettings.GetTableSettingA(); }
    int GetTableSettingB() const { return fSettings.GetTableSettingB(); }
    int GetPrecision() const { return fSettings.GetPrecision(); }
    int GetNameWidth() const { return fSettings.GetNameWidth(); }

private:
    TFileLocation fLocation;
    TFormatSettings fSettings;
};

} // namespace kelvo

#endif
