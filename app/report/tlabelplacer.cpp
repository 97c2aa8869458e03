#include "report/tlabelplacer.h"

#include <algorithm>
#include <cmath>

namespace kelvo {

namespace {

// The least room between a marker and a name above or below it, and the gap a leader line
// leaves at its marker (mm).
constexpr double kGap = 0.3;

// The box widened by a blank at either end.
TLabelPlacer::TBox Widened(const TLabelPlacer::TBox& box, double blank) {
    return {box.fLeft - blank, box.fTop, box.fRight + blank, box.fBottom};
}

// The distance from a point to a box (0 inside).
double Distance(double x, double y, const TLabelPlacer::TBox& box) {
    return std::hypot(x - std::clamp(x, box.fLeft, box.fRight),
                      y - std::clamp(y, box.fTop, box.fBottom));
}

// A place next to the point: the anchor's offset from the point and the direction in which
// it is moved out.
struct TCandidate {
    double fDx;
    double fDy;
    TLabelPlacer::TAnchor fAnchor;
    double fOutX;
    double fOutY;
};

} // namespace

TLabelPlacer::TLabelPlacer(const TBox& area, double cellSize) : fArea(area), fCellSize(cellSize) {
    const auto count = [cellSize](double extent) {
        return std::max(1, static_cast<int>(std::ceil(std::max(extent, 0.0) / cellSize)));
    };
    fColumns = count(area.fRight - area.fLeft);
    fRows = count(area.fBottom - area.fTop);
    fCells.resize(static_cast<std::size_t>(fColumns) * static_cast<std::size_t>(fRows));
}

void TLabelPlacer::AddMarker(double x, double y, double radius) {
    Add({{x - radius, y - radius, x + radius, y + radius}, 0.0, true, x, y});
}

void TLabelPlacer::AddObstacle(const TBox& box) {
    Add({box, 0.0, false, 0.0, 0.0});
}

TLabelPlacer::TBox TLabelPlacer::TextBox(double x, double baseline, TAnchor anchor,
                                         std::size_t characters, double fontSize) {
    const double width = static_cast<double>(characters) * kCharacterWidth * fontSize;
    const double left = anchor == TAnchor::kStart    ? x
                        : anchor == TAnchor::kMiddle ? x - 0.5 * width
                                                     : x - width;
    return {left, baseline - kAscent * fontSize, left + width, baseline + kDescent * fontSize};
}

TLabelPlacer::TLabel TLabelPlacer::Place(const TSite& site, std::size_t characters,
                                         double fontSize) {
    const double ascent = kAscent * fontSize;
    const double descent = kDescent * fontSize;
    // The room between the point and the first place's box, kept above the point too; names
    // centred above or below keep clear of the marker.
    const double below = site.fBelow - ascent;
    const double beside = std::max(below, site.fRadius + kGap);
    const double middle = 0.5 * (ascent - descent);
    const double blank = kBlank * fontSize;
    const TCandidate candidates[] = {{site.fRight, site.fBelow, TAnchor::kStart, 1.0, 1.0},
                                     {site.fRight, -below - descent, TAnchor::kStart, 1.0, -1.0},
                                     {-site.fLeft, site.fBelow, TAnchor::kEnd, -1.0, 1.0},
                                     {-site.fLeft, -below - descent, TAnchor::kEnd, -1.0, -1.0},
                                     {site.fRight, middle, TAnchor::kStart, 1.0, 0.0},
                                     {-site.fLeft, middle, TAnchor::kEnd, -1.0, 0.0},
                                     {0.0, -beside - descent, TAnchor::kMiddle, 0.0, -1.0},
                                     {0.0, beside + ascent, TAnchor::kMiddle, 0.0, 1.0}};
    // Moved out by a line height a ring.
    const double step = ascent + descent;
    TLabel label;
    for (int ring = 0; ring <= kRings; ++ring) {
        for (const TCandidate& candidate : candidates) {
            // The first place is every name's customary one, and a name moved out has its
            // leader line: on the others, the name must be nearer to its point than to any
            // other.
            const bool customary = ring == 0 && &candidate == candidates;
            const TSite* const owner = ring == 0 && !customary ? &site : nullptr;
            const double x = site.fX + candidate.fDx + ring * step * candidate.fOutX;
            const double y = site.fY + candidate.fDy + ring * step * candidate.fOutY;
            const TBox box = TextBox(x, y, candidate.fAnchor, characters, fontSize);
            if (!box.Inside(fArea) || !Free(box, blank, owner)) {
                continue;
            }
            label.fX = x;
            label.fY = y;
            label.fAnchor = candidate.fAnchor;
            label.fBox = box;
            if (ring > 0) {
                // From the marker towards the nearest point of the box.
                const double toX = std::clamp(site.fX, box.fLeft, box.fRight);
                const double toY = std::clamp(site.fY, box.fTop, box.fBottom);
                const double length = std::hypot(toX - site.fX, toY - site.fY);
                const double from = site.fRadius + kGap;
                if (length > from) {
                    label.fLeader = true;
                    label.fLeaderX1 = site.fX + (toX - site.fX) * from / length;
                    label.fLeaderY1 = site.fY + (toY - site.fY) * from / length;
                    label.fLeaderX2 = toX;
                    label.fLeaderY2 = toY;
                }
            }
            Add({box, blank, false, 0.0, 0.0});
            return label;
        }
    }
    // No free place: the first one, overprinting.
    label.fX = site.fX + site.fRight;
    label.fY = site.fY + site.fBelow;
    label.fBox = TextBox(label.fX, label.fY, TAnchor::kStart, characters, fontSize);
    label.fClear = false;
    Add({label.fBox, blank, false, 0.0, 0.0});
    return label;
}

void TLabelPlacer::Cells(const TBox& box, int& column0, int& row0, int& column1, int& row1) const {
    // Clamped as reals first: a box far off the area (or NaN) gives no out-of-range integer.
    const auto cell = [this](double at, double origin, int cells) {
        const double index = std::floor((at - origin) / fCellSize);
        return static_cast<int>(std::clamp(std::isnan(index) ? 0.0 : index, 0.0, cells - 1.0));
    };
    column0 = cell(box.fLeft, fArea.fLeft, fColumns);
    column1 = cell(box.fRight, fArea.fLeft, fColumns);
    row0 = cell(box.fTop, fArea.fTop, fRows);
    row1 = cell(box.fBottom, fArea.fTop, fRows);
}

bool TLabelPlacer::Free(const TBox& box, double blank, const TSite* owner) const {
    const TBox widened = Widened(box, blank);
    // Markers nearer than the owner's lie within its distance of the box.
    const double reach = owner != nullptr ? Distance(owner->fX, owner->fY, box) : 0.0;
    int column0 = 0;
    int row0 = 0;
    int column1 = 0;
    int row1 = 0;
    Cells({widened.fLeft - reach, widened.fTop - reach, widened.fRight + reach,
           widened.fBottom + reach},
          column0, row0, column1, row1);
    for (int row = row0; row <= row1; ++row) {
        for (int column = column0; column <= column1; ++column) {
            const std::vector<std::size_t>& cell =
                fCells[static_cast<std::size_t>(row) * fColumns + column];
            if (cell.size() > kCrowded) {
                return false;
            }
            for (const std::size_t i : cell) {
                const TEntry& entry = fEntries[i];
                // Names keep their blanks apart; markers and bars are met by the text itself.
                if (entry.fBlank > 0.0 ? Widened(entry.fBox, entry.fBlank).Overlaps(widened)
                                       : entry.fBox.Overlaps(box)) {
                    return false;
                }
                if (owner != nullptr && entry.fMarker &&
                    (entry.fX != owner->fX || entry.fY != owner->fY) &&
                    Distance(entry.fX, entry.fY, box) < reach) {
                    return false;
                }
            }
        }
    }
    return true;
}

void TLabelPlacer::Add(const TEntry& entry) {
    int column0 = 0;
    int row0 = 0;
    int column1 = 0;
    int row1 = 0;
    Cells(Widened(entry.fBox, entry.fBlank), column0, row0, column1, row1);
    for (int row = row0; row <= row1; ++row) {
        for (int column = column0; column <= column1; ++column) {
            fCells[static_cast<std::size_t>(row) * fColumns + column].push_back(fEntries.size());
        }
    }
    fEntries.push_back(entry);
}

} // namespace kelvo
