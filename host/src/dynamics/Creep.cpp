/*
 * Lays creep around producing buildings and lets it recede when nothing feeds it. spreadCreep
 * covers a building's full radius at once, while stepCreep, every 48 frames, first widens
 * unfinished patches by one tile and then peels uncovered creep off from its edge.
 * world.spreadCreep marks the tiles laid here, and only those recede.
 */
#include "World.h"

#include <algorithm>

namespace host::dynamics
{
    using namespace BWAPI;

    namespace
    {
        constexpr int depotCreepRadius = 8;  // tiles around a Hatchery, Lair or Hive
        constexpr int colonyCreepRadius = 5; // tiles around a Creep Colony and what it became
        constexpr int creepFrames = 48;      // creep grows or recedes one tile about every two seconds

        int fullRadius(UnitType type) { return type.isResourceDepot() ? depotCreepRadius : colonyCreepRadius; }

        bool inPatch(int dx, int dy, int radius)
        {
            // At radius 8, dx reaches 8 but dy only 5: 5 * 3 / 2 is 7, while 6 gives 9. Division
            // truncates towards zero, so both halves are alike.
            const int sy = dy * 3 / 2; // wider than high, like the game's creep
            return dx * dx + sy * sy <= radius * radius;
        }

        void paint(World &world, const HostUnit &building, int radius)
        {
            HostGame &game = world.game;
            const MapData &map = game.map();
            // The marks are set up on first use, one per map tile.
            if (world.spreadCreep.size() != std::size_t(map.width) * map.height) world.spreadCreep.assign(std::size_t(map.width) * map.height, 0);
            const int cx = building.position.x / 32, cy = building.position.y / 32;
            for (int y = cy - radius; y <= cy + radius; ++y)
                for (int x = cx - radius; x <= cx + radius; ++x)
                {
                    if (!inPatch(x - cx, y - cy, radius) || !map.isBuildable(x, y)) continue;
                    game.setCreep(TilePosition(x, y), true);
                    world.spreadCreep[std::size_t(y) * map.width + x] = 1;
                }
        }
    }

    void spreadCreep(World &world, HostUnit &building)
    {
        world.state(building).creepRadius = fullRadius(building.type);
        paint(world, building, fullRadius(building.type));
    }

    void stepCreep(World &world)
    {
        HostGame &game = world.game;
        if (game.frame() % creepFrames != 0) return;
        const MapData &map = game.map();
        std::vector<const HostUnit *> producers;
        for (const HostUnit &cu : game.units())
        {
            if (!cu.alive || !cu.completed || !cu.type.producesCreep()) continue;
            producers.push_back(&cu);
            UnitState &s = world.state(cu);
            if (s.creepRadius < fullRadius(cu.type)) paint(world, cu, ++s.creepRadius);
        }
        if (world.spreadCreep.empty()) return;
        // Laid creep no producer covers goes from its edge inwards, a tile a step.
        std::vector<TilePosition> receding;
        for (int y = 0; y < map.height; ++y)
            for (int x = 0; x < map.width; ++x)
            {
                if (!world.spreadCreep[std::size_t(y) * map.width + x]) continue;
                // Coverage goes by the radius reached so far, not the full one.
                const bool fed = std::any_of(producers.begin(), producers.end(), [&](const HostUnit *p) {
                    return inPatch(x - p->position.x / 32, y - p->position.y / 32, world.state(*p).creepRadius);
                });
                if (fed) continue;
                const bool edge = !game.hasCreep(x - 1, y) || !game.hasCreep(x + 1, y) || !game.hasCreep(x, y - 1) || !game.hasCreep(x, y + 1);
                if (edge) receding.push_back(TilePosition(x, y));
            }
        // Removal waits until the scan is over. Clearing tiles during it would turn their
        // neighbours into edges, and a whole patch could vanish in one step.
        for (TilePosition t : receding)
        {
            game.setCreep(t, false);
            world.spreadCreep[std::size_t(t.y) * map.width + t.x] = 0;
        }
    }
}
