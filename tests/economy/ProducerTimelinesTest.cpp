// The producer's resource timelines and its supply and gas provisioning, on hand-set timelines
// with schedules computed by hand.
#include "economy/Building.h"
#include "economy/Producer.h"
#include "shell/Config.h"

#include <gtest/gtest.h>

using namespace BWAPI;

namespace
{
    using Producer::ItemPtr;

    ItemPtr unitItem(UnitType type, int start) { return std::make_shared<ProductionItem>(type, start, std::monostate{}, nullptr, false); }

    // A planning frame with `minerals` now and `mineralWorkers` mining, `gas` and no gas income,
    // `freeSupply` free of `totalSupply`, nothing planned.
    class Timelines : public ::testing::Test
    {
    protected:
        void SetUp() override { reset(2000, 1000, 0, 0, 0, 18); }

        void reset(int horizon, int minerals, int mineralWorkers, int gas, int freeSupply, int totalSupply)
        {
            Producer::horizon = horizon;
            Producer::mineralTimeline.assign(horizon, minerals);
            for (int i = 0; i < horizon; ++i) Producer::mineralTimeline[i] += int(i * (mineralWorkers * 0.0472));
            Producer::gasTimeline.assign(horizon, gas);
            Producer::freeSupplyTimeline.assign(horizon, int16_t(freeSupply));
            Producer::totalSupplyTimeline.assign(horizon, int16_t(totalSupply));
            Producer::gasSlotFrames.clear();
            Producer::gasWorkersNeeded = 0;
            Producer::plan.clear();
            Producer::locations = {};
            Producer::geyserLocations.clear();
        }

        void TearDown() override { reset(2000, 0, 0, 0, 0, 0); }
    };
}

TEST_F(Timelines, HorizonShrinksLateInTheGame)
{
    const std::pair<int, int> cases[] = {{0, 4500}, {7500, 4500}, {8000, 4000}, {9000, 3000}, {10000, 2000}, {20000, 2000}};
    for (const auto &[frame, horizon] : cases) EXPECT_EQ(Producer::horizonAt(frame), horizon) << "frame " << frame;
}

TEST_F(Timelines, SupplyAboveTheCapAddsNoFreeSupply)
{
    reset(2000, 0, 0, 0, 0, 390);
    Producer::addSupply(100, 2000, 16);
    EXPECT_EQ(Producer::freeSupplyTimeline[99], 0);
    EXPECT_EQ(Producer::freeSupplyTimeline[100], 10) << "only up to the cap of 400";
    EXPECT_EQ(Producer::totalSupplyTimeline[100], 406);
    Producer::addSupply(200, 2000, 16);
    EXPECT_EQ(Producer::freeSupplyTimeline[300], 10) << "a later Pylon adds nothing";

    // Moving the first Pylon 50 frames later takes its 10 back over those frames only.
    Producer::moveSupply(100, 50, 16);
    EXPECT_EQ(Producer::freeSupplyTimeline[100], 0);
    EXPECT_EQ(Producer::freeSupplyTimeline[149], 0);
    EXPECT_EQ(Producer::freeSupplyTimeline[150], 10);
    // Offsets outside the horizon touch nothing.
    Producer::addSupply(-50, 0, 16);
    Producer::addSupply(1990, 2500, 16);
    EXPECT_EQ(Producer::totalSupplyTimeline[0], 390);
    EXPECT_EQ(Producer::totalSupplyTimeline[1999], 438);
}

TEST_F(Timelines, AReservationTakesTheTailThatCanPayIt)
{
    // 10 workers from 0 minerals: 150 minerals are there from offset 318 (318 x 0.472 = 150.1).
    reset(2000, 0, 10, 0, 0, 18);
    const auto before = Producer::mineralTimeline;
    Producer::reserveMinerals({{150, 200}});
    EXPECT_EQ(Producer::mineralTimeline[317], before[317]);
    EXPECT_EQ(Producer::mineralTimeline[318], before[318] - 150);
    EXPECT_EQ(Producer::mineralTimeline[1999], before[1999] - 150);

    // When even the last entry falls short nothing is kept back.
    reset(2000, 0, 0, 0, 0, 18);
    Producer::reserveMinerals({{150, 0}});
    EXPECT_EQ(Producer::mineralTimeline[1999], 0);
    // A negative offset is read from now.
    reset(2000, 500, 0, 0, 0, 18);
    Producer::reserveMinerals({{150, -20}});
    EXPECT_EQ(Producer::mineralTimeline[0], 350);
}

TEST_F(Timelines, EarliestAffordableStartScansBackFromTheHorizon)
{
    // 50 minerals and 10 workers: entry i holds 50 + trunc(i x 0.472).
    struct Case
    {
        UnitType type;
        int start;
        int expected;
    } cases[] = {
        {UnitTypes::Protoss_Probe, 0, 0},        // 50 already there
        {UnitTypes::Protoss_Zealot, 0, 106},     // 50 + trunc(106 x 0.472) = 100
        {UnitTypes::Protoss_Zealot, 500, 500},   // covered from its own start on
        {UnitTypes::Protoss_Gateway, 0, 212},    // 150: trunc(212 x 0.472) = 100
        {UnitTypes::Protoss_Nexus, 0, 742},      // 400: trunc(742 x 0.472) = 350
    };
    reset(2000, 50, 10, 0, 0, 18);
    for (const Case &c : cases)
        EXPECT_EQ(Producer::earliestAffordableStart(unitItem(c.type, c.start), {}, true), c.expected) << c.type.getName();

    reset(2000, 50, 0, 0, 0, 18);
    EXPECT_EQ(Producer::earliestAffordableStart(unitItem(UnitTypes::Protoss_Zealot, 0), {}, true), 2000)
        << "never affordable: the horizon";
    // A later purchase already charged from 800 on makes the start wait until the bank recovers.
    reset(2000, 100, 10, 0, 0, 18);
    Producer::addToRange(Producer::mineralTimeline, 800, 2000, -400);
    // 100 + trunc(i x 0.472) - 400 >= 100 from i = 848 (400.2).
    EXPECT_EQ(Producer::earliestAffordableStart(unitItem(UnitTypes::Protoss_Zealot, 0), {}, true), 848);
}

TEST_F(Timelines, PrerequisitesAreCountedBeforeTheItem)
{
    // A Zealot at 746 needs a Gateway at 0 and no income comes in: 150 must be there at the
    // Gateway's start and 250 by the Zealot's.
    reset(2000, 250, 0, 0, 0, 18);
    auto zealot = unitItem(UnitTypes::Protoss_Zealot, 746);
    ItemSet prerequisites{unitItem(UnitTypes::Protoss_Gateway, 0)};
    EXPECT_EQ(Producer::earliestAffordableStart(zealot, prerequisites, true), 746);
    reset(2000, 200, 0, 0, 0, 18);
    EXPECT_EQ(Producer::earliestAffordableStart(zealot, prerequisites, true), 2000) << "250 never there";

    // Dips to 200 after the Zealot's start: short of its 250, not of the Gateway's 150. The latest
    // dip decides.
    reset(2000, 300, 0, 0, 0, 18);
    Producer::addToRange(Producer::mineralTimeline, 900, 1000, -100);
    Producer::addToRange(Producer::mineralTimeline, 1500, 1510, -100);
    EXPECT_EQ(Producer::earliestAffordableStart(zealot, prerequisites, true), 1510);
    // The Gateway's 150 (due 746 frames earlier) short over [300, 400): the Zealot from 1146 on.
    reset(2000, 300, 0, 0, 0, 18);
    Producer::addToRange(Producer::mineralTimeline, 300, 400, -200);
    EXPECT_EQ(Producer::earliestAffordableStart(zealot, prerequisites, true), 1146);
    // Starting past the horizon: never.
    EXPECT_EQ(Producer::earliestAffordableStart(unitItem(UnitTypes::Protoss_Zealot, 2500), prerequisites, true), 2000);
}

TEST_F(Timelines, CommittingChargesFromTheStartAndAddsWhatTheItemBrings)
{
    reset(2000, 1000, 0, 0, 10, 18);
    auto probe = unitItem(UnitTypes::Protoss_Probe, 100);
    Producer::commitItem(probe);
    EXPECT_EQ(Producer::mineralTimeline[99], 1000);
    EXPECT_EQ(Producer::mineralTimeline[100], 950);
    EXPECT_EQ(Producer::freeSupplyTimeline[100], 8);
    // The Probe completes at 400 and mines from 401: trunc(k x 0.0472) there after.
    EXPECT_EQ(Producer::mineralTimeline[421], 950 + int(21 * 0.0472));
    EXPECT_EQ(Producer::mineralTimeline[1999], 950 + int(1599 * 0.0472));

    auto assimilator = unitItem(UnitTypes::Protoss_Assimilator, 0);
    Producer::commitItem(assimilator);
    EXPECT_EQ(Producer::gasSlotFrames.count(671), 3u);

    auto pylon = unitItem(UnitTypes::Protoss_Pylon, 200);
    Producer::commitItem(pylon);
    EXPECT_EQ(Producer::freeSupplyTimeline[720], 8);
    EXPECT_EQ(Producer::freeSupplyTimeline[721], 24);
    EXPECT_EQ(Producer::plan.size(), 3u);

    // Shifted 100 earlier: charged from 100, supply from 621, the plan reordered.
    const int before99 = Producer::mineralTimeline[99];
    Producer::shiftItem(pylon, -100);
    EXPECT_EQ(pylon->start, 100);
    EXPECT_EQ(Producer::mineralTimeline[99], before99);
    EXPECT_EQ(Producer::mineralTimeline[150], 1000 - 50 - 100 - 100);
    EXPECT_EQ(Producer::freeSupplyTimeline[621], 24);
    EXPECT_EQ(Producer::plan.size(), 3u);
}

TEST_F(Timelines, EqualItemsAreBothKeptInPlanOrder)
{
    auto a = unitItem(UnitTypes::Protoss_Zealot, 10);
    auto b = unitItem(UnitTypes::Protoss_Zealot, 10);
    auto early = unitItem(UnitTypes::Protoss_Probe, 10); // completes first
    ItemSet set{a, b, early};
    ASSERT_EQ(set.size(), 3u);
    EXPECT_EQ(*set.begin(), early);
    EXPECT_EQ(*std::next(set.begin()), a.get() < b.get() ? a : b);
}

TEST_F(Timelines, ItemPricesAndDurations)
{
    auto gateway = unitItem(UnitTypes::Protoss_Gateway, 0);
    EXPECT_EQ(gateway->duration(), UnitTypes::Protoss_Gateway.buildTime() + 71);
    EXPECT_EQ(gateway->mineralCost(), 150);
    gateway->builderFrames = 100;
    EXPECT_EQ(gateway->mineralCost(), 159) << "trunc(100 x 2 x 0.0472) for the walk";
    EXPECT_EQ(unitItem(UnitTypes::Protoss_Zealot, 0)->duration(), UnitTypes::Protoss_Zealot.buildTime());
    EXPECT_FALSE(gateway->hasSite());
}

// When the next Pylon goes down for a given income and queue.
TEST_F(Timelines, ANewPylonStartsAtTheLatestFrameTheBankPaysItAndTheUnit)
{
    // 50 minerals, 8 workers (0.3776 a frame), no free supply: the Zealot and a Pylon need 200,
    // there from offset 398 (50 + trunc(398 x 0.3776) = 200).
    reset(2000, 50, 8, 0, 0, 18);
    auto zealot = unitItem(UnitTypes::Protoss_Zealot, 0);
    ItemSet none;
    ASSERT_TRUE(Producer::provideSupply(zealot, none, true));
    ASSERT_EQ(Producer::plan.size(), 1u);
    const ItemPtr pylon = *Producer::plan.begin();
    EXPECT_TRUE(pylon->isUnitType(UnitTypes::Protoss_Pylon));
    EXPECT_EQ(pylon->start, 398);
    EXPECT_FALSE(pylon->hasSite()) << "its site is taken when it is issued";
    EXPECT_EQ(zealot->start, 919) << "the Zealot waits for the Pylon";
    EXPECT_EQ(Producer::freeSupplyTimeline[918], 0);
    EXPECT_EQ(Producer::freeSupplyTimeline[919], 16);
    EXPECT_EQ(Producer::mineralTimeline[398], 50 + int(398 * (8 * 0.0472)) - 100);
}

TEST_F(Timelines, APlannedPylonIsPulledEarlierWhenTheBankAllows)
{
    // A Pylon planned at 600; the Zealot is short from 0 on, and the bank pays both from 398.
    reset(2000, 50, 8, 0, 0, 18);
    auto pylon = unitItem(UnitTypes::Protoss_Pylon, 600);
    Producer::commitItem(pylon);
    auto zealot = unitItem(UnitTypes::Protoss_Zealot, 0);
    ItemSet none;
    ASSERT_TRUE(Producer::provideSupply(zealot, none, true));
    // The Pylon's own 100 stay charged from 600: from 398 to 599 both need 200.
    EXPECT_EQ(pylon->start, 398);
    EXPECT_EQ(zealot->start, 919);
    EXPECT_EQ(Producer::freeSupplyTimeline[919], 16);
    EXPECT_EQ(Producer::plan.size(), 1u);

    // Without committing, the Pylon stays where it was; the Zealot is still moved.
    reset(2000, 50, 8, 0, 0, 18);
    auto planned = unitItem(UnitTypes::Protoss_Pylon, 600);
    Producer::commitItem(planned);
    auto trial = unitItem(UnitTypes::Protoss_Zealot, 0);
    ASSERT_TRUE(Producer::provideSupply(trial, none, false));
    EXPECT_EQ(planned->start, 600);
    EXPECT_EQ(trial->start, 919);
}

TEST_F(Timelines, AUnitShortOfSupplySoonerThanAPylonTakesWaitsForThePylon)
{
    // Plenty of minerals; the Zealot fits now but an earlier commitment takes the supply from 300
    // on. The Pylon cannot start before now, so it completes at 521: the Zealot waits until then.
    reset(2000, 1000, 0, 0, 4, 18);
    for (int i = 300; i < 2000; ++i) Producer::freeSupplyTimeline[i] = 0;
    auto zealot = unitItem(UnitTypes::Protoss_Zealot, 0);
    ItemSet prerequisites{unitItem(UnitTypes::Protoss_Gateway, -521)};
    ASSERT_TRUE(Producer::provideSupply(zealot, prerequisites, true));
    ASSERT_EQ(Producer::plan.size(), 1u);
    EXPECT_EQ((*Producer::plan.begin())->start, 0);
    EXPECT_EQ(zealot->start, 521);
    EXPECT_EQ((*prerequisites.begin())->start, 0) << "the prerequisites move along";
}

TEST_F(Timelines, SupplyProvisionFailsAtTheCapAndBeyondTheHorizon)
{
    reset(2000, 1000, 0, 0, 0, 400);
    ItemSet none;
    EXPECT_FALSE(Producer::provideSupply(unitItem(UnitTypes::Protoss_Zealot, 0), none, true));
    // No minerals for a Pylon before the horizon.
    reset(2000, 0, 0, 0, 0, 18);
    EXPECT_FALSE(Producer::provideSupply(unitItem(UnitTypes::Protoss_Zealot, 0), none, true));
    EXPECT_TRUE(Producer::plan.empty());
    // Enough supply: nothing to do. A building needs none.
    reset(2000, 0, 0, 0, 4, 18);
    auto zealot = unitItem(UnitTypes::Protoss_Zealot, 0);
    EXPECT_TRUE(Producer::provideSupply(zealot, none, true));
    EXPECT_EQ(zealot->start, 0);
    EXPECT_TRUE(Producer::provideSupply(unitItem(UnitTypes::Protoss_Gateway, 0), none, true));
}

TEST_F(Timelines, APendingPylonIsWaitedFor)
{
    reset(2000, 1000, 0, 0, 0, 18);
    Building building;
    building.type = UnitTypes::Protoss_Pylon;
    auto pending = unitItem(UnitTypes::Protoss_Pylon, 0);
    pending->building = &building;
    pending->moveBy(179); // completes at 700
    Producer::plan.insert(pending);
    Producer::addSupply(700, 2000, 16);
    auto zealot = unitItem(UnitTypes::Protoss_Zealot, 0);
    ItemSet none;
    ASSERT_TRUE(Producer::provideSupply(zealot, none, true));
    EXPECT_EQ(zealot->start, 700);
    EXPECT_EQ(Producer::plan.size(), 1u) << "no further Pylon";
}

// When gas is taken.
TEST_F(Timelines, AFreeRefinerySlotSendsAWorkerNowAndTheDragoonWaitsForItsGas)
{
    // One slot at 0, 1000 minerals that absorb the lost mining, no gas: the worker goes at once
    // and gas entry i holds trunc(i x 0.071); 50 gas are there from 705 (50.06).
    reset(2000, 1000, 0, 0, 100, 18);
    Producer::gasSlotFrames.insert(0);
    auto dragoon = unitItem(UnitTypes::Protoss_Dragoon, 0);
    ItemSet none;
    ASSERT_TRUE(Producer::provideGas(dragoon, none, true));
    EXPECT_EQ(Producer::gasWorkersNeeded, 1);
    EXPECT_TRUE(Producer::gasSlotFrames.empty());
    EXPECT_EQ(Producer::gasTimeline[705], 50);
    EXPECT_EQ(Producer::mineralTimeline[1999], 1000 - int(1999 * 0.0472));
    EXPECT_EQ(dragoon->start, 705);
}

TEST_F(Timelines, AWorkerGoesToGasOnlyWhenTheGasIsShort)
{
    // The gas is in the bank already: no slot is used.
    reset(2000, 1000, 0, 100, 100, 18);
    Producer::gasSlotFrames.insert(0);
    auto dragoon = unitItem(UnitTypes::Protoss_Dragoon, 0);
    ItemSet none;
    ASSERT_TRUE(Producer::provideGas(dragoon, none, true));
    EXPECT_EQ(Producer::gasSlotFrames.size(), 1u);
    EXPECT_EQ(Producer::gasWorkersNeeded, 0);
    EXPECT_EQ(dragoon->start, 0);

    // A slot that opens only at 671 (a refinery being built): the worker is sent later, not now.
    reset(2000, 1000, 0, 0, 100, 18);
    Producer::gasSlotFrames.insert(671);
    auto later = unitItem(UnitTypes::Protoss_Dragoon, 0);
    ASSERT_TRUE(Producer::provideGas(later, none, true));
    EXPECT_EQ(Producer::gasWorkersNeeded, 0);
    EXPECT_GT(later->start, 671);

    // Nothing costs gas: nothing happens.
    reset(2000, 1000, 0, 0, 100, 18);
    Producer::gasSlotFrames.insert(0);
    EXPECT_TRUE(Producer::provideGas(unitItem(UnitTypes::Protoss_Zealot, 0), none, true));
    EXPECT_EQ(Producer::gasSlotFrames.size(), 1u);
}

TEST_F(Timelines, ACoreNeededFirstBringsAnAssimilatorStartingWithIt)
{
    reset(2000, 1000, 0, 0, 100, 18);
    Producer::geyserLocations.emplace_back(BuildBlock::Slot{TilePosition(20, 30), false, true}, 40, 0, 0, false);
    auto core = std::make_shared<ProductionItem>(UnitType(UnitTypes::Protoss_Cybernetics_Core), 0, std::monostate{}, nullptr, true);
    ItemSet set{core};
    auto dragoon = unitItem(UnitTypes::Protoss_Dragoon, core->completion);
    Producer::provideGas(dragoon, set, false);
    ASSERT_EQ(Producer::plan.size(), 1u) << "also when only trying";
    const ItemPtr assimilator = *Producer::plan.begin();
    EXPECT_TRUE(assimilator->isUnitType(UnitTypes::Protoss_Assimilator));
    EXPECT_EQ(assimilator->start, 0);
    EXPECT_EQ(assimilator->buildLocation.location.tile, TilePosition(20, 30));
    EXPECT_TRUE(Producer::geyserLocations.empty());
    EXPECT_EQ(Producer::mineralTimeline[0], 900);
    // Its three slots open when it completes; the Dragoon's gas comes from them.
    EXPECT_TRUE(Producer::gasSlotFrames.empty() || *Producer::gasSlotFrames.begin() >= 671);
    EXPECT_GT(dragoon->start, 671);
}

TEST_F(Timelines, PlannedAssimilatorsAreAdvancedWhileTheBankAllows)
{
    // 1000 minerals and no income; an Assimilator planned at 500 can start now. The shift runs on
    // the plan's own entry, which it erases and inserts again.
    reset(2000, 1000, 0, 0, 100, 18);
    auto assimilator = unitItem(UnitTypes::Protoss_Assimilator, 500);
    Producer::commitItem(assimilator);
    Producer::advanceRefineries();
    EXPECT_EQ(assimilator->start, 0);
    EXPECT_EQ(assimilator->completion, 671);
    ASSERT_EQ(Producer::plan.size(), 1u);
    EXPECT_EQ(Producer::mineralTimeline[0], 900);
    // Its three workers now leave the minerals at 672 instead of 1172.
    EXPECT_EQ(Producer::mineralTimeline[700], 900 - int(29 * 0.1416));
    EXPECT_EQ(Producer::gasTimeline[700], int(29 * 0.213));
    EXPECT_EQ(Producer::gasTimeline[1500], int(829 * 0.213) + int(329 * -0.213));
}

TEST(GatewayCapacity, TheTargetFollowsTheSupplyCapTheEngineSettingAndTheWindowPush)
{
    const Config::Settings defaults = Config::settings;
    struct Case
    {
        bool newEngine;
        bool pushed;
        bool atCap;
        int nexuses;
        int frame;
        int target;
    } cases[] = {
        {false, false, true, 1, 5000, 25},   // at 200 of 200, whatever the engine setting
        {false, false, false, 3, 20000, 0},  // legacy: no capacity rule
        {true, false, false, 3, 9999, 0},    // not yet
        {true, false, false, 3, 10000, 12},  // 4 a Nexus
        {true, false, false, 0, 10000, 3},   // at least min_gates
        {true, false, false, 7, 10000, 25},  // at most max_gates
        {true, true, false, 1, 10000, 25},   // the window push wants them all
    };
    for (const Case &c : cases)
    {
        Config::settings.newProducerEngine = c.newEngine;
        windowPushFired = c.pushed;
        EXPECT_EQ(Producer::gatewayTarget(c.atCap, c.nexuses, c.frame), c.target)
            << "new " << c.newEngine << " pushed " << c.pushed << " nexuses " << c.nexuses << " frame " << c.frame;
    }
    Config::settings = defaults;
    windowPushFired = false;
}

// A prerequisite already planned goes, the rest of the set waiting for the planned one (the
// earliest of its type in the plan); a type twice in the set is kept once.
TEST_F(Timelines, MergingDropsPlannedPrerequisitesAndWaitsForTheFirstPlanned)
{
    const int gatewayFrames = unitItem(UnitTypes::Protoss_Gateway, 0)->completion;
    Producer::plan.insert(unitItem(UnitTypes::Protoss_Zealot, 0));
    Producer::plan.insert(unitItem(UnitTypes::Protoss_Gateway, 600));
    const ItemPtr plannedGateway = unitItem(UnitTypes::Protoss_Gateway, 300);
    Producer::plan.insert(plannedGateway);

    ItemSet set{unitItem(UnitTypes::Protoss_Gateway, 0), unitItem(UnitTypes::Protoss_Cybernetics_Core, gatewayFrames),
                unitItem(UnitTypes::Protoss_Cybernetics_Core, gatewayFrames + 10), unitItem(UnitTypes::Protoss_Forge, 2000)};
    const int m = Producer::mergePrerequisites(set);

    ASSERT_EQ(set.size(), 2u);
    const ItemPtr core = *set.begin();
    const ItemPtr forge = *std::next(set.begin());
    EXPECT_TRUE(core->isUnitType(UnitTypes::Protoss_Cybernetics_Core));
    EXPECT_EQ(core->start, gatewayFrames + 300) << "waits as long as the planned Gateway";
    EXPECT_TRUE(forge->isUnitType(UnitTypes::Protoss_Forge));
    EXPECT_EQ(forge->start, 2300);
    EXPECT_EQ(m, forge->completion);

    // Nothing of the set planned: all stays, the latest completion returned.
    Producer::plan.clear();
    ItemSet unplanned{unitItem(UnitTypes::Protoss_Gateway, 0), unitItem(UnitTypes::Protoss_Forge, 100)};
    EXPECT_EQ(Producer::mergePrerequisites(unplanned), gatewayFrames);
    EXPECT_EQ(unplanned.size(), 2u);
    ItemSet empty;
    EXPECT_EQ(Producer::mergePrerequisites(empty), 0);
}
