/*
 * Checks the occupancy tables a mineral field keeps: one for its own workers, and one combined
 * from its neighbours. The tests place a probe through assign(), overwrite its mining times or its
 * gather plan, and compare table entries with values worked out by hand. Tables are cached under a
 * frame stamp, so a test sets the stamp to -2 whenever it needs a fresh one. The clock has to be
 * brought to the wanted frame first, because the times written are absolute frames and assign()
 * itself runs a pass. Workers, WorkerMiningOptimization and Units hold the shared state the tables
 * are built from.
 */
#include "RegistryTestSupport.h"

#include "economy/WorkerMiningOptimization.h"
#include "economy/Workers.h"
#include "map/Map.h"
#include "shell/FrameCounter.h"
#include "units/MyWorkerImpl.h"
#include "units/ResourceImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

#include <cmath>

using namespace BWAPI;

namespace
{
    class ResourcesTest : public RegistryHostTest
    {
    protected:
        // Matches the depot tile exactly and returns an empty list if no base stands there, so
        // callers that index the result rely on the host map having that base.
        std::vector<std::shared_ptr<ResourceImpl>> fieldsOf(int depotX, int depotY)
        {
            for (const Base *base : Map::bases)
                if (base->depotTile == TilePosition(depotX, depotY)) return base->minerals;
            return {};
        }

        // A worker of ours assigned to the field, with the given order.
        std::shared_ptr<MyWorkerImpl> assign(const std::shared_ptr<ResourceImpl> &field, Order order)
        {
            // The order goes onto the host unit before the refresh and the pass, so that the
            // registry has a record of the probe by the time it is looked up below.
            host::HostUnit &probe = create(0, UnitTypes::Protoss_Probe, field->position + Position(0, 40));
            probe.order = order;
            game->refresh();
            pass();
            auto worker = std::static_pointer_cast<MyWorkerImpl>(Units::unitIdToMyUnit[probe.id]);
            // The assignment is kept in both directions. Both maps are written by hand so that the
            // worker is on exactly this field.
            Workers::workerMineralPatch[worker] = field;
            Workers::mineralPatchWorkers[field].insert(worker);
            return worker;
        }

        // Our Nexus on the base's depot spot, made on first use.
        std::shared_ptr<MyUnitImpl> ourDepot()
        {
            // Reusing a standing depot matters beyond saving work: making one runs a pass, so only
            // the first call moves the clock. Later calls within one frame leave all times
            // untouched.
            for (const auto &unit : Units::myUnits)
                if (unit->type.isResourceDepot()) return unit;
            game->createBuilding(0, UnitTypes::Protoss_Nexus, TilePosition(ourDepotX, ourDepotY));
            game->refresh();
            pass();
            for (const auto &unit : Units::myUnits)
                if (unit->type.isResourceDepot()) return unit;
            return nullptr;
        }

        // Brings the game and the module clock to `frame` (both count from 0 here).
        void passUntil(int frame)
        {
            while (currentFrame < frame) pass();
        }
    };
}

TEST_F(ResourcesTest, FieldsOfABaseNeighbourTheCloseFieldsOfTheSameBase)
{
    const auto ours = fieldsOf(ourDepotX, ourDepotY);
    const auto theirs = fieldsOf(enemyDepotX, enemyDepotY);
    ASSERT_EQ(ours.size(), 8u);
    ASSERT_EQ(theirs.size(), 8u);
    for (const auto &field : ours)
    {
        EXPECT_FALSE(field->neighbours.empty()) << field->tile;
        EXPECT_FALSE(field->neighbours.contains(field));
        for (const auto &neighbour : field->neighbours)
        {
            EXPECT_TRUE(neighbour->isMinerals);
            EXPECT_NE(std::find(ours.begin(), ours.end(), neighbour), ours.end()) << "a field of another base";
            // The relation has to be symmetric, or a field could be slowed by a neighbour that
            // does not count it in return.
            EXPECT_TRUE(neighbour->neighbours.contains(field)) << "neighbours go both ways";
        }
    }
}

TEST_F(ResourcesTest, CombinedOccupancyWithoutAndWithTwoNeighbours)
{
    const auto fields = fieldsOf(ourDepotX, ourDepotY);
    const std::shared_ptr<ResourceImpl> field = fields[0];
    const std::shared_ptr<ResourceImpl> busy = fields[1];    // a miner whose timer is older than its start
    const std::shared_ptr<ResourceImpl> freeing = fields[2]; // a miner about to finish

    field->neighbours.clear();
    for (double v : field->combinedOccupancy()) EXPECT_EQ(v, 1.0);

    const auto busyMiner = assign(busy, Orders::MiningMinerals);
    const auto freeingMiner = assign(freeing, Orders::MiningMinerals);
    passUntil(170);
    // This miner's share is 1.0 in every entry, so the falling values below come from the other
    // neighbour alone.
    busyMiner->miningStartFrame = 160;
    busyMiner->miningTimerFrame = 150;
    // Mining timed from frame 100 with no reset in between ends at 175: taken up to frame 174, then
    // freed over nine frames.
    freeingMiner->miningStartFrame = 99;
    freeingMiner->miningTimerFrame = 100;
    field->neighbours = {busy, freeing};
    field->combinedOccupancyFrame = -2;

    const ResourceImpl::Table &combined = field->combinedOccupancy();
    double expected = 1.0;
    for (int i = 0; i < ResourceImpl::tableSize; ++i)
    {
        // Entry i stands for frame 171 + i, so entries 0 to 3 reach frame 174. The shares are
        // multiplied along the table: entry 4 is 8/9, entry 5 is 8/9 * 7/9 = 0.69, and entry 12
        // has share 0, which keeps everything after it at 0.
        const double freeingShare = i < 4 ? 1.0 : i < 13 ? 1.0 - double(i - 3) / 9 : 0.0;
        expected *= freeingShare;
        EXPECT_NEAR(combined[size_t(i)], expected, 1e-12) << "entry " << i;
    }

    // Once per frame: a change within the frame is not seen, the next frame's table is recomputed.
    freeing->depleted = true;
    EXPECT_EQ(field->combinedOccupancy()[8], combined[8]);
    pass();
    for (double v : field->combinedOccupancy()) EXPECT_EQ(v, 1.0) << "a depleted neighbour counts for nothing";
}

TEST_F(ResourcesTest, FieldWithoutWorkersIsFreeAndAStaleMinerKeepsItTaken)
{
    const std::shared_ptr<ResourceImpl> field = fieldsOf(ourDepotX, ourDepotY)[0];
    for (double v : field->workerOccupancy()) EXPECT_EQ(v, 0.0);

    const auto miner = assign(field, Orders::MiningMinerals);
    // With the timer one frame older than the start there is no end to count down to, so the field
    // stays fully taken over the whole table.
    miner->miningStartFrame = currentFrame;
    miner->miningTimerFrame = currentFrame - 1;
    field->workerOccupancyFrame = -2;
    for (double v : field->workerOccupancy()) EXPECT_EQ(v, 1.0);
}

TEST_F(ResourcesTest, ArrivalOfWeightZeroAddsNothing)
{
    const std::shared_ptr<ResourceImpl> field = fieldsOf(ourDepotX, ourDepotY)[0];
    const auto next = assign(field, Orders::MoveToMinerals);
    const auto depot = ourDepot();
    passUntil(280); // the order timers reset on frame 308, inside the table

    // Returns a copy of the table, so the second call does not overwrite the first result. Both
    // calls fall in the same frame, hence the stamp reset before each read.
    auto tableWith = [&](std::list<std::pair<int, int>> arrivals) {
        WorkerMiningOptimization::WorkerGatherTracking &plan = WorkerMiningOptimization::gatherTracking[next];
        plan.worker = next;
        plan.depot = depot;
        plan.patch = field;
        plan.lastUpdateFrame = currentFrame;
        plan.expectedArrivals = std::move(arrivals);
        field->workerOccupancyFrame = -2;
        return field->workerOccupancy();
    };
    const ResourceImpl::Table alone = tableWith({{currentFrame + 20, 255}, {currentFrame + 30, 255}});
    // The weightless arrival at frame 305 lies between the real ones at 300 and 310. Dividing by
    // its weight would give an entry that is not finite.
    const ResourceImpl::Table withEmpty = tableWith({{currentFrame + 20, 255}, {currentFrame + 30, 255}, {currentFrame + 25, 0}});
    for (int i = 0; i < ResourceImpl::tableSize; ++i)
    {
        EXPECT_TRUE(std::isfinite(withEmpty[size_t(i)])) << "entry " << i;
        EXPECT_EQ(withEmpty[size_t(i)], alone[size_t(i)]) << "entry " << i;
    }
    // Two tables of zeros would also be equal, so this makes sure the arrivals counted at all.
    EXPECT_GT(alone[30], 0.0);
}

TEST_F(ResourcesTest, APlannedResendRestartsTheOrderClockAndAPlanWithoutItsDepotIsIgnored)
{
    const std::shared_ptr<ResourceImpl> field = fieldsOf(ourDepotX, ourDepotY)[0];
    const auto next = assign(field, Orders::MoveToMinerals);
    ASSERT_NE(ourDepot(), nullptr);
    passUntil(200);
    next->orderTimerEstimate = 3;
    const int latency = BroodwarPtr->getLatencyFrames();

    // A planned re-send is given by the frame it lands, a sent one by the frame it was issued; -1
    // means none is planned.
    auto tableWith = [&](int plannedResend, std::set<int> sent, std::shared_ptr<MyUnitImpl> depot) {
        WorkerMiningOptimization::WorkerGatherTracking &plan = WorkerMiningOptimization::gatherTracking[next];
        plan.worker = next;
        plan.depot = std::move(depot);
        plan.patch = field;
        plan.lastUpdateFrame = currentFrame;
        plan.expectedArrivals = {{currentFrame + 20, 255}};
        plan.plannedResendFrame = plannedResend;
        plan.resendFrames = std::move(sent);
        field->workerOccupancyFrame = -2;
        return field->workerOccupancy();
    };
    // A re-send planned to land at frame F times the arrival like one sent a latency before F.
    const int f = currentFrame + 6;
    EXPECT_EQ(tableWith(f, {}, ourDepot()), tableWith(-1, {f - latency}, ourDepot()));
    // Without this, the equality above would also hold if re-sends had no effect.
    EXPECT_NE(tableWith(f, {}, ourDepot()), tableWith(-1, {}, ourDepot()));
    // Once its sending frame has passed, the planned frame no longer moves the clock.
    EXPECT_EQ(tableWith(currentFrame + latency - 1, {}, ourDepot()), tableWith(-1, {}, ourDepot()));

    for (double v : tableWith(f, {}, nullptr)) EXPECT_EQ(v, 0.0) << "no depot: the plan counts for nothing";
}
