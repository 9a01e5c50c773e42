// The Zerg matchup engine: its opening plays, our-strategy moves, and the production rules that
// count units (Corsairs against Overlords and Mutalisks, Zealots against Zerglings).
#include "SquadTestSupport.h"

#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "placement/BuildingPlacement.h"
#include "placement/WallLayout.h"
#include "plays/Corsairs.h"
#include "plays/DefendMyMain.h"
#include "plays/Director.h"
#include "plays/EarlyGameWorkerScout.h"
#include "plays/EjectEnemyScout.h"
#include "plays/ForgeFastExpand.h"
#include "plays/SaturateBases.h"
#include "shell/Config.h"
#include "shell/FrameCounter.h"
#include "strategy/Opponent.h"
#include "strategy/PvZ.h"
#include "units/PlayerGrids.h"
#include "units/Players.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

using nlohmann::json;
using namespace BWAPI;
namespace UT = BWAPI::UnitTypes;

namespace
{
    // Runs one engine against hand-made plays and enemies. The history, game record, unit tables,
    // settings and wall are shared by the whole program, so what a test changes there has to be
    // put back for the next one.
    class ZergEngine : public SquadHostTest
    {
    protected:
        void SetUp() override
        {
            SquadHostTest::SetUp();
            Opponent::history.clear();
            Opponent::gameRecord = json{{"mapHash", "here"}};
            Units::enemyUnitTimings.clear();
            Units::enemyUnitsByType.clear();
            // A copy, because setWall writes straight into the shared layout; TearDown assigns it
            // back.
            savedWall = BuildingPlacement::getWall();
        }
        void TearDown() override
        {
            plays.clear();
            BuildingPlacement::getWall() = savedWall;
            Units::enemyUnitTimings.clear();
            Units::enemyUnitsByType.clear();
            Config::settings = Config::Settings{};
            Opponent::gameRecord = json::object();
            SquadHostTest::TearDown();
        }

        void setWall(bool valid)
        {
            WallLayout &wall = BuildingPlacement::getWall();
            // Only the forge tile tells a valid wall from an invalid one here. Gateway and pylon
            // get the same tiles in both cases.
            wall.forge = valid ? TilePosition(20, 20) : TilePositions::Invalid;
            wall.gateway = TilePosition(23, 20);
            wall.pylon = TilePosition(20, 23);
        }

        // Turns the play list into names in list order, so a test can compare both content and
        // order in one go. A play of another type becomes "?" and makes the comparison fail
        // instead of being skipped.
        std::vector<std::string> kinds() const
        {
            std::vector<std::string> out;
            for (const auto &play : plays)
            {
                if (dynamic_cast<SaturateBases *>(play.get())) out.push_back("SaturateBases");
                else if (dynamic_cast<EarlyGameWorkerScout *>(play.get())) out.push_back("EarlyGameWorkerScout");
                else if (dynamic_cast<EjectEnemyScout *>(play.get())) out.push_back("EjectEnemyScout");
                else if (dynamic_cast<Corsairs *>(play.get())) out.push_back("Corsairs");
                else if (dynamic_cast<ForgeFastExpand *>(play.get())) out.push_back("ForgeFastExpand");
                else if (dynamic_cast<DefendMyMain *>(play.get())) out.push_back("DefendMyMain");
                else out.push_back("?");
            }
            return out;
        }

        // A main army play holding `count` units of the type in production for it.
        void mainArmyOf(UnitType type, int count)
        {
            auto main = std::make_shared<DefendMyMain>();
            // The count is stored under the type's id, so an army of 20 needs no real units. Each
            // call adds a further play, which is why tests clear the list before they ask for
            // another size.
            main->earmarkedIncompleteUnits[type.getID()] = count;
            plays.push_back(main);
        }

        void enemies(UnitType type, int count)
        {
            // Every unit is created 20 pixels below the last and entered by hand in the table of
            // enemy units by type.
            for (int i = 0; i < count; ++i) Units::enemyUnitsByType[type].insert(theirs(type, Position(1400, 1000 + 20 * i)));
        }

        PvZ engine;
        StrategyEngine::Plays plays;
        WallLayout savedWall;
    };
}

TEST_F(ZergEngine, AForgeOpeningWithAWallExpandsBehindIt)
{
    setWall(true);
    engine.initialize(plays, false, "SairSpeedlot");
    // The order is part of the check: the forge expansion has to come last, behind the plays for
    // scouting and Corsairs.
    EXPECT_EQ(kinds(), (std::vector<std::string>{"SaturateBases", "EarlyGameWorkerScout", "EjectEnemyScout", "Corsairs", "ForgeFastExpand"}));
    EXPECT_EQ(engine.ourStrategyName(), "SairSpeedlot");
    EXPECT_EQ(Opponent::gameRecord["myStrategy"], json::parse(R"([[0,"SairSpeedlot"]])"));
    EXPECT_EQ(Opponent::gameRecord["enemyStrategy"], json::parse(R"([[0,"Unknown"]])"));
}

TEST_F(ZergEngine, WithoutAWallOrAForgeOpeningTheMainIsHeld)
{
    // Each row lacks one of the two conditions: first a forge opening without a valid wall, then a
    // valid wall without a forge opening. Both must end up as EarlyGameDefense with the main held.
    for (const auto &[opening, valid] : std::vector<std::pair<std::string, bool>>{{"FFEDragoons", false}, {"EarlyGameDefense", true}})
    {
        plays.clear();
        // A new engine for each row, so the strategy chosen in the first cannot carry over into
        // the second.
        PvZ fresh;
        setWall(valid);
        fresh.initialize(plays, false, opening);
        EXPECT_EQ(kinds().back(), "DefendMyMain") << opening;
        EXPECT_EQ(fresh.ourStrategyName(), "EarlyGameDefense") << opening;
    }
}

TEST_F(ZergEngine, ALateRaceResolutionKeepsTheForgeExpansionAndAddsItsPlaysBeforeIt)
{
    // These three stand for plays that were already running before the race was known. The second
    // initialize must keep them without doubling any, and put the two new ones directly before
    // ForgeFastExpand.
    plays.push_back(std::make_shared<SaturateBases>());
    plays.push_back(std::make_shared<EarlyGameWorkerScout>());
    plays.push_back(std::make_shared<ForgeFastExpand>());
    engine.initialize(plays, true, "");
    EXPECT_EQ(kinds(), (std::vector<std::string>{"SaturateBases", "EarlyGameWorkerScout", "EjectEnemyScout", "Corsairs", "ForgeFastExpand"}));
    EXPECT_EQ(engine.ourStrategyName(), "FFEDragoons");
}

TEST_F(ZergEngine, OurStrategyFromEarlyGameDefenseTable)
{
    struct Case
    {
        int newEnemy;
        int expected;
    };
    // One engine serves all rows, and each row is read as a move from EarlyGameDefense. A call
    // must therefore return its answer without leaving it behind in the engine. Unknown is the row
    // where nothing moves.
    const Case cases[] = {
        {PvZ::Unknown, PvZ::EarlyGameDefense},   {PvZ::ZerglingRush, PvZ::AntiAllIn},
        {PvZ::SunkenContain, PvZ::AntiSunkenContain}, {PvZ::PoolBeforeHatchery, PvZ::Defensive},
        {PvZ::HatcheryBeforePool, PvZ::Normal},  {PvZ::Lair, PvZ::MidGame},
        {PvZ::MutaRush, PvZ::MidGame},
    };
    // Values are compared by name, so a failure prints strategy names instead of bare numbers.
    for (const Case &c : cases)
        EXPECT_EQ(StrategyNames::name(StrategyNames::pvzOur, engine.updateOurStrategy(c.newEnemy, plays)),
                  StrategyNames::name(StrategyNames::pvzOur, c.expected))
            << StrategyNames::name(StrategyNames::pvzEnemy, c.newEnemy);
}

TEST_F(ZergEngine, ATurtleIsAFastExpansionUntilTheNaturalChangesHands)
{
    // The enemy's main merely lends its Base object to serve as our natural; the test needs a base
    // whose ownedSince it can set.
    Base *natural = Map::getPlayerBases(BroodwarPtr->enemy()).main;
    Map::getPlayerBases(BroodwarPtr->self()).natural = natural;
    // With -1 the natural has not changed hands and a Turtle is answered by expanding. Any later
    // answer in this test is given with ownedSince at 100.
    natural->ownedSince = -1;
    EXPECT_EQ(engine.updateOurStrategy(PvZ::Turtle, plays), PvZ::FastExpansion);
    natural->ownedSince = 100;
    // One completed Nexus at most: Normal; a second one: MidGame.
    EXPECT_EQ(engine.updateOurStrategy(PvZ::Turtle, plays), PvZ::Normal);
    // Runs until two completed Nexuses are counted, so it works whether or not the fixture already
    // supplied one. The index only moves each new Nexus 160 pixels along.
    for (int i = 0; Units::countCompleted(UT::Protoss_Nexus) < 2; ++i) mine(UT::Protoss_Nexus, Position(600 + 160 * i, 600));
    EXPECT_EQ(engine.updateOurStrategy(PvZ::Turtle, plays), PvZ::MidGame);
}

TEST_F(ZergEngine, AnAntiAllInArmyIsStrongEnoughByThresholdOrByZerglings)
{
    engine.ourStrategy = PvZ::AntiAllIn;
    engine.enemyStrategy = PvZ::ZerglingRush;
    // The frame is fixed because the second half of the test measures 240 frames back from it.
    currentFrame = 5000;
    // Nineteen Zealots are one short of the threshold of 20, so the strategy stays; the army of 20
    // further down meets it exactly.
    mainArmyOf(UT::Protoss_Zealot, 19);
    EXPECT_EQ(engine.updateOurStrategy(PvZ::ZerglingRush, plays), PvZ::AntiAllIn);  // 20 without range
    plays.clear();
    mainArmyOf(UT::Protoss_Zealot, 20);
    EXPECT_EQ(engine.updateOurStrategy(PvZ::ZerglingRush, plays), PvZ::Normal);

    // Out of the rush for 240 frames: Zerglings / 3 + 2.
    plays.clear();
    // With 12 Zerglings the sum is 12 / 3 + 2 = 6, which these six Zealots just reach, although
    // they are far below the threshold of 20.
    mainArmyOf(UT::Protoss_Zealot, 6);
    enemies(UT::Zerg_Zergling, 12);
    engine.enemyStrategy = PvZ::HydraBust;
    // 5000 - 4760 = 240 frames since the change is long enough for the Zergling rule. With 4761 it
    // is 239, and the same army is no longer strong enough.
    engine.enemyStrategyChangeFrame = 4760;
    EXPECT_EQ(engine.updateOurStrategy(PvZ::HydraBust, plays), PvZ::Normal);
    engine.enemyStrategyChangeFrame = 4761;
    EXPECT_EQ(engine.updateOurStrategy(PvZ::HydraBust, plays), PvZ::AntiAllIn);
}

TEST_F(ZergEngine, FFEDragoonsMovesToMidGameLate)
{
    engine.ourStrategy = PvZ::FFEDragoons;
    EXPECT_EQ(engine.updateOurStrategy(PvZ::Unknown, plays), PvZ::FFEDragoons);  // no main army play
    // The forge expansion counts as the main army play that was absent in the call above, so from
    // here on only the frame decides.
    plays.push_back(std::make_shared<ForgeFastExpand>());
    // Frame 12000 itself still belongs to FFEDragoons; the move comes one frame later.
    currentFrame = 12000;
    EXPECT_EQ(engine.updateOurStrategy(PvZ::Unknown, plays), PvZ::FFEDragoons);
    currentFrame = 12001;
    EXPECT_EQ(engine.updateOurStrategy(PvZ::Unknown, plays), PvZ::MidGame);
}

TEST_F(ZergEngine, CorsairsWantedTable)
{
    // With no enemy and no Corsair of ours the answer is the basic 7.
    EXPECT_EQ(PvZ::corsairsWanted(plays), 7);
    enemies(UT::Zerg_Mutalisk, 14);
    for (int i = 0; i < 3; ++i) mine(UT::Protoss_Corsair, Position(400 + 30 * i, 400));
    // The 14 Mutalisks raise the need above 7, and the 3 Corsairs we own come off it: 14 - 3 = 11.
    EXPECT_EQ(PvZ::corsairsWanted(plays), 11);
    Units::enemyUnitsByType.clear();
    // Four more make seven Corsairs. With the Mutalisks gone the need is back at 7, so 7 - 7
    // leaves none to build.
    for (int i = 0; i < 4; ++i) mine(UT::Protoss_Corsair, Position(400 + 30 * i, 450));
    EXPECT_EQ(PvZ::corsairsWanted(plays), 0);
}

TEST_F(ZergEngine, OverlordsUnderAntiAirAreNoReasonForCorsairs)
{
    RangeGrid &threat = Players::get(BroodwarPtr->enemy()).airThreat;
    // The helper below writes into the grid by index, so the test stops here if the grid was never
    // sized.
    ASSERT_GT(threat.width, 0);
    const auto overlordAt = [&](int i, bool covered) {
        const Position at(1000 + 64 * i, 1200);
        Units::enemyUnitsByType[UT::Zerg_Overlord].insert(theirs(UT::Zerg_Overlord, at));
        // The grid is stored column by column in cells of 8 pixels. For the first Overlord at
        // (1000, 1200) that is column 125, row 150, index 125 * height + 150. Overlords 64 pixels
        // apart land eight columns apart, so covering one does not cover its neighbour.
        threat.data[std::size_t((at.x / 8) * threat.height + at.y / 8)] = covered ? 1 : 0;
    };
    // Three covered against two in the open: the covered ones are the majority, and no Corsair is
    // wanted. One more in the open makes it even, which is enough to want the full 7 again.
    for (int i = 0; i < 3; ++i) overlordAt(i, true);
    for (int i = 3; i < 5; ++i) overlordAt(i, false);
    EXPECT_EQ(PvZ::corsairsWanted(plays), 0);
    overlordAt(5, false);  // 3 and 3
    EXPECT_EQ(PvZ::corsairsWanted(plays), 7);
    // The grid belongs to the enemy's player data and not to this fixture, so the marks are wiped
    // with the same index formula that set them.
    for (int i = 0; i < 6; ++i) threat.data[std::size_t(((1000 + 64 * i) / 8) * threat.height + 1200 / 8)] = 0;
}

TEST_F(ZergEngine, EarlyGameDefenseAsksForZealotsAndFFEDragoonsAddsNoTransitionsWhenOff)
{
    setWall(false);
    engine.initialize(plays, false, "EarlyGameDefense");
    PrioritizedProductionGoals goals;
    MineralReservations reservations;
    engine.updateProduction(plays, goals, reservations);
    // Goals are grouped under a priority number. The size is asserted because the next line reads
    // the first entry, and std::get throws if that entry is another kind of goal.
    ASSERT_EQ(goals[90].size(), 1u);
    const auto &goal = std::get<UnitProductionGoal>(goals[90][0]);
    EXPECT_EQ(goal.type, UT::Protoss_Zealot);
    EXPECT_EQ(goal.count, -1);
    EXPECT_EQ(goal.producerLimit, 2);

    // Both strategies are set directly, which skips the moves between them and tests the
    // production rules for just this pair.
    engine.ourStrategy = PvZ::FFEDragoons;
    engine.enemyStrategy = PvZ::MutaRush;
    // The Zealot goal of the first half must not be among the goals checked below.
    goals.clear();
    engine.updateProduction(plays, goals, reservations);
    // Goals under every priority are searched, since a transition could be filed under any of
    // them. Entries that are not unit goals are passed over.
    for (const auto &[key, list] : goals)
        for (const auto &g : list)
            if (const auto *unit = std::get_if<UnitProductionGoal>(&g))
            {
                EXPECT_NE(unit->type, UT::Protoss_Corsair) << key;
                EXPECT_NE(unit->label, "SE-defcan") << key;
            }
}
