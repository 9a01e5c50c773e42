/*
 * Checks what the bot concludes from bullets in flight: who fired, how much damage is coming,
 * which ground is dangerous, and which techs or upgrades the shooter's side must have. A test
 * creates units and bullets in a simulated game, lets frames go by with pass(), and then reads the
 * results from Units, Players and TileZones. The damage estimate alone is also asked for directly,
 * through a view of the bullet. Order matters: a target must have been seen in a pass before its
 * entry can be looked up, and a bullet's fields must be final before the pass that reads them.
 */
#include "RegistryTestSupport.h"

#include "map/TileZones.h"
#include "units/Bullets.h"
#include "units/MyUnitImpl.h"
#include "units/Players.h"
#include "units/Units.h"

#include <BWAPI/Bullet.h>
#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

using namespace BWAPI;

namespace
{
    class BulletsTest : public RegistryHostTest
    {
    protected:
        BulletsTest() : RegistryHostTest(Races::Terran) {}

        // A bullet of the enemy flying at the target.
        host::HostBullet &shoot(BulletType type, host::HostUnit *source, host::HostUnit *target, int removeTimer)
        {
            host::HostBullet &bullet = game->createBullet(1, type, Position(1200, 1200));
            bullet.source = source;
            bullet.target = target;
            bullet.removeTimer = removeTimer;
            // The bullet aims exactly at its target by default, so a test that wants a miss has to
            // move targetPosition afterwards. Without a target the position keeps its initial
            // value.
            if (target) bullet.targetPosition = target->position;
            game->refresh();
            return bullet;
        }

        BWAPI::Bullet bulletView(const host::HostBullet &bullet) { return game->bulletView(0, bullet); }
    };

    const Position middle(1024, 1024);
}

TEST_F(BulletsTest, ShooterIsTakenFromTheRemoveTimerAndTheSource)
{
    host::HostUnit &corsair = create(0, UnitTypes::Protoss_Corsair, middle);
    host::HostUnit &goliath = create(1, UnitTypes::Terran_Goliath, middle + Position(150, 0));
    host::HostUnit &turret = game->createBuilding(1, UnitTypes::Terran_Missile_Turret, TilePosition(36, 30));
    // Upgraded vehicle weapons make the Goliath's missiles hit harder than the Turret's.
    game->player(1).upgradeLevels[UpgradeTypes::Terran_Vehicle_Weapons] = 1;
    game->refresh();
    pass();

    // Expected values come from the same damage calculation the bot uses, so the table below tests
    // only which shooter was picked and not the amounts.
    auto damageAs = [&](UnitType shooter) {
        return Players::damage(enemy(), self(), shooter, UnitTypes::Protoss_Corsair, WeaponTypes::None);
    };
    // If both shooters did equal damage, a wrong pick between them would go unnoticed.
    ASSERT_NE(damageAs(UnitTypes::Terran_Goliath), damageAs(UnitTypes::Terran_Missile_Turret));

    struct Case
    {
        const char *name;
        BulletType type;
        host::HostUnit *source;
        int removeTimer;
        UnitType creditedTo;
    };
    // The remove timer is looked at together with the source: 246 fits the Goliath and 254 the
    // Turret. 200 fits neither, so the source's own type decides. With no source the timer alone
    // can still name the Turret, and if that fails too, the first known shooter of the bullet type
    // is taken.
    const Case cases[] = {
        {"Goliath's own timer", BulletTypes::Longbolt_Missile, &goliath, 246, UnitTypes::Terran_Goliath},
        {"Turret's own timer", BulletTypes::Longbolt_Missile, &turret, 254, UnitTypes::Terran_Missile_Turret},
        {"no pair: the source's type", BulletTypes::Longbolt_Missile, &goliath, 200, UnitTypes::Terran_Goliath},
        {"no source, Turret's timer", BulletTypes::Longbolt_Missile, nullptr, 254, UnitTypes::Terran_Missile_Turret},
        {"no source, no pair: the first shooter", BulletTypes::Glave_Wurm, nullptr, 50, UnitTypes::Zerg_Mutalisk},
    };
    for (const Case &c : cases)
    {
        const host::HostBullet &bullet = shoot(c.type, c.source, &corsair, c.removeTimer);
        EXPECT_EQ(Bullets::expectedDamage(bulletView(bullet)), damageAs(c.creditedTo)) << c.name;
    }
}

TEST_F(BulletsTest, MatchedShooterCountsOnlyWhenTheBulletAimsExactlyAtItsTarget)
{
    host::HostUnit &corsair = create(0, UnitTypes::Protoss_Corsair, middle);
    host::HostUnit &goliath = create(1, UnitTypes::Terran_Goliath, middle + Position(150, 0));
    pass();

    host::HostBullet &offByOne = shoot(BulletTypes::Longbolt_Missile, &goliath, &corsair, 246);
    // Overrides the exact aim set by shoot() by a single pixel, which is already enough for the
    // estimate to drop to 0.
    offByOne.targetPosition = corsair.position + Position(1, 0);
    EXPECT_EQ(Bullets::expectedDamage(bulletView(offByOne)), 0);
    pass();
    EXPECT_TRUE(Units::unitIdToMyUnit[corsair.id]->upcomingAttacks.empty());

    // The first bullet is not removed, so finding exactly one attack below also shows that the
    // inexact one is still ignored.
    const host::HostBullet &exact = shoot(BulletTypes::Longbolt_Missile, &goliath, &corsair, 246);
    pass();
    const auto &attacks = Units::unitIdToMyUnit[corsair.id]->upcomingAttacks;
    // Fatal, because the lines below read the first element.
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_EQ(attacks[0].bulletId, exact.id);
    EXPECT_EQ(attacks[0].attacker, Units::unitIdToEnemyUnit[goliath.id]);
    EXPECT_GT(attacks[0].damage, 0);
    // The matched bullet also tells the bot whom the Goliath is shooting at.
    EXPECT_EQ(Units::unitIdToEnemyUnit[goliath.id]->currentTarget, Units::unitIdToMyUnit[corsair.id]);
}

TEST_F(BulletsTest, BulletSeenOnSeveralFramesIsReportedOnce)
{
    host::HostUnit &zealot = create(0, UnitTypes::Protoss_Zealot, middle);
    pass();
    // Taken before the storm exists, so the test needs no assumption about how many zones there
    // are to begin with.
    const size_t zonesBefore = TileZones::zones.size();

    // Sourceless: a second report would add a second upcoming attack.
    shoot(BulletTypes::Glave_Wurm, nullptr, &zealot, 60);
    host::HostBullet &storm = shoot(BulletTypes::Psionic_Storm, nullptr, &zealot, 40);
    storm.position = middle;
    // Both bullets are in the air for all three frames, yet they leave one attack and one zone.
    // The attack is the Glave Wurm's: the storm has the same target but adds only a zone.
    pass(3);
    EXPECT_EQ(Units::unitIdToMyUnit[zealot.id]->upcomingAttacks.size(), 1u);
    EXPECT_EQ(TileZones::zones.size(), zonesBefore + 1);
}

TEST_F(BulletsTest, SpellBulletsProveTechsButNotWithoutSourceAndTarget)
{
    host::HostUnit &zealot = create(0, UnitTypes::Protoss_Zealot, middle);
    pass();

    // With nothing to tie it to a unit, the bullet proves no tech and leaves no zone.
    shoot(BulletTypes::Ensnare, nullptr, nullptr, 40); // neither source nor target
    pass();
    EXPECT_FALSE(Players::upgradeTracker(enemy())->hasResearched(TechTypes::Ensnare));
    EXPECT_EQ(TileZones::zones.size(), 0u);

    shoot(BulletTypes::EMP_Missile, nullptr, &zealot, 40);
    // Created directly for player 0, since shoot() makes bullets for player 1 only.
    host::HostBullet &ours = game->createBullet(0, BulletTypes::Psionic_Storm, middle);
    // Without a source, the target is what keeps this bullet from being ignored like the Ensnare
    // above.
    ours.target = &zealot; // the table does not look at whose spell it is
    game->refresh();
    pass();
    EXPECT_TRUE(Players::upgradeTracker(enemy())->hasResearched(TechTypes::EMP_Shockwave));
    EXPECT_TRUE(Players::upgradeTracker(self())->hasResearched(TechTypes::Psionic_Storm));
    // A tech is credited to the player who owns the bullet, so our storm must teach nothing about
    // the enemy.
    EXPECT_FALSE(Players::upgradeTracker(enemy())->hasResearched(TechTypes::Psionic_Storm));
}

TEST_F(BulletsTest, FifthSourcelessMarineShotJustOutOfBunkerReachProvesTheRangeUpgrade)
{
    host::HostUnit &zealot = create(0, UnitTypes::Protoss_Zealot, middle);
    host::HostUnit &bunker = game->createBuilding(1, UnitTypes::Terran_Bunker, TilePosition(20, 40));
    game->refresh();
    pass();
    const Unit bunkerView = view(bunker);
    auto pointAt = [&](int distance) {
        // Steps right from the Bunker's centre until the measured distance fits. getDistance
        // counts from the unit's edge, so adding the distance to the centre would land too close.
        // The loop has no end of its own and relies on the distance growing pixel by pixel.
        for (int x = bunker.position.x;; ++x)
            if (bunkerView->getDistance(Position(x, bunker.position.y)) == distance) return Position(x, bunker.position.y);
    };
    auto range = [&] { return Players::upgradeTracker(enemy())->weaponRange(WeaponTypes::Gauss_Rifle); };
    const int baseRange = range();
    // The upgrade is recognised by the range becoming 160, so it must start out below that.
    ASSERT_LT(baseRange, 160);

    // Each shot is looked at on its second frame.
    auto marineShotAt = [&](int distance) {
        host::HostBullet &shot = shoot(BulletTypes::Gauss_Rifle_Hit, nullptr, &zealot, 2);
        shot.position = pointAt(distance);
        pass(2);
        // Taken away so that later passes see only the next shot.
        game->removeBullet(shot);
    };
    // 196 and 200 lie just outside the range of distances that counts. Six such shots are more
    // than the five needed, so a bound that wrongly included both would raise the range here.
    for (int distance : {196, 200, 196, 200, 196, 200})
    {
        marineShotAt(distance);
        EXPECT_EQ(range(), baseRange) << distance;
    }
    // The distances are 197, 198, 199 and 197 again, so the whole counting range is used. Four are
    // one short of proof, and the shot at 198 below is the fifth.
    for (int i = 0; i < 4; ++i) marineShotAt(197 + i % 3);
    EXPECT_EQ(range(), baseRange) << "after four";
    marineShotAt(198);
    EXPECT_EQ(range(), 160);
}
