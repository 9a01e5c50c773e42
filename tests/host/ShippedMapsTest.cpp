/*
 * Checks the built-in maps for what a game needs of them: names, sizes, ramps, resources and room
 * for a Nexus. Ground connections are tested by flood fills over walk tiles, four to a build tile
 * along each axis. One unrestricted fill shows that the mains are connected, and a second one per
 * main, kept to high ground, shows that the plateau holds no other base's resources.
 */
#include "host/HostGame.h"
#include "host/MapBuilder.h"
#include "host/ShippedMaps.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <gtest/gtest.h>

#include <cmath>
#include <queue>

using namespace host;

namespace
{
    // Walk tiles reachable from `start` over walkable ground whose tile passes `allowed`.
    std::vector<bool> reachable(const MapData &map, BWAPI::TilePosition start, const std::function<bool(int, int)> &allowed)
    {
        std::vector<bool> seen(std::size_t(map.walkWidth()) * map.walkHeight(), false);
        std::queue<std::pair<int, int>> open;
        auto push = [&](int x, int y) {
            // Neighbours such as x = -1 have to be turned away here, before the lookup in `seen`,
            // which has no range check. `allowed` could not do it, since -1 / 4 truncates to 0.
            if (!map.isWalkable(x, y) || !allowed(x / 4, y / 4)) return;
            // For a std::vector<bool>, `auto` gives a proxy to the stored bit, so assigning to `s`
            // marks the walk tile in `seen`. A plain `bool` would be a copy, and the fill would
            // never end.
            auto s = seen[std::size_t(y) * map.walkWidth() + x];
            if (s) return;
            s = true;
            open.emplace(x, y);
        };
        // A build tile is sampled at its walk tile (1, 1): tile (8, 8) becomes (33, 33). `reached`
        // must read the same one. If it is blocked, the fill stays empty.
        push(start.x * 4 + 1, start.y * 4 + 1);
        while (!open.empty())
        {
            auto [x, y] = open.front();
            open.pop();
            push(x + 1, y);
            push(x - 1, y);
            push(x, y + 1);
            push(x, y - 1);
        }
        return seen;
    }

    bool reached(const MapData &map, const std::vector<bool> &seen, BWAPI::TilePosition tile)
    {
        return seen[std::size_t(tile.y * 4 + 1) * map.walkWidth() + tile.x * 4 + 1];
    }
}

TEST(ShippedMaps, NamesAndSizes)
{
    ASSERT_EQ(shippedMapNames(), (std::vector<std::string>{"Ridgeway", "Crossroads"}));
    const auto two = shippedMap("ridgeway");
    const auto four = shippedMap("Crossroads");
    // The lookups give optional results, so this must stop the test before they are dereferenced.
    ASSERT_TRUE(two && four);
    EXPECT_FALSE(shippedMap("Nowhere"));
    EXPECT_EQ(two->startLocations.size(), 2u);
    EXPECT_EQ(four->startLocations.size(), 4u);
    for (const MapData *m : {&*two, &*four})
    {
        EXPECT_EQ(m->width, 128);
        EXPECT_EQ(m->height, 128);
        EXPECT_EQ(m->hash.size(), 40u);
    }
    EXPECT_NE(two->hash, four->hash);
    EXPECT_EQ(two->fileName, "(2)Ridgeway.scx");
    EXPECT_EQ(four->fileName, "(4)Crossroads.scx");
}

TEST(ShippedMaps, MainsOnHighGroundBehindARampWithResourcesAndANexusSpot)
{
    for (const std::string &name : shippedMapNames())
    {
        SCOPED_TRACE(name);
        const MapData map = *shippedMap(name);

        // Every walkable step between high and low ground is on a ramp (unbuildable) tile.
        for (int y = 0; y < map.height; ++y)
        {
            for (int x = 0; x + 1 < map.width; ++x)
            {
                for (auto [nx, ny] : {std::pair{x + 1, y}, std::pair{x, y + 1}})
                {
                    // On the last row y + 1 lies outside the map, so tileInside comes before the
                    // lookups.
                    if (!map.tileInside(nx, ny) || !map.isWalkable(x * 4, y * 4) || !map.isWalkable(nx * 4, ny * 4)) continue;
                    if (map.groundHeightAt(x, y) == map.groundHeightAt(nx, ny)) continue;
                    // One unbuildable tile of the pair is enough; two buildable tiles at different
                    // heights fail.
                    EXPECT_FALSE(map.isBuildable(x, y) && map.isBuildable(nx, ny)) << "cliff-free step at " << x << "," << y;
                }
            }
        }

        std::size_t geysers = 0;
        for (const NeutralData &n : map.neutrals) geysers += n.typeId == NeutralTypeIds::VespeneGeyser;
        EXPECT_EQ(geysers, 12u) << "mains, naturals and further bases";

        HostGame game(map, {PlayerSetup{"p", BWAPI::Races::Protoss, 0}});
        game.player(0).minerals = 1000;
        // One fill is enough: steps work both ways, so mains reached from the first also reach one
        // another.
        const auto everywhere = reachable(map, map.startLocations[0], [](int, int) { return true; });
        for (const BWAPI::TilePosition start : map.startLocations)
        {
            SCOPED_TRACE(start);
            EXPECT_EQ(map.groundHeightAt(start.x, start.y), GroundLevel::High);
            EXPECT_TRUE(reached(map, everywhere, start)) << "all mains are connected by ground";

            // Staying on high ground, the main reaches no other base: its only way out is the ramp.
            const auto plateau = reachable(map, start, [&](int x, int y) { return map.groundHeightAt(x, y) == GroundLevel::High; });
            int minerals = 0, gas = 0, outside = 0;
            for (const NeutralData &n : map.neutrals)
            {
                const double d = std::hypot(n.topLeft.x - start.x, n.topLeft.y - start.y);
                // Neutrals within 12 tiles count as the main's own, and whatever is not a geyser
                // counts as minerals. Farther ones must not be reachable over high ground.
                if (d <= 12) (n.typeId == NeutralTypeIds::VespeneGeyser ? gas : minerals) += 1;
                else if (reached(map, plateau, n.topLeft)) ++outside;
            }
            EXPECT_GE(minerals, 8);
            EXPECT_EQ(gas, 1);
            EXPECT_EQ(outside, 0);

            // A Nexus fits on the start location by the game's placement rules.
            HostUnit &probe = game.createUnit(0, BWAPI::UnitTypes::Protoss_Probe, BWAPI::Position(start.x * 32 + 64, start.y * 32 + 140));
            // The Probe stands 140 pixels below the start tile's top edge, 44 clear of the
            // 96-pixel-high Nexus. No frame is advanced, so this tests whether the order is
            // accepted, not the finished building.
            EXPECT_TRUE(game.unitView(0, probe)->build(BWAPI::UnitTypes::Protoss_Nexus, start)) << game.view(0)->getLastError();
            game.killUnit(probe);
        }
    }
}
