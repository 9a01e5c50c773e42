#pragma once

#include <BWAPI/BulletType.h>
#include <BWAPI/Forward.h>
#include <BWAPI/UnitType.h>

#include <map>
#include <set>
#include <utility>

// Observes the bullets in flight once per frame: damage on its way to a unit, techs proven by
// spells, and the Marine range upgrade shown by shots from an enemy Bunker.
namespace Bullets
{
    // The bullet types that announce damage, each with its shooters and the remove timer a
    // bullet of that shooter has when created (which tells two shooters of one type apart).
    extern const std::map<BWAPI::BulletType, std::set<std::pair<BWAPI::UnitType, int>>> shooterTable;

    // Start of a game: forgets the bullets seen and the Bunker-range evidence.
    void reset();
    // Every pass, first of the per-frame steps.
    void update();

    // Damage the bullet will deal to its target; 0 when it cannot be told.
    int expectedDamage(BWAPI::Bullet bullet);
    void observeSpellTech(BWAPI::Bullet bullet);
    // A sourceless Marine shot seen on its second frame.
    void detectBunkerRangeUpgrade(BWAPI::Bullet bullet);
}
