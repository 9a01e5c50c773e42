/*
 * Gives a read-only view of a player: identity, standing, stockpile, supply and research state
 * come from pure virtual getters that a derived class implements. The figures after upgrades are
 * non-virtual, so implementations share one calculation and only supply the levels it reads.
 * Nothing here lets a caller change the player.
 */
#pragma once

#include "Forward.h"
#include "Position.h"
#include "Race.h"
#include "TechType.h"
#include "UnitType.h"
#include "UpgradeType.h"
#include "WeaponType.h"

#include <string>

namespace BWAPI
{
    // One player as the viewing player sees it.
    class PlayerInterface
    {
    public:
        virtual ~PlayerInterface() = default;

        virtual int getID() const = 0;
        virtual std::string getName() const = 0;
        virtual Unitset getUnits() const = 0;
        virtual Race getRace() const = 0;
        virtual bool isNeutral() const = 0;
        virtual bool isAlly(Player player) const = 0;
        virtual bool isEnemy(Player player) const = 0;
        // In tiles, so convert before mixing it with pixel positions: Position(TilePosition{10,
        // 20}) gives (320, 640).
        virtual TilePosition getStartLocation() const = 0;
        virtual bool isVictorious() const = 0;
        virtual bool isDefeated() const = 0;
        virtual bool leftGame() const = 0;

        virtual int minerals() const = 0;
        virtual int gas() const = 0;
        virtual int gatheredMinerals() const = 0;
        virtual int gatheredGas() const = 0;
        // Supply in half units; Races::None means the player's own race.
        virtual int supplyTotal(Race race = Races::None) const = 0;
        // An override receives the default Races::None as an ordinary argument and has to map it
        // itself. In half units, 20 total and 17 used leaves 1.5 supply.
        virtual int supplyUsed(Race race = Races::None) const = 0;

        virtual int getUpgradeLevel(UpgradeType upgrade) const = 0;
        virtual int getMaxUpgradeLevel(UpgradeType upgrade) const = 0;
        virtual bool hasResearched(TechType tech) const = 0;
        virtual bool isResearching(TechType tech) const = 0;
        virtual bool isUpgrading(UpgradeType upgrade) const = 0;

        // Values after this player's upgrades, computed from the type data and the upgrade levels.
        double topSpeed(UnitType unit) const;
        int maxEnergy(UnitType unit) const;
        int weaponMaxRange(WeaponType weapon) const;
        int sightRange(UnitType unit) const;
        // Takes the unit type, whereas weaponMaxRange and damage take the weapon.
        int weaponDamageCooldown(UnitType unit) const;
        int armor(UnitType unit) const;
        int damage(WeaponType weapon) const;
    };
}
