/*
 * Splits the price of each unit type into a fixed quarter and a remainder that shrinks with health
 * and shields, then reads both parts to value one unit or a whole side. buildValueTables has to
 * run first, because until then both tables hold zeros and every value comes out as 0. Real and
 * simulated units pass through the same weighting, so equal type, health and shields give equal
 * worth.
 */
#include "combat/CombatSim.h"
#include "units/UnitImpl.h"
#include "units/UnitUtil.h"

#include <BWAPI/UnitType.h>

namespace CombatSim
{
    std::array<int, Geo::unitTypeCount> fixedValue{};
    std::array<int, Geo::unitTypeCount> scaledValue{};

    namespace
    {
        namespace Types = BWAPI::UnitTypes;

        // What a type adds to its price because it carries or spawns more than its own weapon,
        // or because losing it costs more than its price says.
        int extraValue(BWAPI::UnitType type)
        {
            switch (type.getID())
            {
            case Types::Enum::Terran_Vulture:
            case Types::Enum::Zerg_Creep_Colony: return 50;
            case Types::Enum::Terran_Dropship:
            case Types::Enum::Protoss_Shuttle: return 200;
            case Types::Enum::Terran_Vulture_Spider_Mine:
            case Types::Enum::Terran_Siege_Tank_Siege_Mode:
            case Types::Enum::Zerg_Spore_Colony:
            case Types::Enum::Protoss_Photon_Cannon: return 100;
            case Types::Enum::Zerg_Zergling: return 15;
            case Types::Enum::Protoss_Carrier: return 8 * UnitUtil::mineralCost(Types::Protoss_Interceptor);
            case Types::Enum::Terran_Missile_Turret: return 150;
            case Types::Enum::Terran_Bunker: return 4 * UnitUtil::mineralCost(Types::Terran_Marine);
            case Types::Enum::Zerg_Sunken_Colony: return 125;
            default: return 0;
            }
        }

        // Gas counts double. The halving for two units from one egg comes before the morph source
        // is added, so the source's own cost goes in whole.
        int price(BWAPI::UnitType type)
        {
            if (type == Types::None || type == Types::Unknown) return 0;
            int minerals = type.mineralPrice() == 1 ? 0 : type.mineralPrice();
            if (type.isTwoUnitsInOneEgg()) minerals /= 2;
            const auto [source, count] = UnitUtil::morphSource(type);
            if (count >= 1) minerals += count * UnitUtil::mineralCost(source);
            return minerals + 2 * UnitUtil::gasCost(type) + extraValue(type);
        }

        // (3 x health + shields) x scaled / (3 x max health + max shields) + fixed; the product is
        // formed in 64 bits so that big buildings cannot overflow it.
        int weightedValue(int type, long long health, long long shields, long long maxHealth, long long maxShields)
        {
            if (type < 0 || type >= Geo::unitTypeCount) return 0;
            const long long denominator = 3 * maxHealth + maxShields;
            // A type with neither health nor shields keeps its full price, which also avoids
            // dividing by zero.
            if (denominator <= 0) return fixedValue[type] + scaledValue[type];
            // With a price of 100 (25 fixed, 75 scaled), 40 of 80 health and 0 of 80 shields give
            // 120 x 75 / 320 = 28, plus 25, so 53.
            return int((3 * health + shields) * scaledValue[type] / denominator) + fixedValue[type];
        }
    }

    void buildValueTables()
    {
        for (int id = 0; id < Geo::unitTypeCount; ++id)
        {
            const int p = price(BWAPI::UnitType(id));
            fixedValue[id] = p >> 2;
            // Subtracting the rounded quarter keeps the sum exact: 150 splits into 37 and 113.
            scaledValue[id] = p - (p >> 2);
        }
    }

    int unitValue(const std::shared_ptr<UnitImpl> &unit)
    {
        if (!unit) return 0;
        return weightedValue(unit->type.getID(), unit->hitPoints, unit->shields, unit->type.maxHitPoints(),
                             unit->type.maxShields());
    }

    int sideValue(const std::vector<SimUnit> &units)
    {
        int sum = 0;
        for (const auto &u : units) sum += weightedValue(u.unitType, u.health, u.shields, u.maxHealth, u.maxShields);
        return sum;
    }
}
