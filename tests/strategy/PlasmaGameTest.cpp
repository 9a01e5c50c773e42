// The whole module on the egg-walled map against a Zerg that only mines: the director takes the
// map's engine, which attacks at once against Zerg; the army breaks the first egg wall, then the
// second, and destroys the enemy.
#include "EconomyGame.h"
#include "PlasmaMap.h"

#include "map/Choke.h"
#include "map/Map.h"
#include "map/overrides/Plasma.h"
#include "plays/Director.h"
#include "plays/MainArmyPlay.h"
#include "strategy/PlasmaStrategyEngine.h"
#include "units/MyUnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace BWAPI;

namespace
{
    // Holds one complete host game per test: googletest builds a new fixture for each test, so the
    // map, the passive Zerg and our own module start afresh, and the test moves time on itself
    // through g.run.
    class PlasmaGame : public ::testing::Test
    {
    protected:
        EconomyGame g{PlasmaMap::build(), "passive", Races::Zerg};
    };

    // The owner is checked as well as the type, because this enemy is Zerg and its own larvae turn
    // into eggs of the same type. A null unit, such as the target of a command without one, counts
    // as no egg.
    bool isNeutralEgg(Unit u)
    {
        return u && u->getType() == UnitTypes::Zerg_Egg && u->getPlayer() == BroodwarPtr->neutral();
    }
}

TEST_F(PlasmaGame, TheArmyBreaksBothEggWallsAndWins)
{
    auto *plasma = dynamic_cast<Plasma *>(Map::mapSpecificOverride.get());
    ASSERT_NE(plasma, nullptr);
    auto *engine = dynamic_cast<PlasmaStrategyEngine *>(Director::strategyEngine());
    ASSERT_NE(engine, nullptr);
    Choke *first = nullptr, *second = nullptr;
    // The conditional picks which of the two pointers is assigned: the choke centred on
    // firstPassage goes to first, one elsewhere to second. The pointers are kept because the eggs
    // entries are gone by the end of the test.
    for (const auto &[choke, eggs] : plasma->eggs)
        (TilePosition(choke->centre) == PlasmaMap::firstPassage ? first : second) = choke;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    g.run(24);
    EXPECT_EQ(engine->enemyStrategy, PlasmaStrategyEngine::EnemyStrategy::Normal);
    const auto *attack = dynamic_cast<AttackEnemyBase *>(Director::getMainArmyPlay(Director::plays));
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->base->depotTile, PlasmaMap::theirMain);
    const auto asked = [](UnitType type) {
        return std::any_of(Director::productionGoals.begin(), Director::productionGoals.end(), [&](const ProductionGoal &goal) {
            const auto *unit = std::get_if<UnitProductionGoal>(&goal);
            return unit && unit->label == "SE" && unit->type == type && unit->count == -1;
        });
    };
    EXPECT_TRUE(asked(UnitTypes::Protoss_Dragoon));
    EXPECT_TRUE(asked(UnitTypes::Protoss_Zealot));

    int eggAttacks = 0, firstOpened = -1, secondOpened = -1;
    for (int frame = 0; frame < 14000 && !g.game.isOver(); ++frame)
    {
        g.run(1);
        // This counts units per frame rather than orders: a unit whose last command stays on an
        // egg for ten frames adds ten.
        for (const auto &unit : Units::myUnits)
            if (unit->gameUnit && unit->gameUnit->getLastCommand().getType() == UnitCommandTypes::Attack_Unit &&
                isNeutralEgg(unit->gameUnit->getLastCommand().getTarget()))
                ++eggAttacks;
        if (firstOpened < 0 && !first->blocked) firstOpened = g.game.frame();
        if (secondOpened < 0 && !second->blocked) secondOpened = g.game.frame();
    }
    EXPECT_GT(eggAttacks, 0);
    // Both must be real frames before they are compared, since a first wall that never opened
    // would leave -1, which is less than any opening frame of the second.
    ASSERT_GT(firstOpened, 0) << "the first wall still stands";
    ASSERT_GT(secondOpened, 0) << "the second wall still stands";
    EXPECT_LT(firstOpened, secondOpened) << "the walls fall in the army's order";
    EXPECT_TRUE(plasma->eggs.empty());
    EXPECT_TRUE(g.game.isOver());
    EXPECT_TRUE(g.game.player(0).victorious);
}
