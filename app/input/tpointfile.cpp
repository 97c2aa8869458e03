/*
 * Gives a new point file its default stream description, and holds the point list it owns with the
 * count of points that list took.
 */
#include "input/tpointfile.h"

namespace kelvo {

TPointFile::TPointFile() {
    // The base's settings are copied, changed and stored back, so every setting not named here
    // keeps its default.
    TFormatSettings settings = GetSettings();
    settings.SetFrameCode(9);
    settings.SetCoordinateKind(0);
    settings.SetLengthFormat(1);
    settings.SetAngleFormat(1);
    settings.SetPrecision(7);
    settings.SetTableSettingA(5);
    settings.SetTableSettingB(7);
    SetSettings(settings);
}

TPointFile::~TPointFile() = default;

TSpatialPointList& TPointFile::GetPointList() {
    return fPoints;
}

const TSpatialPointList& TPointFile::GetPointList() const {
    return fPoints;
}

void TPointFile::IncrementPointCount() {
    ++fPointCount;
}

int TPointFile::GetPointCount() const {
    return fPointCount;
}

} // namespace kelvo
