#include "combat/BaseThreat.h"

#include "shell/FrameCounter.h"
#include "units/UnitImpl.h"
#include "units/UnitUtil.h"

using namespace BWAPI;

bool isBaseThreat(const std::shared_ptr<UnitImpl> &unit)
{
    const int now = currentFrame;
    const UnitType type = unit->type;
    if (!type.isBuilding() && unit->lastSeenFrame < now - 48) return false;
    if (!UnitUtil::isCombatUnit(type) && unit->lastAttackStartFrame < now - 120) return false;
    return unit->isTransport() || type.groundWeapon() != WeaponTypes::None || type == UnitTypes::Terran_Science_Vessel ||
           type == UnitTypes::Protoss_Carrier || type == UnitTypes::Protoss_Reaver || type == UnitTypes::Terran_Bunker;
}
