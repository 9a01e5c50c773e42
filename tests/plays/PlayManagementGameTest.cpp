// Whole-module games driven by a small engine that uses the shared play management: the main army
// switching between defending and attacking, and an expansion taken with its escort.
#include "EconomyGame.h"

#include "combat/General.h"
#include "combat/UnitSquad.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "plays/DefendMyMain.h"
#include "plays/Director.h"
#include "plays/MainArmyPlay.h"
#include "plays/TakeExpansion.h"
#include "strategy/StrategyEngine.h"
#include "units/MyUnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <gtest/gtest.h>

#include <typeinfo>

using namespace BWAPI;

namespace
{
    template <class T> bool isExactly(const PlayItem *play) { return play && typeid(*play) == typeid(T); }

    // Opens with the main defence; each frame it tells the main army play management to defend or
    // attack, and, once asked, takes the best ground expansion.
    class ScenarioEngine : public StrategyEngine
    {
    public:
        explicit ScenarioEngine(bool withMainArmy) : withMainArmy(withMainArmy) {}
        void initialize(Plays &plays, bool, const std::string &) override
        {
            if (withMainArmy) plays.push_back(std::make_shared<DefendMyMain>());
        }
        void updatePlays(Plays &plays) override
        {
            updateMainArmyPlay(plays, defensive);
            if (expandTo && !expansionStarted)
            {
                plays.insert(plays.begin(), std::make_shared<TakeExpansion>(expandTo, 0));
                expansionStarted = true;
            }
            if (alsoUpdatePlays) alsoUpdatePlays(plays);
        }
        void updateProduction(Plays &, PrioritizedProductionGoals &, MineralReservations &) override {}
        std::string enemyStrategyName() const override { return "Unknown"; }
        std::string ourStrategyName() const override { return "Unknown"; }
        bool isEnemyRushing() const override { return false; }
        bool isEnemyProxy() const override { return false; }

        const bool withMainArmy;
        bool defensive = true;
        Base *expandTo = nullptr;
        bool expansionStarted = false;
        std::function<void(Plays &)> alsoUpdatePlays;
    };

    class PlayManagementGame : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            savedEngineChoice = Director::createEngineForRace;
            Director::createEngineForRace = [this](Race) {
                auto made = std::make_unique<ScenarioEngine>(openWithMainArmy);
                engine = made.get();
                return std::unique_ptr<StrategyEngine>(std::move(made));
            };
        }
        void TearDown() override
        {
            g.reset();
            Director::createEngineForRace = savedEngineChoice;
        }

        void start(host::MapData map)
        {
            g = std::make_unique<EconomyGame>(std::move(map), "passive", Races::Zerg, 5);
            g->game.player(0).minerals = 3000;
            ASSERT_NE(engine, nullptr);
        }
        void addUnits(UnitType type, int n, Position at)
        {
            for (int i = 0; i < n; ++i) g->game.createUnit(0, type, at + Position(0, 28 * i));
        }
        MainArmyPlay *mainArmy() { return Director::getMainArmyPlay(Director::plays); }
        int armyUnits() { return mainArmy() && mainArmy()->getSquad() ? int(mainArmy()->getSquad()->getUnits().size()) : 0; }
        // The least distance of our units of the type to the position.
        int closest(UnitType type, Position to)
        {
            int best = 1 << 30;
            for (const auto &unit : Units::myUnits)
                if (unit->type == type && unit->gameUnit) best = std::min(best, unit->position.getApproxDistance(to));
            return best;
        }

        std::function<std::unique_ptr<StrategyEngine>(Race)> savedEngineChoice;
        ScenarioEngine *engine = nullptr;
        bool openWithMainArmy = true;
        std::unique_ptr<EconomyGame> g;
    };
}

TEST_F(PlayManagementGame, TheMainArmyDefendsThenAttacksTheEnemyMainThenComesBack)
{
    start(economyMap());
    const TilePosition enemyDepot(80, 24);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) g->game.revealTile(0, enemyDepot + TilePosition(x, y));
    const Position home(ourDepot.x * 32 + 64, ourDepot.y * 32 + 48);
    addUnits(UnitTypes::Protoss_Zealot, 6, home + Position(140, -60));
    g->run(48);
    ASSERT_NE(mainArmy(), nullptr);
    ASSERT_TRUE(isExactly<DefendMyMain>(mainArmy()));
    EXPECT_EQ(armyUnits(), 6);
    Base *enemyMain = Map::getPlayerBases(BroodwarPtr->enemy()).currentMain;
    ASSERT_NE(enemyMain, nullptr) << "the enemy's depot is in sight";

    // Attack: the same frame puts an attack on the enemy main in the role, with the whole army.
    const auto defenceSquad = mainArmy()->getSquad();
    engine->defensive = false;
    g->run(1);
    ASSERT_TRUE(isExactly<AttackEnemyBase>(mainArmy()));
    EXPECT_EQ(static_cast<AttackEnemyBase *>(mainArmy())->base, enemyMain);
    EXPECT_EQ(armyUnits(), 6);
    EXPECT_FALSE(General::squads.count(defenceSquad));
    const int startDistance = closest(UnitTypes::Protoss_Zealot, enemyMain->centre);
    const int frames = g->runUntil([&] { return closest(UnitTypes::Protoss_Zealot, enemyMain->centre) < startDistance / 2; }, 3000);
    EXPECT_GT(frames, 0) << "the army marches on the enemy main";

    // Defend again, half way there: the army goes back to the main's defence and walks home.
    engine->defensive = true;
    g->run(1);
    ASSERT_TRUE(isExactly<DefendMyMain>(mainArmy()));
    EXPECT_EQ(armyUnits(), int(Units::myCompletedUnitsByType[UnitTypes::Protoss_Zealot].size()));
    EXPECT_GT(armyUnits(), 0);
    EXPECT_GT(g->runUntil([&] { return closest(UnitTypes::Protoss_Zealot, home) < 640; }, 3000), 0) << "back home";
}

namespace
{
    // Our base on the left, the enemy's on the right, a free base in the middle below.
    host::MapData expansionMap()
    {
        using Side = host::MapBuilder::Side;
        return host::MapBuilder(96, 64)
            .name("Expansion")
            .room(0, 0, 96, 64)
            .startLocation(ourDepot)
            .base(ourDepot, Side::Left, Side::Bottom)
            .startLocation({80, 24})
            .base({80, 24}, Side::Right, Side::Top)
            .base({44, 50}, Side::Left, Side::Bottom)
            .build();
    }
}

TEST_F(PlayManagementGame, AnExpansionIsClearedByItsEscortAndGetsItsNexus)
{
    // The Dragoons wait unassigned for the play that wants them; once they escort the builder, a main
    // army play comes to take them home when the site is clear.
    openWithMainArmy = false;
    start(expansionMap());
    engine->alsoUpdatePlays = [](StrategyEngine::Plays &plays) {
        if (Director::getMainArmyPlay(plays)) return;
        for (const auto &play : plays)
            if (auto *take = dynamic_cast<TakeExpansion *>(play.get()); take && take->getSquad() && take->getSquad()->getUnits().size() >= 2)
            {
                plays.push_back(std::make_shared<DefendMyMain>());
                return;
            }
    };
    const Position home(ourDepot.x * 32 + 64, ourDepot.y * 32 + 48);
    addUnits(UnitTypes::Protoss_Dragoon, 3, home + Position(160, -40));
    g->run(48);
    // The best ranked ground expansion we do not hold yet.
    Base *site = nullptr;
    for (Base *base : Map::getPlayerBases(BroodwarPtr->self()).groundExpansions)
        if (base->owner != BroodwarPtr->self() && !site) site = base;
    ASSERT_NE(site, nullptr);
    ASSERT_EQ(site->depotTile, TilePosition(44, 50));
    // Two Zerglings of the enemy hold the site.
    g->game.createUnit(1, UnitTypes::Zerg_Zergling, site->centre + Position(-40, 0));
    g->game.createUnit(1, UnitTypes::Zerg_Zergling, site->centre + Position(40, 0));

    engine->expandTo = site;
    size_t mostEscorts = 0;
    bool sawEnemy = false;
    const int frames = g->runUntil(
        [&] {
            for (const auto &play : Director::plays)
                if (auto *take = dynamic_cast<TakeExpansion *>(play.get()))
                {
                    if (take->enemyValue > 0) sawEnemy = true;
                    if (take->getSquad()) mostEscorts = std::max(mostEscorts, take->getSquad()->getUnits().size());
                }
            const auto nexus = Units::myBuildingAt(site->depotTile.x, site->depotTile.y);
            return nexus && nexus->completed;
        },
        9000);
    ASSERT_GT(frames, 0) << "the Nexus stands finished at the site";
    EXPECT_TRUE(sawEnemy);
    EXPECT_GE(mostEscorts, 2u) << "Dragoons escorted the builder";
    g->run(1);
    for (const auto &play : Director::plays) EXPECT_EQ(dynamic_cast<TakeExpansion *>(play.get()), nullptr) << "the play ended";
}
