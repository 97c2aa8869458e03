#ifndef KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TFORMATSETTINGS_H
#define KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TFORMATSETTINGS_H

#include "numeric/tangle.h"

namespace kelvo {

class TSpatialPosition;
class TVReferenceFrame;

// How the points of a file are written: the reference frame (by frame code), the coordinate
// kind (0 x/y/z, 1 Phi/Lambda/H, 2 x/y/h), the angle format (1 gon, 2 gon subunits, 3
// degrees-minutes-seconds), the length format (1 metres, 2 millimetres), the number of
// decimals and the width of the name column. The settings only hold values; the frame
// itself is looked up from the code when points are read or written.
//
// Frame codes 11, 12 and 13 name the geodetic frames (ZGRF, WGS84, ROMA40), whose points may
// be written as latitude, longitude and height; every other code names a frame with
// Cartesian or plane coordinates. The frame and the local frame origin are non-owning.
//
// Copy and assignment copy every field, the resolved frame included.
class TFormatSettings {
public:
    TFormatSettings() = default;
    TFormatSettings(const TFormatSettings&) = default;
    TFormatSettings& operator=(const TFormatSettings&) = default;
    virtual ~TFormatSettings() = default;

    // Ignored (false) when code is 0 or a frame is already resolved. Otherwise stores the
    // code and, except for the geodetic codes 11, 12, 13, sets coordinate form 1.
    bool SetFrameCode(int code);
    // Stores the form, then: for the geodetic codes form 3 selects angle format 3 and
    // coordinate kind 1, form 2 angle format 1 and kind 1, form 1 angle format 1, and any
    // other form is refused but stays stored. For the other codes form 1 selects angle
    // format 1 and any other form is refused and the stored form becomes 0. Returns whether
    // the form was accepted.
    bool SetCoordinateForm(int form);
    // Accepts the kinds 0, 1 and 2 only; anything else is refused (false) and not stored,
    // so the settings never hand a formatter a kind it has no reader for.
    bool SetCoordinateKind(int kind);
    // Accepts 1 to 3.
    bool SetAngleFormat(int format);
    // Accepts 1 and 2.
    bool SetLengthFormat(int format);
    void SetPrecision(int precision) { fPrecision = precision; }
    void SetTableSettingA(int value) { fTableSettingA = value; }
    void SetTableSettingB(int value) { fTableSettingB = value; }
    void SetNameWidth(int width) { fNameWidth = width; }
    // The origin (not owned) and angles of the local frames of codes 1 and 2.
    void SetLocalFrameOrigin(TSpatialPosition* origin) { fLocalFrameOrigin = origin; }
    void SetLocalFrameAngles(const TAngle& first, const TAngle& second);

    // Frame code and coordinate form are both set (non-zero).
    bool IsComplete() const { return fFrameCode != 0 && fCoordinateForm != 0; }

    // Looks the frame code up in the registry, stores the frame and returns it:
    //   1, 2   a new modified local astronomical frame at the local frame origin, with the
    //          local frame angles and the geoid 1 (code 1) or 4 (code 2); none without an
    //          origin
    //   3 ZCS, 4 ZELM X0Y0He, 5 ZELM XYHg2000Machine, 6 ZELM XYHg1985,
    //   7 ZELM XYHg1985Machine, 8 ZELM XYHs, 10 LG P0, 11 ZGRF, 12 WGS84, 13 ROMA40
    //   9      a new local frame
    //   0 and any other code: none (null).
    // Codes 1, 2 and 9 make a new frame (kept by the registry) on every call. Once a frame is
    // stored, SetFrameCode is ignored.
    TVReferenceFrame* ResolveFrame();

    TVReferenceFrame* GetFrame() const { return fFrame; }
    int GetFrameCode() const { return fFrameCode; }
    int GetCoordinateForm() const { return fCoordinateForm; }
    TSpatialPosition* GetLocalFrameOrigin() const { return fLocalFrameOrigin; }
    const TAngle& GetLocalFrameFirstAngle() const { return fLocalFrameFirstAngle; }
    const TAngle& GetLocalFrameSecondAngle() const { return fLocalFrameSecondAngle; }
    int GetCoordinateKind() const { return fCoordinateKind; }
    int GetAngleFormat() const { return fAngleFormat; }
    int GetLengthFormat() const { return fLengthFormat; }
    int GetTableSettingA() const { return fTableSettingA; }
    int GetTableSettingB() const { return fTableSettingB; }
    int GetPrecision() const { return fPrecision; }
    int GetNameWidth() const { return fNameWidth; }

private:
    static bool IsGeodeticCode(int code) { return code == 11 || code == 12 || code == 13; }

    TVReferenceFrame* fFrame = nullptr;
    int fFrameCode = 0;
    int fCoordinateForm = 0;
    TSpatialPosition* fLocalFrameOrigin = nullptr;
    TAngle fLocalFrameFirstAngle;
    TAngle fLocalFrameSecondAngle;
    int fCoordinateKind = 0;
    int fAngleFormat = 1;
    int fLengthFormat = 1;
    int fTableSettingA = 5;
    int fTableSettingB = 5;
    int fPrecision = 3;
    int fNameWidth = 7;
};

} // namespace kelvo

#endif
