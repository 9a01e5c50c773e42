// The regular templates, largest first: sizes, edge permissions, slots in layout order and the
// claim rules that open further sites when a building lands on a listed one.
#include "placement/BlockTemplates.h"

namespace BlockTemplates
{
    namespace
    {
        // Offsets count tiles from the block's top-left corner. The casts are needed because a
        // brace initialiser rejects the narrowing from int; the largest offset used below is 16.
        constexpr SlotEntry at(int c, int r) { return {int8_t(c), int8_t(r), SlotKind::Primary}; }
        // Secondary entries share ground with other slots: in the 18x6 block sec(0, 1) puts a
        // pylon inside the large slot at (0, 0), so only one of the two can be built.
        constexpr SlotEntry sec(int c, int r) { return {int8_t(c), int8_t(r), SlotKind::Secondary}; }
        // Used for 3x2 sites in the middle band of the 16x8 and 12x8 blocks, with large slots
        // above and below.
        constexpr SlotEntry boxed(int c, int r) { return {int8_t(c), int8_t(r), SlotKind::Boxed}; }
        constexpr AddedSlot pylon(SlotEntry slot) { return {SlotList::Pylons, slot}; }
        constexpr AddedSlot medium(SlotEntry slot) { return {SlotList::Mediums, slot}; }

        // 18x6
        constexpr SlotEntry b18x6Pylons[] = {at(8, 2), at(8, 0), at(8, 4), sec(0, 1), sec(2, 1), sec(0, 3), sec(2, 3),
                                            sec(4, 1), sec(6, 1), sec(4, 3), sec(6, 3), sec(10, 1), sec(12, 1),
                                            sec(10, 3), sec(12, 3), sec(14, 1), sec(16, 1), sec(14, 3), sec(16, 3)};
        // Each medium lies inside a large slot, on the side toward the pylon column: sec(5, 1)
        // fills columns 5 to 7 of the large slot at 4, and sec(10, 1) starts right at column 10.
        constexpr SlotEntry b18x6Mediums[] = {sec(1, 1), sec(1, 3), sec(5, 1), sec(5, 3),
                                             sec(10, 1), sec(10, 3), sec(14, 1), sec(14, 3)};
        // Eight 4x3 sites and the three primary pylons in columns 8 and 9 fill the 108 tiles
        // exactly: 8 x 12 + 3 x 4.
        constexpr SlotEntry b18x6Larges[] = {at(0, 0), at(0, 3), at(4, 0), at(4, 3), at(10, 0), at(10, 3), at(14, 0), at(14, 3)};

        // 16x8
        constexpr SlotEntry b16x8Pylons[] = {at(8, 3), at(6, 3), sec(10, 3), sec(0, 1), sec(2, 1), sec(0, 5), sec(2, 5),
                                            sec(4, 1), sec(6, 1), sec(4, 5), sec(6, 5), sec(8, 1), sec(10, 1),
                                            sec(8, 5), sec(10, 5), sec(12, 1), sec(14, 1), sec(12, 5), sec(14, 5)};
        // The boxed medium covers columns 10 to 12 of the middle band and overlaps the secondary
        // pylon at (10, 3); which of them is built decides which rule below opens the rest.
        constexpr SlotEntry b16x8Mediums[] = {boxed(10, 3), sec(1, 1), sec(1, 5), sec(5, 1), sec(5, 5),
                                             sec(8, 1), sec(8, 5), sec(12, 1), sec(12, 5)};
        // Large slots fill rows 0 to 2 and 5 to 7, leaving rows 3 and 4 as a band sixteen tiles
        // wide.
        constexpr SlotEntry b16x8Larges[] = {at(0, 0), at(0, 5), at(4, 0), at(4, 5), at(8, 0), at(8, 5), at(12, 0), at(12, 5)};
        // A medium at 10 ends at column 12, so the last three columns, 13 to 15, can take one more
        // medium or a pylon.
        constexpr AddedSlot b16x8At10x3Medium[] = {medium(at(13, 3)), pylon(sec(13, 3))};
        // Pylons go on in steps of two: one at 10 opens 12, and one at 12 opens 14, which ends at
        // the block's edge.
        constexpr AddedSlot b16x8At10x3Pylon[] = {pylon(at(12, 3))};
        constexpr AddedSlot b16x8At12x3Pylon[] = {pylon(at(14, 3))};
        // Leftward, the pylon at 6 leaves columns 0 to 5: either a medium at 3 followed by one at
        // 0, or pylons at 4, 2 and 0.
        constexpr AddedSlot b16x8At6x3Pylon[] = {medium(boxed(3, 3)), pylon(sec(4, 3))};
        constexpr AddedSlot b16x8At4x3Pylon[] = {pylon(at(2, 3))};
        constexpr AddedSlot b16x8At2x3Pylon[] = {pylon(at(0, 3))};
        constexpr AddedSlot b16x8At3x3Medium[] = {medium(at(0, 3))};
        // Each rule gives column, row, width and height of the building that triggers it. Width
        // matters: at (10, 3) a 3x2 building opens column 13 but a 2x2 one opens 12.
        constexpr ClaimRule b16x8Rules[] = {
            {{10, 3, 3, 2}, b16x8At10x3Medium}, {{10, 3, 2, 2}, b16x8At10x3Pylon}, {{12, 3, 2, 2}, b16x8At12x3Pylon},
            {{6, 3, 2, 2}, b16x8At6x3Pylon},    {{4, 3, 2, 2}, b16x8At4x3Pylon},   {{2, 3, 2, 2}, b16x8At2x3Pylon},
            {{3, 3, 3, 2}, b16x8At3x3Medium},
        };

        // 17x6, and its mirror for blocks against the right map edge
        constexpr SlotEntry b17x6Pylons[] = {at(8, 2), at(8, 0), at(8, 4), sec(0, 1), sec(2, 1), sec(0, 3), sec(2, 3),
                                            sec(4, 1), sec(6, 1), sec(4, 3), sec(6, 3), sec(10, 1), sec(12, 1),
                                            sec(10, 3), sec(12, 3), sec(14, 0), sec(14, 2), sec(14, 4)};
        // Three primary mediums stack in columns 14 to 16, which makes the block one column
        // narrower than 18x6.
        constexpr SlotEntry b17x6Mediums[] = {at(14, 0), at(14, 2), at(14, 4), sec(1, 1), sec(1, 3),
                                             sec(5, 1), sec(5, 3), sec(10, 1), sec(10, 3)};
        constexpr SlotEntry b17x6Larges[] = {at(0, 0), at(0, 3), at(4, 0), at(4, 3), at(10, 0), at(10, 3)};
        // Mirrored columns are 17 minus the column minus the building's width: the pylon at 8 goes
        // to 7 and the secondary one at 14 to 1. After the primaries the list still runs left to
        // right, so its order is not that of the original.
        constexpr SlotEntry b17x6MirroredPylons[] = {at(7, 2), at(7, 0), at(7, 4), sec(1, 0), sec(1, 2), sec(1, 4),
                                                    sec(3, 1), sec(5, 1), sec(3, 3), sec(5, 3), sec(9, 1), sec(11, 1),
                                                    sec(9, 3), sec(11, 3), sec(13, 1), sec(15, 1), sec(13, 3), sec(15, 3)};
        constexpr SlotEntry b17x6MirroredMediums[] = {at(0, 0), at(0, 2), at(0, 4), sec(4, 1), sec(4, 3),
                                                     sec(9, 1), sec(9, 3), sec(13, 1), sec(13, 3)};
        constexpr SlotEntry b17x6MirroredLarges[] = {at(3, 0), at(3, 3), at(9, 0), at(9, 3), at(13, 0), at(13, 3)};
        // The leading tile moves with the slots, from (8, 2) to (7, 2), and remains the first
        // pylon entry.
        constexpr SlotLayout b17x6Mirrored{{7, 2}, b17x6MirroredPylons, b17x6MirroredMediums, b17x6MirroredLarges};

        // 14x6
        constexpr SlotEntry b14x6Pylons[] = {at(8, 2), at(8, 0), at(8, 4), sec(0, 1), sec(2, 1), sec(0, 3), sec(2, 3),
                                            sec(4, 1), sec(6, 1), sec(4, 3), sec(6, 3), sec(10, 1), sec(12, 1),
                                            sec(10, 3), sec(12, 3)};
        constexpr SlotEntry b14x6Mediums[] = {sec(1, 1), sec(1, 3), sec(5, 1), sec(5, 3), sec(10, 1), sec(10, 3)};
        // The large slots of 18x6 without its last four columns.
        constexpr SlotEntry b14x6Larges[] = {at(0, 0), at(0, 3), at(4, 0), at(4, 3), at(10, 0), at(10, 3)};

        // 12x8
        constexpr SlotEntry b12x8Pylons[] = {at(6, 3), sec(8, 3), sec(4, 3), sec(0, 1), sec(2, 1), sec(0, 5), sec(2, 5),
                                            sec(4, 1), sec(6, 1), sec(4, 5), sec(6, 5), sec(8, 1), sec(10, 1),
                                            sec(8, 5), sec(10, 5)};
        // The medium at 3 and the one at 8 leave columns 6 and 7 between them for the primary
        // pylon.
        constexpr SlotEntry b12x8Mediums[] = {boxed(3, 3), at(8, 3), sec(1, 1), sec(1, 5), sec(5, 1), sec(5, 5),
                                             sec(8, 1), sec(8, 5)};
        constexpr SlotEntry b12x8Larges[] = {at(0, 0), at(0, 5), at(4, 0), at(4, 5), at(8, 0), at(8, 5)};
        // Columns 0 to 2 remain left of a medium at 3; the pylon goes to 1 so that it touches that
        // medium.
        constexpr AddedSlot b12x8At3x3Medium[] = {medium(at(0, 3)), pylon(sec(1, 3))};
        constexpr AddedSlot b12x8At6x3Medium[] = {medium(at(9, 3)), pylon(sec(9, 3))};
        // Pylons walk outward in pairs of columns: 4 opens 2, 2 opens 0, and on the right 8 opens
        // 10.
        constexpr AddedSlot b12x8At4x3Pylon[] = {pylon(at(2, 3))};
        constexpr AddedSlot b12x8At2x3Pylon[] = {pylon(at(0, 3))};
        constexpr AddedSlot b12x8At8x3Pylon[] = {pylon(at(10, 3))};
        constexpr AddedSlot b12x8At6x3Pylon[] = {pylon(at(8, 3))};
        constexpr ClaimRule b12x8Rules[] = {
            {{3, 3, 3, 2}, b12x8At3x3Medium}, {{6, 3, 3, 2}, b12x8At6x3Medium}, {{4, 3, 2, 2}, b12x8At4x3Pylon},
            {{2, 3, 2, 2}, b12x8At2x3Pylon},  {{8, 3, 2, 2}, b12x8At8x3Pylon},  {{6, 3, 2, 2}, b12x8At6x3Pylon},
        };

        // 16x5
        constexpr SlotEntry b16x5Pylons[] = {at(8, 0),  at(0, 0),  sec(6, 0),  sec(10, 0), sec(0, 2),  sec(2, 2),
                                            sec(4, 2), sec(6, 2), sec(8, 2), sec(10, 2), sec(12, 2), sec(14, 2)};
        // Row 0 is filled without a gap: pylon at 0, mediums at 2 and 5, pylon at 8, mediums at 10
        // and 13, sixteen columns in all.
        constexpr SlotEntry b16x5Mediums[] = {at(2, 0),  at(5, 0),  at(10, 0), at(13, 0),
                                             sec(1, 2), sec(5, 2), sec(8, 2), sec(12, 2)};
        constexpr SlotEntry b16x5Larges[] = {at(0, 2), at(4, 2), at(8, 2), at(12, 2)};
        // The pylon at 12 is not listed from the start, because it would cut into both mediums, at
        // 10 and 13. Once a pylon stands at 10, the medium there is lost anyway.
        constexpr AddedSlot b16x5At10x0Pylon[] = {pylon(sec(12, 0)), pylon(sec(14, 0))};
        constexpr AddedSlot b16x5At6x0Pylon[] = {pylon(sec(4, 0)), pylon(sec(2, 0))};
        constexpr ClaimRule b16x5Rules[] = {{{10, 0, 2, 2}, b16x5At10x0Pylon}, {{6, 0, 2, 2}, b16x5At6x0Pylon}};

        // 18x3
        constexpr SlotEntry b18x3Pylons[] = {at(8, 0),   sec(0, 0),  sec(2, 0),  sec(4, 0), sec(6, 0),
                                            sec(10, 0), sec(12, 0), sec(14, 0), sec(16, 0)};
        // These use rows 0 and 1, so row 2 below them stays free within the block.
        constexpr SlotEntry b18x3Mediums[] = {sec(1, 0), sec(5, 0), sec(10, 0), sec(14, 0)};
        constexpr SlotEntry b18x3Larges[] = {at(0, 0), at(4, 0), at(10, 0), at(14, 0)};

        // 13x6, and its mirror for blocks near the right map edge
        constexpr SlotEntry b13x6Pylons[] = {at(8, 2),  at(8, 0),  at(8, 4),  sec(0, 1),  sec(2, 1),  sec(0, 3), sec(2, 3),
                                            sec(4, 1), sec(6, 1), sec(4, 3), sec(6, 3), sec(10, 0), sec(10, 2), sec(10, 4)};
        constexpr SlotEntry b13x6Mediums[] = {at(10, 0), at(10, 2), at(10, 4), sec(1, 1), sec(1, 3), sec(5, 1), sec(5, 3)};
        constexpr SlotEntry b13x6Larges[] = {at(0, 0), at(0, 3), at(4, 0), at(4, 3)};
        // Not a plain reflection of the list above, which would put the pylon at column 3. The
        // slots equal the first 13 columns of the mirrored 17x6 block, with pylons at 7 between
        // large slots at 3 and 9.
        constexpr SlotEntry b13x6MirroredPylons[] = {at(7, 2),  at(7, 0),  at(7, 4),  sec(1, 0),  sec(1, 2),
                                                    sec(1, 4), sec(3, 1), sec(5, 1), sec(3, 3),  sec(5, 3),
                                                    sec(9, 1), sec(11, 1), sec(9, 3), sec(11, 3)};
        constexpr SlotEntry b13x6MirroredMediums[] = {at(0, 0),  at(0, 2),  at(0, 4), sec(4, 1),
                                                     sec(4, 3), sec(9, 1), sec(9, 3)};
        constexpr SlotEntry b13x6MirroredLarges[] = {at(3, 0), at(3, 3), at(9, 0), at(9, 3)};
        constexpr SlotLayout b13x6Mirrored{{7, 2}, b13x6MirroredPylons, b13x6MirroredMediums, b13x6MirroredLarges};

        // 10x6
        constexpr SlotEntry b10x6Pylons[] = {at(4, 2),  at(4, 0),  at(4, 4),  sec(0, 1), sec(2, 1), sec(0, 3),
                                            sec(2, 3), sec(6, 1), sec(8, 1), sec(6, 3), sec(8, 3)};
        // Left mediums end at column 3 and right ones start at 6, so both touch the pylon column
        // at 4 and 5.
        constexpr SlotEntry b10x6Mediums[] = {sec(1, 1), sec(1, 3), sec(6, 1), sec(6, 3)};
        constexpr SlotEntry b10x6Larges[] = {at(0, 0), at(0, 3), at(6, 0), at(6, 3)};

        // 8x8
        constexpr SlotEntry b8x8Pylons[] = {at(3, 3),  sec(1, 3), sec(5, 3), sec(0, 1), sec(2, 1), sec(4, 1),
                                           sec(6, 1), sec(0, 5), sec(2, 5), sec(4, 5), sec(6, 5)};
        // The band of rows 3 and 4 is filled by medium, pylon, medium: columns 0 to 2, 3 to 4 and
        // 5 to 7.
        constexpr SlotEntry b8x8Mediums[] = {at(0, 3), at(5, 3)};
        constexpr SlotEntry b8x8Larges[] = {at(0, 0), at(0, 5), at(4, 0), at(4, 5)};

        // 14x3
        constexpr SlotEntry b14x3Pylons[] = {at(8, 0), sec(0, 0), sec(2, 0), sec(4, 0), sec(6, 0), sec(10, 0), sec(12, 0)};
        constexpr SlotEntry b14x3Mediums[] = {sec(1, 0), sec(5, 0), sec(10, 0)};
        constexpr SlotEntry b14x3Larges[] = {at(0, 0), at(4, 0), at(10, 0)};

        // 12x5
        constexpr SlotEntry b12x5Pylons[] = {at(4, 0),  at(2, 0),  at(0, 0),  sec(6, 0), sec(0, 2),
                                            sec(2, 2), sec(4, 2), sec(6, 2), sec(8, 2), sec(10, 2)};
        constexpr SlotEntry b12x5Mediums[] = {at(6, 0), at(9, 0), sec(1, 2), sec(5, 2), sec(8, 2)};
        constexpr SlotEntry b12x5Larges[] = {at(0, 2), at(4, 2), at(8, 2)};
        // After a pylon at 6, columns 8 to 11 hold exactly two more.
        constexpr AddedSlot b12x5At6x0Pylon[] = {pylon(sec(8, 0)), pylon(sec(10, 0))};
        constexpr ClaimRule b12x5Rules[] = {{{6, 0, 2, 2}, b12x5At6x0Pylon}};

        // 10x3
        constexpr SlotEntry b10x3Pylons[] = {at(4, 0), sec(0, 0), sec(2, 0), sec(6, 0), sec(8, 0)};
        constexpr SlotEntry b10x3Mediums[] = {sec(1, 0), sec(6, 0)};
        constexpr SlotEntry b10x3Larges[] = {at(0, 0), at(6, 0)};

        // 8x5
        constexpr SlotEntry b8x5Pylons[] = {at(0, 0), sec(2, 0), sec(0, 2), sec(2, 2), sec(4, 2), sec(6, 2)};
        constexpr SlotEntry b8x5Mediums[] = {at(2, 0), at(5, 0), sec(0, 2), sec(4, 2)};
        constexpr SlotEntry b8x5Larges[] = {at(0, 2), at(4, 2)};
        // Pylons at 4 and 6 become possible once one stands at 2; before that, 4 would overlap the
        // mediums at 2 and 5.
        constexpr AddedSlot b8x5At2x0Pylon[] = {pylon(sec(4, 0)), pylon(sec(6, 0))};
        constexpr ClaimRule b8x5Rules[] = {{{2, 0, 2, 2}, b8x5At2x0Pylon}};

        // 4x8
        constexpr SlotEntry b4x8Pylons[] = {at(0, 3), at(2, 3), sec(0, 1), sec(2, 1), sec(0, 5), sec(2, 5)};
        // Rows 1 and 2 or 5 and 6, next to the pylons in rows 3 and 4; the outer rows 0 and 7 stay
        // free.
        constexpr SlotEntry b4x8Mediums[] = {sec(0, 1), sec(0, 5)};
        constexpr SlotEntry b4x8Larges[] = {at(0, 0), at(0, 5)};

        // The small ones
        constexpr SlotEntry b6x3Pylons[] = {at(0, 0), sec(2, 0), sec(4, 0)};
        constexpr SlotEntry b6x3Mediums[] = {sec(2, 0)};
        constexpr SlotEntry b6x3Larges[] = {at(2, 0)};
        constexpr SlotEntry b4x5Pylons[] = {at(0, 0), at(2, 0), sec(0, 2), sec(2, 2)};
        constexpr SlotEntry b4x5Mediums[] = {sec(0, 2)};
        constexpr SlotEntry b4x5Larges[] = {at(0, 2)};
        constexpr SlotEntry b8x2Pylons[] = {at(3, 0), sec(1, 0), sec(5, 0)};
        constexpr SlotEntry b8x2Mediums[] = {at(0, 0), at(5, 0)};
        // Each pylon in columns 0 and 1 stands beside a medium in columns 2 to 4 of the same rows.
        constexpr SlotEntry b5x4Pylons[] = {at(0, 0), at(0, 2), sec(2, 0), sec(2, 2)};
        constexpr SlotEntry b5x4Mediums[] = {at(2, 0), at(2, 2)};
        constexpr SlotEntry b5x2Pylons[] = {at(0, 0), sec(2, 0)};
        constexpr SlotEntry b5x2Mediums[] = {at(2, 0)};
        // From here down the blocks hold pylons only, so their medium and large lists are empty in
        // the table.
        constexpr SlotEntry b4x4Pylons[] = {at(0, 0), at(2, 0), at(0, 2), at(2, 2)};
        constexpr SlotEntry b4x2Pylons[] = {at(0, 0), at(2, 0)};
        constexpr SlotEntry b2x4Pylons[] = {at(0, 0), at(0, 2)};
        constexpr SlotEntry b2x2Pylons[] = {at(0, 0)};

        // Short names keep the flag columns of the table narrow. In each row the tile that opens
        // the slot layout is also the first pylon entry, a match to keep when either is edited.
        constexpr bool yes = true;
        constexpr bool no = false;

        // Indexed by RegularKind; columns: size, top edge, left edge, right edge, top corner, slots.
        const RegularTemplate regularTemplates[regularKindCount] = {
            {"Block18x6", 18, 6, no, yes, yes, no, {{8, 2}, b18x6Pylons, b18x6Mediums, b18x6Larges}},
            {"Block16x8", 16, 8, no, no, no, no, {{8, 3}, b16x8Pylons, b16x8Mediums, b16x8Larges}, nullptr, b16x8Rules},
            {"Block17x6", 17, 6, no, yes, yes, no, {{8, 2}, b17x6Pylons, b17x6Mediums, b17x6Larges}, &b17x6Mirrored},
            {"Block14x6", 14, 6, no, yes, yes, no, {{8, 2}, b14x6Pylons, b14x6Mediums, b14x6Larges}},
            {"Block12x8", 12, 8, no, no, no, no, {{6, 3}, b12x8Pylons, b12x8Mediums, b12x8Larges}, nullptr, b12x8Rules},
            {"Block16x5", 16, 5, no, yes, yes, no, {{8, 0}, b16x5Pylons, b16x5Mediums, b16x5Larges}, nullptr, b16x5Rules},
            {"Block18x3", 18, 3, yes, yes, yes, yes, {{8, 0}, b18x3Pylons, b18x3Mediums, b18x3Larges}},
            {"Block13x6", 13, 6, no, yes, yes, no, {{8, 2}, b13x6Pylons, b13x6Mediums, b13x6Larges}, &b13x6Mirrored},
            {"Block10x6", 10, 6, yes, yes, yes, no, {{4, 2}, b10x6Pylons, b10x6Mediums, b10x6Larges}},
            {"Block8x8", 8, 8, yes, no, no, no, {{3, 3}, b8x8Pylons, b8x8Mediums, b8x8Larges}},
            {"Block14x3", 14, 3, yes, yes, yes, yes, {{8, 0}, b14x3Pylons, b14x3Mediums, b14x3Larges}},
            {"Block12x5", 12, 5, no, yes, yes, no, {{4, 0}, b12x5Pylons, b12x5Mediums, b12x5Larges}, nullptr, b12x5Rules},
            {"Block10x3", 10, 3, yes, yes, yes, yes, {{4, 0}, b10x3Pylons, b10x3Mediums, b10x3Larges}},
            {"Block8x5", 8, 5, no, yes, yes, no, {{0, 0}, b8x5Pylons, b8x5Mediums, b8x5Larges}, nullptr, b8x5Rules},
            {"Block4x8", 4, 8, yes, no, no, yes, {{0, 3}, b4x8Pylons, b4x8Mediums, b4x8Larges}},
            {"Block6x3", 6, 3, yes, yes, yes, yes, {{0, 0}, b6x3Pylons, b6x3Mediums, b6x3Larges}},
            {"Block4x5", 4, 5, yes, yes, yes, yes, {{0, 0}, b4x5Pylons, b4x5Mediums, b4x5Larges}},
            {"Block8x2", 8, 2, yes, yes, yes, yes, {{3, 0}, b8x2Pylons, b8x2Mediums, {}}},
            {"Block5x4", 5, 4, yes, yes, yes, yes, {{0, 0}, b5x4Pylons, b5x4Mediums, {}}},
            {"Block5x2", 5, 2, yes, yes, yes, yes, {{0, 0}, b5x2Pylons, b5x2Mediums, {}}},
            {"Block4x4", 4, 4, yes, yes, yes, yes, {{0, 0}, b4x4Pylons, {}, {}}},
            {"Block4x2", 4, 2, yes, yes, yes, yes, {{0, 0}, b4x2Pylons, {}, {}}},
            {"Block2x4", 2, 4, yes, yes, yes, yes, {{0, 0}, b2x4Pylons, {}, {}}},
            {"Block2x2", 2, 2, yes, yes, yes, yes, {{0, 0}, b2x2Pylons, {}, {}}},
        };
    }

    // The kind is used directly as an index without a range check, so the rows must stay in the
    // order of RegularKind. The result refers to static storage and stays valid for the whole run.
    const RegularTemplate &regularTemplate(RegularKind kind) { return regularTemplates[size_t(kind)]; }
}
