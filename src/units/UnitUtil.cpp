/*
 * Answers questions about unit types from the BWAPI type data, adjusted where a type fights or is
 * paid for through another, and predicts the order timer across its reset cycle. The type queries
 * rest on their arguments alone, while the timer functions also read the running game's frame
 * count. Costs are found by recursion, with morphSource naming the units used up at each step. The
 * power check turns two tile positions into an offset and looks it up in a table chosen by
 * building width.
 */
#include "units/UnitUtil.h"

#include "shell/FrameCounter.h"

#include <BWAPI/Game.h>
#include <BWAPI/Race.h>

namespace UnitUtil
{
    namespace
    {
        using namespace BWAPI;

        // Adds the present gap between the game's frame count and the module's own, because resets
        // follow the game's count. With the game at 103 and currentFrame at 100, module frame 110
        // becomes 113.
        int gameFrameOf(int moduleFrame) { return moduleFrame + (BroodwarPtr->getFrameCount() - currentFrame); }

        // One row of the power field: dx from..to (inclusive) for the dy rows lo..hi.
        struct PowerRow
        {
            int dyLow, dyHigh, dxFrom, dxTo;
        };

        bool inRows(const PowerRow *rows, int count, int dx, int dy)
        {
            for (int i = 0; i < count; ++i)
                if (dy >= rows[i].dyLow && dy <= rows[i].dyHigh) return dx >= rows[i].dxFrom && dx <= rows[i].dxTo;
            return false;
        }

        int cost(UnitType type, bool gas)
        {
            if (type == UnitTypes::None || type == UnitTypes::Unknown) return 0;
            if (gas && type == UnitTypes::Zerg_Larva) return 0;
            int price = gas ? type.gasPrice() : type.mineralPrice();
            if (price == 1) price = 0; // the game's placeholder price of types that are never bought
            if (type.isTwoUnitsInOneEgg()) price /= 2;
            const auto [source, count] = morphSource(type);
            // The units used up are added with their own sources: prices of 50, 75 and 50 for a
            // Sunken Colony, its Creep Colony and the Drone sum to 175. The recursion ends where
            // the source count is 0.
            return count >= 1 ? price + count * cost(source, gas) : price;
        }
    }

    bool isOrderTimerResetFrame() { return (BroodwarPtr->getFrameCount() - 8) % 150 == 0; }

    int orderTimerDelay(int frame, int timer, int offset)
    {
        if (offset == 0) return timer;
        if (timer == -1) return -1;
        const int g = gameFrameOf(frame);
        if (offset > 0)
        {
            // Frames that can still pass without a reset: game frame 7 gives 0, since frame 8
            // resets, and frame 8 gives 149.
            const int untilReset = (150 - ((g - 7) % 150)) % 150;
            if (untilReset < offset) return -1;
            const int t = timer - offset;
            if (t >= 0) return t;
            // Adds just enough whole cycles of 9 to get back into 0..8: timer 2 with offset 5
            // gives -3, then 6, matching the countdown 2, 1, 0, 8, 7, 6.
            return t + 9 * ((-t - 1) / 9 + 1);
        }
        const int sinceReset = (g - 8) % 150;
        // Before game frame 8 the remainder is negative, so looking back from there gives -1 as
        // well.
        if (sinceReset < -offset) return -1;
        const int t = timer - offset;
        // Looking back raises the timer: 7 with offset -4 gives 11, which wraps to 2.
        return t <= 8 ? t : t % 9;
    }

    bool isInPowerField(int pylonX, int pylonY, int x, int y, UnitType type)
    {
        // Offsets run between top-left tiles, so the field is lopsided: a building 4 tiles wide at
        // dy 4 is powered for dx -4 to 1. Rows must not share a dy, because inRows lets the first
        // match decide.
        static constexpr PowerRow wide[] = {
            {-5, -5, -4, 1}, {4, 4, -4, 1}, {-4, -4, -7, 4}, {3, 3, -7, 4}, {-3, -3, -8, 5}, {2, 2, -8, 5}, {-2, 1, -8, 6}};
        static constexpr PowerRow width2[] = {{4, 4, -3, 2}, {-4, -4, -6, 5}, {3, 3, -6, 5}, {-3, -3, -7, 6}, {2, 2, -7, 6}, {-2, 1, -7, 7}};
        static constexpr PowerRow other[] = {{4, 4, -3, 2}, {-4, -4, -6, 5}, {3, 3, -6, 5}, {-3, -3, -7, 6}, {2, 2, -7, 6}, {-2, 1, -8, 7}};
        const int dx = x - pylonX;
        const int dy = y - pylonY;
        switch (type.tileWidth())
        {
        case 4: return inRows(wide, 7, dx, dy);
        case 2: return inRows(width2, 6, dx, dy);
        default: return inRows(other, 6, dx, dy);
        }
    }

    int buildTime(UnitType type)
    {
        const bool protossBuilding = type.getRace() == Races::Protoss && type.isBuilding();
        return type.buildTime() + (protossBuilding ? 71 : 0);
    }

    WeaponType groundWeapon(UnitType type)
    {
        if (type == UnitTypes::Terran_Bunker) return UnitTypes::Terran_Marine.groundWeapon();
        if (type == UnitTypes::Protoss_Carrier) return UnitTypes::Protoss_Interceptor.groundWeapon();
        if (type == UnitTypes::Protoss_Reaver) return UnitTypes::Protoss_Scarab.groundWeapon();
        return type.groundWeapon();
    }

    WeaponType airWeapon(UnitType type)
    {
        if (type == UnitTypes::Terran_Bunker) return UnitTypes::Terran_Marine.airWeapon();
        if (type == UnitTypes::Protoss_Carrier) return UnitTypes::Protoss_Interceptor.airWeapon();
        return type.airWeapon();
    }

    bool isStaticDefence(UnitType type)
    {
        switch (type)
        {
        case UnitTypes::Enum::Protoss_Photon_Cannon:
        case UnitTypes::Enum::Zerg_Sunken_Colony:
        case UnitTypes::Enum::Zerg_Spore_Colony:
        case UnitTypes::Enum::Zerg_Lurker:
        case UnitTypes::Enum::Terran_Missile_Turret:
        case UnitTypes::Enum::Terran_Bunker:
        case UnitTypes::Enum::Terran_Siege_Tank_Siege_Mode: return true;
        default: return false;
        }
    }

    bool isCombatUnit(UnitType type)
    {
        // Must come before the building test, which would reject cannons, colonies, turrets and
        // Bunkers.
        if (isStaticDefence(type)) return true;
        if (type.isBuilding() || type.isWorker()) return false;
        if (type.canAttack() || type.isDetector()) return true;
        switch (type)
        {
        case UnitTypes::Enum::Zerg_Queen:
        case UnitTypes::Enum::Zerg_Defiler:
        case UnitTypes::Enum::Terran_Medic:
        case UnitTypes::Enum::Protoss_High_Templar:
        case UnitTypes::Enum::Protoss_Dark_Archon: return true;
        default: break;
        }
        return type.isFlyer() && type.spaceProvided() > 0;
    }

    std::pair<UnitType, int> morphSource(UnitType type)
    {
        const UnitType source = type.whatBuilds().first;
        // Tested before the building rules because a Drone is used up by the building it becomes,
        // while an SCV or Probe survives.
        if (source == UnitTypes::Zerg_Drone) return {source, 1};
        if (type.isBuilding())
        {
            // An add-on is also made by a building, but that building remains, so it must not
            // reach the next test.
            if (type.isAddon()) return {UnitTypes::None, 0};
            if (source.isBuilding()) return {source, 1};
            return {UnitTypes::None, 0};
        }
        if (source.isBuilding() || type == UnitTypes::Protoss_Interceptor || type == UnitTypes::Protoss_Scarab)
            return {UnitTypes::None, 0};
        if (source == UnitTypes::None) return {UnitTypes::None, 0};
        if (type == UnitTypes::Protoss_Archon || type == UnitTypes::Protoss_Dark_Archon) return {source, 2};
        return {source, 1};
    }

    int mineralCost(UnitType type) { return cost(type, false); }
    int gasCost(UnitType type) { return cost(type, true); }

    UnitType researchBuilding(const UpgradeOrTechType &item)
    {
        return item.isTech() ? item.techType.whatResearches() : item.upgradeType.whatUpgrades();
    }

    UnitType upgradeRequirement(const UpgradeOrTechType &item)
    {
        return item.isTech() ? UnitTypes::None : item.upgradeType.whatsRequired(1);
    }
}
