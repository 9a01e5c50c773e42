#pragma once

#include "combat/SimUnit.h"

#include <BWAPI/Position.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The state of one simulated fight: both sides, one occupancy grid per side (one byte per
// 16 x 16 pixel cell) and, for a fight through a choke, the choke's cell labels and waypoints.
class SimBattle
{
public:
    // Sizes the grids for a map of the given size in tiles and clears everything.
    void resize(int mapWidthTiles, int mapHeightTiles);
    // Empties both sides and grids and leaves open ground.
    void clear();
    // Fights through a choke from now on (until the next clear): labels are the choke's side grid
    // (-2 on the end1 side, 0 inside, 1 on the end2 side, same cell index as the grids); units
    // already placed take their cells' labels.
    void setChoke(const std::vector<std::int8_t> &labels, BWAPI::Position end1, BWAPI::Position end2,
                  BWAPI::Position beyond1, BWAPI::Position beyond2);
    bool throughChoke() const { return chokeLabels != nullptr; }

    // Adds the unit to side 1 or 2 and its weight to that side's grid. A ground unit off the map
    // is put on its nearest edge so that every cell it touches lies in the grid.
    void place(SimUnit unit, int side);

    // The cell of a position, clamped to the map. Inline with label: every simulated unit asks
    // both many times a frame.
    int cellOf(int x, int y) const
    {
        const int cx = std::clamp(x >> 4, 0, std::max(0, mapWidth * 2 - 1));
        const int cy = std::clamp(y >> 4, 0, std::max(0, mapHeight * 2 - 1));
        return cx + cy * mapWidth * 2;
    }
    // The choke label of a cell: 0 in open ground and outside the label grid.
    int label(int cell) const
    {
        if (!chokeLabels || cell < 0 || std::size_t(cell) >= chokeLabels->size()) return 0;
        return (*chokeLabels)[cell];
    }
    // Waypoint and walking direction for a label difference d (-3..3).
    BWAPI::Position waypoint(int d) const { return waypoints[d + 3]; }
    BWAPI::Position direction(int d) const { return directions[d + 3]; }

    std::vector<SimUnit> &units(int side) { return sides[side - 1]; }
    const std::vector<SimUnit> &units(int side) const { return sides[side - 1]; }
    std::vector<std::uint8_t> &grid(int side) { return grids[side - 1]; }
    int occupancy(int side, int cell) const { return grids[side - 1][cell]; }

    int mapWidth = 0;  // tiles
    int mapHeight = 0; // tiles

private:
    std::array<std::vector<SimUnit>, 2> sides;
    std::array<std::vector<std::uint8_t>, 2> grids;
    const std::vector<std::int8_t> *chokeLabels = nullptr;
    std::array<BWAPI::Position, 7> waypoints{};
    std::array<BWAPI::Position, 7> directions{};
};

namespace CombatSim
{
    // One simulated frame: side 1 acts, then side 2, then both tidy up (cooldowns, regeneration,
    // deaths). Returns whether it changed the fight: a frame that did not leaves every later one
    // unchanged as well.
    bool simulateFrame(SimBattle &battle);
    // Damage of one attack by a on t, in hit points before upgrades and armour.
    void applyDamage(SimUnit &t, int damage, int damageType, const SimUnit &a);
    // Simulates until frameBudget frames are counted or the time limit has passed; a frame is
    // counted also when a side is already empty, and played only until one changes nothing.
    // Returns the number of frames counted.
    int simulateFrames(SimBattle &battle, int frameBudget);

    // Wall-clock limit per simulation, checked after every counted frame.
    constexpr long long timeLimitNanos = 5001000;
}
