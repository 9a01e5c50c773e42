// A sunken contain: Zerg static defence and units at our natural, worth more than what we could
// fight them with there.
#include "strategy/PvZ.h"

#include "combat/CombatSim.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/MapSpecificOverride.h"
#include "map/PlayerBases.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/MyUnitImpl.h"
#include "units/UnitUtil.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

namespace
{
    namespace UT = BWAPI::UnitTypes;

    // Enemy worth at the base; a Creep Colony is counted as the Sunken it becomes, at half value
    // like anything unfinished.
    int enemyValueAt(Base *base)
    {
        int value = 0;
        for (const auto &unit : Units::enemyUnitsAtBase(base))
        {
            const bool creep = unit->type == UT::Zerg_Creep_Colony;
            const BWAPI::UnitType type = creep ? UT::Zerg_Sunken_Colony : unit->type;
            if (!UnitUtil::isCombatUnit(type)) continue;
            const int v = CombatSim::fixedValue[std::size_t(type.getID())] + CombatSim::scaledValue[std::size_t(type.getID())];
            value += (unit->completed && !creep) ? v : v / 2;
        }
        return value;
    }

    // Our completed combat units; cannons only when they stand at the natural.
    int ourValueFor(const Base *natural)
    {
        int value = 0;
        for (const auto &unit : Units::myUnits)
        {
            if (!unit->completed || !UnitUtil::isCombatUnit(unit->type)) continue;
            if (unit->type == UT::Protoss_Photon_Cannon &&
                Geo::edgeToPointDistance(unit->type, unit->position.x, unit->position.y, natural->centre.x, natural->centre.y) > 200)
                continue;
            value += CombatSim::unitValue(unit);
        }
        return value;
    }
}

bool PvZ::isSunkenContain(bool keep)
{
    if (!keep && currentFrame > recognizerThresholds().sunkenContainLateFrom) return false;
    if (Map::mapSpecificOverride && Map::mapSpecificOverride->hasBackdoorNatural()) return false;
    const BWAPI::Player self = BWAPI::BroodwarPtr->self();
    Base *natural = Map::getPlayerBases(self).natural;
    if (!natural || !natural->owner || natural->owner != BWAPI::BroodwarPtr->enemy()) return false;
    return enemyValueAt(natural) > ourValueFor(natural);
}
