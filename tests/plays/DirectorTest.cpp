// The director's frame: dead units, the plays' update, releases, transitions and completions in
// vector order, and the production goals in key order.
#include "SquadTestSupport.h"
#include "TestPlays.h"

#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "placement/BuildingPlacement.h"
#include "plays/Director.h"
#include "plays/EjectEnemyScout.h"
#include "plays/MainArmyPlay.h"
#include "shell/FrameCounter.h"
#include "strategy/Opponent.h"
#include "strategy/PvP.h"
#include "strategy/PvT.h"
#include "strategy/PvU.h"
#include "strategy/PvZ.h"

#include <BWAPI/Game.h>

using namespace BWAPI;

namespace
{
    // Drives the director's frame with scripted plays and a scripted engine that log the calls
    // made on them, so a test can compare the order of steps as well as the resulting plays and
    // unit owners. SetUp swaps the engine factory before it calls initialize, because initialize
    // is what calls the factory. The later fixtures use the real factory and check which matchup
    // engine it makes and what becomes of the plays when a random race is revealed. The director's
    // state is static, so whatever a test leaves there outlives it.
    class DirectorFrame : public SquadHostTest
    {
    protected:
        void SetUp() override
        {
            SquadHostTest::SetUp();
            playLog().clear();
            Opponent::enemyRaceUnknown = false;
            defaultEngine = Director::createEngineForRace;
            // The lambda holds this fixture's address, so it must not stay in the static factory
            // after the test. The caller owns the engine; the fixture's plain pointer is good only
            // until the director replaces that engine.
            Director::createEngineForRace = [this](Race race) -> std::unique_ptr<StrategyEngine> {
                racesAsked.push_back(race);
                auto made = std::make_unique<TestEngine>();
                engine = made.get();
                return made;
            };
            Director::initialize();
        }
        // With a factory that returns nothing, initialize drops the TestEngine while the fixture
        // still lives. Putting the saved factory back first would make initialize build a real
        // engine here instead.
        void TearDown() override
        {
            Director::createEngineForRace = [](Race) { return std::unique_ptr<StrategyEngine>(); };
            Director::initialize();
            Director::createEngineForRace = defaultEngine;
            SquadHostTest::TearDown();
        }

        std::shared_ptr<TestPlay> addPlay(const std::string &label)
        {
            auto play = std::make_shared<TestPlay>(label);
            Director::plays.push_back(play);
            return play;
        }
        // Enters the zealot both in the director's unit map and in the play, since releases and
        // transitions have to change the two together.
        std::shared_ptr<MyUnitImpl> heldZealot(const std::shared_ptr<PlayItem> &play, Position at = Position(400, 400))
        {
            auto unit = mine(UnitTypes::Protoss_Zealot, at);
            Director::unitToPlay[unit] = play;
            play->addUnit(unit);
            return unit;
        }
        std::vector<std::string> labels() const
        {
            std::vector<std::string> result;
            for (const auto &p : Director::plays) result.push_back(p->label);
            return result;
        }

        TestEngine *engine = nullptr;
        std::vector<Race> racesAsked;
        std::function<std::unique_ptr<StrategyEngine>(Race)> defaultEngine;
    };

    // The director as a game starts it, with the engines it has.
    class DirectorEngines : public SquadHostTest
    {
    protected:
        void SetUp() override
        {
            SquadHostTest::SetUp();
            Opponent::enemyRaceUnknown = false;
        }
        void TearDown() override
        {
            Opponent::enemyRaceUnknown = false;
            Director::setStrategyEngine(nullptr);
            Director::plays.clear();
            Director::unitToPlay.clear();
            SquadHostTest::TearDown();
        }
    };
}

TEST_F(DirectorFrame, StartChoosesTheEngineByRaceAndRunsWithoutOne)
{
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(Director::strategyEngine(), engine);
    EXPECT_EQ(racesAsked, std::vector<Race>{Races::Zerg});
    EXPECT_EQ(playLog(), std::vector<std::string>{"engine.initialize start"});

    engine->rushing = true;
    EXPECT_TRUE(BuildingPlacement::isEnemyRushing());

    // No engine for the matchup: the frame runs the plays alone.
    Director::createEngineForRace = [](Race) { return std::unique_ptr<StrategyEngine>(); };
    // This drops the TestEngine, so the fixture's engine pointer must not be used from here on.
    Director::initialize();
    EXPECT_EQ(Director::strategyEngine(), nullptr);
    EXPECT_FALSE(BuildingPlacement::isEnemyRushing());
    addPlay("A")->goalsToAdd = {{20, UnitTypes::Protoss_Zealot}};
    Director::update();
    EXPECT_EQ(Director::productionGoals.size(), 1u);
}

// The enemy is Zerg from the start, so setting the flag by hand is enough for the next update to
// find a known race. It asks the factory a second time and clears the flag, but leaves the plays
// in the vector.
TEST_F(DirectorFrame, ALateRaceGetsANewEngineThatKeepsThePlays)
{
    addPlay("A");
    Opponent::enemyRaceUnknown = true;
    playLog().clear();
    Director::update();
    EXPECT_FALSE(Opponent::enemyRaceUnknown);
    EXPECT_EQ(racesAsked.size(), 2u);
    EXPECT_EQ(playLog().front(), "engine.initialize late");
    EXPECT_EQ(labels(), std::vector<std::string>{"A"});
}

// Three neighbouring plays change in one frame. Taken in order, P2 leaves index 2, P3 slides into
// it and is replaced there by T, then P4 leaves and the army ends at index 3. Stepping on after an
// erase would skip P3.
TEST_F(DirectorFrame, CompletedPlayLeavesAndLaterPlaysAreStillCarriedOut)
{
    const auto p0 = addPlay("P0"), p1 = addPlay("P1"), p2 = addPlay("P2"), p3 = addPlay("P3"), p4 = addPlay("P4");
    const auto army = std::make_shared<TestMainArmy>();
    Director::plays.push_back(army);
    const auto z2 = heldZealot(p2);
    const auto z3 = heldZealot(p3, Position(600, 400));
    const auto target = std::make_shared<TestPlay>("T");
    p2->completeNext = true;
    p3->transitionNext = target;
    p4->completeNext = true;

    Director::update();
    EXPECT_EQ(labels(), (std::vector<std::string>{"P0", "P1", "T", "Army"}));
    EXPECT_EQ(Director::unitToPlay.at(z3), target);  // moved with the transition
    EXPECT_EQ(Director::unitToPlay.at(z2), army);    // released, then a leftover for the main army
    EXPECT_FALSE(General::squads.count(p2->squad));
    EXPECT_FALSE(General::squads.count(p3->squad));
}

// The units leave From in three ways: z1 is given up by the play, the cannon is not given up but
// does not go along either, and z2 moves to the target. The two removeUnit entries match the two
// units left without a play.
TEST_F(DirectorFrame, TransitionReleasesRemovedUnitsThenMovesTheRestBeforeTheAssignment)
{
    const auto from = addPlay("From");
    const auto z1 = heldZealot(from);
    const auto z2 = heldZealot(from, Position(420, 400));
    const auto cannon = mine(UnitTypes::Protoss_Photon_Cannon, Position(300, 300));
    from->addUnit(cannon);
    Director::unitToPlay[cannon] = from;
    const auto target = std::make_shared<TestPlay>("T");
    // Not updated in the frame of its transition, so its requirement waits for the next frame.
    target->wanted = {UnitRequirement(1, UnitTypes::Protoss_Zealot, Position(400, 400), true)};
    from->toRemove = {z1};
    from->transitionNext = target;

    playLog().clear();
    Director::update();
    EXPECT_EQ(playLog(), (std::vector<std::string>{"From.update", "engine.updatePlays", "From.removeUnit",
                                                   "From.removeUnit", "T.onTransitionedTo"}));
    // z1 is now a free Zealot that would fit T's requirement, so its absence from the map shows
    // that T was not served this frame. No main army play is there to collect it either.
    EXPECT_EQ(Director::unitToPlay.count(z1), 0u);
    EXPECT_EQ(Director::unitToPlay.count(cannon), 0u);
    EXPECT_EQ(Director::unitToPlay.at(z2), target);
    EXPECT_EQ(target->squad->getUnitSet(), std::set<std::shared_ptr<MyUnitImpl>>{z2});
}

// A null gameUnit marks the record as dead. Its removeUnit must come before A.update, or the play
// would plan its frame with a unit that is gone.
TEST_F(DirectorFrame, DeadUnitsLeaveTheirPlayBeforeThePlaysUpdate)
{
    const auto play = addPlay("A");
    const auto zealot = heldZealot(play);
    zealot->gameUnit = nullptr;  // the registry removed the unit
    playLog().clear();
    Director::update();
    EXPECT_EQ(playLog(), (std::vector<std::string>{"A.removeUnit", "A.update", "engine.updatePlays"}));
    EXPECT_EQ(Director::unitToPlay.count(zealot), 0u);
    EXPECT_TRUE(play->squad->getUnits().empty());
}

// The first update leaves the zealot in the play. It is then put into removedUnits between two
// updates, and the entry must last until the next release step, which is why removeUnit follows
// both update calls in the log.
TEST_F(DirectorFrame, UnitsGivenUpAfterTheReleaseStepAreReleasedNextFrame)
{
    const auto play = addPlay("A");
    const auto zealot = heldZealot(play);
    Director::update();
    // Given up while adding goals, after this frame's release step.
    play->status.removedUnits.push_back(zealot);
    playLog().clear();
    Director::update();
    EXPECT_EQ(playLog(), (std::vector<std::string>{"A.update", "engine.updatePlays", "A.removeUnit"}));
    EXPECT_EQ(Director::unitToPlay.count(zealot), 0u);
}

// Lower keys come first, and equal keys keep the order in which they were added: the plays in
// vector order, then the engine. So 80 and 10 from A, 80 from B, and 60, 90 and 80 from the engine
// come out as 10, 60, 80 (A), 80 (B), 80 (engine), 90.
TEST_F(DirectorFrame, GoalsInKeyOrderPlaysBeforeTheEngine)
{
    addPlay("A")->goalsToAdd = {{80, UnitTypes::Protoss_Zealot}, {10, UnitTypes::Protoss_Probe}};
    addPlay("B")->goalsToAdd = {{80, UnitTypes::Protoss_Dragoon}};
    engine->goalsToAdd = {{60, UnitTypes::Protoss_Pylon}, {90, UnitTypes::Protoss_Gateway}, {80, UnitTypes::Protoss_Forge}};
    Director::update();
    std::vector<std::string> order;
    for (const auto &g : Director::productionGoals)
    {
        const auto &goal = std::get<UnitProductionGoal>(g);
        order.push_back(goal.label + ":" + goal.type.getName());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"A:Protoss_Probe", "SE:Protoss_Pylon", "A:Protoss_Zealot",
                                               "B:Protoss_Dragoon", "SE:Protoss_Forge", "SE:Protoss_Gateway"}));
    EXPECT_EQ(Director::mineralReservations, (MineralReservations{{100, 0}}));
}

// The stored answer stands while fewer than 120 frames have passed since the change: 5119 - 5000 =
// 119 still holds, 5120 - 5000 = 120 does not, and the answer is worked out from the plays again.
TEST_F(DirectorFrame, ContainmentHoldsForAHundredAndTwentyFrames)
{
    Director::enemyContained = true;
    Director::enemyContainedChangeFrame = 5000;
    currentFrame = 5119;
    EXPECT_TRUE(Director::isEnemyContained());
    currentFrame = 5120;
    EXPECT_FALSE(Director::isEnemyContained());  // no attack play
    Director::enemyContained = false;
    Director::enemyContainedChangeFrame = 0;
    currentFrame = 0;
}

TEST_F(DirectorFrame, WorkerScoutStatusNames)
{
    const std::vector<std::pair<int, std::string>> cases = {{0, "Unstarted"}, {3, "EnemyBaseScouted"},
                                                            {5, "ScoutingBlocked"}, {7, "ScoutingCompleted"},
                                                            {9, "Unknown"}, {-1, "Unknown"}};
    for (const auto &[value, name] : cases)
    {
        Director::workerScoutStatus = Director::WorkerScoutStatus(value);
        EXPECT_EQ(Director::workerScoutStatusName(), name) << value;
    }
    Director::workerScoutStatus = Director::WorkerScoutStatus::Unstarted;
}

// Proximity is one minus the vanguard cluster's share of the way to the enemy main, so 0.25 gives
// 0.75. With no main army or no cluster to measure, it falls back to 1.0, as if the army stood at
// home.
TEST_F(DirectorFrame, HomeProximityOfTheMainArmy)
{
    EXPECT_EQ(Director::mainArmyHomeProximity(), 1.0);  // no main army play
    const auto army = std::make_shared<TestMainArmy>();
    Director::plays.push_back(army);
    EXPECT_EQ(Director::mainArmyHomeProximity(), 1.0);  // no vanguard cluster
    army->squad->vanguardCluster = std::make_shared<UnitCluster>(mine(UnitTypes::Protoss_Zealot, Position(400, 400)));
    army->squad->vanguardCluster->percentToEnemyMain = 0.25;
    EXPECT_DOUBLE_EQ(Director::mainArmyHomeProximity(), 0.75);
    EXPECT_EQ(Director::getMainArmyPlay(Director::plays), army.get());

    // A mop-up hunts the enemy's last buildings: as far from home as the army gets.
    Director::plays.clear();
    // No vanguard cluster is set here, yet 0.0 is expected and not the 1.0 of an army without one,
    // so the kind of play has to be considered before the cluster.
    const auto mopUp = std::make_shared<MopUp>();
    Director::plays.push_back(mopUp);
    EXPECT_EQ(Director::mainArmyHomeProximity(), 0.0);
    EXPECT_FALSE(Director::isMainArmyRegroupingInMain());
    General::removeSquad(mopUp->getSquad());
}

TEST_F(DirectorFrame, AnAttackHoldingTheEnemyMainContainsItUntilAnEnemyFlyerShows)
{
    Base *enemyMain = Map::getPlayerBases(BroodwarPtr->enemy()).currentMain;
    ASSERT_NE(enemyMain, nullptr);
    const auto attack = std::make_shared<AttackEnemyBase>(enemyMain);
    Director::plays.push_back(attack);
    const auto zealot = mine(UnitTypes::Protoss_Zealot, enemyMain->centre - Position(160, 160));
    const auto cluster = std::make_shared<UnitCluster>(zealot);
    attack->getSquad()->vanguardCluster = cluster;
    attack->getSquad()->vanguardClusterDistance = 200;
    cluster->setActivity(UnitCluster::Activity::Attacking);
    theirs(UnitTypes::Zerg_Hatchery, enemyMain->centre);
    // Frame 200 is more than 120 past a change frame of 0, so no stored answer is in force. The
    // checks below share this frame but expect different answers, so asking must not itself start
    // the hold.
    currentFrame = 200;
    EXPECT_TRUE(Director::isEnemyContained());

    cluster->setActivity(UnitCluster::Activity::Regrouping);
    cluster->subActivity = UnitCluster::SubActivity::Flee;
    EXPECT_FALSE(Director::isEnemyContained());  // fleeing from the enemy
    cluster->setActivity(UnitCluster::Activity::Attacking);

    // An Overlord carries no weapon, so it is enough that the enemy has a flyer, not that it can
    // attack.
    theirs(UnitTypes::Zerg_Overlord, Position(1800, 200));
    EXPECT_FALSE(Director::isEnemyContained());
    currentFrame = 0;
    General::removeSquad(attack->getSquad());
}

// Each engine is a temporary that dies at the end of its statement, so the result of the cast may
// be compared with null but not kept.
TEST_F(DirectorEngines, EachRaceGetsItsMatchupEngineAndARandomRaceTheUnknownRaceEngine)
{
    EXPECT_NE(dynamic_cast<PvP *>(Director::createEngineForRace(Races::Protoss).get()), nullptr);
    EXPECT_NE(dynamic_cast<PvT *>(Director::createEngineForRace(Races::Terran).get()), nullptr);
    EXPECT_NE(dynamic_cast<PvZ *>(Director::createEngineForRace(Races::Zerg).get()), nullptr);
    EXPECT_NE(dynamic_cast<PvU *>(Director::createEngineForRace(Races::Random).get()), nullptr);
}

TEST_F(DirectorEngines, ARandomRaceThatShowsAsZergGetsTheZergEngineOverTheOpeningPlays)
{
    // The game starts against a random race: the unknown-race engine makes the opening.
    const auto byRace = Director::createEngineForRace;
    // Swapped only for the start. The real factory must be back before the update below, which
    // calls it again for the race that has become known.
    Director::createEngineForRace = [](Race) { return std::unique_ptr<StrategyEngine>(std::make_unique<PvU>()); };
    Director::initialize();
    Director::createEngineForRace = byRace;
    ASSERT_NE(dynamic_cast<const PvU *>(Director::strategyEngine()), nullptr);
    const auto opening = Director::plays;
    ASSERT_EQ(opening.size(), 3u);

    Opponent::enemyRaceUnknown = true;  // now Zerg shows
    Director::update();
    EXPECT_FALSE(Opponent::enemyRaceUnknown);
    ASSERT_NE(dynamic_cast<const PvZ *>(Director::strategyEngine()), nullptr);
    // The opening plays stay, with the Zerg engine's own two before the main army play.
    ASSERT_EQ(Director::plays.size(), 5u);
    // The two new plays take indexes 2 and 3 and push the last opening play from 2 to 4. Comparing
    // pointers shows that these are the same objects, not fresh plays of the same kind.
    EXPECT_EQ(Director::plays[0], opening[0]);
    EXPECT_EQ(Director::plays[1], opening[1]);
    EXPECT_EQ(Director::plays[4], opening[2]);
}

namespace
{
    class DirectorAgainstTerran : public DirectorEngines
    {
    protected:
        // Set in the constructor because GoogleTest runs it before SetUp, so the race is in place
        // when the fixture is set up.
        DirectorAgainstTerran() { enemyRace = Races::Terran; }
    };
}

TEST_F(DirectorAgainstTerran, ARandomRaceShowingAsTerranHandsThePlaysToThePvTEngine)
{
    Director::initialize();
    ASSERT_NE(dynamic_cast<const PvT *>(Director::strategyEngine()), nullptr);
    EXPECT_EQ(Director::plays.size(), 5u);

    // The game began against a random race: the unknown-race engine made its plays.
    Director::plays.clear();
    // Put in place by hand, since Director::initialize would choose by the known race and make a
    // PvT engine again.
    Director::setStrategyEngine(std::make_unique<PvU>());
    Director::strategyEngine()->initialize(Director::plays, false, "");
    const auto opening = Director::plays;
    ASSERT_EQ(opening.size(), 3u);

    Opponent::enemyRaceUnknown = true;
    Director::update();
    ASSERT_NE(dynamic_cast<const PvT *>(Director::strategyEngine()), nullptr);
    std::vector<std::string> labels;
    for (const auto &play : Director::plays) labels.push_back(play->label);
    // The Elevator went in too, but this map has no cliff to drop over: it ended in the same frame.
    EXPECT_EQ(labels, (std::vector<std::string>{"SaturateBases", "EarlyGameWorkerScout", "EjectEnemyScout", "DefendMyMain"}));
    EXPECT_EQ(Director::plays[0], opening[0]);
    EXPECT_EQ(Director::plays.back(), opening[2]) << "the main army play stays, last";
}

// The factory is swapped twice: first to start with PvU, then for a wrapper that ignores the race
// it is given and asks for Protoss. The wrapper holds its own copy of the real factory, so its
// call does not come back to itself.
TEST_F(DirectorEngines, ARandomRaceShowingAsProtossHandsTheGameToThePvPEngineWithThePlaysMadeSoFar)
{
    // The game starts against a random race: the unknown-race engine makes the opening.
    const auto defaultEngine = Director::createEngineForRace;
    Director::createEngineForRace = [](Race) { return std::unique_ptr<StrategyEngine>(std::make_unique<PvU>()); };
    Director::initialize();
    Director::createEngineForRace = defaultEngine;
    ASSERT_NE(dynamic_cast<const PvU *>(Director::strategyEngine()), nullptr);
    const auto opening = Director::plays;

    // The fixture's enemy is Zerg; the race the director reads is Protoss here.
    Director::createEngineForRace = [defaultEngine](Race) { return defaultEngine(Races::Protoss); };
    Opponent::enemyRaceUnknown = true;
    Director::update();
    Director::createEngineForRace = defaultEngine;

    const auto *engine = dynamic_cast<const PvP *>(Director::strategyEngine());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->matchup(), "PvP");
    for (const auto &play : opening)
        EXPECT_NE(std::find(Director::plays.begin(), Director::plays.end(), play), Director::plays.end()) << play->label;
    int chasers = 0;
    // The cast gives null for other kinds of play, so this adds one for each EjectEnemyScout. The
    // handover must not leave two of them.
    for (const auto &play : Director::plays) chasers += dynamic_cast<const EjectEnemyScout *>(play.get()) != nullptr;
    EXPECT_EQ(chasers, 1);
}
