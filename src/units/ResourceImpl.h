#pragma once

#include <BWAPI/Forward.h>
#include <BWAPI/Position.h>
#include <BWAPI/UnitType.h>

#include <array>
#include <memory>
#include <set>

class UnitImpl;

// One mineral field or vespene geyser for the whole game, in sight or not: where it is, how much it
// holds, the refinery on it and, for mineral fields, the 50-frame occupancy tables the gather timing
// works from. Entry i of a table describes frame now + 1 + i.
class ResourceImpl : public std::enable_shared_from_this<ResourceImpl>
{
public:
    static constexpr int tableSize = 50;
    using Table = std::array<double, tableSize>;

    explicit ResourceImpl(BWAPI::Unit unit);

    // The refinery's game unit when visible, else the field's own visible game unit (looked up again
    // among the neutral units when the one kept is gone); null when none is visible.
    BWAPI::Unit getBwapiUnit();

    int getDistance(BWAPI::Unit unit) const;
    int getDistance(const std::shared_ptr<UnitImpl> &unit) const;
    int getDistanceToPosition(int x, int y) const;
    int getDistanceToResource(const ResourceImpl &other) const;
    int getDistanceToType(BWAPI::UnitType type, int x, int y) const;

    // Likelihood of the field being taken by one of its own workers in each coming frame (1.0 certain).
    const Table &workerOccupancy();
    // Entry i: likelihood that every live neighbouring field stays taken from now + 1 up to now + 1 + i.
    const Table &combinedOccupancy();

    BWAPI::UnitType footprintType() const;

    int id;
    bool isMinerals;
    BWAPI::TilePosition tile;
    BWAPI::Position position;
    int initialAmount;
    int amount;
    bool visible = false;
    bool depleted = false;
    std::shared_ptr<UnitImpl> refinery;
    std::set<std::shared_ptr<ResourceImpl>> neighbours;
    BWAPI::Unit unit;

    Table workerOccupancyTable{};
    int workerOccupancyFrame = -2;
    Table combinedOccupancyTable{};
    int combinedOccupancyFrame = -2;

private:
    void computeWorkerOccupancy();
};

// A mineral field type (any of the three).
bool isMineralFieldType(BWAPI::UnitType type);
// Top-left tile of a neutral unit from its position and its type's tile size.
BWAPI::TilePosition resourceTopLeft(BWAPI::Unit unit);
