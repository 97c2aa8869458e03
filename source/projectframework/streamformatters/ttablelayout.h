#ifndef KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TTABLELAYOUT_H
#define KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TTABLELAYOUT_H

namespace kelvo {

// Seven column settings and a flag of the tables in the result files. The formatter only
// carries them; the table writers copy settings 2 to 7 and the result writers give them
// their meaning (the first is the name width there).
class TTableLayout {
public:
    TTableLayout() = default;
    TTableLayout(int setting1, int setting2, int setting3, int setting4, int setting5, int setting6,
                 int setting7, bool flag)
        : fSetting1(setting1), fSetting2(setting2), fSetting3(setting3), fSetting4(setting4),
          fSetting5(setting5), fSetting6(setting6), fSetting7(setting7), fFlag(flag) {}
    TTableLayout(const TTableLayout&) = default;
    TTableLayout& operator=(const TTableLayout&) = default;
    virtual ~TTableLayout() = default;

    int GetSetting1() const { return fSetting1; }
    int GetSetting2() const { return fSetting2; }
    int GetSetting3() const { return fSetting3; }
    int GetSetting4() const { return fSetting4; }
    int GetSetting5() const { return fSetting5; }
    int GetSetting6() const { return fSetting6; }
    int GetSetting7() const { return fSetting7; }
    bool GetFlag() const { return fFlag; }

private:
    int fSetting1 = 10;
    int fSetting2 = 12;
    int fSetting3 = 8;
    int fSetting4 = 3;
    int fSetting5 = 3;
    int fSetting6 = 5;
    int fSetting7 = 5;
    bool fFlag = false;
};

} // namespace kelvo

#endif
