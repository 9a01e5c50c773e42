// The PvT engine: its opening plays, the take-over of a forge expansion, our strategy's moves and
// the goals of each strategy.
#include "GoalMapText.h"
#include "PlayManagementSupport.h"

#include "economy/Builder.h"
#include "economy/Workers.h"
#include "placement/BuildingPlacement.h"
#include "plays/DefendMyMain.h"
#include "plays/Director.h"
#include "plays/EarlyGameWorkerScout.h"
#include "plays/EjectEnemyScout.h"
#include "plays/Elevator.h"
#include "plays/ForgeFastExpand.h"
#include "plays/MainArmyPlay.h"
#include "plays/SaturateBases.h"
#include "strategy/Opponent.h"
#include "strategy/PvT.h"

#include <host/HostGame.h>

#include <algorithm>

using namespace BWAPI;
namespace UT = BWAPI::UnitTypes;
using nlohmann::json;

namespace
{
    // Tests call the engine's steps directly, without playing frames, and set what those steps
    // read by hand: the strategies on the engine, the play list, and the global unit tables, game
    // record and worker count. gtest builds a new fixture for each test, so engine and plays start
    // fresh, while the globals have to be cleared in SetUp and TearDown.
    class PvTEngine : public PlayManagementTest
    {
    protected:
        PvTEngine() { enemyRace = Races::Terran; }
        void SetUp() override
        {
            PlayManagementTest::SetUp();
            PvT::resetRecognizerForTests();
            // Past games are forgotten, so that no earlier result can sway the engine's choices.
            Opponent::history.clear();
            Opponent::gameRecord = json{{"mapHash", "here"}};
            Units::enemyUnitTimings.clear();
            Units::enemyUnitsByType.clear();
        }
        void TearDown() override
        {
            // The plays go first, while the game they may refer to still exists.
            plays.clear();
            Units::enemyUnitTimings.clear();
            Units::enemyUnitsByType.clear();
            Opponent::gameRecord = json::object();
            // The tank test raises this shared count; without the reset later tests would see its
            // 60 workers.
            Workers::mineralWorkerCount = 0;
            PlayManagementTest::TearDown();
        }

        // Names the plays in list order, so comparing the result checks order as well as content.
        // The first matching cast wins, so a class derived from one in the chain must be tested
        // before its parent. An unexpected play appears as "?" and fails the comparison instead of
        // going missing.
        std::vector<std::string> kinds() const
        {
            std::vector<std::string> names;
            for (const auto &play : plays)
            {
                const PlayItem *p = play.get();
                if (dynamic_cast<const SaturateBases *>(p)) names.push_back("SaturateBases");
                else if (dynamic_cast<const EarlyGameWorkerScout *>(p)) names.push_back("EarlyGameWorkerScout");
                else if (dynamic_cast<const EjectEnemyScout *>(p)) names.push_back("EjectEnemyScout");
                else if (dynamic_cast<const Elevator *>(p)) names.push_back("Elevator");
                else if (dynamic_cast<const ForgeFastExpand *>(p)) names.push_back("ForgeFastExpand");
                else if (dynamic_cast<const DefendMyMain *>(p)) names.push_back("DefendMyMain");
                else names.push_back("?");
            }
            return names;
        }

        // Our completed Nexus, brought up to `count`.
        void completedNexus(int count)
        {
            // Starts from the number already completed, so calling it again with the same or a
            // smaller count adds nothing. Each Nexus stands five tiles right of the last; (64, 48)
            // is half of its 4 by 3 tiles, since units are placed by their centre.
            for (int i = Units::countCompleted(UT::Protoss_Nexus); i < count; ++i)
                mine(UT::Protoss_Nexus, Position(TilePosition(bottomLeft)) + Position(64 + 160 * i, 48));
        }
        void singularityCharge() { game->player(0).upgradeLevels[UpgradeTypes::Singularity_Charge] = 1; }
        // Units of the type counted in the main army, as if in production for it.
        void mainArmyHas(UnitType type, int count) { Director::getMainArmyPlay(plays)->earmarkedIncompleteUnits[type.getID()] = count; }
        // Goals and reservations are new on every call, so the result holds one round of
        // production only. The play list is the shared one, and changes the engine makes to it
        // last into the next call.
        std::vector<std::string> production()
        {
            PrioritizedProductionGoals goals;
            MineralReservations reservations;
            engine.updateProduction(plays, goals, reservations);
            return goalMapText(goals);
        }
        // Compares the whole line, priority and counts included. An EXPECT_FALSE therefore also
        // passes on a misspelt line, so a line checked for absence should be checked for presence
        // somewhere too.
        static bool has(const std::vector<std::string> &lines, const std::string &line)
        {
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        }
        // The main's static-defence record: the one placement planned, else one laid out here.
        static BaseStaticDefenseLocations staticDefence(Base *main)
        {
            // Two cannon spots are needed by the test that builds two. The layout made here has
            // its Pylon five tiles below the depot's corner, the cannons two and four tiles to its
            // right, and no second Pylon.
            if (BuildingPlacement::getBaseStaticDefenseLocations(main).cannons.size() < 2)
                BuildingPlacement::addBaseStaticDefense(main, BaseStaticDefenseLocations{main->depotTile + TilePosition(0, 5),
                                                                                          {main->depotTile + TilePosition(2, 5),
                                                                                           main->depotTile + TilePosition(4, 5)},
                                                                                          TilePositions::Invalid});
            // Read back from the placement code, so the test works with the same tiles the engine
            // will find.
            return BuildingPlacement::getBaseStaticDefenseLocations(main);
        }
        static std::string our(int value) { return StrategyNames::name(StrategyNames::pvtOur, value); }

        PvT engine;
        StrategyEngine::Plays plays;
    };
}

TEST_F(PvTEngine, AFreshGameOpensWithItsFivePlaysAndRecordsTheStart)
{
    // The frame is written into the record: the entries expected below are pairs of frame and
    // name, starting at 0.
    currentFrame = 0;
    engine.initialize(plays, false, "");
    EXPECT_EQ(kinds(), (std::vector<std::string>{"SaturateBases", "EarlyGameWorkerScout", "EjectEnemyScout", "Elevator", "DefendMyMain"}));
    EXPECT_EQ(engine.ourStrategy, PvT::EarlyGameDefense);
    EXPECT_EQ(Opponent::gameRecord["myStrategy"], json::parse(R"([[0,"EarlyGameDefense"]])"));
    EXPECT_EQ(Opponent::gameRecord["enemyStrategy"], json::parse(R"([[0,"Unknown"]])"));
    EXPECT_EQ(engine.matchup(), "PvT");
}

TEST_F(PvTEngine, TakingOverAForgeExpansionPlaysGoonsBehindIt)
{
    plays = {std::make_shared<SaturateBases>(), std::make_shared<EarlyGameWorkerScout>(), std::make_shared<ForgeFastExpand>()};
    engine.initialize(plays, true, "");
    // The three plays handed over stay in their order, and the two missing ones are put in before
    // the last. ForgeFastExpand is not joined by a DefendMyMain, as it already fills that place.
    EXPECT_EQ(kinds(), (std::vector<std::string>{"SaturateBases", "EarlyGameWorkerScout", "EjectEnemyScout", "Elevator", "ForgeFastExpand"}));
    EXPECT_EQ(engine.ourStrategy, PvT::ForgeExpandGoons);
    EXPECT_EQ(engine.ourStrategyName(), "ForgeExpandGoons");
}

TEST_F(PvTEngine, TakingOverTheZealotsKeepsEarlyGameDefense)
{
    plays = {std::make_shared<SaturateBases>(), std::make_shared<EarlyGameWorkerScout>(), std::make_shared<DefendMyMain>()};
    // The same call as for the forge expansion with only the last play different, so it is that
    // play which decides the strategy taken up.
    engine.initialize(plays, true, "");
    EXPECT_EQ(kinds(), (std::vector<std::string>{"SaturateBases", "EarlyGameWorkerScout", "EjectEnemyScout", "Elevator", "DefendMyMain"}));
    EXPECT_EQ(engine.ourStrategy, PvT::EarlyGameDefense);
}

TEST_F(PvTEngine, OurStrategyMovesOnInOneCall)
{
    struct Case
    {
        const char *name;
        int from;
        int newEnemy;
        int nexus;
        int to;
    };
    // One call may pass through several strategies. Two Factories lead from EarlyGameDefense to
    // Defensive on one Nexus; on two, the call ends in MidGame, which is also where the row
    // starting from Defensive ends with two bases.
    const Case cases[] = {
        {"bio in the mid game", PvT::EarlyGameDefense, PvT::MidGameBio, 1, PvT::MidGame},
        {"two Factories", PvT::EarlyGameDefense, PvT::TwoFactory, 1, PvT::Defensive},
        {"two Factories with two bases", PvT::EarlyGameDefense, PvT::TwoFactory, 2, PvT::MidGame},
        {"a wall-in is an ordinary opening", PvT::EarlyGameDefense, PvT::WallIn, 1, PvT::OurNormal},
        {"a Marine rush", PvT::EarlyGameDefense, PvT::MarineRush, 1, PvT::AntiMarineRush},
        {"a blocked scout counts as a rush", PvT::EarlyGameDefense, PvT::BlockScouting, 1, PvT::AntiMarineRush},
        {"nothing known yet", PvT::EarlyGameDefense, PvT::Unknown, 2, PvT::EarlyGameDefense},
        {"mech against a defence", PvT::Defensive, PvT::MidGameMech, 1, PvT::MidGame},
        {"a defence with two bases", PvT::Defensive, PvT::TwoFactory, 2, PvT::MidGame},
        {"a defence holding", PvT::Defensive, PvT::TwoFactory, 1, PvT::Defensive},
        {"the mid game is final", PvT::MidGame, PvT::MarineRush, 1, PvT::MidGame},
        {"a rush against an unready army", PvT::OurNormal, PvT::ProxyRush, 1, PvT::AntiMarineRush},
    };
    // With no units in this army and no range upgrade it is never ready for Marines, which the
    // rows ending in AntiMarineRush depend on.
    plays = {std::make_shared<DefendMyMain>()};
    // One Nexus first, then two: Nexus are never taken away here.
    for (int nexus : {1, 2})
    for (const Case &c : cases)
    {
        // Rows are sorted by Nexus count through the outer loop, because completedNexus can only
        // add: a one-base row run after a two-base row would be judged on two bases.
        if (c.nexus != nexus) continue;
        completedNexus(c.nexus);
        // Set for every row, so that no row depends on where the one before it ended.
        engine.ourStrategy = c.from;
        EXPECT_EQ(our(engine.updateOurStrategy(c.newEnemy, plays)), our(c.to)) << c.name;
    }
}

TEST_F(PvTEngine, AnArmyIsReadyForMarinesWithRangeAndSixUnits)
{
    plays = {std::make_shared<DefendMyMain>()};
    engine.ourStrategy = PvT::OurNormal;
    mainArmyHas(UT::Protoss_Dragoon, 6);
    EXPECT_EQ(engine.updateOurStrategy(PvT::MarineRush, plays), PvT::AntiMarineRush);  // no range yet
    singularityCharge();
    // The same six Dragoons, now with range: both conditions are needed.
    EXPECT_EQ(engine.updateOurStrategy(PvT::MarineRush, plays), PvT::OurNormal);
    // One short of six, with the upgrade still there, so the number alone makes the army unready.
    mainArmyHas(UT::Protoss_Dragoon, 5);
    EXPECT_EQ(engine.updateOurStrategy(PvT::MarineRush, plays), PvT::AntiMarineRush);
    // Ready again: AntiMarineRush goes back to Normal in the same call.
    engine.ourStrategy = PvT::AntiMarineRush;
    mainArmyHas(UT::Protoss_Dragoon, 6);
    EXPECT_EQ(engine.updateOurStrategy(PvT::MarineRush, plays), PvT::OurNormal);
}

TEST_F(PvTEngine, AForgeExpansionAgainstMarinesTurnsToCannonsOnlyBehindTheZealots)
{
    plays = {std::make_shared<DefendMyMain>()};
    engine.ourStrategy = PvT::ForgeExpandGoons;
    // The engine's stored enemy strategy and the new one passed in are separate inputs, and the
    // switch needs a rush in both.
    engine.enemyStrategy = PvT::MarineRush;
    EXPECT_EQ(engine.updateOurStrategy(PvT::MarineRush, plays), PvT::AntiMarineRush);
    engine.enemyStrategy = PvT::Normal;
    // The new strategy is a Marine rush but the stored one is still Normal, so the expansion
    // holds.
    EXPECT_EQ(engine.updateOurStrategy(PvT::MarineRush, plays), PvT::ForgeExpandGoons);
    plays.clear();
    engine.enemyStrategy = PvT::MarineRush;
    // Both inputs say Marine rush again, but there is no DefendMyMain in the list, so the strategy
    // stays as it is.
    EXPECT_EQ(engine.updateOurStrategy(PvT::MarineRush, plays), PvT::ForgeExpandGoons);
}

TEST_F(PvTEngine, TheArmyDefendsByStrategyAndGoesOutOnceGathered)
{
    plays = {std::make_shared<DefendMyMain>()};
    engine.ourStrategy = PvT::EarlyGameDefense;
    EXPECT_TRUE(engine.isDefensive(plays));
    engine.ourStrategy = PvT::ForgeExpandGoons;
    EXPECT_TRUE(engine.isDefensive(plays));
    singularityCharge();
    // The range upgrade alone releases this strategy's army; no Dragoon has been added.
    EXPECT_FALSE(engine.isDefensive(plays));
    // A defending army with no vanguard cluster of two stays home.
    engine.ourStrategy = PvT::OurNormal;
    // The upgrade is still in place, so range is not what decides here.
    EXPECT_TRUE(engine.isDefensive(plays));
    plays.clear();
    // An empty list, with no main army play to ask, counts as defensive too.
    EXPECT_TRUE(engine.isDefensive(plays));
}

TEST_F(PvTEngine, AntiMarineRushCannonsStandForTwoZealotsEach)
{
    Base *main = Map::getMyMain();
    ASSERT_NE(main, nullptr);
    const BaseStaticDefenseLocations spots = staticDefence(main);
    const TilePosition pylonTile = spots.pylon;
    const TilePosition first = spots.cannons[0];
    // The second cannon goes on the second Pylon's tile where the map's layout has one, otherwise
    // on the second cannon spot. The layout comes from the map, so both cases must work.
    const TilePosition second = spots.secondPylon != TilePositions::Invalid ? spots.secondPylon : spots.cannons[1];
    plays = {std::make_shared<DefendMyMain>()};
    engine.ourStrategy = PvT::AntiMarineRush;
    // Far enough back that the wait for new cannons after a change of enemy strategy is over.
    engine.enemyStrategyChangeFrame = 0;
    mainArmyHas(UT::Protoss_Dragoon, 2);

    // No Pylon yet: the Pylon first, and three Zealots wanted against two Dragoons.
    auto goals = production();
    EXPECT_TRUE(has(goals, "10 SE-antirush Protoss_Pylon 1/1"));
    EXPECT_TRUE(has(goals, "40 SE-antirush Protoss_Zealot -1/-1"));

    // A Pylon still building: no goal for its tile, no cannon either.
    auto pylon = mine(UT::Protoss_Pylon, Position(pylonTile) + Position(32, 32));
    // A building site on the tile keeps a second Pylon from being ordered there, but gives no
    // power yet, so a cannon cannot be asked for either.
    pylon->completed = false;
    goals = production();
    EXPECT_FALSE(has(goals, "10 SE-antirush Protoss_Pylon 1/1"));
    EXPECT_FALSE(has(goals, "10 SE-antirush Protoss_Photon_Cannon 1/1"));

    // One ready cannon: one Zealot missing.
    pylon->completed = true;
    mine(UT::Protoss_Photon_Cannon, Position(first) + Position(32, 32));
    goals = production();
    EXPECT_TRUE(has(goals, "10 SE-antirush Protoss_Photon_Cannon 1/1"));
    // Three Zealots are wanted against two Dragoons and a cannon stands for two, so 3 - 2 = 1 is
    // left.
    EXPECT_TRUE(has(goals, "40 SE-antirush Protoss_Zealot 1/-1"));
    PrioritizedProductionGoals unused;
    // Asked for no further cannons, the call simply reports how many are ready.
    EXPECT_EQ(PvT::mainBaseCannons(unused, 0), 1);

    // Two: none missing, Dragoons only.
    mine(UT::Protoss_Photon_Cannon, Position(second) + Position(32, 32));
    goals = production();
    // Two cannons stand for four Zealots, more than the three wanted. The shortfall is gone and
    // production turns to Dragoons.
    EXPECT_FALSE(has(goals, "40 SE-antirush Protoss_Zealot 1/-1"));
    EXPECT_TRUE(has(goals, "90 SE-antirush Protoss_Dragoon -1/-1"));
}

TEST_F(PvTEngine, NoNewCannonsRightAfterTheEnemyStrategyChanged)
{
    Base *main = Map::getMyMain();
    // Called only to make sure a layout exists. Without one, a missing Pylon goal would prove
    // nothing about the wait.
    staticDefence(main);
    plays = {std::make_shared<DefendMyMain>()};
    engine.ourStrategy = PvT::AntiMarineRush;
    engine.enemyStrategyChangeFrame = currentFrame - 100;
    EXPECT_FALSE(has(production(), "10 SE-antirush Protoss_Pylon 1/1"));
    // 100 frames after the change is too soon and 121 is late enough, with nothing else altered
    // between the two checks.
    engine.enemyStrategyChangeFrame = currentFrame - 121;
    EXPECT_TRUE(has(production(), "10 SE-antirush Protoss_Pylon 1/1"));
}

TEST_F(PvTEngine, AnObserverWhenTheEnemyCanHide)
{
    plays = {std::make_shared<DefendMyMain>()};
    engine.ourStrategy = PvT::OurNormal;
    // Runs production anew on each call and returns the first detection goal, or an empty string
    // if there is none. It gives back the whole line so that the priority can be compared.
    const auto detection = [&] {
        for (const std::string &line : production())
            if (line.find("SE-detection") != std::string::npos) return line;
        return std::string();
    };
    completedNexus(2);
    Units::enemyUnitTimings[UT::Terran_Vulture].push_back({9000, 9000});
    currentFrame = 10000;
    // A Vulture, which may lay mines, is already on record, but up to frame 10000 that does not
    // yet ask for an Observer.
    EXPECT_EQ(detection(), "");
    currentFrame = 10001;
    EXPECT_EQ(detection(), "80 SE-detection Protoss_Observer 1/1");
    Units::enemyUnitTimings[UT::Terran_Vulture_Spider_Mine].push_back({9500, 9500});
    // Still frame 10001: a mine actually seen moves the Observer from priority 80 to 50, and lower
    // numbers come first.
    EXPECT_EQ(detection(), "50 SE-detection Protoss_Observer 1/1");
}

TEST_F(PvTEngine, AControlTowerCallsForAnObserverOnOneBase)
{
    plays = {std::make_shared<DefendMyMain>()};
    engine.ourStrategy = PvT::OurNormal;
    currentFrame = 3000;
    // The case is about one base. With two Nexus other reasons for an Observer could apply and
    // hide what the Control Tower does.
    ASSERT_LT(Units::countCompleted(UT::Protoss_Nexus), 2);
    // Checked before the sighting, so that the goal found afterwards can only come from the
    // Control Tower.
    EXPECT_FALSE(has(production(), "50 SE-detection Protoss_Observer 1/1"));
    Units::enemyUnitTimings[UT::Terran_Control_Tower].push_back({2500, 2500});
    EXPECT_TRUE(has(production(), "50 SE-detection Protoss_Observer 1/1"));
}

TEST_F(PvTEngine, ZealotsAgainstMassedTanksButFewerWhenVulturesEscortThem)
{
    Workers::mineralWorkerCount = 60;
    PrioritizedProductionGoals goals;
    auto &byType = Units::enemyUnitsByType;
    // Put into the table of living units only, without a sighting, since the goals weigh what the
    // enemy has now.
    for (int i = 0; i < 3; ++i) byType[UT::Terran_Siege_Tank_Siege_Mode].insert(theirs(UT::Terran_Siege_Tank_Siege_Mode, Position(1500, 1500 + 40 * i)));
    for (int i = 0; i < 4; ++i) byType[UT::Terran_Vulture].insert(theirs(UT::Terran_Vulture, Position(1600, 1500 + 40 * i)));
    PvT::midGameArmyGoals(goals, 1, 4, 0);
    // want = min(2 x 3, 4) = 4, one Zealot in hand: three asked for, with the leg upgrade.
    const auto lines = goalMapText(goals);
    // The slash after the 3 pins the count exactly, while priority, label and the number behind
    // the slash are left open.
    const bool threeZealots = std::any_of(lines.begin(), lines.end(), [](const std::string &line) {
        return line.find("Protoss_Zealot 3/") != std::string::npos;
    });
    EXPECT_TRUE(threeZealots) << ::testing::PrintToString(lines);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string &line) { return line.find("Leg_Enhancements") != std::string::npos; }));
}

TEST_F(PvTEngine, AnOwnedNaturalIsLeftAloneAndEndsTheFastExpansion)
{
    Base *natural = baseAt(topRight);
    Map::getPlayerBases(BroodwarPtr->self()).natural = natural;
    plays = {std::make_shared<DefendMyMain>()};
    engine.ourStrategy = PvT::OurFastExpansion;
    // The natural is known but not yet owned, so the fast expansion goes on.
    EXPECT_EQ(engine.updateOurStrategy(PvT::FastExpansion, plays), PvT::OurFastExpansion);
    // Setting the frame of ownership is enough to make the base count as taken; no Nexus is built
    // here.
    natural->ownedSince = 4000;
    EXPECT_EQ(engine.updateOurStrategy(PvT::FastExpansion, plays), PvT::OurNormal);
    const std::size_t before = plays.size();
    PrioritizedProductionGoals goals;
    // This step can act in two ways, by a production goal or by a new play, so both lists are
    // checked for no change.
    engine.naturalExpansion(plays, goals);
    EXPECT_TRUE(goals.empty());
    EXPECT_EQ(plays.size(), before);
}

TEST_F(PvTEngine, TheNaturalIsTakenOnceTheMainArmyIsOut)
{
    Base *natural = baseAt(topRight);
    Map::getPlayerBases(BroodwarPtr->self()).natural = natural;
    engine.ourStrategy = PvT::MidGame;
    // Replaces the whole list, so the play passed in is the only one and serves as the main army.
    // Fresh goals on each call keep one answer from leaking into the next.
    const auto asksForNatural = [&](std::shared_ptr<PlayItem> mainArmy) {
        plays = {std::move(mainArmy)};
        PrioritizedProductionGoals goals;
        engine.naturalExpansion(plays, goals);
        const auto lines = goalMapText(goals);
        return std::any_of(lines.begin(), lines.end(), [](const std::string &line) { return line.find("SE-natural") != std::string::npos; });
    };
    EXPECT_FALSE(asksForNatural(std::make_shared<DefendMyMain>())) << "a defending army keeps us on one base";
    // The base given is only a target to build the play with. What counts is that the main army is
    // attacking instead of defending.
    EXPECT_TRUE(asksForNatural(std::make_shared<AttackEnemyBase>(natural)));
    // No enemy base known, the army hunts buildings: it is out all the same.
    EXPECT_TRUE(asksForNatural(std::make_shared<MopUp>()));
}
