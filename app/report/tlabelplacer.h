#ifndef KELVO_APP_REPORT_TLABELPLACER_H
#define KELVO_APP_REPORT_TLABELPLACER_H

#include <cstddef>
#include <vector>

namespace kelvo {

// Places the names of points on a drawing so that none overprints another name or a marker.
// Lengths are millimetres of paper, y downwards.
//
// A name goes to the first free place of a fixed list around its point: first the place it
// is given (right of and below the point), then above right, below left, above left, right,
// left, above and below, each next to the point; when all of them are taken, the same eight
// moved out by one, two and three line heights, with a leader line from the point's marker
// to the name. A place is free when its box lies inside the drawing's area and overlaps no
// obstacle (markers and bars, given beforehand) and no name placed before. The seven other
// places next to the point must also be nearer to it than to any other point's marker, so
// that the name is read as its point's. A name that finds no free place stays at the place it is
// given, overprinting, and is marked not clear.
//
// A name's box is estimated from its number of characters and its font size (the names are
// capitals and digits of a sans-serif face, about 0.64 of the font size wide, rising 0.76 of
// it above the baseline, parentheses and descenders reaching 0.21 below), with a blank at
// either end.
//
// Boxes are kept in a grid of square cells over the area, so that a place is tested against
// the boxes of the cells it covers only; a cell holding more than kCrowded boxes counts as
// taken without a test. Placing n names thus costs time linear in n, whatever their number.
class TLabelPlacer {
public:
    // Estimated glyph extents, in units of the font size, and the blank a name's box keeps at
    // either end, so that names side by side do not read as one.
    static constexpr double kCharacterWidth = 0.64;
    static constexpr double kAscent = 0.76;
    static constexpr double kDescent = 0.21;
    static constexpr double kBlank = 0.15;
    // The rings of places moved out, and the boxes a cell holds at most before it counts as
    // taken.
    static constexpr int kRings = 3;
    static constexpr std::size_t kCrowded = 48;

    // A rectangle: left < right, top < bottom.
    struct TBox {
        double fLeft;
        double fTop;
        double fRight;
        double fBottom;

        // Whether the insides of the two boxes meet (touching edges do not).
        bool Overlaps(const TBox& other) const {
            return fLeft < other.fRight && other.fLeft < fRight && fTop < other.fBottom &&
                   other.fTop < fBottom;
        }
        bool Inside(const TBox& other) const {
            return fLeft >= other.fLeft && fRight <= other.fRight && fTop >= other.fTop &&
                   fBottom <= other.fBottom;
        }
    };

    // How a name's x relates to its text: its left end, middle or right end.
    enum class TAnchor { kStart, kMiddle, kEnd };

    // Where a point's name may go: the point, its marker's radius, and the name's first
    // place, its left end fRight right of the point and its baseline fBelow below it; names
    // left of the point end fLeft left of it (more than fRight when a bar stands there).
    struct TSite {
        double fX;
        double fY;
        double fRadius;
        double fRight;
        double fBelow;
        double fLeft;
    };

    // A placed name: its anchor point (x; y the baseline), its box, the leader line from the
    // point's marker to the box when the name was moved out, and whether it is clear (covers
    // no obstacle and no other name).
    struct TLabel {
        double fX = 0.0;
        double fY = 0.0;
        TAnchor fAnchor = TAnchor::kStart;
        TBox fBox = {0.0, 0.0, 0.0, 0.0};
        bool fLeader = false;
        double fLeaderX1 = 0.0;
        double fLeaderY1 = 0.0;
        double fLeaderX2 = 0.0;
        double fLeaderY2 = 0.0;
        bool fClear = true;
    };

    // A placer for names inside this area, keeping its boxes in cells of this size (> 0).
    explicit TLabelPlacer(const TBox& area, double cellSize = 4.0);

    // Something no name may cover: a point's marker (its centre and radius), a bar.
    void AddMarker(double x, double y, double radius);
    void AddObstacle(const TBox& box);
    // Places a name of this many characters in this font size (mm) at its site; later names
    // keep clear of it.
    TLabel Place(const TSite& site, std::size_t characters, double fontSize);

    // The box of a text of this many characters in this font size anchored at (x, baseline),
    // with its blanks.
    static TBox TextBox(double x, double baseline, TAnchor anchor, std::size_t characters,
                        double fontSize);

private:
    // A box kept: a name's with the blank at either end, a marker's with its centre, or
    // another obstacle's.
    struct TEntry {
        TBox fBox;
        double fBlank;
        bool fMarker;
        double fX;
        double fY;
    };

    // The range of cells a box covers (clamped to the grid).
    void Cells(const TBox& box, int& column0, int& row0, int& column1, int& row1) const;
    // Whether a name's box with this blank overlaps nothing kept (names with their blanks)
    // and, when `owner` is given, no marker but that at (owner.fX, owner.fY) is nearer to it
    // than that one.
    bool Free(const TBox& box, double blank, const TSite* owner) const;
    void Add(const TEntry& entry);

    TBox fArea;
    double fCellSize;
    int fColumns;
    int fRows;
    std::vector<TEntry> fEntries;
    // The indices into fEntries of the boxes that meet each cell, row by row.
    std::vector<std::vector<std::size_t>> fCells;
};

} // namespace kelvo

#endif
