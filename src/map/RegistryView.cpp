#include "map/RegistryView.h"

#include "units/MyUnitImpl.h"
#include "units/UnitImpl.h"
#include "units/Units.h"

namespace RegistryView
{
    // The unit registry does not keep resource records yet: until it does, no resource is
    // registered at any tile, so bases get no mineral fields or geysers.
    std::shared_ptr<ResourceImpl> resourceAt(BWAPI::TilePosition) { return nullptr; }
    int amount(const ResourceImpl &) { return 0; }
    bool depleted(const ResourceImpl &) { return false; }
    BWAPI::Position position(const ResourceImpl &) { return BWAPI::Positions::Invalid; }
    BWAPI::TilePosition tile(const ResourceImpl &) { return BWAPI::TilePositions::Invalid; }
    void setNeighbours(ResourceImpl &, const std::vector<std::shared_ptr<ResourceImpl>> &) {}

    BWAPI::Unit gameUnit(const UnitImpl &unit) { return unit.gameUnit; }
    BWAPI::Player owner(const UnitImpl &unit) { return unit.owner; }
    BWAPI::UnitType type(const UnitImpl &unit) { return unit.type; }
    int id(const UnitImpl &unit) { return unit.id; }
    BWAPI::Position position(const UnitImpl &unit) { return unit.position; }
    bool flying(const UnitImpl &unit) { return unit.flying; }
    BWAPI::TilePosition tilePosition(const UnitImpl &unit) { return unit.getTilePosition(); }

    std::vector<std::shared_ptr<UnitImpl>> myUnits() { return {Units::myUnits.begin(), Units::myUnits.end()}; }
    std::vector<std::shared_ptr<UnitImpl>> enemyUnits() { return {Units::enemyUnits.begin(), Units::enemyUnits.end()}; }
}
