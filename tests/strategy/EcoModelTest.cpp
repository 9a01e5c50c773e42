// The opponent economic model: income, inference, scheduling and the three queries, with the
// expectations worked out by hand from the game's type data and the standard opening's numbers.
#include "EcoModelTestSupport.h"

#include "shell/FrameCounter.h"
#include "units/Players.h"
#include "units/UnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <cmath>

namespace
{
    namespace UT = BWAPI::UnitTypes;
    using OpponentEconomicModel::model;
    constexpr int horizon = EcoTimeline::horizon;

    int buildTime(BWAPI::UnitType type) { return UnitUtil::buildTime(type); }

    // The timelines as they are now, for comparing before and after an observation.
    std::unique_ptr<EcoTimelines> snapshot() { return std::make_unique<EcoTimelines>(model.timelines); }
}

TEST_F(EcoModelTest, WithoutObservationsTheTimelinesAreTheStandardOpening)
{
    updateAt(0);
    ASSERT_TRUE(OpponentEconomicModel::isActive());
    const EcoTimelines &t = model.timelines;
    // The first Probe finishes, and the next one starts, after the latency and one Probe's time.
    const int firstProbe = BWAPI::BroodwarPtr->getLatencyFrames() + 300;
    // Until then the four first workers mine, each 0.052 minerals a frame from frame 26 on.
    EXPECT_EQ(t.minerals.at(firstProbe - 1), int(4 * 0.052 * (firstProbe - 26)));
    EXPECT_EQ(t.supply.at(firstProbe - 1), 8);
    EXPECT_EQ(t.supply.at(firstProbe), 6);
    // The first Pylon is paid at 1115 and gives its supply at 1625, where a waiting Probe starts.
    EXPECT_NEAR(t.minerals.at(1114) - t.minerals.at(1115), 108, 1);
    EXPECT_EQ(t.supply.at(1624), 0);
    EXPECT_EQ(t.supply.at(1625), 14);
    // No frame runs out of supply: the Pylon pass adds the Pylons a standard opening builds.
    EXPECT_EQ(t.supply.firstBelow(0, horizon - 1, 0), horizon);
    EXPECT_EQ(model.pylonStarts.front(), 1115);
    EXPECT_GT(model.pylonStarts.size(), 1u);
    EXPECT_TRUE(model.inferred.empty());
}

TEST_F(EcoModelTest, ASeenGatewayIsChargedFromItsEstimatedStart)
{
    updateAt(0);
    const auto before = snapshot();
    observe(1, UT::Protoss_Gateway, 2100, false, 3000);
    const int price = UT::Protoss_Gateway.mineralPrice() + 8;
    EXPECT_EQ(model.timelines.minerals.at(2099), before->minerals.at(2099));
    for (int frame : {2100, 2500, 9000, horizon - 1}) EXPECT_EQ(before->minerals.at(frame) - model.timelines.minerals.at(frame), price) << frame;
    // Nothing beyond the Nexus is required.
    EXPECT_TRUE(model.inferred.empty());
    EXPECT_TRUE(OpponentEconomicModel::hasUnitType(UT::Protoss_Gateway));
}

TEST_F(EcoModelTest, ADragoonProvesItsCoreAndGateway)
{
    const int s = 5000;
    observe(1, UT::Protoss_Dragoon, s, false, 5800);
    ASSERT_TRUE(OpponentEconomicModel::isActive());
    const auto cores = inferred(UT::Protoss_Cybernetics_Core);
    const auto gateways = inferred(UT::Protoss_Gateway);
    ASSERT_EQ(cores.size(), 1u);
    ASSERT_EQ(gateways.size(), 1u) << "the Gateway the Dragoon itself needs is a later duplicate";
    EXPECT_EQ(cores[0]->startFrame, s - buildTime(UT::Protoss_Cybernetics_Core));
    EXPECT_EQ(gateways[0]->startFrame, s - buildTime(UT::Protoss_Cybernetics_Core) - buildTime(UT::Protoss_Gateway));
    EXPECT_TRUE(OpponentEconomicModel::hasUnitType(UT::Protoss_Cybernetics_Core));
}

TEST_F(EcoModelTest, AChainOfPrerequisitesBeforeTheGameSwitchesTheModelOff)
{
    observe(1, UT::Protoss_Dragoon, 1500, false, 2000);
    EXPECT_FALSE(OpponentEconomicModel::isActive());
    EXPECT_EQ(OpponentEconomicModel::unitCountRange(UT::Protoss_Dragoon), std::make_pair(0, 0));
    EXPECT_FALSE(OpponentEconomicModel::hasUnitType(UT::Protoss_Dragoon));
    EXPECT_EQ(OpponentEconomicModel::earliestStartFrame(UT::Protoss_Zealot), 0);
    // For good: later observations change nothing.
    observe(2, UT::Protoss_Gateway, 2000, true, 2100);
    EXPECT_FALSE(OpponentEconomicModel::isActive());
}

TEST_F(EcoModelTest, GasPurchasesWithoutAnAssimilatorInferOne)
{
    observe(1, UT::Protoss_Cybernetics_Core, 3000, true, 3100);
    observe(2, UT::Protoss_Dragoon, 4500, false, 5300);
    const auto assimilators = inferred(UT::Protoss_Assimilator);
    ASSERT_EQ(assimilators.size(), 1u);
    // The Dragoon's gas alone, at 0.213 gas a frame, must have been paid by its own start.
    const int gas = UT::Protoss_Dragoon.gasPrice();
    const int h = 4500 - int(std::trunc(gas / 0.213));
    EXPECT_EQ(assimilators[0]->startFrame, h - 647);
    EXPECT_TRUE(OpponentEconomicModel::hasUnitType(UT::Protoss_Assimilator));

    // A seen Assimilator replaces the inference.
    observe(3, UT::Protoss_Assimilator, 2000, false, 5400);
    EXPECT_TRUE(inferred(UT::Protoss_Assimilator).empty());
}

TEST_F(EcoModelTest, ACannonDestroyedUnderConstructionGivesThreeQuartersBack)
{
    observe(1, UT::Protoss_Photon_Cannon, 4000, true, 4100);
    const auto alive = snapshot();
    destroy(1, UT::Protoss_Photon_Cannon, 4300);
    const int refund = 3 * UT::Protoss_Photon_Cannon.mineralPrice() / 4;
    EXPECT_EQ(refund, 112);
    EXPECT_EQ(model.timelines.minerals.at(4299), alive->minerals.at(4299));
    for (int frame : {4300, 8000, horizon - 1}) EXPECT_EQ(model.timelines.minerals.at(frame) - alive->minerals.at(frame), refund) << frame;
    EXPECT_EQ(observed(1).destroyedFrame, 4300);
}

TEST_F(EcoModelTest, AnUnknownUnitDestroyedCountsAsBoughtOneBuildTimeEarlier)
{
    updateAt(0);
    const auto before = snapshot();
    destroy(7, UT::Protoss_Zealot, 2300);
    const int start = 2300 - buildTime(UT::Protoss_Zealot);
    EXPECT_EQ(observed(7).startFrame, start);
    EXPECT_EQ(before->minerals.at(start - 1) - model.timelines.minerals.at(start - 1), 0);
    for (int frame : {start, 2300, horizon - 1})
        EXPECT_EQ(before->minerals.at(frame) - model.timelines.minerals.at(frame), UT::Protoss_Zealot.mineralPrice()) << frame;
    // Its supply comes back when it dies.
    EXPECT_EQ(model.timelines.supply.at(horizon - 1), before->supply.at(horizon - 1));
}

TEST_F(EcoModelTest, NegativeEstimatedStartsAreClampedToTheFirstFrame)
{
    updateAt(0);
    const auto before = snapshot();
    observe(1, UT::Protoss_Gateway, -900, false, 100);
    observe(2, UT::Protoss_Zealot, -400, false, 120);
    ASSERT_TRUE(OpponentEconomicModel::isActive()) << "the seen Gateway stands at any frame before the game";
    EXPECT_TRUE(model.inferred.empty());
    // Both are charged from the first frame, where the bank holds nothing: the enemy paid for
    // them, so the debt is covered and the bank stays at nothing rather than below.
    EXPECT_EQ(before->minerals.at(0), 0);
    EXPECT_EQ(model.timelines.minerals.at(0), 0);
    EXPECT_EQ(model.timelines.minerals.at(horizon - 1), before->minerals.at(horizon - 1));
    currentFrame = 200;
    EXPECT_EQ(OpponentEconomicModel::unitCountRange(UT::Protoss_Zealot).first, 1);

    // A research seen so early that its building had to start before the game cannot be.
    currentFrame = 300;
    OpponentEconomicModel::researchEvents.push_back({{BWAPI::UpgradeTypes::Leg_Enhancements, BWAPI::TechTypes::None}, -2000});
    OpponentEconomicModel::dirty = true;
    updateAt(300);
    EXPECT_FALSE(OpponentEconomicModel::isActive());
}

TEST_F(EcoModelTest, EarliestDragoonAndZealotCountsWithASeenGatewayAndCore)
{
    observe(1, UT::Protoss_Gateway, 1700, true, 1800);
    const int gatewayDone = 1700 + buildTime(UT::Protoss_Gateway);

    // With no Assimilator seen, the Dragoon's gas comes from one assumed no earlier than 2500:
    // done 671 frames later, its three workers there 24 frames after that, then 0.213 gas a frame.
    const int firstGasFrame = 2500 + 671 + 24;
    const int dragoonByGas = firstGasFrame - 1 + int(std::ceil(UT::Protoss_Dragoon.gasPrice() / 0.213));
    struct Case
    {
        int coreStart, expected;
    } cases[] = {
        {1800, dragoonByGas},                                                       // the gas decides
        {4500, 4500 + buildTime(UT::Protoss_Cybernetics_Core)},                     // the Core decides
    };
    int id = 2;
    for (const Case &c : cases)
    {
        OpponentEconomicModel::initialize();
        model.saturationTarget = saturation;
        observe(1, UT::Protoss_Gateway, 1700, true, 1800);
        observe(id++, UT::Protoss_Cybernetics_Core, c.coreStart, true, c.coreStart + 10);
        EXPECT_EQ(OpponentEconomicModel::earliestStartFrame(UT::Protoss_Dragoon), c.expected) << c.coreStart;
    }

    // The first Zealot can start once the Gateway is done and the bank holds its price from then on.
    const int zealot = OpponentEconomicModel::earliestStartFrame(UT::Protoss_Zealot);
    EXPECT_GE(zealot, gatewayDone);
    for (int frame = zealot; frame < horizon; ++frame) ASSERT_GE(model.timelines.minerals.at(frame), 100) << frame;
    if (zealot > gatewayDone) { EXPECT_LT(model.timelines.minerals.at(zealot - 1), 100); }
    currentFrame = zealot - 1;
    EXPECT_EQ(OpponentEconomicModel::unitCountRange(UT::Protoss_Zealot), std::make_pair(0, 0));
    // One Gateway trains one Zealot at a time, and a second Gateway would not be done yet.
    currentFrame = zealot;
    EXPECT_EQ(OpponentEconomicModel::unitCountRange(UT::Protoss_Zealot), std::make_pair(0, 1));
}

// The earliest start of a type is the first frame the model allows the enemy one; from then on
// the count allows at least one, also while a producer bought with the banks' money would not be
// done yet.
TEST_F(EcoModelTest, FromItsEarliestStartTheCountAllowsOneOfAType)
{
    struct Case
    {
        const char *what;
        BWAPI::UnitType type;
        std::vector<std::pair<BWAPI::UnitType, int>> seen; // seen complete, with the estimated start
    } cases[] = {
        {"nothing seen", UT::Protoss_Zealot, {}},
        {"a Forge bought early", UT::Protoss_Zealot, {{UT::Protoss_Forge, 1400}}},
        {"a Core without its Gateway", UT::Protoss_Dragoon, {{UT::Protoss_Cybernetics_Core, 2600}}},
        {"nothing seen, Dark Templar", UT::Protoss_Dark_Templar, {}},
    };
    for (const Case &c : cases)
    {
        currentFrame = 0;
        OpponentEconomicModel::initialize();
        model.saturationTarget = saturation;
        int id = 1;
        for (const auto &[type, start] : c.seen) observe(id++, type, start, false, start + buildTime(type));
        updateAt(currentFrame);
        ASSERT_TRUE(OpponentEconomicModel::isActive()) << c.what;
        const int earliest = OpponentEconomicModel::earliestStartFrame(c.type);
        ASSERT_LT(earliest, OpponentEconomicModel::lastUsefulFrame) << c.what;
        const int producerDone = earliest + buildTime(c.type.whatBuilds().first);
        for (const int frame : {earliest - 1, earliest, earliest + 1, (earliest + producerDone) / 2, producerDone - 1})
        {
            // Frames before the last sighting are past.
            if (frame < currentFrame || frame >= OpponentEconomicModel::lastUsefulFrame) continue;
            currentFrame = frame;
            const auto [least, most] = OpponentEconomicModel::unitCountRange(c.type);
            EXPECT_EQ(least, 0) << c.what << " at " << frame;
            if (frame < earliest) { EXPECT_EQ(most, 0) << c.what << " at " << frame; }
            else { EXPECT_GE(most, 1) << c.what << " at " << frame; }
        }
    }
}

// Two Gateways seen under construction from 1824 and 2014 can each start a Zealot once done. After
// the first Zealot the standard opening's Probes leave too little supply for a second one until its
// next Pylon, which the count moves earlier: the banks hold that Pylon from its present start on,
// so the move pays for it only before that start, and the second Gateway's Zealot is allowed as
// soon as the Gateway is done.
TEST_F(EcoModelTest, AZealotWaitingForSupplyGetsItsPylonMovedEarlier)
{
    observe(1, UT::Protoss_Gateway, 1824, true, 1830);
    observe(2, UT::Protoss_Gateway, 2014, true, 2020);
    const int firstDone = 1824 + buildTime(UT::Protoss_Gateway), secondDone = 2014 + buildTime(UT::Protoss_Gateway);
    ASSERT_TRUE(OpponentEconomicModel::isActive());
    // The second Zealot does need a Pylon the simulated opening has not built by then.
    ASSERT_LT(model.timelines.supply.at(secondDone), 2 * UT::Protoss_Zealot.supplyRequired());
    const struct
    {
        int frame, most;
    } cases[] = {{firstDone - 1, 0}, {firstDone, 1}, {secondDone - 1, 1}, {secondDone, 2}, {3000, 2}};
    for (const auto &c : cases)
    {
        currentFrame = c.frame;
        EXPECT_EQ(OpponentEconomicModel::unitCountRange(UT::Protoss_Zealot), std::make_pair(0, c.most)) << c.frame;
    }
}

TEST_F(EcoModelTest, CountRangeIsCachedPerFrameUntilTheNextRebuild)
{
    observe(1, UT::Protoss_Gateway, 1500, true, 1600);
    observe(2, UT::Protoss_Zealot, 3200, false, 3900);
    currentFrame = 4000;
    const auto first = OpponentEconomicModel::unitCountRange(UT::Protoss_Zealot);
    EXPECT_EQ(first.first, 1);
    EXPECT_GE(first.second, 1);
    EXPECT_EQ(OpponentEconomicModel::unitCountRange(UT::Protoss_Zealot), first);
    ASSERT_EQ(model.countCache.size(), 1u);
    observe(3, UT::Protoss_Zealot, 3300, false, 4000);
    EXPECT_TRUE(model.countCache.empty());
    EXPECT_EQ(OpponentEconomicModel::unitCountRange(UT::Protoss_Zealot).first, 2);
}

TEST_F(EcoModelTest, AZealotBeforeThePresetEarliestStartKeepsItsStart)
{
    observe(1, UT::Protoss_Zealot, 1800, false, 2600);
    EXPECT_EQ(observed(1).earliestStart, 2596);
    EXPECT_EQ(observed(1).scheduledStart, 1800);
    const auto gateways = inferred(UT::Protoss_Gateway);
    ASSERT_EQ(gateways.size(), 1u);
    EXPECT_EQ(gateways[0]->startFrame, 1800 - buildTime(UT::Protoss_Gateway));
}

TEST_F(EcoModelTest, ZealotsOneGatewayCannotHaveMadeGetMoreGateways)
{
    struct Case
    {
        std::vector<int> zealotStarts;
    } cases[] = {{{3000, 3100}}, {{3000, 3000, 3000}}};
    for (const Case &c : cases)
    {
        OpponentEconomicModel::initialize();
        model.saturationTarget = saturation;
        observe(1, UT::Protoss_Gateway, 1000, true, 1100);
        int id = 2;
        for (int start : c.zealotStarts) observe(id++, UT::Protoss_Zealot, start, false, 3800);
        ASSERT_TRUE(OpponentEconomicModel::isActive());
        const auto &gateways = model.producersByType[UT::Protoss_Gateway];
        const int latest = c.zealotStarts.back() - buildTime(UT::Protoss_Gateway);
        for (const auto &g : gateways)
        {
            if (g->unitId == 0) { EXPECT_LE(g->startFrame, latest) << "an inferred Gateway is done by the Zealot's start"; }
        }
        EXPECT_LE(gateways.size(), c.zealotStarts.size());
        // As many Gateways as Zealots: every Zealot found one free by its own start.
        if (gateways.size() == c.zealotStarts.size())
        {
            for (const auto &g : gateways) EXPECT_TRUE(g->placed);
        }
    }
}

// Purchases seen beyond what the simulated income pays for prove a faster income: the bank is
// raised to nothing where they overdraw it, never left owing. Spent at the end of the horizon, it
// cannot pay for a Nexus within it.
TEST_F(EcoModelTest, NexusNeverAffordableWhenTheBankIsSpent)
{
    observe(1, UT::Protoss_Forge, 2000, true, 2100);
    for (int id = 2; id < 140; ++id) OpponentEconomicModel::observeUnit(id, 19800, UT::Protoss_Photon_Cannon, true);
    updateAt(4100);
    ASSERT_TRUE(OpponentEconomicModel::isActive());
    EXPECT_EQ(model.timelines.minerals.at(19800), 0);
    EXPECT_EQ(model.timelines.minerals.firstBelow(0, horizon - 1, 0), horizon) << "nowhere below nothing";
    ASSERT_LT(model.timelines.minerals.at(horizon - 1), 400);
    EXPECT_EQ(OpponentEconomicModel::earliestStartFrame(UT::Protoss_Nexus), horizon);
}

// Seeing more of the enemy never makes the model allow fewer of a type than it saw: an Assimilator,
// Gateway and Cybernetics Core bought earlier than the simulated income pays for still leave room
// for the Zealot seen after them, and for the ones it did not see.
TEST_F(EcoModelTest, PurchasesBeyondTheSimulatedIncomeLeaveNoDebt)
{
    updateAt(0);
    const auto before = snapshot();
    observe(1, UT::Protoss_Gateway, 1300, true, 1400);
    observe(2, UT::Protoss_Assimilator, 1400, true, 1500);
    observe(3, UT::Protoss_Cybernetics_Core, 2300, true, 2400);
    ASSERT_TRUE(OpponentEconomicModel::isActive());
    EXPECT_LT(before->minerals.at(1300), UT::Protoss_Gateway.mineralPrice() + 8) << "the purchase overdraws the simulated bank";
    EXPECT_EQ(model.timelines.minerals.firstBelow(0, horizon - 1, 0), horizon);
    EXPECT_EQ(model.timelines.minerals.at(1299), before->minerals.at(1299)) << "nothing changes before the first purchase";

    observe(4, UT::Protoss_Zealot, 2500, false, 3200);
    currentFrame = 3200;
    const auto [least, most] = OpponentEconomicModel::unitCountRange(UT::Protoss_Zealot);
    EXPECT_EQ(least, 1);
    EXPECT_GE(most, 1);
}

TEST_F(EcoModelTest, UpgradesAndResearchesProveTheirBuildings)
{
    // A tech reported by the player tracker.
    currentFrame = 7000;
    Players::setResearched(game->playerView(0, 1), BWAPI::TechTypes::Psionic_Storm);
    ASSERT_EQ(OpponentEconomicModel::researchEvents.size(), 1u);
    EXPECT_EQ(OpponentEconomicModel::researchEvents[0].startFrame, 7000 - BWAPI::TechTypes::Psionic_Storm.researchTime());
    updateAt(7000);
    const auto archives = inferred(UT::Protoss_Templar_Archives);
    ASSERT_EQ(archives.size(), 1u);
    EXPECT_EQ(archives[0]->startFrame, 7000 - BWAPI::TechTypes::Psionic_Storm.researchTime() - buildTime(UT::Protoss_Templar_Archives));

    // An upgrade level the enemy shows is polled.
    game->player(1).upgradeLevels[BWAPI::UpgradeTypes::Singularity_Charge] = 1;
    updateAt(7200);
    ASSERT_EQ(OpponentEconomicModel::researchEvents.size(), 2u);
    const int start = 7200 - BWAPI::UpgradeTypes::Singularity_Charge.upgradeTime(1);
    EXPECT_EQ(OpponentEconomicModel::researchEvents[1].startFrame, start);
    const auto cores = inferred(UT::Protoss_Cybernetics_Core);
    ASSERT_EQ(cores.size(), 1u);
    EXPECT_LE(cores[0]->startFrame, start - buildTime(UT::Protoss_Cybernetics_Core));
    updateAt(7300);
    EXPECT_EQ(OpponentEconomicModel::researchEvents.size(), 2u) << "a level is reported once";
}

TEST_F(EcoModelTest, SwitchesOffForGoodAtTheEndOfTheEarlyGame)
{
    observe(1, UT::Protoss_Gateway, 1700, true, 1800);
    updateAt(14999);
    EXPECT_TRUE(OpponentEconomicModel::isActive());
    updateAt(15000);
    EXPECT_FALSE(OpponentEconomicModel::isActive());
    EXPECT_EQ(OpponentEconomicModel::earliestStartFrame(UT::Protoss_Zealot), 0);
}

TEST_F(EcoModelTest, ASecondCompletedNexusSwitchesTheModelOff)
{
    game->revealAll(0);
    std::vector<std::shared_ptr<UnitImpl>> nexuses;
    for (const BWAPI::TilePosition tile : {BWAPI::TilePosition(56, 56), BWAPI::TilePosition(30, 30)})
    {
        game->createBuilding(1, UT::Protoss_Nexus, tile);
        game->refresh();
    }
    for (const BWAPI::Unit u : game->view(0)->enemy()->getUnits())
    {
        auto record = std::make_shared<UnitImpl>(u);
        record->initialize();
        Units::enemyUnitsByType[UT::Protoss_Nexus].insert(record);
        nexuses.push_back(record);
    }
    ASSERT_EQ(nexuses.size(), 2u);
    nexuses[1]->completed = false;
    updateAt(8999);
    EXPECT_TRUE(OpponentEconomicModel::isActive());
    nexuses[1]->completed = true;
    updateAt(9000);
    EXPECT_FALSE(OpponentEconomicModel::isActive());
    nexuses[1]->completed = false;
    updateAt(9001);
    EXPECT_FALSE(OpponentEconomicModel::isActive());
}

TEST_F(TerranEcoModelTest, InactiveFromTheStartAgainstTerran)
{
    EXPECT_FALSE(OpponentEconomicModel::isActive());
    observe(1, UT::Terran_Barracks, 1500, true, 1600);
    EXPECT_TRUE(model.observed.empty());
    currentFrame = 5000;
    EXPECT_EQ(OpponentEconomicModel::unitCountRange(UT::Protoss_Zealot), std::make_pair(0, 0));
    EXPECT_FALSE(OpponentEconomicModel::hasUnitType(UT::Terran_Barracks));
    EXPECT_EQ(OpponentEconomicModel::earliestStartFrame(UT::Protoss_Nexus), 0);
    Players::setResearched(game->playerView(0, 1), BWAPI::TechTypes::Stim_Packs);
    EXPECT_TRUE(OpponentEconomicModel::researchEvents.empty());
}
