#pragma once

#include <BWAPI/Forward.h>
#include <BWAPI/Position.h>
#include <BWAPI/UnitType.h>

#include <memory>
#include <vector>

class UnitImpl;
class ResourceImpl;

// What the map model reads of the unit registry's resource and unit records. Kept in one place so
// the map model does not depend on the registry's containers directly.
namespace RegistryView
{
    // The resource filed at that top-left tile; null when none.
    std::shared_ptr<ResourceImpl> resourceAt(BWAPI::TilePosition tile);
    int amount(const ResourceImpl &resource);
    bool depleted(const ResourceImpl &resource);
    BWAPI::Position position(const ResourceImpl &resource);
    BWAPI::TilePosition tile(const ResourceImpl &resource);
    // Replaces the field's neighbouring fields.
    void setNeighbours(ResourceImpl &resource, const std::vector<std::shared_ptr<ResourceImpl>> &neighbours);

    // Fields of a unit record.
    BWAPI::Unit gameUnit(const UnitImpl &unit);   // null once the unit is gone
    BWAPI::Player owner(const UnitImpl &unit);
    BWAPI::UnitType type(const UnitImpl &unit);
    int id(const UnitImpl &unit);
    BWAPI::Position position(const UnitImpl &unit);
    bool flying(const UnitImpl &unit);
    // Not yet known to have left its last seen position.
    bool presentAtPosition(const UnitImpl &unit);
    // The build tile when valid, else the tile under the position.
    BWAPI::TilePosition tilePosition(const UnitImpl &unit);

    // Every own and every enemy unit record.
    std::vector<std::shared_ptr<UnitImpl>> myUnits();
    std::vector<std::shared_ptr<UnitImpl>> enemyUnits();
}
