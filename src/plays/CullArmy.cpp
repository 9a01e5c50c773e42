/*
 * Burns off surplus supply by making our own Dragoons attack one another in a chain, each unit
 * targeting the next in the list. Dead units leave the list before the held supply is counted, so
 * the request for more rests on living ones.
 */
#include "plays/CullArmy.h"

#include "map/Base.h"
#include "map/Map.h"
#include "units/MyUnitImpl.h"

#include <algorithm>

using namespace BWAPI;

void CullArmy::update()
{
    std::erase_if(units, [](const auto &unit) { return !unit->gameUnit; });
    int held = 0;
    for (const auto &unit : units) held += unit->type.supplyRequired();

    if (supplyToCull <= 0)
    {
        status.complete = true;
        return;
    }

    // A Dragoon takes 4 half-supply units.
    const int wanted = (supplyToCull - held + 11) / 4;
    // The + 11 rounds up and adds two Dragoons: 20 to cull with none held gives 31 / 4 = 7.
    // Requests stop once the held supply exceeds the target by 8.
    if (wanted > 0)
    {
        const Base *main = Map::getMyMain();
        const Position at = main ? main->centre : Position(0, 0);
        status.unitRequirements.emplace_back(wanted, UnitTypes::Protoss_Dragoon, at, true);
    }

    if (units.size() < 2) return;
    for (std::size_t i = 0; i + 1 < units.size(); ++i)
    {
        const auto &unit = units[i];
        if (unit->unstick() || !unit->isReady()) continue;
        unit->attack(units[i + 1]);
    }
}

void CullArmy::addUnit(const std::shared_ptr<MyUnitImpl> &unit) { units.push_back(unit); }

void CullArmy::removeUnit(const std::shared_ptr<MyUnitImpl> &unit) { std::erase(units, unit); }

void CullArmy::disband(const UnitCallback &releaseCallback, const UnitCallback &)
{
    // The list is emptied before the callbacks run, so a removeUnit() call from one of them cannot
    // disturb this loop.
    const auto held = std::move(units);
    units.clear();
    for (const auto &unit : held) releaseCallback(unit);
}
