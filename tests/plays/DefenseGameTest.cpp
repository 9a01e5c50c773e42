// The defensive plays in whole games: the module plays on the host with the game's dynamics while
// the test drives the enemy's units. No engine creates these plays yet, so each game puts its play
// in the director's list itself (and, for DefendBase, keeps its enemy value as the engine will).
#include "DefensePlayTest.h"
#include "EconomyGame.h"
#include "ShellTestSupport.h"

#include "combat/CombatSim.h"
#include "combat/DefendBaseSquad.h"
#include "plays/AntiCannonRush.h"
#include "plays/DefendBase.h"
#include "plays/Director.h"
#include "plays/EjectEnemyScout.h"
#include "plays/PlaySupport.h"
#include "shell/FrameCounter.h"
#include "strategy/Opponent.h"
#include "strategy/StrategyEngine.h"
#include "units/MyWorkerImpl.h"
#include "units/Units.h"

#include <BWAPI/AIModule.h>
#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <gtest/gtest.h>

#include <functional>

using namespace BWAPI;

namespace
{
    constexpr TilePosition ourNatural{40, 8};
    constexpr TilePosition enemyStart{52, 52};

    Position tileCentre(TilePosition tile) { return Position(tile.x * 32 + 16, tile.y * 32 + 16); }

    // The enemy's side of the game: a step the test writes, run every frame after the module.
    class EnemyScript : public AIModule
    {
    public:
        explicit EnemyScript(std::function<void()> step) : step(std::move(step)) {}
        void onFrame() override { step(); }
        std::function<void()> step;
    };

    // A Protoss game on the defence map with an enemy that does nothing but what the script says. No
    // engine runs, so only the plays a test adds claim our units.
    struct DefenseGame
    {
        DefenseGame() : g(defensePlaysMap(), "passive", Races::Protoss, 7)
        {
            g.opponent = std::make_unique<EnemyScript>([this] {
                if (script) script();
            });
            g.run(2);
        }
        Unit enemyView(host::HostUnit &unit) { return g.game.unitView(1, unit); }
        std::shared_ptr<MyUnitImpl> ours(const host::HostUnit &unit)
        {
            const auto it = Units::unitIdToMyUnit.find(unit.id);
            return it == Units::unitIdToMyUnit.end() ? nullptr : it->second;
        }
        // Our workers the economy has lent out.
        int reservedWorkers()
        {
            int n = 0;
            for (const auto &worker : g.workers())
                if (Workers::jobOf(worker) == WorkerJob::Reserved) ++n;
            return n;
        }

        NoStrategyEngine noEngine;
        EconomyGame g;
        std::function<void()> script;
    };
}

TEST(DefenseGame, AWorkerScoutIsChasedOutOfOurMain)
{
    DefenseGame d;
    auto play = std::make_shared<EjectEnemyScout>();
    Director::plays.push_back(play);
    host::HostUnit &dragoon = d.g.game.createUnit(0, UnitTypes::Protoss_Dragoon, tileCentre({14, 18}));
    host::HostUnit &scout = d.g.game.createUnit(1, UnitTypes::Protoss_Probe, tileCentre({40, 20}));
    // The scout walks round our main and runs home once it is hurt.
    bool fled = false;
    d.script = [&] {
        if (!scout.alive) return;
        const Unit probe = d.enemyView(scout);
        if (!fled && scout.shields < UnitTypes::Protoss_Probe.maxShields())
        {
            fled = true;
            probe->move(tileCentre(enemyStart));
        }
        else if (!fled && d.g.game.frame() % 48 == 0)
            probe->move(tileCentre(d.g.game.frame() % 96 == 0 ? TilePosition{6, 18} : TilePosition{18, 4}));
    };

    bool chased = false;
    const int frames = d.g.runUntil(
        [&] {
            const auto chaser = d.ours(dragoon);
            if (chaser && play->chaser == chaser && dragoon.order == Orders::AttackUnit && dragoon.orderTarget == &scout) chased = true;
            const bool scoutInMain = scout.alive && PlaySupport::isInMyMainAreas(scout.position);
            return chased && !scoutInMain;
        },
        3000);
    ASSERT_GT(frames, 0) << "chased " << chased << ", scout alive " << scout.alive;
    EXPECT_TRUE(play->hadScout);

    // Without a scout in the main the Dragoon is given back and the play is finished.
    d.g.run(2);
    EXPECT_EQ(play->target, nullptr);
    EXPECT_EQ(play->chaser, nullptr);
    EXPECT_FALSE(Director::unitToPlay.count(d.ours(dragoon)));
    EXPECT_TRUE(play->isFinished());
}

TEST(DefenseGame, ACannonRushIsMetByWorkersAndZealotOrders)
{
    DefenseGame d;
    Opponent::history.clear(); // no past game to wait for: the guard acts on the first enemy building
    auto play = std::make_shared<AntiCannonRush>();
    Director::plays.push_back(play);
    d.g.game.player(1).minerals = 2000;
    d.g.game.createBuilding(1, UnitTypes::Protoss_Pylon, {46, 44});
    d.g.game.createBuilding(1, UnitTypes::Protoss_Forge, {48, 44});

    // One Probe warps in a Pylon in our main; once it stands a second one starts a cannon beside it.
    const TilePosition pylonTile{16, 14}, cannonTile{13, 14};
    host::HostUnit &builder = d.g.game.createUnit(1, UnitTypes::Protoss_Probe, tileCentre({34, 14}));
    host::HostUnit &cannoneer = d.g.game.createUnit(1, UnitTypes::Protoss_Probe, tileCentre({36, 16}));
    int pylonStartFrame = -1;
    host::HostUnit *pylon = nullptr, *cannon = nullptr;
    d.script = [&] {
        for (host::HostUnit &u : const_cast<std::deque<host::HostUnit> &>(d.g.game.units()))
        {
            if (!u.alive || u.owner != 1) continue;
            if (u.type == UnitTypes::Protoss_Pylon && !pylon && u.position == Position(pylonTile.x * 32 + 32, pylonTile.y * 32 + 32))
            {
                pylon = &u;
                pylonStartFrame = currentFrame;
            }
            if (u.type == UnitTypes::Protoss_Photon_Cannon && !cannon) cannon = &u;
        }
        if (builder.alive && !pylon && builder.order != Orders::PlaceBuilding)
            d.enemyView(builder)->build(UnitTypes::Protoss_Pylon, pylonTile);
        if (builder.alive && pylon && builder.order != Orders::Move) d.enemyView(builder)->move(tileCentre({6, 20}));
        if (cannoneer.alive && pylon && pylon->completed && !cannon && cannoneer.order != Orders::PlaceBuilding)
            d.enemyView(cannoneer)->build(UnitTypes::Protoss_Photon_Cannon, cannonTile);
        if (cannoneer.alive && !pylon) d.enemyView(cannoneer)->move(tileCentre({30, 14}));
    };

    // The Pylon is seen: the record gets its start and two of our workers chase the lone builder.
    int chasers = 0;
    int frames = d.g.runUntil(
        [&] {
            chasers = int(play->workerChasers.size());
            return chasers == 2;
        },
        2000);
    ASSERT_GT(frames, 0) << "chasers " << chasers << ", pylon " << (pylon != nullptr);
    ASSERT_TRUE(Opponent::gameRecord.contains("pylonInOurMain"));
    EXPECT_NEAR(Opponent::gameRecord["pylonInOurMain"].get<int>(), pylonStartFrame, 48);
    EXPECT_TRUE(Opponent::writtenKeys.count("pylonInOurMain"));
    for (const auto &worker : play->workerChasers) EXPECT_EQ(Workers::jobOf(worker), WorkerJob::Reserved);

    // The cannon warps in: workers go at it, Zealots are ordered, and it never completes.
    bool zealotsOrdered = false;
    std::size_t mostAttackers = 0;
    frames = d.g.runUntil(
        [&] {
            for (const auto &goal : Director::productionGoals)
                if (const auto *unit = std::get_if<UnitProductionGoal>(&goal);
                    unit && unit->label == "AntiCannonRush" && unit->type == UnitTypes::Protoss_Zealot)
                    zealotsOrdered = true;
            for (const auto &[enemyCannon, workers] : play->cannonAttackers) mostAttackers = std::max(mostAttackers, workers.size());
            EXPECT_FALSE(cannon && cannon->alive && cannon->completed) << "the cannon was finished";
            return cannon && !cannon->alive;
        },
        3000);
    ASSERT_GT(frames, 0) << "cannon " << (cannon != nullptr) << ", attackers " << mostAttackers;
    EXPECT_TRUE(zealotsOrdered);
    EXPECT_GE(mostAttackers, 1u);
    EXPECT_LE(mostAttackers, 4u);

    // With the cannon gone its workers go back to the economy.
    d.g.run(2);
    EXPECT_TRUE(play->cannonAttackers.empty());
}

namespace
{
    // Stands in for the engine's upkeep of a DefendBase play: one for our natural, its enemy value
    // the worth of the enemy units at the base.
    class NaturalDefenseEngine : public StrategyEngine
    {
    public:
        void initialize(Plays &, bool, const std::string &) override {}
        void updatePlays(Plays &plays) override
        {
            Base *natural = Map::getPlayerBases(BroodwarPtr->self()).natural;
            if (!natural || natural->owner != BroodwarPtr->self()) return;
            if (!play)
            {
                play = std::make_shared<DefendBase>(natural, 0);
                plays.insert(plays.begin(), play);
            }
            int value = 0;
            for (const auto &unit : Units::enemyUnitsAtBase(natural)) value += CombatSim::unitValue(unit);
            play->enemyValue = value;
        }
        void updateProduction(Plays &, PrioritizedProductionGoals &, MineralReservations &) override {}
        std::string enemyStrategyName() const override { return "Unknown"; }
        std::string ourStrategyName() const override { return "Unknown"; }
        bool isEnemyRushing() const override { return false; }
        bool isEnemyProxy() const override { return false; }

        std::shared_ptr<DefendBase> play;
    };
}

TEST(DefenseGame, AnAttackedExpansionGetsItsDefendBasePlay)
{
    DefenseGame d;
    auto engine = std::make_unique<NaturalDefenseEngine>();
    NaturalDefenseEngine *upkeep = engine.get();
    Director::setStrategyEngine(std::move(engine));
    d.g.game.createBuilding(0, UnitTypes::Protoss_Nexus, ourNatural);
    std::vector<host::HostUnit *> zealots;
    for (int i = 0; i < 5; ++i) zealots.push_back(&d.g.game.createUnit(0, UnitTypes::Protoss_Zealot, tileCentre(TilePosition(14, 12 + i))));
    d.g.run(10);
    ASSERT_NE(upkeep->play, nullptr) << "the natural is ours";
    const auto defend = upkeep->play;
    EXPECT_EQ(defend->label, "Defend base @ (40,8)");
    d.g.run(10);
    EXPECT_TRUE(defend->squad->getUnits().empty()) << "no enemy, no army held";

    // Three enemy Zealots come for the natural's Nexus.
    std::vector<host::HostUnit *> raiders;
    for (int i = 0; i < 3; ++i) raiders.push_back(&d.g.game.createUnit(1, UnitTypes::Protoss_Zealot, tileCentre(TilePosition(46, 30 + i))));
    for (host::HostUnit *raider : raiders) d.enemyView(*raider)->attack(tileCentre({42, 9}));

    std::size_t mostDefenders = 0;
    int mostEnemyValue = 0;
    const int frames = d.g.runUntil(
        [&] {
            mostDefenders = std::max(mostDefenders, defend->squad->getUnits().size());
            mostEnemyValue = std::max(mostEnemyValue, defend->enemyValue);
            for (host::HostUnit *raider : raiders)
                if (raider->alive) return false;
            return true;
        },
        3000);
    ASSERT_GT(frames, 0) << "defenders " << mostDefenders << ", enemy value " << mostEnemyValue;
    EXPECT_GT(mostEnemyValue, 0);
    EXPECT_GE(mostDefenders, 3u) << "the play took Zealots for the natural";
    Base *natural = Map::getPlayerBases(BroodwarPtr->self()).natural;
    ASSERT_NE(natural, nullptr);
    EXPECT_EQ(natural->owner, BroodwarPtr->self()) << "the Nexus stands";

    // The raid is over: the play gives its army back.
    d.g.run(30);
    EXPECT_EQ(defend->enemyValue, 0);
    EXPECT_TRUE(defend->squad->getUnits().empty());
}
