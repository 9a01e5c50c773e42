/*
 * Sets up one simulated fight: resize gives the grids their size and has to precede place, which
 * writes into them. A later setChoke updates the labels of units already placed, but not the
 * weights they have added to the grids.
 */
#include "combat/SimBattle.h"

#include <algorithm>

namespace
{
    // Stops at the most a byte can hold: 250 plus 10 gives 255 instead of wrapping round to 4.
    void addWeight(std::uint8_t &cell, int weight) { cell = std::uint8_t(std::min(255, cell + weight)); }
}

void SimBattle::resize(int mapWidthTiles, int mapHeightTiles)
{
    mapWidth = std::max(0, mapWidthTiles);
    mapHeight = std::max(0, mapHeightTiles);
    for (auto &g : grids) g.assign(std::size_t(mapWidth) * mapHeight * 4, 0);
    clear();
}

void SimBattle::clear()
{
    for (auto &s : sides) s.clear();
    for (auto &g : grids) std::fill(g.begin(), g.end(), 0);
    chokeLabels = nullptr;
    waypoints.fill(BWAPI::Position(0, 0));
    directions.fill(BWAPI::Position(0, 0));
}

void SimBattle::setChoke(const std::vector<std::int8_t> &labels, BWAPI::Position end1, BWAPI::Position end2,
                         BWAPI::Position beyond1, BWAPI::Position beyond2)
{
    // Only the address is kept, so the caller's labels must stay alive and in place until the next
    // clear.
    chokeLabels = &labels;
    const BWAPI::Position toEnd2(end2.x - end1.x, end2.y - end1.y);
    const BWAPI::Position toEnd1(end1.x - end2.x, end1.y - end2.y);
    // Indexed by label difference plus 3. With labels -2, 0 and 1, each ordered pair of different
    // labels has its own difference, and equal labels fall on the unused middle entry.
    waypoints = {end1, end1, beyond2, BWAPI::Position(0, 0), end2, beyond1, end2};
    directions = {toEnd2, toEnd2, toEnd1, BWAPI::Position(0, 0), toEnd1, toEnd2, toEnd1};
    for (auto &side : sides)
        for (SimUnit &unit : side) unit.cellLabel = label(unit.cell);
}

void SimBattle::place(SimUnit unit, int side)
{
    if (!unit.flying)
    {
        unit.x = std::clamp(unit.x, 0, std::max(0, mapWidth * 32 - 1));
        unit.y = std::clamp(unit.y, 0, std::max(0, mapHeight * 32 - 1));
    }
    unit.cell = cellOf(unit.x, unit.y);
    unit.cellLabel = label(unit.cell);
    unit.moveCell = cellOf(unit.moveX, unit.moveY);
    unit.side = side;
    // Whatever an earlier simulation taught the record, here it starts afresh.
    unit.quietTurns = 0;
    unit.settledX = unit.settledY = SimUnit{}.settledX;
    const int weight = throughChoke() && label(unit.cell) == 0 ? unit.sizeWeight : unit.cellWeight;
    auto &g = grids[side - 1];
    if (std::size_t(unit.cell) < g.size()) addWeight(g[unit.cell], weight);
    sides[side - 1].push_back(unit);
}
