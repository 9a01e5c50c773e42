/*
 * Passes reads through: map code hands in a resource or unit record and gets one of its fields
 * back, so the includes that define the full record types stay in this source file. Lookups and
 * the two unit lists come from Units, and setNeighbours is the one function here that writes to a
 * record.
 */
#include "map/RegistryView.h"

#include "units/MyUnitImpl.h"
#include "units/ResourceImpl.h"
#include "units/UnitImpl.h"
#include "units/Units.h"

namespace RegistryView
{
    std::shared_ptr<ResourceImpl> resourceAt(BWAPI::TilePosition tile) { return Units::resourceAt(tile); }
    int amount(const ResourceImpl &resource) { return resource.amount; }
    bool depleted(const ResourceImpl &resource) { return resource.depleted; }
    BWAPI::Position position(const ResourceImpl &resource) { return resource.position; }
    BWAPI::TilePosition tile(const ResourceImpl &resource) { return resource.tile; }
    void setNeighbours(ResourceImpl &resource, const std::vector<std::shared_ptr<ResourceImpl>> &neighbours)
    {
        resource.neighbours = {neighbours.begin(), neighbours.end()};
    }

    BWAPI::Unit gameUnit(const UnitImpl &unit) { return unit.gameUnit; }
    BWAPI::Player owner(const UnitImpl &unit) { return unit.owner; }
    BWAPI::UnitType type(const UnitImpl &unit) { return unit.type; }
    int id(const UnitImpl &unit) { return unit.id; }
    BWAPI::Position position(const UnitImpl &unit) { return unit.position; }
    bool flying(const UnitImpl &unit) { return unit.flying; }
    bool presentAtPosition(const UnitImpl &unit) { return unit.presentAtPosition; }
    BWAPI::TilePosition tilePosition(const UnitImpl &unit) { return unit.getTilePosition(); }

    // Both lists are built afresh on each call and their pointers share ownership, so a caller's
    // list keeps its records alive while the registry changes.
    std::vector<std::shared_ptr<UnitImpl>> myUnits() { return {Units::myUnits.begin(), Units::myUnits.end()}; }
    std::vector<std::shared_ptr<UnitImpl>> enemyUnits() { return {Units::enemyUnits.begin(), Units::enemyUnits.end()}; }
}
