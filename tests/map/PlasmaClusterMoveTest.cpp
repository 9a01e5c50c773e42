#include "PlasmaHostTest.h"

#include "combat/UnitCluster.h"
#include "map/Choke.h"
#include "shell/Geo.h"

#include <BWAPI/Unit.h>
#include <gtest/gtest.h>

#include <climits>

using namespace BWAPI;

namespace
{
    // The two closed chokes of the map.
    class PlasmaClusterMoveTest : public PlasmaHostTest
    {
    protected:
        void SetUp() override
        {
            PlasmaHostTest::SetUp();
            currentFrame = 100;
            for (const auto &[choke, eggs] : plasma->eggs)
                (TilePosition(choke->centre) == PlasmaMap::firstPassage ? first : second) = choke;
            ASSERT_NE(first, nullptr);
            ASSERT_NE(second, nullptr);
        }

        UnitCluster clusterOf(const std::vector<std::shared_ptr<MyUnitImpl>> &members, Position target)
        {
            UnitCluster cluster(members.front());
            for (const auto &m : members) cluster.addUnit(m);
            cluster.updatePositions(target.x, target.y);
            return cluster;
        }

        // The egg of the choke nearest the unit, edge to edge.
        Unit nearestEgg(const Choke *choke, const MyUnitImpl &unit) const
        {
            Unit best = nullptr;
            int bestDistance = INT_MAX;
            for (const Unit egg : plasma->eggs.at(const_cast<Choke *>(choke)))
            {
                const Position p = egg->getInitialPosition();
                const int d = Geo::edgeToEdgeDistance(unit.type, unit.position.x, unit.position.y, UnitTypes::Zerg_Egg, p.x, p.y);
                if (d < bestDistance) best = egg, bestDistance = d;
            }
            return best;
        }

        static bool attacks(const MyUnitImpl &unit, Unit target)
        {
            const UnitCommand last = unit.gameUnit->getLastCommand();
            return last.getType() == UnitCommandTypes::Attack_Unit && last.getTarget() == target;
        }

        Choke *first = nullptr;
        Choke *second = nullptr;
    };
}

// A Zealot whose way to the enemy runs through the first egg wall attacks the wall's nearest egg;
// a Dragoon out of range walks to a firing spot on the line from that egg toward itself.
TEST_F(PlasmaClusterMoveTest, TheArmyBreaksTheWallOnItsWay)
{
    const auto zealot = mine(UnitTypes::Protoss_Zealot, Position(900, 3100));
    const auto dragoon = mine(UnitTypes::Protoss_Dragoon, Position(700, 3300));
    const Position target = centreOf(PlasmaMap::theirMain);
    UnitCluster cluster = clusterOf({zealot, dragoon}, target);
    ASSERT_NE(cluster.vanguard, nullptr);

    EXPECT_TRUE(plasma->clusterMove(cluster, target.x, target.y));
    EXPECT_TRUE(attacks(*zealot, nearestEgg(first, *zealot)));

    const Unit egg = nearestEgg(first, *dragoon);
    ASSERT_NE(dragoon->pendingMove, nullptr);
    EXPECT_TRUE(dragoon->pendingMove->direct);
    const Position spot(dragoon->pendingMove->x, dragoon->pendingMove->y);
    const Position toUnit = Geo::scaleToLength(64, dragoon->position.x - egg->getInitialPosition().x,
                                               dragoon->position.y - egg->getInitialPosition().y);
    EXPECT_EQ(spot, egg->getInitialPosition() + toUnit) << "the first spot, 64 pixels out, is open ground";
}

// In range and ready, a Dragoon fires; closer than 48 pixels and cooling down, it tries no spot and
// walks onto the egg's position.
TEST_F(PlasmaClusterMoveTest, RangedUnitsFireOrCloseIn)
{
    const auto dragoon = mine(UnitTypes::Protoss_Dragoon, Position(1040, 3184));
    const Position target = centreOf(PlasmaMap::middleBase);
    UnitCluster cluster = clusterOf({dragoon}, target);
    dragoon->cooldownUntil = 0;
    ASSERT_TRUE(plasma->clusterMove(cluster, target.x, target.y));
    EXPECT_TRUE(attacks(*dragoon, nearestEgg(first, *dragoon)));

    const auto close = mine(UnitTypes::Protoss_Dragoon, Position(1136, 3216));
    UnitCluster closeCluster = clusterOf({close}, target);
    const Unit egg = nearestEgg(first, *close);
    ASSERT_LT(Geo::edgeToEdgeDistance(close->type, close->position.x, close->position.y, UnitTypes::Zerg_Egg,
                                      egg->getInitialPosition().x, egg->getInitialPosition().y),
              48);
    close->cooldownUntil = currentFrame + 100;
    ASSERT_TRUE(plasma->clusterMove(closeCluster, target.x, target.y));
    ASSERT_NE(close->pendingMove, nullptr);
    EXPECT_EQ(Position(close->pendingMove->x, close->pendingMove->y), egg->getInitialPosition());
    EXPECT_TRUE(close->pendingMove->direct);
}

// Near a closed choke the cluster breaks that one's eggs even when its way leads elsewhere.
TEST_F(PlasmaClusterMoveTest, AWallNearTheVanguardComesFirst)
{
    const auto zealot = mine(UnitTypes::Protoss_Zealot, Position(second->centre.x + 40, second->centre.y + 150));
    const Position target = centreOf(PlasmaMap::ourMain);
    UnitCluster cluster = clusterOf({zealot}, target);
    ASSERT_TRUE(plasma->clusterMove(cluster, target.x, target.y));
    EXPECT_TRUE(attacks(*zealot, nearestEgg(second, *zealot)));
}

// No orders: a cluster without a vanguard, a way through open chokes only, and a closed choke
// that has no eggs to break.
TEST_F(PlasmaClusterMoveTest, NothingToBreak)
{
    const auto zealot = mine(UnitTypes::Protoss_Zealot, Position(900, 3100));
    const Position target = centreOf(PlasmaMap::middleBase);
    UnitCluster cluster = clusterOf({zealot}, target);
    const auto vanguard = cluster.vanguard;
    cluster.vanguard = nullptr;
    EXPECT_FALSE(plasma->clusterMove(cluster, target.x, target.y));
    cluster.vanguard = vanguard;

    const std::set<Unit> eggs = plasma->eggs.at(first);
    plasma->eggs.erase(first);   // still blocked, but nothing recorded to break
    EXPECT_FALSE(plasma->clusterMove(cluster, target.x, target.y));
    plasma->eggs[first] = eggs;

    for (const Unit egg : eggs) plasma->onUnitDestroy(egg);
    EXPECT_FALSE(first->blocked);
    EXPECT_FALSE(plasma->clusterMove(cluster, target.x, target.y));
    EXPECT_EQ(zealot->pendingMove, nullptr);
    EXPECT_EQ(zealot->gameUnit->getLastCommand().getType(), UnitCommandTypes::None);
}
