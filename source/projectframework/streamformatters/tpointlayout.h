#ifndef KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TPOINTLAYOUT_H
#define KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TPOINTLAYOUT_H

namespace kelvo {

// Column layout of point records in a text file, in characters: the width of the name
// column, the width and decimals of each coordinate, and four further settings that the
// result writers pass to their tables (settings 4, 5 and 7 and a flag; the formatter itself
// reads and sets only setting 7 besides the first three).
class TPointLayout {
public:
    TPointLayout() = default;
    TPointLayout(int nameWidth, int coordinateWidth, int coordinateDecimals, int setting4,
                 int setting5, bool flag, int setting7)
        : fNameWidth(nameWidth), fCoordinateWidth(coordinateWidth),
          fCoordinateDecimals(coordinateDecimals), fSetting4(setting4), fSetting5(setting5),
          fFlag(flag), fSetting7(setting7) {}
    TPointLayout(const TPointLayout&) = default;
    TPointLayout& operator=(const TPointLayout&) = default;
    virtual ~TPointLayout() = default;

    int GetNameWidth() const { return fNameWidth; }
    int GetCoordinateWidth() const { return fCoordinateWidth; }
    int GetCoordinateDecimals() const { return fCoordinateDecimals; }
    int GetSetting4() const { return fSetting4; }
    int GetSetting5() const { return fSetting5; }
    bool GetFlag() const { return fFlag; }
    int GetSetting7() const { return fSetting7; }
    void SetSetting7(int value) { fSetting7 = value; }

private:
    int fNameWidth = 10;
    int fCoordinateWidth = 12;
    int fCoordinateDecimals = 4;
    int fSetting4 = 6;
    int fSetting5 = 4;
    bool fFlag = false;
    int fSetting7 = 2;
};

} // namespace kelvo

#endif
