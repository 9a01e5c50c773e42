#pragma once

#include "units/PlayerGrids.h"
#include "units/UpgradeTracker.h"

#include <BWAPI/Forward.h>
#include <BWAPI/TechType.h>
#include <BWAPI/UnitType.h>
#include <BWAPI/WeaponType.h>

#include <memory>

// Per-player upgrade trackers and threat grids, and the damage arithmetic between unit types.
namespace Players
{
    // Start of a game: drops every player's tracker and grids.
    void reset();
    // Every full pass: refreshes every tracker with its player's grids.
    void update();

    // The player's grids, created with empty grids on first use.
    PlayerGrids &get(BWAPI::Player player);
    // The player's tracker, created on first use.
    std::shared_ptr<UpgradeTracker> &upgradeTracker(BWAPI::Player player);

    int armor(BWAPI::Player player, BWAPI::UnitType type);
    // Damage of one attack of `attackerType` on `targetType`; weapon None picks the one for the
    // target's layer. Capped at 128; armour above the damage gives a negative value.
    int damage(BWAPI::Player attacker, BWAPI::Player target, BWAPI::UnitType attackerType, BWAPI::UnitType targetType,
               BWAPI::WeaponType weapon = BWAPI::WeaponTypes::None);
    // The supply our own race uses, asked of the game once a frame: it cannot change while a frame
    // is decided, and the ready check of every unit of a big army reads it. 0 without a game player.
    int ourSupplyUsed();
    // Records a tech the player is known to have (also told to the enemy's economic model).
    void setResearched(BWAPI::Player player, BWAPI::TechType tech);
}
