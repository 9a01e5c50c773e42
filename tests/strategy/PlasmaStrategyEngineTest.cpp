// The egg-walled map's engine: its reading of the enemy, the main army's stance, its goals, and the
// director taking it from the map before any engine by race.
#include "PlasmaHostTest.h"

#include "combat/UnitSquad.h"
#include "economy/Builder.h"
#include "economy/Building.h"
#include "map/PlayerBases.h"
#include "plays/DefendMyMain.h"
#include "plays/Director.h"
#include "plays/EarlyGameWorkerScout.h"
#include "plays/MainArmyPlay.h"
#include "plays/SaturateBases.h"
#include "strategy/Opponent.h"
#include "strategy/PlasmaStrategyEngine.h"
#include "units/Units.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace BWAPI;
using EnemyStrategy = PlasmaStrategyEngine::EnemyStrategy;

namespace
{
    // A squad with nothing of its own beyond the inherited constructors, so HoldMain has a real
    // UnitSquad to hand out, and tests can add units to it and remove them.
    class HoldSquad : public UnitSquad
    {
    public:
        using UnitSquad::UnitSquad;
        virtual ~HoldSquad() = default;
    };

    // A defending main army play for the tests.
    class HoldMain : public MainArmyPlay
    {
    public:
        HoldMain() : MainArmyPlay("Hold"), squad(std::make_shared<HoldSquad>("Hold")) {}
        std::shared_ptr<UnitSquad> getSquad() const override { return squad; }
        bool isDefensive() const override { return true; }
        std::shared_ptr<UnitSquad> squad;
    };

    // What stands where and when, and what the engine makes of it on its next update.
    struct ReadingCase
    {
        // Also becomes the test's name in the instantiation below, so two rows must still differ
        // once punctuation and spaces have turned into underscores.
        const char *name;
        Race race;
        int frame;
        EnemyStrategy from;
        UnitType unit;          // None: nothing of theirs near us
        bool inOurMain;         // else in the middle room, beyond the eggs
        EnemyStrategy expected;
    };

    // Several rows sit at the limits. From Unknown with nothing seen, 6000 stays Unknown, while
    // 6001 gives Normal even with a Barracks in our main. From ProxyRush at 7000 the answer
    // depends on whether the Barracks still stands, and at 10000 it is Normal although it does.
    // The Zergling row shows that against Zerg a unit in our main is not read as a proxy.
    const ReadingCase readingCases[] = {
        {"Zerg: normal at once", Races::Zerg, 100, EnemyStrategy::Unknown, UnitTypes::Zerg_Zergling, true, EnemyStrategy::Normal},
        {"Barracks in our main", Races::Terran, 3000, EnemyStrategy::Unknown, UnitTypes::Terran_Barracks, true, EnemyStrategy::ProxyRush},
        {"Pylon counts", Races::Protoss, 3000, EnemyStrategy::Unknown, UnitTypes::Protoss_Pylon, true, EnemyStrategy::ProxyRush},
        {"Zealot counts", Races::Protoss, 3000, EnemyStrategy::Unknown, UnitTypes::Protoss_Zealot, true, EnemyStrategy::ProxyRush},
        {"a worker does not", Races::Terran, 3000, EnemyStrategy::Unknown, UnitTypes::Terran_SCV, true, EnemyStrategy::Unknown},
        {"a flyer does not", Races::Terran, 3000, EnemyStrategy::Unknown, UnitTypes::Terran_Wraith, true, EnemyStrategy::Unknown},
        {"a refinery does not", Races::Protoss, 3000, EnemyStrategy::Unknown, UnitTypes::Protoss_Assimilator, true, EnemyStrategy::Unknown},
        {"a depot does not", Races::Protoss, 3000, EnemyStrategy::Unknown, UnitTypes::Protoss_Nexus, true, EnemyStrategy::Unknown},
        {"beyond the eggs", Races::Terran, 3000, EnemyStrategy::Unknown, UnitTypes::Terran_Barracks, false, EnemyStrategy::Unknown},
        {"still unknown at 6000", Races::Terran, 6000, EnemyStrategy::Unknown, UnitTypes::None, true, EnemyStrategy::Unknown},
        {"normal after 6000", Races::Terran, 6001, EnemyStrategy::Unknown, UnitTypes::Terran_Barracks, true, EnemyStrategy::Normal},
        {"proxy gone at 7000", Races::Terran, 7000, EnemyStrategy::ProxyRush, UnitTypes::None, true, EnemyStrategy::Normal},
        {"proxy kept at 7000", Races::Terran, 7000, EnemyStrategy::ProxyRush, UnitTypes::Terran_Barracks, true, EnemyStrategy::ProxyRush},
        {"proxy ends at 10000", Races::Terran, 10000, EnemyStrategy::ProxyRush, UnitTypes::Terran_Barracks, true, EnemyStrategy::Normal},
        {"normal stays", Races::Terran, 3000, EnemyStrategy::Normal, UnitTypes::Terran_Barracks, true, EnemyStrategy::Normal},
    };

    // googletest sets the parameter before it constructs the fixture, so the constructor can
    // already pass the row's race to the host game.
    class PlasmaReading : public PlasmaHostTest, public ::testing::WithParamInterface<ReadingCase>
    {
    protected:
        PlasmaReading() : PlasmaHostTest(GetParam().race) {}
        void TearDown() override
        {
            Director::plays.clear();
            PlasmaHostTest::TearDown();
        }
    };
}

TEST_P(PlasmaReading, EnemyStrategy)
{
    const ReadingCase &c = GetParam();
    const Position spot = c.inOurMain ? Position(600, 2900) : centreOf(PlasmaMap::middleBase) + Position(0, 200);
    if (c.unit != UnitTypes::None) theirs(c.unit, spot);
    currentFrame = c.frame;

    PlasmaStrategyEngine engine;
    engine.enemyStrategy = c.from;
    // The defending play is the sole entry, so front() below is the main army play whose status
    // the engine may change.
    Director::Plays plays{std::make_shared<HoldMain>()};
    engine.updatePlays(plays);
    EXPECT_EQ(engine.enemyStrategy, c.expected);
    // Indexed by the enumerator's value, so the order must follow the enum: Unknown 0, ProxyRush
    // 1, Normal 2.
    const char *names[] = {"Unknown", "ProxyRush", "Normal"};
    EXPECT_EQ(engine.enemyStrategyName(), names[int(c.expected)]);
    // These two hold for each row, ProxyRush included: the engine reports its proxy reading
    // through enemyStrategy and its name, not through these calls.
    EXPECT_FALSE(engine.isEnemyRushing());
    EXPECT_FALSE(engine.isEnemyProxy());

    // Only Normal takes the army out; until then the defending play stays as it is.
    const bool attacks = plays.front()->status.transitionTo != nullptr;
    // The engine does not swap the play in the list; it leaves the replacement in transitionTo,
    // and a null there means the army keeps its play.
    EXPECT_EQ(attacks, c.expected == EnemyStrategy::Normal);
    if (attacks)
    {
        const auto *attack = dynamic_cast<AttackEnemyBase *>(plays.front()->status.transitionTo.get());
        ASSERT_NE(attack, nullptr);
        EXPECT_EQ(attack->base->depotTile, PlasmaMap::theirMain);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlasmaReading, ::testing::ValuesIn(readingCases),
                         [](const auto &info) {
                             // googletest accepts letters, digits and underscores in a parameter
                             // name, so "Zerg: normal at once" becomes Zerg__normal_at_once. The
                             // cast to unsigned char is needed because isalnum is undefined for
                             // negative char values.
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

namespace
{
    class PlasmaScout : public PlasmaHostTest
    {
    protected:
        PlasmaScout() : PlasmaHostTest(Races::Terran) {}
        void TearDown() override
        {
            Opponent::enemyRaceUnknown = false;
            PlasmaHostTest::TearDown();
        }
    };
}

// The worker scout is done once the enemy's main and its race are known, not before.
TEST_F(PlasmaScout, TheWorkerScoutEndsOnceTheEnemyIsKnown)
{
    ASSERT_NE(Map::getPlayerBases(BroodwarPtr->enemy()).main, nullptr);
    const auto scout = std::make_shared<EarlyGameWorkerScout>();
    Director::Plays plays{std::make_shared<SaturateBases>(), scout, std::make_shared<HoldMain>()};
    PlasmaStrategyEngine engine;
    Opponent::enemyRaceUnknown = true;
    engine.updatePlays(plays);
    EXPECT_FALSE(scout->status.complete) << "the race is not known";

    Opponent::enemyRaceUnknown = false;
    // Same engine and same plays as before, so the change of the flag alone must end the scout.
    // SaturateBases sits in the list to show that a play other than the scout is left running.
    engine.updatePlays(plays);
    EXPECT_TRUE(scout->status.complete);
    EXPECT_FALSE(plays.front()->status.complete);

    // A new scout is needed, as the first is already complete. The race stays known here, so the
    // missing main is what keeps this one going.
    const auto later = std::make_shared<EarlyGameWorkerScout>();
    Map::getPlayerBases(BroodwarPtr->enemy()).main = nullptr;
    Director::Plays unknownMain{later, std::make_shared<HoldMain>()};
    engine.updatePlays(unknownMain);
    EXPECT_FALSE(later->status.complete) << "the enemy main is not known";
}

namespace
{
    // key, label, type, count, producer limit; an upgrade goal has its upgrade's name after the
    // label and the type None.
    using Goal = std::tuple<int, std::string, UnitType, int, int>;

    // Flattens the goals in the order the map yields its keys and, within a key, in list order, so
    // comparing two results checks the order of the goals too. An upgrade goal becomes a row such
    // as {90, "SE Singularity_Charge", None, 1, 1}; a goal of another kind is left out.
    std::vector<Goal> unitGoals(const PrioritizedProductionGoals &goals)
    {
        std::vector<Goal> result;
        for (const auto &[key, list] : goals)
            for (const auto &goal : list)
                if (const auto *unit = std::get_if<UnitProductionGoal>(&goal))
                    result.emplace_back(key, unit->label, unit->type, unit->count, unit->producerLimit);
                else if (const auto *upgrade = std::get_if<UpgradeProductionGoal>(&goal))
                    result.emplace_back(key, upgrade->label + " " + upgrade->type.upgradeType.getName(), UnitTypes::None,
                                        upgrade->count, upgrade->producerLimit);
        return result;
    }

    class PlasmaProduction : public PlasmaHostTest
    {
    protected:
        PlasmaProduction() : PlasmaHostTest(Races::Terran) {}
        void SetUp() override
        {
            PlasmaHostTest::SetUp();
            army = std::make_shared<HoldMain>();
            plays = {army};
        }
        void TearDown() override
        {
            // pendingBuildings is static, so a Nexus left there would stop the natural's goal in a
            // later test.
            Builder::pendingBuildings.clear();
            PlasmaHostTest::TearDown();
        }

        // The main army with this many Zealots and Dragoons, one of each type earmarked in production:
        // we have one unit fewer of each type than the army counts.
        void armyOf(int zealots, int dragoons)
        {
            army->earmarkedIncompleteUnits.clear();
            // A copy, not a reference: removeUnit changes the squad's own set, which must not
            // happen while it is being walked.
            const auto units = army->squad->getUnitSet();
            for (const auto &unit : units)
            {
                army->removeUnit(unit);
                // mine() has entered the unit among the completed ones, so it is taken out there
                // too; otherwise units of an earlier row would add to the next row's count.
                Units::myCompletedUnitsByType[unit->type].erase(unit);
            }
            for (const auto &[type, count] : {std::pair{UnitTypes::Protoss_Zealot, zealots}, std::pair{UnitTypes::Protoss_Dragoon, dragoons}})
                for (int i = 0; i < count; ++i)
                {
                    // The first of each type is an earmark without a unit. armyOf(3, 1) gives two
                    // Zealots and one earmarked, and no Dragoon but one earmarked; a count of 0
                    // leaves no earmark either.
                    if (i == 0)
                        ++army->earmarkedIncompleteUnits[type.getID()];
                    else
                        army->addUnit(mine(type, Position(500 + 24 * i, 3000)));
                }
        }

        // A new engine for each call, with the strategy set by hand and no updatePlays, so the
        // goals follow from the strategy, the army and the units we own, and no engine state
        // carries over between calls.
        std::vector<Goal> goalsFor(EnemyStrategy strategy)
        {
            PlasmaStrategyEngine engine;
            engine.enemyStrategy = strategy;
            PrioritizedProductionGoals goals;
            MineralReservations reservations;
            engine.updateProduction(plays, goals, reservations);
            return unitGoals(goals);
        }

        std::shared_ptr<HoldMain> army;
        Director::Plays plays;
    };
}

TEST_F(PlasmaProduction, ArmyGoalsByEnemyStrategy)
{
    const UnitType Z = UnitTypes::Protoss_Zealot, D = UnitTypes::Protoss_Dragoon;
    struct Case
    {
        EnemyStrategy strategy;
        int zealots, dragoons;
        std::vector<Goal> expected;
    };
    // The Singularity Charge goes behind the first two Dragoons, Leg Enhancements behind the
    // first six Zealots; neither is placed behind an unlimited goal of another type.
    const std::string sing = "SE Singularity_Charge", legs = "SE Leg_Enhancements";
    const UnitType none = UnitTypes::None;
    // The early Zealot goals fill up the army, earmarks included, while the step before an upgrade
    // counts the units we own, one fewer. In the ProxyRush row with one Zealot we own none: 1 at
    // key 10 brings the army to two, 2 at key 40 to four, and 3 more at key 90 make the six we
    // must own before Leg Enhancements. With three Dragoons in the army we own two, so the
    // Singularity Charge comes with no Dragoon goal ahead of it.
    const Case cases[] = {
        {EnemyStrategy::Unknown, 0, 0, {{90, "SE", Z, 2, 2}, {90, "SE", D, 2, -1}, {90, sing, none, 1, 1}, {90, "SE", D, -1, -1}}},
        {EnemyStrategy::Unknown, 1, 3, {{90, "SE", Z, 1, 2}, {90, sing, none, 1, 1}, {90, "SE", D, -1, -1}}},
        {EnemyStrategy::Unknown, 2, 0, {{90, "SE", D, 2, -1}, {90, sing, none, 1, 1}, {90, "SE", D, -1, -1}}},
        {EnemyStrategy::ProxyRush, 1, 0,
         {{10, "SE-antirush", Z, 1, 2}, {40, "SE-antirush", Z, 2, -1}, {90, "SE", D, 1, -1}, {90, "SE", Z, 3, -1},
          {90, legs, none, 1, 1}, {90, "SE", Z, -1, -1}}},
        {EnemyStrategy::ProxyRush, 3, 1,
         {{40, "SE-antirush", Z, 1, -1}, {90, "SE", D, 2, -1}, {90, sing, none, 1, 1}, {90, "SE", D, -1, -1}, {90, "SE", Z, -1, -1}}},
        {EnemyStrategy::ProxyRush, 4, 2,
         {{90, "SE", D, 1, -1}, {90, sing, none, 1, 1}, {90, "SE", D, -1, -1}, {90, "SE", Z, -1, -1}}},
        {EnemyStrategy::Normal, 5, 5, {{90, sing, none, 1, 1}, {90, "SE", D, -1, -1}, {90, "SE", Z, -1, -1}}},
    };
    for (const Case &c : cases)
    {
        armyOf(c.zealots, c.dragoons);
        EXPECT_EQ(goalsFor(c.strategy), c.expected) << int(c.strategy) << " Z=" << c.zealots << " D=" << c.dragoons;
    }
}

// Two completed Assimilators ask for an Observer unless one is made or being made.
TEST_F(PlasmaProduction, AnObserverOnTwoGases)
{
    const auto hasObserverGoal = [&] {
        for (const Goal &g : goalsFor(EnemyStrategy::Normal))
            if (std::get<1>(g) == "SE-2+gas") return std::get<0>(g) == 80 && std::get<2>(g) == UnitTypes::Protoss_Observer && std::get<3>(g) == 1;
        return false;
    };
    mine(UnitTypes::Protoss_Assimilator, Position(200, 2800));
    EXPECT_FALSE(hasObserverGoal());
    mine(UnitTypes::Protoss_Assimilator, Position(200, 3400));
    EXPECT_TRUE(hasObserverGoal());
    const auto observer = mine(UnitTypes::Protoss_Observer, Position(600, 3000));
    // mine() registers the Observer as completed. Moving it to the incomplete units covers the
    // case of one still being made, which must already stop the goal.
    Units::myCompletedUnitsByType[UnitTypes::Protoss_Observer].erase(observer);
    Units::myIncompleteUnitsByType[UnitTypes::Protoss_Observer].insert(observer);
    EXPECT_FALSE(hasObserverGoal());
}

// The natural is asked for, one goal a frame, only while the army attacks and until a Nexus is
// pending on its depot tile.
TEST_F(PlasmaProduction, TheNaturalWhileAttacking)
{
    Base *natural = nullptr;
    for (Base *base : Map::bases)
        if (base->depotTile == PlasmaMap::middleBase) natural = base;
    ASSERT_NE(natural, nullptr);
    Map::getPlayerBases(BroodwarPtr->self()).natural = natural;
    // plays is read at the time of the call, so replacing the list below changes the next answer.
    // goals[30] makes an empty list when the key is absent, and std::get throws if a goal at that
    // key is not a unit goal.
    const auto naturalGoals = [&] {
        std::vector<ProductionGoal> found;
        PlasmaStrategyEngine engine;
        engine.enemyStrategy = EnemyStrategy::Normal;
        PrioritizedProductionGoals goals;
        MineralReservations reservations;
        engine.updateProduction(plays, goals, reservations);
        for (const auto &goal : goals[30])
            if (std::get<UnitProductionGoal>(goal).label == "SE-natural") found.push_back(goal);
        return found;
    };
    EXPECT_TRUE(naturalGoals().empty()) << "defending";

    // Replaces the whole list: with HoldMain gone the main army play is an attack, which is the
    // condition for taking the natural.
    plays = {std::make_shared<AttackEnemyBase>(Map::getPlayerBases(BroodwarPtr->enemy()).main)};
    const auto goals = naturalGoals();
    ASSERT_EQ(goals.size(), 1u);
    const auto &goal = std::get<UnitProductionGoal>(goals.front());
    EXPECT_EQ(goal.type, UnitTypes::Protoss_Nexus);
    EXPECT_EQ(goal.count, 1);
    EXPECT_EQ(goal.producerLimit, 1);
    ASSERT_TRUE(std::holds_alternative<BuildLocation>(goal.location));
    EXPECT_EQ(std::get<BuildLocation>(goal.location).location.tile, PlasmaMap::middleBase);

    auto pending = std::make_shared<Building>();
    pending->type = UnitTypes::Protoss_Nexus;
    pending->tile = PlasmaMap::middleBase;
    Builder::pendingBuildings.push_back(pending);
    EXPECT_TRUE(naturalGoals().empty()) << "a Nexus is pending there";
    Builder::pendingBuildings.clear();

    // The pending Nexus has been cleared, so ownedSince alone must now hold the goal back.
    natural->ownedSince = 500;
    EXPECT_TRUE(naturalGoals().empty()) << "the natural changed hands once";
}

namespace
{
    // Any engine by race; the map's own must win over it.
    class RaceEngine : public StrategyEngine
    {
    public:
        void initialize(Plays &, bool, const std::string &) override {}
        void updatePlays(Plays &) override {}
        void updateProduction(Plays &, PrioritizedProductionGoals &, MineralReservations &) override {}
        std::string enemyStrategyName() const override { return "?"; }
        std::string ourStrategyName() const override { return "Race"; }
        bool isEnemyRushing() const override { return false; }
        bool isEnemyProxy() const override { return false; }
    };

    class PlasmaDirector : public PlasmaHostTest
    {
    protected:
        void SetUp() override
        {
            PlasmaHostTest::SetUp();
            // Put in place before the test calls Director::initialize, so that an engine by race
            // is on offer and the map's engine has something to win over.
            Director::createEngineForRace = [](Race) { return std::make_unique<RaceEngine>(); };
        }
        void TearDown() override
        {
            // The factory is replaced first, so that the initialize after it cannot make another
            // RaceEngine; both happen before the host game is torn down.
            Director::createEngineForRace = [](Race) { return std::unique_ptr<StrategyEngine>(); };
            Director::initialize();
            PlasmaHostTest::TearDown();
        }
    };
}

// The director takes the map's engine at the start and again, fresh, when a random race shows; the
// opening plays are made once.
TEST_F(PlasmaDirector, TheMapsEngineComesFirst)
{
    // The size comes first so that the indexing is in range. The last play is compared by typeid
    // because it must be exactly DefendMyMain, whereas dynamic_cast would also accept a subclass.
    const auto isOpening = [] {
        return Director::plays.size() == 3 && dynamic_cast<SaturateBases *>(Director::plays[0].get()) &&
               dynamic_cast<EarlyGameWorkerScout *>(Director::plays[1].get()) &&
               typeid(*Director::plays[2]) == typeid(DefendMyMain);
    };
    Director::initialize();
    auto *engine = dynamic_cast<PlasmaStrategyEngine *>(Director::strategyEngine());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->ourStrategyName(), "Plasma");
    EXPECT_TRUE(isOpening());
    // A mark on this engine: a new one starts as Unknown, so if Normal were still there after the
    // next call, the old engine would have been kept.
    engine->enemyStrategy = EnemyStrategy::Normal;

    Director::initializeStrategyEngine(true);
    // Fetched again because the previous pointer belongs to the engine that has just been
    // replaced.
    engine = dynamic_cast<PlasmaStrategyEngine *>(Director::strategyEngine());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->enemyStrategy, EnemyStrategy::Unknown);
    EXPECT_TRUE(isOpening()) << "the plays already made stay as they are";

    // On a map without an engine of its own the race decides.
    Map::mapSpecificOverride = std::make_unique<MapSpecificOverride>();
    Director::initializeStrategyEngine(false);
    EXPECT_EQ(Director::strategyEngine()->ourStrategyName(), "Race");
}
