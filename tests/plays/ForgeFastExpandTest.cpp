// ForgeFastExpand: the state follows the buildings on the wall's tiles, the wall cannons are timed
// for the enemy's earliest arrival, Probes beyond the limit wait behind the wall, and giving the
// opening up hands over to one DefendMyMain.
#include "SquadTestSupport.h"

#include "combat/General.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "placement/BuildLocation.h"
#include "placement/BuildingPlacement.h"
#include "plays/DefendMyMain.h"
#include "plays/Director.h"
#include "plays/ForgeFastExpand.h"
#include "shell/FrameCounter.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

using namespace BWAPI;

namespace
{
    // Fixture with a hand-made wall: tests place finished buildings on its tiles, run the play,
    // and read its state or the production goals it adds.
    class ForgeExpand : public SquadHostTest
    {
    protected:
        // Terran is set in the constructor, before SetUp runs. A test that needs another race
        // would have to change it just as early.
        ForgeExpand() { enemyRace = Races::Terran; }
        void SetUp() override
        {
            SquadHostTest::SetUp();
            // The wall is shared by everything that asks for it, so it is reset before its tiles
            // are filled in. No field of an earlier layout can remain.
            WallLayout &wall = BuildingPlacement::getWall();
            wall = WallLayout{};
            wall.pylon = TilePosition(20, 10);
            wall.forge = TilePosition(22, 10);
            wall.gateway = TilePosition(25, 10);
            wall.cannons = {TilePosition(20, 14), TilePosition(22, 14), TilePosition(24, 14)};
            // Given in pixels, while the buildings use tiles: tile (30, 12) becomes (960, 384).
            wall.gapCenter = Position(30 * 32, 12 * 32);
            // The play is created after the wall is filled, so it never sees an empty layout.
            play = std::make_shared<ForgeFastExpand>();
        }
        void TearDown() override
        {
            // The play is let go before the base fixture is torn down, so it does not outlive the
            // game it was made in.
            play.reset();
            // The scout status is a shared setting of the Director, and one test changes it.
            Director::workerScoutStatus = Director::WorkerScoutStatus::Unstarted;
            SquadHostTest::TearDown();
        }

        std::shared_ptr<MyUnitImpl> building(UnitType type, TilePosition tile)
        {
            // Units are placed by their centre, so half the building's size is added to the tile's
            // corner. A Pylon of 2 by 2 tiles on (20, 10) stands at (640 + 32, 320 + 32) = (672,
            // 352).
            return mine(type, Position(tile) + Position(type.tileWidth() * 16, type.tileHeight() * 16));
        }

        // The goals of each key, as (type, tile or (1000, 1000), start frame).
        struct Goal
        {
            UnitType type;
            TilePosition tile;
            int startFrame;
            int count;
        };
        // Flattens the goals to plain values that can be compared, keeping the keys and the order
        // within each key. The order counts, since tests read goals by index.
        static std::map<int, std::vector<Goal>> summary(const PrioritizedProductionGoals &goals)
        {
            std::map<int, std::vector<Goal>> out;
            for (const auto &[key, list] : goals)
                for (const auto &goal : list)
                {
                    // Throws if a goal is not for a unit, so an unexpected kind of goal fails the
                    // test instead of being passed over.
                    const auto &unitGoal = std::get<UnitProductionGoal>(goal);
                    const auto *site = std::get_if<BuildLocation>(&unitGoal.location);
                    out[key].push_back({unitGoal.type, site ? site->location.tile : TilePosition(1000, 1000),
                                        unitGoal.startFrame, unitGoal.count});
                }
            return out;
        }

        std::shared_ptr<ForgeFastExpand> play;
    };
}

TEST_F(ForgeExpand, AgainstTerranWithoutScoutingTheMarinesArriveAfterBarracksAndMarineAndTheWalk)
{
    const Base *enemyMain = Map::getPlayerBases(BroodwarPtr->enemy()).main;
    ASSERT_NE(enemyMain, nullptr);
    const Position gap = BuildingPlacement::getWall().gapCenter;
    const int walk = PathFinding::expectedTravelTime(0, INT_MAX, enemyMain->centre.x, enemyMain->centre.y, gap.x, gap.y,
                                                     UnitTypes::Terran_Marine, 1.1);
    // The fixed parts add up to 3160 frames, and the walk from the enemy's main to the gap comes
    // on top. With a walk of 1000 the arrival would be 4160.
    const int arrival = 1600 + 1200 + 360 + walk;
    EXPECT_EQ(play->worstCaseEnemyArrival(), arrival);

    // The state machine runs before goals are asked for, because the goals depend on the state it
    // reaches.
    play->runStateMachine();
    ASSERT_EQ(play->state, ForgeFastExpand::WaitingForPylon);
    PrioritizedProductionGoals goals;
    play->addPrioritizedProductionGoals(goals);
    const auto byKey = summary(goals);
    ASSERT_EQ(byKey.size(), 1u);
    const auto &list = byKey.at(30);
    // With nothing built, all seven goals share key 30, so only their order in the list ranks
    // them. A length check comes first because the entries are read by index.
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0].type, UnitTypes::Protoss_Pylon);
    EXPECT_EQ(list[0].tile, TilePosition(20, 10));
    EXPECT_EQ(list[1].type, UnitTypes::Protoss_Forge);
    for (int i : {2, 3})
    {
        EXPECT_EQ(list[std::size_t(i)].type, UnitTypes::Protoss_Photon_Cannon);
        // Both cannons start 821 frames before the arrival: for an arrival at 4160 that is frame
        // 3339.
        EXPECT_EQ(list[std::size_t(i)].startFrame, arrival - 821) << "finished when the Marines come";
    }
    EXPECT_EQ(list[2].tile, TilePosition(20, 14));
    EXPECT_EQ(list[3].tile, TilePosition(22, 14));
    EXPECT_EQ(list[4].type, UnitTypes::Protoss_Nexus);
    EXPECT_EQ(list[5].type, UnitTypes::Protoss_Gateway);
    EXPECT_EQ(list[6].type, UnitTypes::Protoss_Zealot);
    EXPECT_EQ(list[6].tile, TilePosition(1000, 1000));
}

TEST_F(ForgeExpand, PylonAndForgeStandingMoveTheStateToTheNexusInOnePass)
{
    building(UnitTypes::Protoss_Pylon, TilePosition(20, 10));
    building(UnitTypes::Protoss_Forge, TilePosition(22, 10));
    // A single update has to pass both waiting states, since Pylon and Forge are already there.
    play->update();
    EXPECT_EQ(play->state, ForgeFastExpand::WaitingForNexus);

    // One cannon already in the wall: one more is asked for, now urgent.
    building(UnitTypes::Protoss_Photon_Cannon, TilePosition(20, 14));
    PrioritizedProductionGoals goals;
    play->addPrioritizedProductionGoals(goals);
    const auto byKey = summary(goals);
    // The goal has moved from key 30 to key 10. It names the second cannon tile because the first
    // is occupied.
    ASSERT_EQ(byKey.at(10).size(), 1u);
    EXPECT_EQ(byKey.at(10)[0].tile, TilePosition(22, 14));
}

TEST_F(ForgeExpand, ProbesBeyondTheLimitWaitBehindTheWallBuildings)
{
    building(UnitTypes::Protoss_Pylon, TilePosition(20, 10));
    building(UnitTypes::Protoss_Forge, TilePosition(22, 10));
    play->update();
    ASSERT_EQ(play->state, ForgeFastExpand::WaitingForNexus);
    // Thirteen Probes exist, but the one out scouting is not counted at home, so there is room for
    // two more below the limit of 14.
    for (int i = 0; i < 13; ++i) mine(UnitTypes::Protoss_Probe, Position(300 + 8 * i, 500));
    Director::workerScoutStatus = Director::WorkerScoutStatus::LookingForEnemyBase;  // 12 at home

    PrioritizedProductionGoals goals;
    Base *main = Map::getMyMain();
    // These goals must be in the list before the play adds its own, because it rearranges what it
    // finds there.
    goals[20].emplace_back(std::in_place_type<UnitProductionGoal>, "SaturateBases", UnitTypes::Protoss_Probe, 2, 1, main);
    goals[20].emplace_back(std::in_place_type<UnitProductionGoal>, "SaturateBases", UnitTypes::Protoss_Probe, 3, 1, main);
    play->addPrioritizedProductionGoals(goals);
    const auto byKey = summary(goals);
    // The first goal for 2 fits exactly and keeps its key. The second would go beyond 14, so all 3
    // of its Probes move to the end of key 30.
    ASSERT_EQ(byKey.at(20).size(), 1u);
    EXPECT_EQ(byKey.at(20)[0].count, 2);  // 12 + 2 = 14
    const auto &later = byKey.at(30);
    EXPECT_EQ(later.back().type, UnitTypes::Protoss_Probe);
    EXPECT_EQ(later.back().count, 3);
}

TEST_F(ForgeExpand, AGoalCutAtTheLimitLeavesItsRestBehindTheWallBuildings)
{
    building(UnitTypes::Protoss_Pylon, TilePosition(20, 10));
    building(UnitTypes::Protoss_Forge, TilePosition(22, 10));
    play->update();
    // The scout status is untouched here, so all twelve Probes count as being at home.
    for (int i = 0; i < 12; ++i) mine(UnitTypes::Protoss_Probe, Position(300 + 8 * i, 500));

    PrioritizedProductionGoals goals;
    goals[20].emplace_back(std::in_place_type<UnitProductionGoal>, "SaturateBases", UnitTypes::Protoss_Probe, 5, 1);
    play->addPrioritizedProductionGoals(goals);
    const auto byKey = summary(goals);
    // One goal for 5 is split: 12 + 2 reaches 14, so 2 stay at key 20 and the other 3 go behind
    // the wall buildings. None are lost, as 2 + 3 = 5.
    EXPECT_EQ(byKey.at(20).at(0).count, 2);
    EXPECT_EQ(byKey.at(30).back().count, 3);
}

TEST_F(ForgeExpand, GivenUpItHandsOverToASingleDefendMyMainOnceAGatewayStands)
{
    // The state is set directly, which leaves out the reasons for giving up and tests the handover
    // alone.
    play->state = ForgeFastExpand::Abandoned;
    play->update();
    EXPECT_EQ(play->status.transitionTo, nullptr) << "no Gateway yet";

    building(UnitTypes::Protoss_Gateway, TilePosition(30, 20));
    // Counted before the handover, because the new play brings one squad with it. Any more would
    // mean that it was created twice.
    const std::size_t squadsBefore = General::squads.size();
    play->update();
    const auto target = play->status.transitionTo;
    ASSERT_NE(std::dynamic_pointer_cast<DefendMyMain>(target), nullptr);
    // The goals may give the opening up in the same frame; no second play, no orphaned squad.
    PrioritizedProductionGoals goals;
    play->addPrioritizedProductionGoals(goals);
    play->update();
    // The same pointer is required, not just the same type: a later call must keep the first
    // successor.
    EXPECT_EQ(play->status.transitionTo, target);
    EXPECT_EQ(General::squads.size(), squadsBefore + 1);
    // The successor is disbanded here because no director takes it over, and its squad is in
    // General's shared list.
    target->disband([](const auto &) {}, [](const auto &) {});
}

TEST_F(ForgeExpand, AMapWithoutAWallGetsNoGoalsOnMissingTiles)
{
    // The wall is emptied after the play was made, so the play has to read the layout again when
    // it builds its goals.
    BuildingPlacement::getWall() = WallLayout{};
    play->runStateMachine();
    EXPECT_EQ(play->state, ForgeFastExpand::WaitingForPylon);
    PrioritizedProductionGoals goals;
    play->addPrioritizedProductionGoals(goals);
    // Only goals that need no wall tile may remain. The loop covers each key, so a misplaced
    // Pylon, Forge or cannon would be found at any priority.
    for (const auto &[key, list] : summary(goals))
        for (const auto &goal : list)
            EXPECT_TRUE(goal.type == UnitTypes::Protoss_Zealot || goal.type == UnitTypes::Protoss_Nexus) << goal.type;
}
