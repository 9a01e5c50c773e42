/*
 * Tests of how a UnitCluster picks targets, and of the moves and attacks that follow, run against
 * a simulated game host. A typical test creates units on the host, adjusts them there, calls
 * updateRecords so that the bot's records match, builds a cluster, calls updatePositions with a
 * target position and then reads the unit and target pairs from selectTargets. Many rows sit right
 * on either side of a limit, so they pin exact distances and frame counts. The frame counter, map
 * tables and base ownership are global, so rows set or restore them by hand. Loops that reuse the
 * same spots also retire their units before the next row.
 */
#include "SquadTestSupport.h"

#include "combat/ClusterTargets.h"
#include "combat/UnitCluster.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "map/Walkability.h"
#include "shell/FrameCounter.h"
#include "units/Players.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Order.h>
#include <BWAPI/Unit.h>
#include <BWAPI/UnitCommand.h>
#include <BWAPI/UnitCommandType.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

using namespace BWAPI;

namespace
{
    using EnemySet = std::set<std::shared_ptr<UnitImpl>>;

    class ClusterTargetsTest : public SquadHostTest
    {
    protected:
        // Searches linearly, because the pairs come back in the cluster's own order. A null target
        // is a legitimate answer for a unit with nothing to attack, so a missing unit is reported
        // as a separate test failure.
        std::shared_ptr<UnitImpl> targetOf(const UnitsAndTargets &pairs, const std::shared_ptr<MyUnitImpl> &unit)
        {
            for (const auto &[u, t] : pairs)
                if (u == unit) return t;
            ADD_FAILURE() << "no pair for the unit";
            return nullptr;
        }

        // Our unit of the type at (1000, 1000) between two Marines `gap` pixels to either side, one of
        // them (the left or the right) altered by `change`: whether the altered one is the target.
        bool alteredMarineIsChosen(BWAPI::UnitType type, int gap, const std::function<void(host::HostUnit &)> &change,
                                   bool changeLeft)
        {
            auto ours = mine(type, {1000, 1000});
            auto left = theirs(UnitTypes::Terran_Marine, {1000 - gap, 1000});
            auto right = theirs(UnitTypes::Terran_Marine, {1000 + gap, 1000});
            const auto changed = changeLeft ? left : right;
            // The change is made on the host unit, so it has to come before updateRecords; made
            // afterwards, the selection would still see two identical Marines.
            change(hostOf(changed));
            updateRecords();
            UnitCluster cluster(ours);
            // The target position lies straight below our unit, so both Marines are equally far
            // from it. With a gap of 100, each is sqrt(100² + 600²), about 608 pixels away, and
            // distance to the target can't decide the choice.
            cluster.updatePositions(1000, 1600);
            // Held in a named set because selectTargets takes the caller's set and may remove
            // enemies from it.
            EnemySet enemies{left, right};
            const bool chosen = targetOf(cluster.selectTargets(enemies, false, 1000, 1600), ours) == changed;
            // Retires all three units so that the next call can use the same coordinates in the
            // same game. Each record drops its pointer to the game unit before refresh processes
            // the deaths.
            for (const auto &u : std::vector<std::shared_ptr<UnitImpl>>{ours, left, right})
            {
                hostOf(u).alive = false;
                u->gameUnit = nullptr;
            }
            game->refresh();
            return chosen;
        }
    };

    TEST_F(ClusterTargetsTest, PriorityTable)
    {
        struct Case
        {
            const char *name;
            UnitType type;
            int expected;
            // Runs after the defaults are set and receives both sides of the enemy: the bot's
            // record for values it keeps itself, and the host unit for what the game reports.
            std::function<void(UnitImpl &, host::HostUnit &)> setup;
        };
        const auto none = [](UnitImpl &, host::HostUnit &) {};
        // 1501 is the first distance that counts as far, and 1500 the last that doesn't: the same
        // Gateway scores 10 at 1501 and 2 at 1500.
        const auto far = [](UnitImpl &u, host::HostUnit &) { u.targetDistanceScratch = 1501; };
        const auto nearFar = [](UnitImpl &u, host::HostUnit &) { u.targetDistanceScratch = 1500; };
        const auto disabled = [](UnitImpl &u, host::HostUnit &) { u.disabled = true; };
        const auto constructing = [](UnitImpl &, host::HostUnit &h) { h.constructing = true; };
        // Builds a setup that creates the repaired unit for the enemy and points the worker's
        // order at it. The type is captured by value because the returned lambda runs long after
        // this call has ended. The spot at y 1900 is clear of the rows of tested enemies.
        const auto repairing = [this](UnitType repairedType) {
            return [this, repairedType](UnitImpl &, host::HostUnit &h) {
                h.order = Orders::Repair;
                h.orderTarget = &game->createUnit(1, repairedType, {200, 1900});
            };
        };
        const Case cases[] = {
            {"infested terran", UnitTypes::Zerg_Infested_Terran, 15, none},
            {"high templar", UnitTypes::Protoss_High_Templar, 15, none},
            {"reaver", UnitTypes::Protoss_Reaver, 15, none},
            {"spider mine", UnitTypes::Terran_Vulture_Spider_Mine, 15, none},
            {"burrowed spider mine", UnitTypes::Terran_Vulture_Spider_Mine, 11,
             [](UnitImpl &u, host::HostUnit &) { u.burrowed = true; }},
            {"observer", UnitTypes::Protoss_Observer, 13, none},
            {"observer while we have dark templar", UnitTypes::Protoss_Observer, 15,
             [this](UnitImpl &, host::HostUnit &) { mine(UnitTypes::Protoss_Dark_Templar, {300, 300}); }},
            {"arbiter", UnitTypes::Protoss_Arbiter, 14, none},
            {"sieged tank", UnitTypes::Terran_Siege_Tank_Siege_Mode, 14, none},
            {"tank", UnitTypes::Terran_Siege_Tank_Tank_Mode, 13, none},
            {"dropship", UnitTypes::Terran_Dropship, 13, none},
            {"scourge", UnitTypes::Zerg_Scourge, 13, none},
            {"far cannon", UnitTypes::Protoss_Photon_Cannon, 12, far},
            {"far gateway", UnitTypes::Protoss_Gateway, 10, far},
            {"far disabled cannon", UnitTypes::Protoss_Photon_Cannon, 10,
             [](UnitImpl &u, host::HostUnit &) { u.targetDistanceScratch = 1501, u.disabled = true; }},
            {"gateway at 1500 without power", UnitTypes::Protoss_Gateway, 2, nearFar},
            {"bunker", UnitTypes::Terran_Bunker, 11, none},
            {"scv", UnitTypes::Terran_SCV, 9, none},
            {"constructing scv", UnitTypes::Terran_SCV, 10, constructing},
            {"constructing scv far from the target", UnitTypes::Terran_SCV, 15,
             [](UnitImpl &u, host::HostUnit &h) { h.constructing = true, u.targetDistanceScratch = 1501; }},
            {"scv repairing a tank", UnitTypes::Terran_SCV, 14, repairing(UnitTypes::Terran_Siege_Tank_Tank_Mode)},
            {"scv repairing a bunker, short marine range", UnitTypes::Terran_SCV, 9, repairing(UnitTypes::Terran_Bunker)},
            {"scv on a narrow choke", UnitTypes::Terran_SCV, 14,
             [](UnitImpl &u, host::HostUnit &) {
                 const TilePosition tile = u.getTilePosition();
                 // Sizes the table to the whole map before indexing it, with the tile under the
                 // worker as the sole narrow one. That tile alone lifts the SCV from 9 to 14.
                 Map::narrowChokeTiles.assign(std::size_t(Map::width * Map::height), false);
                 Map::narrowChokeTiles[std::size_t(Map::tileIndex(tile.x, tile.y))] = true;
             }},
            {"probe that attacked 95 frames ago", UnitTypes::Protoss_Probe, 11,
             [](UnitImpl &u, host::HostUnit &) { currentFrame = 200, u.lastAttackStartFrame = 105; }},
            {"probe that attacked 96 frames ago", UnitTypes::Protoss_Probe, 9,
             [](UnitImpl &u, host::HostUnit &) { currentFrame = 200, u.lastAttackStartFrame = 104; }},
            {"zergling", UnitTypes::Zerg_Zergling, 11, none},
            {"disabled zergling", UnitTypes::Zerg_Zergling, 3, disabled},
            {"medic", UnitTypes::Terran_Medic, 10, none},
            {"hatchery", UnitTypes::Zerg_Hatchery, 7, none},
            {"pylon", UnitTypes::Protoss_Pylon, 5, none},
            {"spawning pool", UnitTypes::Zerg_Spawning_Pool, 5, none},
            {"comsat, a spellcaster", UnitTypes::Terran_Comsat_Station, 10, none},
            {"machine shop", UnitTypes::Terran_Machine_Shop, 1, none},
            {"hydralisk den", UnitTypes::Zerg_Hydralisk_Den, 4, none},
            {"evolution chamber", UnitTypes::Zerg_Evolution_Chamber, 3, none},
            {"unfinished evolution chamber", UnitTypes::Zerg_Evolution_Chamber, 2,
             [](UnitImpl &u, host::HostUnit &) { u.completed = false; }},
        };
        // Counts the rows to give each enemy its own grid cell, twelve to a line and 150 pixels
        // apart. Row 13, for instance, lands at x 200 + 150 * 1 = 350 and y 1100 + 150 * 1 = 1250.
        // The enemies aren't removed between rows, so they need the room.
        int i = 0;
        for (const Case &c : cases)
        {
            SCOPED_TRACE(c.name);
            // The Probe rows move the clock to 200, so each row starts again from zero.
            currentFrame = 0;
            auto enemy = theirs(c.type, {200 + 150 * (i % 12), 1100 + 150 * (i / 12)});
            ++i;
            // An ordinary near distance, assigned before the setup so that the far rows can
            // override it.
            enemy->targetDistanceScratch = 100;
            c.setup(*enemy, hostOf(enemy));
            // Comes after the setup so that host changes such as an order or the constructing flag
            // are in place when the priority is computed.
            game->refresh();
            EXPECT_EQ(targetPriority(enemy), c.expected);
            // The marked choke tile and the Dark Templar's entry live in global tables and would
            // otherwise carry over into later rows.
            Map::narrowChokeTiles.assign(Map::narrowChokeTiles.size(), false);
            Units::myCompletedUnitsByType.erase(UnitTypes::Protoss_Dark_Templar);
        }
    }

    TEST_F(ClusterTargetsTest, DamageIsExpectedUnlessTheTargetWasHealedLately)
    {
        auto zealot = mine(UnitTypes::Protoss_Zealot, {1000, 1000});
        auto ling = theirs(UnitTypes::Zerg_Zergling, {1030, 1000});
        // Takes the damage from the same player-aware calculation instead of a fixed number. The
        // assertion that it is positive matters, since with zero damage the healed and unhealed
        // outcomes would look the same.
        const int hit = Players::damage(zealot->owner, ling->owner, zealot->type, ling->type);
        ASSERT_GT(hit, 0);
        struct Case
        {
            int now;
            int lastHeal;
            bool damaged;
        };
        // The limit lies between 23 and 24 frames: healed at 77 and seen at 100 is 23 frames ago,
        // so no damage is expected, while healed at 76 is 24 frames ago and the hit counts. A last
        // heal of -1 means never healed; at frame 10 it must not be read as a heal 11 frames ago.
        for (const Case c : {Case{100, 77, false}, Case{100, 76, true}, Case{10, -1, true}, Case{0, -1, true}})
        {
            SCOPED_TRACE(c.now);
            currentFrame = c.now;
            ling->lastHealFrame = c.lastHeal;
            // A new target per row, starting at 35 health, so that damage from one row doesn't
            // reduce the next.
            ClusterTarget target{ling, 11, 35};
            target.dealDamage(zealot);
            EXPECT_EQ(target.healthIncludingShields, c.damaged ? 35 - hit : 35);
        }
    }

    TEST_F(ClusterTargetsTest, SecondAttackerLeavesAKilledTargetAlone)
    {
        auto z1 = mine(UnitTypes::Protoss_Zealot, {1000, 1000});
        auto z2 = mine(UnitTypes::Protoss_Zealot, {1000, 1030});
        auto weak = theirs(UnitTypes::Zerg_Zergling, {1030, 1015});
        auto healthy = theirs(UnitTypes::Zerg_Zergling, {1035, 1045});
        // Low enough that the first Zealot's expected hit finishes it. Without the running health
        // total kept during selection, both Zealots could be sent onto the same dying Zergling.
        hostOf(weak).hitPoints = 10;
        updateRecords();
        UnitCluster cluster(z1);
        cluster.addUnit(z2);
        cluster.updatePositions(1500, 1000);
        EnemySet enemies{weak, healthy};
        const auto pairs = cluster.selectTargets(enemies, false, 1500, 1000);
        ASSERT_EQ(pairs.size(), 2u);
        // Counts by target rather than by Zealot, since which of the two gets the weak Zergling
        // isn't what these two checks are about.
        int onWeak = 0, onHealthy = 0;
        for (const auto &[unit, target] : pairs)
        {
            onWeak += target == weak;
            onHealthy += target == healthy;
        }
        EXPECT_EQ(onWeak, 1);
        EXPECT_EQ(onHealthy, 1);
        // The sort puts the unit with the fewest choices first: it gets the damaged one.
        EXPECT_EQ(pairs[0].second, weak);
    }

    TEST_F(ClusterTargetsTest, FarGroundEnemiesAreTrimmedFromTheCallersSet)
    {
        // A ground enemy is kept when its distance to the target differs from the vanguard's by at
        // most 700. With the vanguard at 500, an enemy at x 800 is 1200 away and stays, while one
        // at x 799 is 1201 away and goes. Flyers and enemies that have the vanguard in range are
        // exempt.
        struct Case
        {
            const char *name;
            UnitType type;
            Position at;
            int vanguardDistance; // overrides the measured one; -1 keeps it
            bool kept;
        };
        // Target (2000, 1000); the vanguard stands 500 from it.
        const Case cases[] = {
            {"differs by 700", UnitTypes::Protoss_Zealot, {800, 1000}, -1, true},
            {"differs by 701", UnitTypes::Protoss_Zealot, {799, 1000}, -1, false},
            {"ahead of the vanguard by 700", UnitTypes::Protoss_Zealot, {2000, 1800}, 1500, true},
            {"flyer far away", UnitTypes::Zerg_Mutalisk, {100, 1000}, -1, true},
            {"has the vanguard in range", UnitTypes::Protoss_Dragoon, {1600, 1000}, 2000, true},
            {"far off and out of range", UnitTypes::Protoss_Zealot, {1700, 1000}, 2000, false},
        };
        for (const Case &c : cases)
        {
            SCOPED_TRACE(c.name);
            auto vanguard = mine(UnitTypes::Protoss_Zealot, {1500, 1000});
            auto enemy = theirs(c.type, c.at);
            updateRecords();
            UnitCluster cluster(vanguard);
            cluster.updatePositions(2000, 1000);
            ASSERT_EQ(cluster.vanguardDistToTarget, 500);
            // Has to follow updatePositions, which measures the distance, and precede
            // selectTargets, which uses it. For the third row this gives 1500 - 800 = 700, the
            // limit on the other side, without moving the vanguard out of place.
            if (c.vanguardDistance >= 0) cluster.vanguardDistToTarget = c.vanguardDistance;
            EnemySet enemies{enemy};
            cluster.selectTargets(enemies, false, 2000, 1000);
            // The result is read from the set that was passed in, not from the returned pairs:
            // trimming is visible to the caller.
            EXPECT_EQ(enemies.contains(enemy), c.kept);
            hostOf(vanguard).alive = false;
            hostOf(enemy).alive = false;
            vanguard->gameUnit = nullptr;
            enemy->gameUnit = nullptr;
            game->refresh();
        }
    }

    TEST_F(ClusterTargetsTest, AtAnEnemyBaseLowPriorityTargetsWaitUnlessSomethingMatters)
    {
        currentFrame = 100; // past the Dragoon's first attack-animation window
        // This is the map's shared Base object, so each row writes its owner and scouting state
        // afresh instead of relying on what the previous row left.
        Base *enemyMain = Map::getPlayerBases(BroodwarPtr->enemy()).main;
        ASSERT_NE(enemyMain, nullptr);
        const Position target = enemyMain->centre;
        struct Case
        {
            const char *name;
            int dragoonDistance; // from the target, straight up
            bool enemyOwnsTheBase;
            bool withLing;
            bool takesPylon;
        };
        const Case cases[] = {
            {"600 from a reachable enemy base", 600, true, false, false},
            {"a zergling makes everything eligible", 600, true, true, false},
            {"within 200 of the target", 150, true, false, true},
            {"the base is not the enemy's", 600, false, false, true},
        };
        for (const Case &c : cases)
        {
            SCOPED_TRACE(c.name);
            enemyMain->lastScouted = -1;
            enemyMain->owner = c.enemyOwnsTheBase ? BroodwarPtr->enemy() : nullptr;
            // The Dragoon stands 20 pixels beyond the nominal distance, at 620 or 170 from the
            // base centre, and the Pylon 100 pixels below it. The Pylon is thus equally close in
            // every row, and a refusal to attack it can't be blamed on range.
            auto dragoon = mine(UnitTypes::Protoss_Dragoon, {target.x, target.y - c.dragoonDistance - 20});
            auto pylon = theirs(UnitTypes::Protoss_Pylon, {target.x + 16, target.y - c.dragoonDistance + 80});
            std::shared_ptr<UnitImpl> ling;
            if (c.withLing) ling = theirs(UnitTypes::Zerg_Zergling, {target.x + 200, target.y - 400});
            updateRecords();
            // Confirms that the measured distance falls on the intended side of 200, the limit
            // that separates the first row from the third.
            ASSERT_EQ(dragoon->getDistanceToPosition(target.x, target.y) > 200, c.dragoonDistance > 200);
            UnitCluster cluster(dragoon);
            cluster.updatePositions(target.x, target.y);
            EnemySet enemies{pylon};
            if (ling) enemies.insert(ling);
            const auto pairs = cluster.selectTargets(enemies, false, target.x, target.y);
            ASSERT_EQ(pairs.size(), 1u);
            // With a Zergling present, the test asks just for some target, as either enemy may win
            // on score. Otherwise the Pylon is the sole candidate, and a Dragoon that waits still
            // gets a pair, with a null target.
            if (c.withLing) { EXPECT_NE(pairs[0].second, nullptr); }
            else EXPECT_EQ(pairs[0].second == pylon, c.takesPylon);
            for (const auto &u : std::vector<std::shared_ptr<UnitImpl>>{dragoon, pylon, ling})
            {
                // The Zergling is null in the rows that don't create one.
                if (!u) continue;
                hostOf(u).alive = false;
                u->gameUnit = nullptr;
            }
            game->refresh();
        }
    }

    // A Zealot between two Marines, one of them under a storm or a web: melee leaves it alone, on
    // either side. Under a dark swarm, where only melee hurts, it is the one taken.
    TEST_F(ClusterTargetsTest, MeleeSkipsATargetUnderAStormOrAWebAndTakesOneUnderASwarm)
    {
        // All the rows share this frame, and the helper doesn't change it.
        currentFrame = 100;
        struct Case
        {
            const char *name;
            std::function<void(host::HostUnit &)> change;
            bool skipped;
        };
        const Case cases[] = {
            {"storm", [](host::HostUnit &h) { h.underStorm = true; }, true},
            {"web", [](host::HostUnit &h) { h.underDisruptionWeb = true; }, true},
            {"dark swarm", [](host::HostUnit &h) { h.underDarkSwarm = true; }, false},
        };
        for (const auto &[name, change, skipped] : cases)
        {
            // Runs each change on both sides. A choice made by side alone would pick the altered
            // Marine in one run and not in the other, so one of the two would fail.
            for (const bool changeLeft : {true, false})
            {
                SCOPED_TRACE(std::string(name) + (changeLeft ? " left" : " right"));
                EXPECT_EQ(alteredMarineIsChosen(UnitTypes::Protoss_Zealot, 40, change, changeLeft), !skipped);
            }
        }
    }

    // Two Marines placed symmetrically about a Dragoon; one of them differs by one scoring term.
    TEST_F(ClusterTargetsTest, ScoringTermsDecideBetweenOtherwiseEqualTargets)
    {
        currentFrame = 100; // past the Dragoon's first attack-animation window
        struct Case
        {
            const char *name;
            std::function<void(host::HostUnit &)> change;
            bool changedWins;
        };
        // Each row alters one property of one Marine, so the winner shows the sign of that term:
        // lost hit points attract fire, while a defense matrix or movement puts it off. Dark swarm
        // reverses its melee result here, because the Dragoon attacks from range.
        const Case cases[] = {
            {"damaged", [](host::HostUnit &h) { h.hitPoints = 20; }, true},
            {"defense matrix", [](host::HostUnit &h) { h.defenseMatrixTimer = 100; }, false},
            {"moving", [](host::HostUnit &h) { h.moving = true; }, false},
            {"unreachable by the layer rules: under dark swarm", [](host::HostUnit &h) { h.underDarkSwarm = true; }, false},
        };
        for (const Case &c : cases)
        {
            for (const bool changeLeft : {true, false})
            {
                SCOPED_TRACE(std::string(c.name) + (changeLeft ? " left" : " right"));
                EXPECT_EQ(alteredMarineIsChosen(UnitTypes::Protoss_Dragoon, 100, c.change, changeLeft), c.changedWins);
            }
        }
    }

    TEST_F(ClusterTargetsTest, RepairerOfABunkerOutOfReachIsWorthMore)
    {
        currentFrame = 100; // past the Dragoon's first attack-animation window
        for (const bool repairLeft : {true, false})
        {
            SCOPED_TRACE(repairLeft);
            auto dragoon = mine(UnitTypes::Protoss_Dragoon, {1000, 1000});
            auto left = theirs(UnitTypes::Terran_SCV, {900, 1000});
            auto right = theirs(UnitTypes::Terran_SCV, {1100, 1000});
            // The Bunker is on the repairer's side, 300 pixels beyond it and 400 from the Dragoon.
            // It isn't added to the enemies, so it affects the selection through the repair order
            // alone.
            auto bunker = theirs(UnitTypes::Terran_Bunker, {repairLeft ? 600 : 1400, 1000});
            host::HostUnit &repairer = hostOf(repairLeft ? left : right);
            repairer.order = Orders::Repair;
            repairer.orderTarget = &hostOf(bunker);
            updateRecords();
            // Guards the premise: the higher worth applies to a Bunker that fails this range
            // check, so a changed range would make the case test something else.
            ASSERT_FALSE(dragoon->isInEnemyWeaponRange(bunker));
            UnitCluster cluster(dragoon);
            cluster.updatePositions(1000, 1600);
            EnemySet enemies{left, right};
            const auto pairs = cluster.selectTargets(enemies, false, 1000, 1600);
            EXPECT_EQ(targetOf(pairs, dragoon), repairLeft ? left : right);
            for (const auto &u : std::vector<std::shared_ptr<UnitImpl>>{dragoon, left, right, bunker})
            {
                hostOf(u).alive = false;
                u->gameUnit = nullptr;
            }
            game->refresh();
        }
    }

    TEST_F(ClusterTargetsTest, MembersWithoutTargetMoveOnButCannonsStay)
    {
        auto zealot = mine(UnitTypes::Protoss_Zealot, {1000, 1000});
        auto cannon = mine(UnitTypes::Protoss_Photon_Cannon, {1104, 1104});
        UnitCluster cluster(zealot);
        cluster.addUnit(cannon);
        cluster.updatePositions(1500, 1000);
        // An empty set is valid input: each member still gets a pair, with no target in it.
        EnemySet none;
        const auto pairs = cluster.selectTargets(none, false, 1500, 1000);
        ASSERT_EQ(pairs.size(), 2u);
        EXPECT_EQ(pairs[0].second, nullptr);
        EXPECT_EQ(pairs[1].second, nullptr);
        cluster.attack(pairs, 1500, 1000);
        ASSERT_NE(zealot->pendingMove, nullptr);
        EXPECT_EQ(Position(zealot->pendingMove->x, zealot->pendingMove->y), Position(1500, 1000));
        // Both checks are needed, because a unit may be ordered about through a pending move or
        // through a direct command, and the Cannon must receive neither.
        EXPECT_EQ(cannon->pendingMove, nullptr);
        EXPECT_FALSE(cannon->commandThisFrame);
    }

    TEST_F(ClusterTargetsTest, NoArcOnANarrowPassage)
    {
        currentFrame = 100; // past the Dragoon's first attack-animation window
        auto zealot = mine(UnitTypes::Protoss_Zealot, {1008, 1008});
        auto dragoon = mine(UnitTypes::Protoss_Dragoon, {1050, 1008});
        UnitCluster cluster(zealot);
        cluster.addUnit(dragoon);
        cluster.updatePositions(1500, 1000);
        // Looks up the tile from the cluster's own vanguard, dividing pixels by 32, because the
        // width that matters is the one where the vanguard stands, whichever member that is.
        const std::size_t tile = std::size_t(Map::tileIndex(cluster.vanguard->position.x / 32, cluster.vanguard->position.y / 32));
        // Width 6 is still too narrow and 7 is enough. The refusal has to be tested first: it must
        // leave no pending move behind, and a successful arc before it would already have set one.
        Walkability::passageWidth[tile] = 6;
        EXPECT_FALSE(cluster.formArc(100, 1300, 1000));
        EXPECT_EQ(zealot->pendingMove, nullptr);
        Walkability::passageWidth[tile] = 7;
        EXPECT_TRUE(cluster.formArc(100, 1300, 1000));
        EXPECT_NE(zealot->pendingMove, nullptr);
        EXPECT_NE(dragoon->pendingMove, nullptr);
    }

    // Zealots against charging Zerglings on open ground: every frame each member gets one pair, and
    // every Zealot ends up ordered onto a Zergling.
    TEST_F(ClusterTargetsTest, ZealotsFightZerglings)
    {
        std::vector<std::shared_ptr<MyUnitImpl>> zealots;
        for (int i = 0; i < 3; ++i) zealots.push_back(mine(UnitTypes::Protoss_Zealot, {1000, 960 + 40 * i}));
        EnemySet lings;
        for (int i = 0; i < 4; ++i) lings.insert(theirs(UnitTypes::Zerg_Zergling, {1150, 940 + 40 * i}));
        // The Zerglings come for us.
        for (const auto &l : lings)
            game->issueCommand(1, &hostOf(l), host::HostCommand{UnitCommandTypes::Attack_Unit, &hostOf(zealots[1])});
        updateRecords();
        UnitCluster cluster(zealots[0]);
        // Adds zealots[0] a second time, since the constructor already took it. The duplicate must
        // not create a second entry, which the uniqueness check on the pairs below would catch.
        for (const auto &z : zealots) cluster.addUnit(z);

        // Collected before the fight because a dead Zergling's record may no longer have a game
        // unit to ask, while the command records still name it by id.
        std::set<int> lingIds;
        for (const auto &l : lings) lingIds.insert(l->gameUnit->getID());
        for (int frame = 0; frame < 60; ++frame)
        {
            cluster.updatePositions(1500, 1000);
            // Rebuilt each frame from the living Zerglings, since some die and selectTargets may
            // trim the set it is given. The loop ends early once none are left.
            EnemySet enemies;
            for (const auto &l : lings)
                if (l->gameUnit && l->gameUnit->exists()) enemies.insert(l);
            if (enemies.empty()) break;
            const auto pairs = cluster.selectTargets(enemies, false, 1500, 1000);
            ASSERT_EQ(pairs.size(), cluster.units.size());
            std::set<std::shared_ptr<MyUnitImpl>> seen;
            for (const auto &[unit, target] : pairs)
            {
                // Insertion fails on a repeated unit. Together with the size check above, this
                // shows that each member has exactly one pair.
                EXPECT_TRUE(seen.insert(unit).second);
                EXPECT_TRUE(!target || enemies.contains(target));
            }
            cluster.attack(pairs, 1500, 1000);
            // Moves chosen by attack are only pending until this call, so it must come before the
            // frame advances. The per-frame command flag is then cleared by hand, ready for the
            // next round.
            for (const auto &z : zealots) z->issueMoveOrders();
            advance();
            for (const auto &z : zealots) z->commandThisFrame = false;
        }
        // The game's own record of commands (a command hook of our own would replace the dynamics').
        std::map<int, int> attackOrders; // zealot id -> Attack_Unit commands on a zergling
        for (const host::CommandRecord &record : game->commands())
            if (record.accepted && record.command.type == UnitCommandTypes::Attack_Unit && record.command.target &&
                lingIds.contains(record.command.target->id))
                ++attackOrders[record.unit->id];
        // A Zealot with no recorded attack gets a count of zero from the map lookup and so fails
        // here.
        for (const auto &z : zealots) EXPECT_GE(attackOrders[z->id], 1) << "zealot " << z->id;
    }

    // Interceptors take a while to switch: a Carrier keeps a target it was sent onto within the last
    // 96 frames while that target is closer than 352 pixels, whatever else scores better.
    TEST_F(ClusterTargetsTest, ACarrierKeepsAFreshTargetWithinReach)
    {
        auto carrier = mine(UnitTypes::Protoss_Carrier, {1000, 1000});
        auto near = theirs(UnitTypes::Zerg_Hydralisk, {1000, 1080});
        auto other = theirs(UnitTypes::Zerg_Zergling, {1300, 1000});
        // Late enough that the oldest command, 500 frames back, still has a positive frame number.
        currentFrame = 1000;
        struct Case
        {
            int otherX;   // the Zergling's x; the Carrier stands at x 1000
            int commandAge;
            bool kept;
        };
        // The first two rows differ by one frame of age at 300 pixels, inside the reach of 352.
        // The last has a command only 10 frames old but a target 500 pixels away, so freshness
        // alone isn't enough. In the rows that fail either test, the Hydralisk 80 pixels away
        // wins.
        for (const Case c : {Case{1300, 95, true}, Case{1300, 96, false}, Case{1300, 500, false}, Case{1500, 10, false}})
        {
            SCOPED_TRACE(testing::Message() << c.otherX << ", age " << c.commandAge);
            hostOf(other).position = Position(c.otherX, 1000);
            updateRecords();   // the Carrier's own update may train an Interceptor, which is a command too
            // A real command through the game makes the Zergling the Carrier's last ordered
            // target. Its age is then set by backdating lastCommandFrame, which has to come after
            // the command so that issuing it can't overwrite the value.
            ASSERT_TRUE(carrier->gameUnit->issueCommand(UnitCommand::attack(carrier->gameUnit, other->gameUnit)));
            carrier->lastCommandFrame = currentFrame - c.commandAge;
            ASSERT_TRUE(carrier->isReady());
            UnitCluster cluster(carrier);
            cluster.updatePositions(1000, 1500);
            EnemySet enemies{near, other};
            const auto pairs = cluster.selectTargets(enemies, false, 1000, 1500);
            EXPECT_EQ(targetOf(pairs, carrier), c.kept ? other : near);
        }
    }
}
