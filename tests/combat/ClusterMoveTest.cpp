/*
 * Sends groups of units toward a target and checks which of them flock and which simply walk. A
 * test builds a cluster, sets the conditions on the per-tile map data, calls move() and reads the
 * pending move of each member: a direct one comes from flocking, an indirect one to the exact
 * target is a plain walk. The map data is static and shared, so a test that runs several cases
 * puts its marks back after each. The last test also issues the moves and runs the game for many
 * frames to see where a flock ends up.
 */
#include "SquadTestSupport.h"

#include "combat/UnitCluster.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "map/Walkability.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"

#include <BWAPI/Game.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace BWAPI;

namespace
{
    // Fixture whose map counts as open ground, so that a test can switch on one obstacle at a time
    // and know that nothing else prevents flocking.
    class ClusterMoveTest : public SquadHostTest
    {
    protected:
        void SetUp() override
        {
            SquadHostTest::SetUp();
            // The open test map is one area without chokes, which the map model counts as enclosed;
            // these tests want open ground unless they mark it.
            Map::enclosedAreaTiles.assign(Map::enclosedAreaTiles.size(), false);
            currentFrame = 100; // past the first attack-animation window of new Dragoons
        }

        // The enemy's main: a target with navigation grids.
        Position enemyBase() const { return Map::getPlayerBases(BroodwarPtr->enemy()).main->centre; }

        std::size_t tileIndexOf(const std::shared_ptr<MyUnitImpl> &unit) const
        {
            // Positions are in pixels and a tile is 32 wide, so (800, 800) is tile (25, 25). The
            // result indexes the per-tile arrays of Map and Walkability alike.
            return std::size_t(Map::tileIndex(unit->position.x / 32, unit->position.y / 32));
        }

        UnitCluster clusterOf(const std::vector<std::shared_ptr<MyUnitImpl>> &members, Position target)
        {
            // The first member goes in twice, through the constructor and through the loop, so
            // this relies on addUnit() accepting a unit that is already there. The one-member case
            // below needs it to still count as one.
            UnitCluster cluster(members.front());
            for (const auto &m : members) cluster.addUnit(m);
            // Comes last, when all the members are in, because tests read the vanguard right after
            // this call.
            cluster.updatePositions(target.x, target.y);
            return cluster;
        }

        // Tells a plain walk from flocking: a flocking member gets a direct move to a spot of its
        // own, a plain one keeps the cluster's target and leaves the path to the movement code. A
        // failed ASSERT here ends just this helper, not the calling test.
        static void expectPlainMove(const std::shared_ptr<MyUnitImpl> &unit, Position target)
        {
            ASSERT_NE(unit->pendingMove, nullptr);
            EXPECT_FALSE(unit->pendingMove->direct);
            EXPECT_EQ(Position(unit->pendingMove->x, unit->pendingMove->y), target);
        }
    };

    TEST_F(ClusterMoveTest, OnlyTheLeadingClusterInOpenGroundFlocks)
    {
        enum class Setup { Leading, NotLeading, VanguardEnclosed, VanguardNarrowChoke, VanguardTightPassage, SingleMember };
        struct Case
        {
            const char *name;
            Setup setup;
            bool flocks;
        };
        // The first row meets all the conditions for flocking, and each further row breaks exactly
        // one of them, so a failure names the condition that is no longer respected.
        const Case cases[] = {
            {"leading cluster in the open", Setup::Leading, true},
            {"not the squad's vanguard cluster", Setup::NotLeading, false},
            {"vanguard in our enclosed main", Setup::VanguardEnclosed, false},
            {"vanguard on a narrow choke", Setup::VanguardNarrowChoke, false},
            {"vanguard in a passage 3 tiles wide", Setup::VanguardTightPassage, false},
            {"one member", Setup::SingleMember, false},
        };
        const Position target = enemyBase();
        for (const Case &c : cases)
        {
            SCOPED_TRACE(c.name);
            std::vector<std::shared_ptr<MyUnitImpl>> members{mine(UnitTypes::Protoss_Zealot, {800, 800})};
            if (c.setup != Setup::SingleMember)
            {
                members.push_back(mine(UnitTypes::Protoss_Zealot, {840, 800}));
                members.push_back(mine(UnitTypes::Protoss_Dragoon, {800, 850}));
            }
            UnitCluster cluster = clusterOf(members, target);
            cluster.isVanguardCluster = c.setup != Setup::NotLeading;
            // The marks go on the tile under the vanguard, since its surroundings decide for the
            // whole cluster. Marking another member's tile would take out that member alone.
            const std::size_t tile = tileIndexOf(cluster.vanguard);
            // Kept so that the real width can be put back after the case that narrows it to 3.
            const std::uint16_t width = Walkability::passageWidth[tile];
            if (c.setup == Setup::VanguardEnclosed) Map::enclosedAreaTiles[tile] = true;
            if (c.setup == Setup::VanguardNarrowChoke) Map::narrowChokeTiles[tile] = true;
            if (c.setup == Setup::VanguardTightPassage) Walkability::passageWidth[tile] = 3;

            cluster.move(target.x, target.y);
            for (const auto &m : members)
            {
                if (c.flocks)
                {
                    ASSERT_NE(m->pendingMove, nullptr);
                    EXPECT_TRUE(m->pendingMove->direct);
                }
                else
                    expectPlainMove(m, target);
            }

            // All three marks are undone whichever case ran, or the next one would meet two
            // obstacles at once.
            Map::enclosedAreaTiles[tile] = false;
            Map::narrowChokeTiles[tile] = false;
            Walkability::passageWidth[tile] = width;
            for (const auto &m : members)
            {
                // The next case creates its units on the same spots, so these are taken out of the
                // game first and their records lose the game unit.
                hostOf(m).alive = false;
                m->gameUnit = nullptr;
            }
            game->refresh();
        }
    }

    TEST_F(ClusterMoveTest, FlockingLeavesOutCannonsFlyersAndMembersInNarrowPlaces)
    {
        const Position target = enemyBase();
        auto vanguard = mine(UnitTypes::Protoss_Zealot, {800, 800});
        auto inNarrow = mine(UnitTypes::Protoss_Zealot, {700, 700});
        auto flyer = mine(UnitTypes::Protoss_Corsair, {820, 760});
        auto cannon = mine(UnitTypes::Protoss_Photon_Cannon, {656, 848});
        auto flocker = mine(UnitTypes::Protoss_Dragoon, {760, 820});
        UnitCluster cluster = clusterOf({vanguard, inNarrow, flyer, cannon, flocker}, target);
        cluster.isVanguardCluster = true;
        // If this Zealot were the vanguard, the mark on its tile would stop the whole cluster from
        // flocking, and the test would no longer show that one member can be left out.
        ASSERT_NE(cluster.vanguard, inNarrow);
        Map::narrowChokeTiles[tileIndexOf(inNarrow)] = true;

        cluster.move(target.x, target.y);
        expectPlainMove(inNarrow, target);
        expectPlainMove(flyer, target);
        // A building cannot walk, so it gets no move at all, not even the plain one.
        EXPECT_EQ(cannon->pendingMove, nullptr);
        for (const auto &m : {vanguard, flocker})
        {
            ASSERT_NE(m->pendingMove, nullptr);
            EXPECT_TRUE(m->pendingMove->direct);
        }
    }

    TEST_F(ClusterMoveTest, WithoutANavigationGridTheFlockMovesPlainly)
    {
        const Position target(1500, 700); // no base or choke here
        auto a = mine(UnitTypes::Protoss_Zealot, {800, 800});
        auto b = mine(UnitTypes::Protoss_Zealot, {840, 800});
        UnitCluster cluster = clusterOf({a, b}, target);
        cluster.isVanguardCluster = true;
        // Two members in the open with the vanguard flag set meet the other conditions, so the
        // missing grid is the one reason for the refusal.
        EXPECT_FALSE(cluster.flockMove(target.x, target.y, cluster.units));
        // The refusal must leave no half-given orders behind, because move() then falls back to
        // the plain walk for the same members.
        EXPECT_EQ(a->pendingMove, nullptr);
        cluster.move(target.x, target.y);
        expectPlainMove(a, target);
        expectPlainMove(b, target);
    }

    TEST_F(ClusterMoveTest, SplashSpreadsTheFlockWiderAndHarder)
    {
        struct Case
        {
            int splash;
            double factor;
            double weight;
        };
        // The weight has two levels, 96 without splash and 160 with it, while the factor also
        // depends on the amount of splash: 1.0 at 16 and 1.75 at 40.
        for (const Case c : {Case{0, 2.0, 96.0}, Case{16, 1.0, 160.0}, Case{40, 1.75, 160.0}})
        {
            SCOPED_TRACE(c.splash);
            const FlockSeparation s = flockSeparation(c.splash);
            EXPECT_DOUBLE_EQ(s.factor, c.factor);
            EXPECT_DOUBLE_EQ(s.weight, c.weight);
        }
    }

    TEST_F(ClusterMoveTest, NarrowPlaces)
    {
        auto zealot = mine(UnitTypes::Protoss_Zealot, {800, 800});
        const std::size_t tile = tileIndexOf(zealot);
        const std::uint16_t width = Walkability::passageWidth[tile];
        // The first check below expects open ground, which holds only if the map gives this tile a
        // passage of at least 4.
        ASSERT_GE(width, 4);
        EXPECT_FALSE(isInNarrowPlace(*zealot));
        Walkability::passageWidth[tile] = 4;
        EXPECT_FALSE(isInNarrowPlace(*zealot));
        Walkability::passageWidth[tile] = 3;
        EXPECT_TRUE(isInNarrowPlace(*zealot));
        // Each cause is undone before the next is set, which shows that any one of the three is
        // enough by itself.
        Walkability::passageWidth[tile] = width;
        Map::enclosedAreaTiles[tile] = true;
        EXPECT_TRUE(isInNarrowPlace(*zealot));
        Map::enclosedAreaTiles[tile] = false;
        Map::narrowChokeTiles[tile] = true;
        EXPECT_TRUE(isInNarrowPlace(*zealot));
    }

    // A leading group of Zealots flocking across open ground toward the enemy's base for many
    // frames: all of them make headway and none ends up on top of another.
    TEST_F(ClusterMoveTest, AFlockAdvancesWithoutPilingUp)
    {
        const Position target = enemyBase();
        std::vector<std::shared_ptr<MyUnitImpl>> zealots;
        // They start close together, 24 pixels apart in x and staggered by 16 in y, so the flock
        // has to keep them apart from the first frame on.
        for (int i = 0; i < 5; ++i) zealots.push_back(mine(UnitTypes::Protoss_Zealot, {500 + 24 * i, 500 + 16 * (i % 2)}));
        UnitCluster cluster = clusterOf(zealots, target);
        cluster.isVanguardCluster = true;
        std::vector<int> start;
        for (const auto &z : zealots) start.push_back(int(Geo::approxDistance(z->position.x - target.x, z->position.y - target.y)));

        for (int frame = 0; frame < 120; ++frame)
        {
            // Positions are refreshed before each move, because the flock has shifted since the
            // last frame and move() works from the cluster's stored state.
            cluster.updatePositions(target.x, target.y);
            cluster.move(target.x, target.y);
            for (const auto &z : zealots)
            {
                ASSERT_NE(z->pendingMove, nullptr) << "frame " << frame;
                EXPECT_TRUE(z->pendingMove->direct);
                // move() just notes where to go; this call turns the note into a command. The flag
                // that marks a unit as commanded is cleared after the frame, so that it can take
                // the next order.
                z->issueMoveOrders();
            }
            advance();
            for (const auto &z : zealots) z->commandThisFrame = false;
        }

        for (std::size_t i = 0; i < zealots.size(); ++i)
        {
            const auto &z = zealots[i];
            const int now = int(Geo::approxDistance(z->position.x - target.x, z->position.y - target.y));
            // A Zealot walks about 4 pixels a frame, some 480 in 120 frames, so 200 leaves room
            // for shuffling but not for standing still.
            EXPECT_LT(now, start[i] - 200) << "zealot " << i;
            // Starting at i + 1 compares each pair once and no Zealot with itself. A distance of 0
            // means touching and fails too.
            for (std::size_t j = i + 1; j < zealots.size(); ++j)
                EXPECT_GT(Geo::edgeToEdgeDistance(z->type, z->position.x, z->position.y, zealots[j]->type,
                                                  zealots[j]->position.x, zealots[j]->position.y),
                          0)
                    << i << " and " << j;
        }
    }
}
