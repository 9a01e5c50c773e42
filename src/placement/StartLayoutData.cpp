// The start layouts fitted around our main's depot D, in the order they are tried. Every offset is
// from D; the 4x3 depot covers D + (0..3, 0..2).
#include "placement/BlockTemplates.h"

namespace BlockTemplates
{
    namespace
    {
        // Column first, then row. The casts are needed because braces reject narrowing an int
        // parameter to int8_t; an offset outside -128..127 would wrap without a compile error.
        constexpr SlotEntry at(int c, int r) { return {int8_t(c), int8_t(r), SlotKind::Primary}; }
        // Both slots marked this way have other slots along all four sides: in StartNormalLeft,
        // (-5, 1) lies between a medium, a pylon, another medium above and the two larges below.
        constexpr SlotEntry boxed(int c, int r) { return {int8_t(c), int8_t(r), SlotKind::Boxed}; }
        // Row first, unlike at(), then the first and last column, both inclusive: row(3, -5, 2)
        // covers the eight tiles D + (-5..2, 3).
        constexpr RowSpan row(int r, int from, int to) { return {int8_t(r), int8_t(from), int8_t(to)}; }

        // StartNormalLeft: the whole rectangle, ring border
        constexpr SlotEntry normalLeftPylons[] = {at(-2, 1), at(-2, -1)};
        // The 3x2 footprints fill D + (-8..-3, -1..2). With two 2x2 pylons and two 4x3 larges the
        // slots use 8 + 24 + 24 = 56 tiles, the whole 8x7 rectangle, so moving one slot makes it
        // collide with another or leave the block.
        constexpr SlotEntry normalLeftMediums[] = {boxed(-5, 1), at(-8, 1), at(-5, -1), at(-8, -1)};
        constexpr SlotEntry normalLeftLarges[] = {at(-4, 3), at(-8, 3)};
        // All four lie outside the rectangle, whose last column is -1. The first two touch the
        // depot's right corners, away from the block; the last two stand against its bottom and
        // top.
        constexpr BWAPI::TilePosition normalLeftCannons[] = {{4, 3}, {4, -2}, {0, 3}, {0, -2}};

        // StartNormalRight: the whole rectangle, ring border
        constexpr SlotEntry normalRightPylons[] = {at(4, 0), at(4, -2)};
        // The slots are those of StartNormalLeft mirrored across the depot and moved one row up.
        // Column c becomes 3 - c, so the medium over columns -5..-3 at row 1 lands on 6..8 at row
        // 0.
        constexpr SlotEntry normalRightMediums[] = {boxed(6, 0), at(9, 0), at(6, -2), at(9, -2)};
        constexpr SlotEntry normalRightLarges[] = {at(4, 2), at(8, 2)};
        // Mirrored from StartNormalLeft without the row shift, since these spots follow the depot
        // and not the block: columns 4..5 become -2..-1, and rows 3 and -2 stay.
        constexpr BWAPI::TilePosition normalRightCannons[] = {{-2, 3}, {-2, -2}, {2, 3}, {2, -2}};

        // StartCompactLeft
        constexpr RowSpan compactLeftInterior[] = {row(-1, -5, -1), row(0, -5, -1), row(1, -5, -1), row(2, -5, -1),
                                                   row(3, -5, 2),   row(4, -5, 2),  row(5, -5, 2)};
        // One tile around the interior, left open towards the depot: rows -1 to 2 mark only column
        // -6, while rows 3 to 5 also mark column 3, right of the wider part. It has to follow any
        // change of the interior.
        constexpr RowSpan compactLeftBorder[] = {row(-2, -6, -1), row(-1, -6, -6), row(0, -6, -6), row(1, -6, -6),
                                                 row(2, -6, -6),  row(3, -6, -6),  row(3, 3, 3),   row(4, -6, -6),
                                                 row(4, 3, 3),    row(5, -6, -6),  row(5, 3, 3),   row(6, -6, 3)};
        // The interior is an L of four rows of 5 and three rows of 8, 44 tiles, which is exactly
        // two 2x2, two 3x2 and two 4x3 footprints.
        constexpr SlotEntry compactLeftPylons[] = {at(-2, 1), at(-2, -1)};
        constexpr SlotEntry compactLeftMediums[] = {at(-5, 1), at(-5, -1)};
        // (-1, 3) covers columns -1..2 and so runs along under the depot, which is why the
        // interior is wider from row 3 on.
        constexpr SlotEntry compactLeftLarges[] = {at(-1, 3), at(-5, 3)};
        // (0, 3) is no option here, unlike in StartNormalLeft, because it would fall on the large
        // slot at (-1, 3).
        constexpr BWAPI::TilePosition compactLeftCannons[] = {{4, 3}, {4, -2}, {0, -2}};

        // StartCompactRight
        constexpr RowSpan compactRightInterior[] = {row(-1, 4, 8), row(0, 4, 8), row(1, 4, 8), row(2, 4, 8),
                                                    row(3, 1, 8),  row(4, 1, 8), row(5, 1, 8)};
        // This layout is the exact mirror of StartCompactLeft, column c becoming 3 - c with the
        // rows unchanged: border columns -6..3 turn into 0..9. Editing only one of the two ends
        // that symmetry.
        constexpr RowSpan compactRightBorder[] = {row(-2, 4, 9), row(-1, 9, 9), row(0, 9, 9), row(1, 9, 9),
                                                  row(2, 9, 9),  row(3, 0, 0),  row(3, 9, 9), row(4, 0, 0),
                                                  row(4, 9, 9),  row(5, 0, 0),  row(5, 9, 9), row(6, 0, 9)};
        constexpr SlotEntry compactRightPylons[] = {at(4, 1), at(4, -1)};
        constexpr SlotEntry compactRightMediums[] = {at(6, 1), at(6, -1)};
        constexpr SlotEntry compactRightLarges[] = {at(1, 3), at(5, 3)};
        constexpr BWAPI::TilePosition compactRightCannons[] = {{-2, 3}, {-2, -2}, {2, -2}};

        // StartCompactLeftHorizontal: the whole rectangle, ring border
        constexpr SlotEntry compactLeftHorizontalPylons[] = {at(-2, 1)};
        // These share rows 1 and 2 with the only pylon slot, under the larges in rows -2..0: 4 +
        // 12 + 24 = 40 tiles fill the 8x5 rectangle.
        constexpr SlotEntry compactLeftHorizontalMediums[] = {at(-8, 1), at(-5, 1)};
        constexpr SlotEntry compactLeftHorizontalLarges[] = {at(-8, -2), at(-4, -2)};
        constexpr BWAPI::TilePosition compactLeftHorizontalCannons[] = {{4, -1}, {4, 3}, {0, 3}, {0, -2}};

        // StartCompactRightVertical. Its border leaves the bottom side and the lower left side unmarked,
        // so later blocks may stand right against them; the slots do not depend on it.
        constexpr RowSpan compactRightVerticalInterior[] = {row(-3, 6, 9), row(-2, 6, 9), row(-1, 4, 9), row(0, 4, 9),
                                                            row(1, 4, 9),  row(2, 4, 9),  row(3, 4, 9),  row(4, 4, 9)};
        // Row -2 runs through a notch: columns 4 and 5 are inside the 6x8 rectangle but count as
        // border there, because the interior starts at column 6 in the top two rows.
        constexpr RowSpan compactRightVerticalBorder[] = {
            row(-4, 5, 10), row(-3, 5, 5), row(-3, 10, 10), row(-2, 3, 5), row(-2, 10, 10), row(-1, 3, 3),
            row(-1, 10, 10), row(0, 10, 10), row(1, 10, 10), row(2, 10, 10), row(3, 10, 10), row(4, 10, 10),
            row(5, 10, 10)};
        constexpr SlotEntry compactRightVerticalPylons[] = {at(4, 1), at(4, -1)};
        constexpr SlotEntry compactRightVerticalMediums[] = {at(4, 3), at(7, 3)};
        // Stacked in rows -3..-1 and 0..2 instead of side by side, which keeps the block six tiles
        // wide.
        constexpr SlotEntry compactRightVerticalLarges[] = {at(6, -3), at(6, 0)};
        // (2, 3) covers columns 2..3 and stands directly against the medium at (4, 3), on the side
        // that has no border.
        constexpr BWAPI::TilePosition compactRightVerticalCannons[] = {{-2, 3}, {-2, -2}, {2, 3}, {2, -2}};

        // StartBottomLeftHorizontal
        constexpr RowSpan bottomLeftHorizontalInterior[] = {row(1, -2, -1), row(2, -2, -1), row(3, -9, 1),
                                                            row(4, -9, 1),  row(5, -9, 1),  row(6, -1, 1)};
        // The lower edge is stepped: the larges end at row 5, so row 6 is border in columns
        // -10..-2, while the lower medium still occupies columns -1..1 and gets its edge in row 7.
        constexpr RowSpan bottomLeftHorizontalBorder[] = {row(0, -3, -1), row(1, -3, -3), row(2, -10, -3),
                                                          row(3, -10, -10), row(3, 2, 2), row(4, -10, -10),
                                                          row(4, 2, 2), row(5, -10, -10), row(5, 2, 2),
                                                          row(6, -10, -2), row(6, 2, 2), row(7, -2, 2)};
        constexpr SlotEntry bottomLeftHorizontalPylons[] = {at(-2, 1)};
        // Stacked in rows 3..4 and 5..6, one row deeper than the larges beside them.
        constexpr SlotEntry bottomLeftHorizontalMediums[] = {at(-1, 3), at(-1, 5)};
        constexpr SlotEntry bottomLeftHorizontalLarges[] = {at(-9, 3), at(-5, 3)};
        constexpr BWAPI::TilePosition bottomLeftHorizontalCannons[] = {{4, 3}, {4, -2}, {0, -2}};

        // StartTopLeftHorizontal
        constexpr RowSpan topLeftHorizontalInterior[] = {row(-4, -7, 3), row(-3, -7, 3), row(-2, -7, 3),
                                                         row(-1, 1, 3),  row(0, -2, -1), row(1, -2, -1)};
        // Row -1 keeps a row free of slots between the larges, which end at row -2, and the pylon
        // and depot, which start at row 0. Only the lower medium reaches into it, in columns 1..3.
        constexpr RowSpan topLeftHorizontalBorder[] = {row(-5, -8, 4), row(-4, -8, -8), row(-4, 4, 4),
                                                       row(-3, -8, -8), row(-3, 4, 4),  row(-2, -8, -8),
                                                       row(-2, 4, 4),  row(-1, -8, 0),  row(-1, 4, 4),
                                                       row(0, -3, -3), row(0, 4, 4),    row(1, -3, -3),
                                                       row(2, -3, -1)};
        // One row higher than in StartBottomLeftHorizontal, closer to the slots above the depot
        // that draw their power from it.
        constexpr SlotEntry topLeftHorizontalPylons[] = {at(-2, 0)};
        constexpr SlotEntry topLeftHorizontalMediums[] = {at(1, -2), at(1, -4)};
        constexpr SlotEntry topLeftHorizontalLarges[] = {at(-3, -4), at(-7, -4)};
        // (4, -1) covers border tiles in column 4 but no interior tile, so it takes no space from
        // a slot.
        constexpr BWAPI::TilePosition topLeftHorizontalCannons[] = {{3, 3}, {4, -1}, {-2, 3}};

        // StartBottomHorizontal
        constexpr RowSpan bottomHorizontalInterior[] = {row(2, -2, -1), row(3, -2, 7), row(4, -6, 7), row(5, -6, 7)};
        // Row 2 skips columns 0..3 because the depot's bottom row is there.
        constexpr RowSpan bottomHorizontalBorder[] = {row(1, -3, -1), row(2, -3, -3), row(2, 4, 8), row(3, -7, -3),
                                                      row(3, 8, 8),   row(4, -7, -7), row(4, 8, 8), row(5, -7, -7),
                                                      row(5, 8, 8),   row(6, -7, 8)};
        constexpr SlotEntry bottomHorizontalPylons[] = {at(-2, 2)};
        constexpr SlotEntry bottomHorizontalMediums[] = {at(-6, 4), at(-3, 4)};
        constexpr SlotEntry bottomHorizontalLarges[] = {at(0, 3), at(4, 3)};
        // (4, 1) fills the corner between the depot's right side and the top of the large at (4,
        // 3).
        constexpr BWAPI::TilePosition bottomHorizontalCannons[] = {{2, -2}, {-2, -2}, {4, 1}};

        // StartAboveAndBelowLeft
        constexpr RowSpan aboveAndBelowLeftInterior[] = {row(-2, -2, 3), row(-1, -2, 3), row(2, -2, -1),
                                                         row(3, -2, -1), row(4, -10, -3), row(5, -10, -3),
                                                         row(6, -10, -3)};
        // The interior is in three pieces: mediums above the depot, the pylon at its left, larges
        // at the lower left. Rows 0 and 1 in columns -3..-1 are the two-row gap between the
        // mediums and the pylon.
        constexpr RowSpan aboveAndBelowLeftBorder[] = {
            row(-3, -3, 4), row(-2, -3, -3), row(-2, 4, 4), row(-1, -3, -3), row(-1, 4, 4), row(0, -3, -1),
            row(1, -3, -1), row(2, -3, -3), row(3, -11, -3), row(3, 0, 0), row(4, -11, -11), row(4, -2, 0),
            row(5, -11, -11), row(5, -2, -2), row(6, -11, -11), row(6, -2, -2), row(7, -11, -2)};
        constexpr SlotEntry aboveAndBelowLeftPylons[] = {at(-2, 2)};
        constexpr SlotEntry aboveAndBelowLeftMediums[] = {at(-2, -2), at(1, -2)};
        // The right one ends at (-3, 4) and meets the pylon, which ends at (-2, 3), only at a
        // corner.
        constexpr SlotEntry aboveAndBelowLeftLarges[] = {at(-10, 4), at(-6, 4)};
        constexpr BWAPI::TilePosition aboveAndBelowLeftCannons[] = {{4, 2}, {1, 3}, {4, -1}};

        // Indexed by StartKind.
        const StartTemplate startTemplates[startKindCount] = {
            {"StartNormalLeft", {-8, -1}, 8, 7, {}, {},
             {{-2, 1}, normalLeftPylons, normalLeftMediums, normalLeftLarges}, normalLeftCannons},
            {"StartNormalRight", {4, -2}, 8, 7, {}, {},
             {{4, 0}, normalRightPylons, normalRightMediums, normalRightLarges}, normalRightCannons},
            {"StartCompactLeft", {-5, -1}, 8, 7, compactLeftInterior, compactLeftBorder,
             {{-2, 1}, compactLeftPylons, compactLeftMediums, compactLeftLarges}, compactLeftCannons},
            {"StartCompactRight", {1, -1}, 8, 7, compactRightInterior, compactRightBorder,
             {{4, 1}, compactRightPylons, compactRightMediums, compactRightLarges}, compactRightCannons},
            {"StartCompactLeftHorizontal", {-8, -2}, 8, 5, {}, {},
             {{-2, 1}, compactLeftHorizontalPylons, compactLeftHorizontalMediums, compactLeftHorizontalLarges},
             compactLeftHorizontalCannons},
            {"StartCompactRightVertical", {4, -3}, 6, 8, compactRightVerticalInterior, compactRightVerticalBorder,
             {{4, 1}, compactRightVerticalPylons, compactRightVerticalMediums, compactRightVerticalLarges},
             compactRightVerticalCannons},
            {"StartBottomLeftHorizontal", {-9, 1}, 11, 6, bottomLeftHorizontalInterior, bottomLeftHorizontalBorder,
             {{-2, 1}, bottomLeftHorizontalPylons, bottomLeftHorizontalMediums, bottomLeftHorizontalLarges},
             bottomLeftHorizontalCannons},
            {"StartTopLeftHorizontal", {-7, -4}, 11, 6, topLeftHorizontalInterior, topLeftHorizontalBorder,
             {{-2, 0}, topLeftHorizontalPylons, topLeftHorizontalMediums, topLeftHorizontalLarges},
             topLeftHorizontalCannons},
            {"StartBottomHorizontal", {-6, 2}, 14, 4, bottomHorizontalInterior, bottomHorizontalBorder,
             {{-2, 2}, bottomHorizontalPylons, bottomHorizontalMediums, bottomHorizontalLarges},
             bottomHorizontalCannons},
            {"StartAboveAndBelowLeft", {-10, -2}, 14, 9, aboveAndBelowLeftInterior, aboveAndBelowLeftBorder,
             {{-2, 2}, aboveAndBelowLeftPylons, aboveAndBelowLeftMediums, aboveAndBelowLeftLarges},
             aboveAndBelowLeftCannons},
        };
    }

    // The kind is used as an index without a range check, so it must be a real layout below
    // startKindCount. Entries have to stand in StartKind order; swapping two still compiles but
    // returns the wrong layout. In each entry the power pylon equals the first pylon slot, and
    // both must change together.
    const StartTemplate &startTemplate(StartKind kind) { return startTemplates[size_t(kind)]; }
}
