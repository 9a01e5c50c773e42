/*
 * Builds the test map on a 128 by 128 grid from five rectangles, three rooms and two passages,
 * then adds bases, optional eggs, minerals and the hash.
 */
#include "PlasmaMap.h"

#include "host/MapBuilder.h"

namespace PlasmaMap
{
    host::MapData build(bool withEggs)
    {
        using Side = host::MapBuilder::Side;
        constexpr int egg = 36;
        host::MapBuilder b(128, 128);
        b.room(4, 84, 31, 32);     // our main, x 4..34
        b.room(35, 98, 4, 3);      // the first passage, x 35..38, rows 98..100
        b.room(39, 67, 32, 44);    // the middle room, x 39..70, rows 67..110
        b.room(52, 63, 3, 4);      // the second passage, x 52..54
        b.room(20, 30, 60, 33);    // their main, rows 30..62
        b.base(ourMain, Side::Left, Side::Top).startLocation(ourMain);
        b.base(middleBase, Side::Right, Side::Bottom);
        b.base(theirMain, Side::Top, Side::Left).startLocation(theirMain);
        if (withEggs)
        {
            // Three rows of two eggs fill columns 36 and 37, so the passage is shut across its
            // full height while columns 35 and 38 stay open at its ends.
            for (int y = 98; y <= 100; ++y)
                for (int x = 36; x <= 37; ++x) b.neutral(egg, {x, y}, 1, 1);
            for (int y = 65; y <= 66; ++y)
                for (int x = 52; x <= 54; ++x) b.neutral(egg, {x, y}, 1, 1);
        }
        b.mineral(firstPassageFields[0], 32).mineral(firstPassageFields[1], 32);
        b.mineral(secondPassageFields[0], 32).mineral(secondPassageFields[1], 32);
        b.hash("6f5295624a7e3887470f3f2e14727b1411321a67");
        return b.build();
    }
}
