// The main army's role between defence and attack, its attack target, and the attacks on expansions.
#include "PlayManagementSupport.h"

#include "combat/AttackBaseSquad.h"
#include "economy/Producer.h"
#include "plays/AttackExpansion.h"
#include "plays/DefendMyMain.h"
#include "plays/ForgeFastExpand.h"
#include "plays/MainArmyPlay.h"
#include "strategy/StrategyEngine.h"

using namespace BWAPI;
using Plays = StrategyEngine::Plays;

namespace
{
    // Three bases away from our start serve as targets: the enemy's main at (52,52), an expansion
    // at (52,8) and a third at (8,52). Tests give the last two to the enemy as they need them.
    class MainArmyManagement : public PlayManagementTest
    {
    protected:
        void SetUp() override
        {
            PlayManagementTest::SetUp();
            enemyMain = baseAt(enemyStart);
            expansion = baseAt(topRight);
            third = baseAt(bottomLeft);
            ASSERT_TRUE(enemyMain && expansion && third);
        }
        void TearDown() override
        {
            // The flag outlives the fixture, and left set it would send the army to the enemy main
            // in later tests.
            windowPushFired = false;
            PlayManagementTest::TearDown();
        }

        Base *enemyMain = nullptr;
        Base *expansion = nullptr;
        Base *third = nullptr;
    };
}

TEST_F(MainArmyManagement, DefendingKeepsADefensivePlayAndReplacesAnAttackByTheMainDefence)
{
    Plays plays{std::make_shared<DefendMyMain>()};
    // The second argument says whether to defend. A play is kept when no transition is set on it,
    // since the call records a replacement in the status and leaves the list entry in place.
    StrategyEngine::updateMainArmyPlay(plays, true);
    EXPECT_FALSE(plays[0]->status.transitionTo);

    // Without a powered Forge on the wall the main is defended, and the side attacks end.
    enemyOwns(expansion, currentFrame - 100);
    auto attack = std::make_shared<AttackEnemyBase>(enemyMain);
    auto side = std::make_shared<AttackExpansion>(expansion, 0);
    plays = {side, attack};
    StrategyEngine::updateMainArmyPlay(plays, true);
    // A side attack is ended outright, while the main army play is never just dropped: it is
    // handed over through a transition.
    EXPECT_TRUE(side->status.complete);
    ASSERT_TRUE(attack->status.transitionTo);
    EXPECT_TRUE(isExactly<DefendMyMain>(attack->status.transitionTo.get()));
}

TEST_F(MainArmyManagement, AttackingTakesTheEnemyMainAndHuntsWhenNoBaseIsKnown)
{
    Plays plays{std::make_shared<DefendMyMain>()};
    StrategyEngine::updateMainArmyPlay(plays, false);
    ASSERT_TRUE(plays[0]->status.transitionTo);
    const auto *attack = dynamic_cast<AttackEnemyBase *>(plays[0]->status.transitionTo.get());
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->base, enemyMain);

    // The enemy has no base we know of.
    Map::setBaseOwner(enemyMain, nullptr, nullptr);
    // The owner and the remembered main are separate records, and both have to go before the
    // engine has no base left to aim at.
    Map::getPlayerBases(BroodwarPtr->enemy()).currentMain = nullptr;
    // A fresh play is needed because the old one already carries a transition from the first half.
    plays = {std::make_shared<AttackEnemyBase>(enemyMain)};
    StrategyEngine::updateMainArmyPlay(plays, false);
    ASSERT_TRUE(plays[0]->status.transitionTo);
    EXPECT_TRUE(isExactly<MopUp>(plays[0]->status.transitionTo.get()));
}

TEST_F(MainArmyManagement, AYoungWeakExpansionGetsItsOwnAttackUntilItIsSettled)
{
    enemyOwns(expansion, currentFrame - 2000);
    enemyAt(expansion, UnitTypes::Zerg_Zergling);
    enemyAt(expansion, UnitTypes::Zerg_Zergling, {20, 0});
    auto army = std::make_shared<AttackEnemyBase>(enemyMain);
    Plays plays{army};
    StrategyEngine::updateMainArmyPlay(plays, false);
    // The side attack is placed ahead of the main army play. The expansion is 2000 frames old and
    // held by two Zerglings, so it is both young and weak.
    EXPECT_EQ(labels(plays), (std::vector<std::string>{"Attack expansion @ (52,8)", "Attack base @ (52,52)"}));
    EXPECT_FALSE(army->status.transitionTo);
    auto *side = find<AttackExpansion>(plays);
    const int zerglings = side->value;
    EXPECT_GT(zerglings, 0);

    // Another frame keeps the same play and refreshes its value.
    side->value = 0;
    StrategyEngine::updateMainArmyPlay(plays, false);
    EXPECT_EQ(plays.size(), 2u);
    // The value was zeroed by hand, so getting the old number back proves it was worked out again
    // for the same two Zerglings.
    EXPECT_EQ(side->value, zerglings);

    // Owned for 3000 frames: the main army's business now, so the side attack ends. The army keeps
    // its target while its vanguard does not regroup.
    currentFrame += 1000;
    // The age is now 2000 + 1000 = 3000 frames, exactly the limit. The vanguard is moving and not
    // regrouping, so the army holds on to the enemy main.
    giveVanguard(*army->getSquad(), Position(600, 600), 3, UnitCluster::Activity::Moving, 0);
    StrategyEngine::updateMainArmyPlay(plays, false);
    EXPECT_TRUE(side->status.complete);
    EXPECT_FALSE(army->status.transitionTo);

    // Regrouping on the way to the main releases the target: the settled expansion is next.
    army->getSquad()->vanguardCluster->activity = UnitCluster::Activity::Regrouping;
    StrategyEngine::updateMainArmyPlay(plays, false);
    ASSERT_TRUE(army->status.transitionTo);
    // The cast is unchecked and relies on the transition being an attack on a base.
    EXPECT_EQ(static_cast<AttackEnemyBase &>(*army->status.transitionTo).base, expansion);
}

TEST_F(MainArmyManagement, AStrongExpansionDrawsTheMainArmyAndIslandsGetTheirOwnAttack)
{
    enemyOwns(expansion, currentFrame - 100);
    // This expansion is only 100 frames old, so its strength and not its age makes it a target for
    // the main army. The eight Hydralisks stand in a row 140 pixels long.
    for (int i = 0; i < 8; ++i) enemyAt(expansion, UnitTypes::Zerg_Hydralisk, {20 * i, 0});  // well over three Dragoons
    enemyOwns(third, currentFrame - 100);
    third->island = true;
    Plays plays{std::make_shared<DefendMyMain>()};
    StrategyEngine::updateMainArmyPlay(plays, false);
    // The strong expansion gets no side attack of its own. The army still shows its old label
    // because its transition has been recorded but not yet carried out.
    EXPECT_EQ(labels(plays), (std::vector<std::string>{"Attack island expansion @ (8,52)", "DefendMyMain"}));
    ASSERT_TRUE(plays.back()->status.transitionTo);
    EXPECT_EQ(static_cast<AttackEnemyBase &>(*plays.back()->status.transitionTo).base, expansion);
    // The flag sits on a base owned by the map, so it is put back.
    third->island = false;
}

TEST_F(MainArmyManagement, TheArmyTurnsToTheNaturalWhenItIsNearerOnTheWay)
{
    Map::getPlayerBases(BroodwarPtr->enemy()).natural = expansion;
    enemyOwns(expansion, currentFrame - 5000);
    auto army = std::make_shared<AttackEnemyBase>(enemyMain);
    // The vanguard is 300 pixels from the natural but over 1400 from the main, which lies 44 tiles
    // further down. So the natural is returned although the play was made for the main.
    giveVanguard(*army->getSquad(), expansion->centre + Position(-300, 0), 3, UnitCluster::Activity::Moving, 0);
    EXPECT_EQ(StrategyEngine::keptAttackTarget(army.get(), enemyMain, expansion), expansion);

    // Regrouping releases the main or the natural at once; any other base after 120 frames of it.
    army->getSquad()->vanguardCluster->center = enemyMain->centre;
    army->getSquad()->vanguardCluster->activity = UnitCluster::Activity::Regrouping;
    army->getSquad()->vanguardCluster->lastActivityChange = currentFrame;
    // Null means that no target is kept and the caller may choose anew. The regrouping began this
    // very frame, so there is no waiting time for the main.
    EXPECT_EQ(StrategyEngine::keptAttackTarget(army.get(), enemyMain, expansion), nullptr);
    auto thirdAttack = std::make_shared<AttackEnemyBase>(third);
    enemyOwns(third, 0);
    giveVanguard(*thirdAttack->getSquad(), third->centre, 2, UnitCluster::Activity::Regrouping, currentFrame - 119);
    // The third base is neither the main nor the natural, so the grace period applies: 119 frames
    // of regrouping still keep it, and 120 release it.
    EXPECT_EQ(StrategyEngine::keptAttackTarget(thirdAttack.get(), enemyMain, expansion), third);
    thirdAttack->getSquad()->vanguardCluster->lastActivityChange = currentFrame - 120;
    EXPECT_EQ(StrategyEngine::keptAttackTarget(thirdAttack.get(), enemyMain, expansion), nullptr);
}

TEST_F(MainArmyManagement, AfterTheWindowPushTheArmyGoesForTheMainWhateverTheSimulationSays)
{
    enemyOwns(expansion, currentFrame - 5000);
    // The army starts out against an expansion owned for 5000 frames, a target it could otherwise
    // keep, so the change to the main comes from the flag.
    auto army = std::make_shared<AttackEnemyBase>(expansion);
    Plays plays{army};
    windowPushFired = true;
    StrategyEngine::updateMainArmyPlay(plays, false);
    ASSERT_TRUE(army->status.transitionTo);
    EXPECT_EQ(static_cast<AttackEnemyBase &>(*army->status.transitionTo).base, enemyMain);
    // The flag is checked on the squad of the play that is still running, not on that of the
    // transition target.
    EXPECT_TRUE(std::static_pointer_cast<AttackBaseSquad>(army->getSquad())->alwaysAttack);
}

TEST_F(MainArmyManagement, AReplacedTransitionTargetLeavesNoSquadBehind)
{
    auto army = std::make_shared<DefendMyMain>();
    Plays plays{army};
    StrategyEngine::updateMainArmyPlay(plays, false);
    ASSERT_TRUE(army->status.transitionTo);
    // Holding the pointer keeps the squad alive after it is dropped, so the later lookup asks for
    // this very squad and not for a new one at a reused address.
    const auto firstSquad = army->status.transitionTo->getSquad();
    ASSERT_TRUE(General::squads.count(firstSquad));

    // The same frame changes its mind: the target that never took over drops its squad.
    Map::setBaseOwner(enemyMain, nullptr, nullptr);
    Map::getPlayerBases(BroodwarPtr->enemy()).currentMain = nullptr;
    // The transition was not carried out between the two calls, so the first target is replaced
    // while still waiting. Its squad was registered when it was made and has to be taken out
    // again.
    StrategyEngine::updateMainArmyPlay(plays, false);
    ASSERT_TRUE(army->status.transitionTo);
    EXPECT_TRUE(isExactly<MopUp>(army->status.transitionTo.get()));
    EXPECT_FALSE(General::squads.count(firstSquad));
    // The replacement's squad must be registered in its turn; removing the old one must not take
    // the new one with it.
    EXPECT_TRUE(General::squads.count(army->status.transitionTo->getSquad()));
}
