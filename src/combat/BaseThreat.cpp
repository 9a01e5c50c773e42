/*
 * Runs its tests in order: how old the sighting is, whether the unit fights, then whether it
 * matters to things on the ground.
 */
#include "combat/BaseThreat.h"

#include "shell/FrameCounter.h"
#include "units/UnitImpl.h"
#include "units/UnitUtil.h"

using namespace BWAPI;

bool isBaseThreat(const std::shared_ptr<UnitImpl> &unit)
{
    const int now = currentFrame;
    const UnitType type = unit->type;
    // Buildings skip only this age test; the two tests below still apply to them.
    if (!type.isBuilding() && unit->lastSeenFrame < now - 48) return false;
    // Without the -1 test, a unit that never attacked would pass early on: at frame 50 the limit
    // is -70, and -1 is above it.
    const bool attackedLately = unit->lastAttackStartFrame != -1 && unit->lastAttackStartFrame >= now - 120;
    if (!UnitUtil::isCombatUnit(type) && !attackedLately) return false;
    return unit->isTransport() || type.groundWeapon() != WeaponTypes::None || type == UnitTypes::Terran_Science_Vessel ||
           type == UnitTypes::Protoss_Carrier || type == UnitTypes::Protoss_Reaver || type == UnitTypes::Terran_Bunker;
}
