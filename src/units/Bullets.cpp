/*
 * Turns the bullets in sight into knowledge about units and players. Each bullet is passed to
 * Units and TileZones once, on first sight, while spell bullets are read as proof of a tech. A
 * Gauss Rifle hit is looked at again one frame later for signs of a longer Bunker range. The
 * damage estimate stands apart from this pass: it keeps no state and works from the shooter table.
 * The ids seen and the evidence count belong to one game, so reset has to run before the next
 * game's first update.
 */
#include "units/Bullets.h"

#include "map/TileZones.h"
#include "shell/FrameCounter.h"
#include "units/Players.h"
#include "units/Units.h"

#include <BWAPI/Bullet.h>
#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <climits>

using namespace BWAPI;

namespace Bullets
{
    const std::map<BulletType, std::set<std::pair<UnitType, int>>> shooterTable = {
        {BulletTypes::Burst_Lasers, {{UnitTypes::Terran_Wraith, 254}}},
        {BulletTypes::Gemini_Missiles, {{UnitTypes::Terran_Wraith, 254}}},
        {BulletTypes::Fragmentation_Grenade, {{UnitTypes::Terran_Vulture, 254}}},
        {BulletTypes::Longbolt_Missile, {{UnitTypes::Terran_Missile_Turret, 254}, {UnitTypes::Terran_Goliath, 246}}},
        {BulletTypes::ATS_ATA_Laser_Battery, {{UnitTypes::Terran_Battlecruiser, 254}}},
        {BulletTypes::Yamato_Gun, {{UnitTypes::Terran_Battlecruiser, 254}}},
        {BulletTypes::Halo_Rockets, {{UnitTypes::Terran_Valkyrie, 254}}},
        {BulletTypes::Anti_Matter_Missile, {{UnitTypes::Protoss_Scout, 29}}},
        {BulletTypes::Phase_Disruptor, {{UnitTypes::Protoss_Dragoon, 254}}},
        {BulletTypes::STA_STS_Cannon_Overlay, {{UnitTypes::Protoss_Photon_Cannon, 254}}},
        {BulletTypes::Pulse_Cannon, {{UnitTypes::Protoss_Interceptor, 254}}},
        {BulletTypes::Glave_Wurm, {{UnitTypes::Zerg_Mutalisk, 60}}},
        {BulletTypes::Seeker_Spores, {{UnitTypes::Zerg_Spore_Colony, 59}}},
        {BulletTypes::Subterranean_Spines, {{UnitTypes::Zerg_Lurker, 254}}},
    };

    namespace
    {
        const std::map<BulletType, TechType> spellTechs = {
            {BulletTypes::EMP_Missile, TechTypes::EMP_Shockwave},
            {BulletTypes::Yamato_Gun, TechTypes::Yamato_Gun},
            {BulletTypes::Optical_Flare_Grenade, TechTypes::Optical_Flare},
            {BulletTypes::Plague_Cloud, TechTypes::Plague},
            {BulletTypes::Consume, TechTypes::Consume},
            {BulletTypes::Ensnare, TechTypes::Ensnare},
            {BulletTypes::Psionic_Storm, TechTypes::Psionic_Storm},
        };

        // Bullet id -> module frame first seen; ids are unique within a game.
        std::map<int, int> seenBullets;
        int bunkerEvidence = 0;
    }

    void reset()
    {
        // An id left over from the last game would make a new bullet with the same id look already
        // seen, and it would not be reported.
        seenBullets.clear();
        bunkerEvidence = 0;
    }

    void update()
    {
        for (Bullet bullet : BroodwarPtr->getBullets())
        {
            if (!bullet->exists() || !bullet->isVisible()) continue;
            // Such a bullet is not entered in seenBullets, so it still counts as new if a source
            // or target shows up later.
            if (!bullet->getSource() && !bullet->getTarget()) continue;

            observeSpellTech(bullet);

            // A Gauss Rifle hit first seen on frame 1000 is examined on frame 1001 and on no
            // other.
            const auto seen = seenBullets.find(bullet->getID());
            if (seen == seenBullets.end())
            {
                Units::onBulletCreated(bullet);
                TileZones::onBullet(bullet);
                seenBullets[bullet->getID()] = currentFrame;
            }
            else if (bullet->getType() == BulletTypes::Gauss_Rifle_Hit && currentFrame == seen->second + 1)
                detectBunkerRangeUpgrade(bullet);
        }
    }

    void observeSpellTech(Bullet bullet)
    {
        const auto it = spellTechs.find(bullet->getType());
        if (it != spellTechs.end() && bullet->getPlayer()) Players::setResearched(bullet->getPlayer(), it->second);
    }

    int expectedDamage(Bullet bullet)
    {
        const Unit target = bullet->getTarget();
        const Unit source = bullet->getSource();
        if (!target || !target->getPlayer()) return 0;
        const Player attacker = source ? source->getPlayer() : bullet->getPlayer();
        if (!attacker) return 0;

        // The Battlecruiser is listed for two bullet types, so the shooter alone cannot tell the
        // Yamato Gun from the laser battery; the weapon is named for that case.
        const WeaponType weapon = bullet->getType() == BulletTypes::Yamato_Gun ? WeaponTypes::Yamato_Gun : WeaponTypes::None;
        const auto shooters = shooterTable.find(bullet->getType());
        if (shooters == shooterTable.end() || shooters->second.empty()) return 0;

        const std::pair<UnitType, int> *match = nullptr;
        // A Longbolt Missile without a source is taken for a Goliath's at timer 246 and for a
        // Missile Turret's at 254. When the source is known, its type has to agree as well.
        for (const auto &pair : shooters->second)
            if (pair.second == bullet->getRemoveTimer() && (!source || pair.first == source->getType())) match = &pair;

        if (!match)
        {
            // No entry fits, for instance when the timer has already run down a little. Without a
            // source the set's first entry stands in. The set is sorted by unit type, not as
            // written in the table, so for a Longbolt Missile that is the Goliath.
            const UnitType shooter = source ? source->getType() : shooters->second.begin()->first;
            return Players::damage(attacker, target->getPlayer(), shooter, target->getType(), weapon);
        }
        // A known shooter's bullet aims exactly at its target; anything else is not what it seems.
        if (bullet->getTargetPosition() != target->getPosition()) return 0;
        return Players::damage(attacker, target->getPlayer(), match->first, target->getType(), weapon);
    }

    void detectBunkerRangeUpgrade(Bullet bullet)
    {
        const Player enemy = BroodwarPtr->enemy();
        if (!enemy || bullet->getSource() || !bullet->getTarget()) return;
        const std::shared_ptr<UpgradeTracker> &tracker = Players::upgradeTracker(enemy);
        // At 160 or more the longer range is already known, and no more evidence is gathered.
        if (tracker->weaponRange(WeaponTypes::Gauss_Rifle) >= 160) return;

        // With no completed Bunker in sight this stays INT_MAX and fails the distance check below.
        int nearest = INT_MAX;
        for (Unit unit : enemy->getUnits())
        {
            if (!unit->exists() || !unit->isVisible() || !unit->isCompleted() || unit->getType() != UnitTypes::Terran_Bunker)
                continue;
            nearest = std::min(nearest, unit->getDistance(bullet->getPosition()));
        }
        // Farther than an unupgraded Marine in a Bunker reaches.
        if (nearest < 197 || nearest > 199) return;
        // A single shot does not decide: the fifth one in the band, counted over the whole game,
        // sets the range.
        if (++bunkerEvidence > 4) tracker->setObservedRange(WeaponTypes::Gauss_Rifle, Players::get(enemy));
    }
}
