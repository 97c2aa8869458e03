#include "projectframework/streamformatters/tformatsettings.h"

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

} // namespace kelvo
