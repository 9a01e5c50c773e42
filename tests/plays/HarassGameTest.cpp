// The harass plays in whole module games against a silent enemy: Dark Templar walk into its base
// and kill its workers, Shuttles drop Zealots on a sieged tank, Corsairs hunt its Overlords.
#include "PlayGame.h"

#include "combat/CorsairSquad.h"
#include "combat/General.h"
#include "combat/UnitSquad.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "plays/Corsairs.h"
#include "plays/DarkTemplarHarass.h"
#include "plays/MainArmyPlay.h"
#include "plays/ShuttleHarass.h"
#include "plays/PlaySupport.h"

#include <BWAPI/Player.h>

#include <gtest/gtest.h>

using namespace BWAPI;

namespace
{
    constexpr TilePosition enemyDepot{80, 24};
    // The depot tile is the upper left corner, so half of the 128 by 96 pixel Nexus is added: (80
    // * 32 + 64, 24 * 32 + 48) = (2624, 816).
    const Position enemyNexusCentre(enemyDepot.x * 32 + 64, enemyDepot.y * 32 + 48);
    const Position ourNexusCentre(ourDepot.x * 32 + 64, ourDepot.y * 32 + 48);

    // Keeps what it is given where it stands: a spotter no other play may take.
    class Holder : public PlayItem
    {
    public:
        Holder() : PlayItem("Holder") {}
        bool canReassignUnit(const std::shared_ptr<MyUnitImpl> &) const override { return false; }
    };

    // A main army that stands where its units are, facing the enemy base.
    class StandingArmy : public MainArmyPlay
    {
    public:
        StandingArmy() : MainArmyPlay("StandingArmy"), squad(std::make_shared<Squad>())
        {
            // The target is set before the squad is registered, so General never holds it without
            // one.
            squad->targetPosition = enemyNexusCentre;
            General::addSquad(squad);
        }
        std::shared_ptr<UnitSquad> getSquad() const override { return squad; }
        // The army counts as attacking, not as defending.
        bool isDefensive() const override { return false; }

    private:
        struct Squad : UnitSquad
        {
            Squad() : UnitSquad("StandingArmy") {}
            virtual ~Squad() = default;
        };
        std::shared_ptr<Squad> squad;
    };

    // Shields are included, so damage that has only reached the shields still shows as a drop.
    int hostHealth(const host::HostUnit &u) { return u.hitPoints + u.shields; }
}

TEST(HarassGame, DarkTemplarWalkIntoTheEnemyBaseAndKillItsWorkers)
{
    PlayGame g(economyMap(), "protoss-expand", Races::Protoss);
    // An Observer over the enemy Nexus has found the base, as scouting would have by then.
    const auto spotter = std::make_shared<Holder>();
    g.addPlay(spotter);
    const auto play = std::make_shared<DarkTemplarHarass>();
    g.addPlay(play);
    const auto observer = g.spawn(UnitTypes::Protoss_Observer, enemyNexusCentre + Position(0, -160));
    ASSERT_NE(observer, nullptr);
    // The Observer is given straight to the holder, so the director cannot pass it to another
    // play.
    PlayGame::give(spotter, observer);
    for (int i = 0; i < 2; ++i) g.game.createUnit(0, UnitTypes::Protoss_Dark_Templar, ourNexusCentre + Position(120, 40 * i));
    g.run(2);
    // The Templar were only created in the host; two frames later the director must have assigned
    // both. The loop and the failure message below rely on the play having units.
    ASSERT_EQ(play->units.size(), 2u) << "the director hands the play every free Templar";

    int enemyProbes = 0;
    for (const host::HostUnit &u : g.game.units())
        if (u.alive && u.owner == 1 && u.type == UnitTypes::Protoss_Probe) ++enemyProbes;
    // Without a Probe at the start, the wait for a lower number could never end.
    ASSERT_GT(enemyProbes, 0);

    // Counts again on each call from the host's own units, not from our records, so a Probe that
    // is merely out of sight is not taken for dead.
    const auto probesLeft = [&] {
        int n = 0;
        for (const host::HostUnit &u : g.game.units())
            if (u.alive && u.owner == 1 && u.type == UnitTypes::Protoss_Probe) ++n;
        return n;
    };
    const int frames = g.runUntil([&] { return probesLeft() < enemyProbes; }, 3000);
    ASSERT_GT(frames, 0) << "no enemy Probe died; a Templar at " << (*play->units.begin())->position;
    // Distance is checked as well as the kill, so a Probe that died away from its base would not
    // pass for a successful walk.
    for (const auto &templar : play->units)
        EXPECT_LT(templar->position.getApproxDistance(enemyNexusCentre), 600) << "at the enemy base";
    // The enemy must still own the base: killing workers is not to be mistaken for having
    // destroyed it.
    EXPECT_EQ(Map::getPlayerBases(BroodwarPtr->enemy()).main->owner, BroodwarPtr->enemy());
}

TEST(HarassGame, ShuttleDropsZealotsOnASiegedTank)
{
    PlayGame g(economyMap(), "terran-expand", Races::Terran);
    const auto harass = std::make_shared<ShuttleHarass>();
    const auto army = std::make_shared<StandingArmy>();
    const auto spotter = std::make_shared<Holder>();
    g.addPlay(spotter);
    g.addPlay(harass);
    g.addPlay(army);

    // The army's front stands mid-map; the tank sits sieged in the enemy base, seen by an Observer.
    const Position front(48 * 32, 24 * 32);
    for (int i = 0; i < 3; ++i) g.game.createUnit(0, UnitTypes::Protoss_Dragoon, front + Position(0, 32 * i));
    for (int i = 0; i < 2; ++i) g.game.createUnit(0, UnitTypes::Protoss_Zealot, front + Position(-64, 32 * i));
    // This is (2624 - 160, 816 + 160) = (2464, 976), beside the enemy Nexus and far from the
    // army's front at (1536, 768).
    const Position tankAt = enemyNexusCentre + Position(-160, 160);
    host::HostUnit &tank = g.game.createUnit(1, UnitTypes::Terran_Siege_Tank_Siege_Mode, tankAt);
    const auto observer = g.spawn(UnitTypes::Protoss_Observer, tankAt + Position(0, -96));
    ASSERT_NE(observer, nullptr);
    PlayGame::give(spotter, observer);
    g.game.createUnit(0, UnitTypes::Protoss_Shuttle, ourNexusCentre + Position(100, 0));
    g.run(2);
    // The Shuttle must have an entry before the wait starts, because the code below reads the
    // first one without checking.
    ASSERT_EQ(harass->shuttleCargo.size(), 1u);
    // Taken before the drop, as the mark against which later damage is measured.
    const int tankHealth = hostHealth(tank);

    // Counts Zealots that are out of the Shuttle, have a target that still exists in the game, and
    // stand within 100 pixels of the tank. The target is tested first, since it can be empty.
    const auto zealotsAtTank = [&] {
        int n = 0;
        for (const auto &[unit, target] : harass->dropTargets)
            if (target && target->gameUnit && !unit->gameUnit->isLoaded() && unit->position.getApproxDistance(tankAt) < 100) ++n;
        return n;
    };
    // Both Zealots must be down at the same time and the tank hurt or dead. Death is asked
    // separately, so a kill counts whatever health is left on record.
    const int frames = g.runUntil([&] { return zealotsAtTank() == 2 && (!tank.alive || hostHealth(tank) < tankHealth); }, 3000);
    const auto &cargo = harass->shuttleCargo.begin()->second;
    ASSERT_GT(frames, 0) << "cargo " << cargo.size() << ", drop targets " << harass->dropTargets.size() << ", at the tank "
                         << zealotsAtTank();
    // Both rode in the one Shuttle, which is free for the next pair once they are out.
    g.run(2);
    EXPECT_TRUE(cargo.empty());
}

TEST(HarassGame, CorsairsHuntTheOverlords)
{
    PlayGame g(economyMap(), "zerg-expand", Races::Zerg);
    const auto corsairs = std::make_shared<Corsairs>();
    g.addPlay(corsairs);
    for (int i = 0; i < 3; ++i) g.game.createUnit(0, UnitTypes::Protoss_Corsair, ourNexusCentre + Position(100, 30 * i));
    g.run(2);
    // All three Corsairs must be in one squad before the hunt is timed, so a failure to assign
    // them is not mistaken for a failed attack.
    EXPECT_EQ(corsairs->getSquad()->getUnits().size(), 3u);

    // True as soon as one enemy Overlord is dead or below full hit points. Dead ones are included,
    // so a quick kill between two checks is not missed.
    const auto overlordsHurt = [&] {
        for (const host::HostUnit &u : g.game.units())
            if (u.owner == 1 && u.type == UnitTypes::Zerg_Overlord && (!u.alive || u.hitPoints < UnitTypes::Zerg_Overlord.maxHitPoints()))
                return true;
        return false;
    };
    // Any damage within 3000 frames is enough; no kill is required.
    ASSERT_GT(g.runUntil(overlordsHurt, 3000), 0) << "no Overlord was hit";
}
