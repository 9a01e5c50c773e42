/*
 * Supplies fixed data for one map: an added base, corrections for four start locations, and a
 * ready-made wall for the same four. The start tile is the key in both tables, so a changed tile
 * must be changed in both.
 */
#include "map/overrides/Overrides.h"

#include "map/Map.h"
#include "map/PlayerBases.h"

void Colosseum::adjustBases(std::vector<Base *> &bases)
{
    addBaseFromData(bases, {33, 17}, {{40, 13}, {41, 14}, {41, 15}, {41, 17}, {40, 18}, {41, 19}}, {{35, 12}});
}

void Colosseum::adjustStartLocation(StartLocation &location)
{
    applyStartLocationFixes(location,
                            {{{8, 12}, {1056, 544}, {728, 824}},
                             {{8, 113}, {416, 2720}, {800, 3136}},
                             {{116, 12}, {3424, 1216}, {3368, 896}},
                             {{116, 114}, {2848, 3424}, {3096, 3160}}},
                            true);
}

std::optional<WallLayout> Colosseum::getWallLayout(int tileX, int tileY) const
{
    struct Fixed
    {
        BWAPI::TilePosition main, forge, gateway, pylon;
        std::vector<BWAPI::TilePosition> cannons;
        BWAPI::Position gapEnd1, gapEnd2;
    };
    // Values are matched to members by position, and main, forge, gateway and pylon share one
    // type, so a swapped pair would still compile. Buildings are in tiles and gap ends in pixels:
    // (656, 752) lies in tile (20, 23).
    static const Fixed layouts[] = {
        {{8, 12}, {17, 26}, {17, 23}, {15, 23}, {{15, 25}, {15, 27}, {17, 21}, {15, 21}, {19, 21}, {17, 19}}, {656, 752}, {720, 720}},
        {{116, 12}, {107, 28}, {107, 25}, {113, 27}, {{110, 28}, {111, 26}, {111, 24}, {109, 23}, {113, 25}, {113, 23}}, {3440, 816}, {3388, 788}},
        {{8, 113}, {20, 102}, {18, 99}, {16, 103}, {{18, 102}, {16, 101}, {18, 104}, {16, 99}, {14, 102}, {14, 100}}, {592, 3184}, {592, 3120}},
        {{116, 114}, {101, 102}, {101, 99}, {106, 102}, {{104, 102}, {105, 100}, {107, 100}, {103, 104}, {105, 104}, {108, 102}}, {3344, 3184}, {3376, 3120}},
    };
    for (const Fixed &f : layouts)
        if (f.main == BWAPI::TilePosition(tileX, tileY))
        {
            WallLayout wall;
            wall.forge = f.forge;
            wall.gateway = f.gateway;
            wall.pylon = f.pylon;
            wall.cannons = f.cannons;
            wall.gapEnd1 = f.gapEnd1;
            wall.gapEnd2 = f.gapEnd2;
            return wall;
        }
    // Reached when the tile equals none of the four starts exactly.
    return noWall();
}
