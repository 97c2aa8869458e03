/*
 * Checks and stores the settings that say how a file's points are written, and turns the frame
 * code into a frame. The frame code steers the rest: SetCoordinateForm judges a form by the stored
 * code, so the code must be set first, and SetFrameCode itself forces form 1 for non-geodetic
 * codes. ResolveFrame asks the factory's shared instance for the frame and stores it; while a
 * frame is stored, SetFrameCode refuses any change.
 */
#include "projectframework/streamformatters/tformatsettings.h"

#include "frames/tareferenceframe.h"
#include "registry/trefsystemfactory.h"

namespace kelvo {

bool TFormatSettings::SetFrameCode(int code) {
    if (code == 0 || fFrame != nullptr) {
        return false;
    }
    fFrameCode = code;
    if (!IsGeodeticCode(code)) {
        SetCoordinateForm(1);
    }
    return true;
}

bool TFormatSettings::SetCoordinateForm(int form) {
    fCoordinateForm = form;
    if (IsGeodeticCode(fFrameCode)) {
        switch (form) {
        case 3:
            fAngleFormat = 3;
            fCoordinateKind = 1;
            return true;
        case 2:
            fAngleFormat = 1;
            fCoordinateKind = 1;
            return true;
        case 1:
            fAngleFormat = 1;
            return true;
        default:
            return false;
        }
    }
    if (form == 1) {
        fAngleFormat = 1;
        return true;
    }
    // Resetting the form to 0 makes IsComplete false until an accepted form is set.
    fCoordinateForm = 0;
    return false;
}

bool TFormatSettings::SetCoordinateKind(int kind) {
    if (kind < 0 || kind > 2) {
        return false;
    }
    fCoordinateKind = kind;
    return true;
}

bool TFormatSettings::SetAngleFormat(int format) {
    if (format < 1 || format > 3) {
        return false;
    }
    fAngleFormat = format;
    return true;
}

bool TFormatSettings::SetLengthFormat(int format) {
    if (format < 1 || format > 2) {
        return false;
    }
    fLengthFormat = format;
    return true;
}

void TFormatSettings::SetLocalFrameAngles(const TAngle& first, const TAngle& second) {
    fLocalFrameFirstAngle = first;
    fLocalFrameSecondAngle = second;
}

TVReferenceFrame* TFormatSettings::ResolveFrame() {
    // Registered frame ids of the codes 3 to 13; -1 where the code makes a frame or has none.
    static const int kRegisteredIds[14] = {-1, -1, -1, 0, 8, 11, 12, 13, 14, -1, 2, 3, 5, 6};
    TVReferenceFrame* frame = nullptr;
    if (fFrameCode == 1 || fFrameCode == 2) {
        frame = TRefSystemFactory::Instance().NewMlaFrame(fLocalFrameOrigin, fLocalFrameFirstAngle,
                                                          fLocalFrameSecondAngle,
                                                          fFrameCode == 1 ? 1 : 4);
    } else if (fFrameCode == 9) {
        frame = TRefSystemFactory::Instance().NewLocalFrame();
    } else if (fFrameCode >= 0 && fFrameCode < 14 && kRegisteredIds[fFrameCode] >= 0) {
        frame = TRefSystemFactory::Instance().FrameById(kRegisteredIds[fFrameCode]);
    }
    // The result is stored even when null, so a code with no frame clears an earlier frame and
    // lets SetFrameCode work again.
    fFrame = frame;
    return frame;
}

} // namespace kelvo
