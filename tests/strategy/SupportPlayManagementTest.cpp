// Defend-base plays per base of ours, harass plays while we own their units, and the scouting play.
#include "PlayManagementSupport.h"

#include "combat/CombatSim.h"
#include "map/PathFinding.h"
#include "plays/DarkTemplarHarass.h"
#include "plays/DefendBase.h"
#include "plays/DefendMyMain.h"
#include "plays/MainArmyPlay.h"
#include "plays/ScoutEnemyExpos.h"
#include "plays/ShuttleHarass.h"
#include "strategy/EnemyValue.h"
#include "strategy/StrategyEngine.h"

using namespace BWAPI;
using Plays = StrategyEngine::Plays;

namespace
{
    // Gives each test three known bases: our main, a natural that we own, and a third base that a
    // test hands to us when it needs one.
    class SupportPlayManagement : public PlayManagementTest
    {
    protected:
        void SetUp() override
        {
            PlayManagementTest::SetUp();
            main = baseAt(ourStart);
            natural = baseAt(bottomLeft);
            other = baseAt(topRight);
            // A missing base stops the set-up here, and the test body is then not run with a null
            // pointer.
            ASSERT_TRUE(main && natural && other);
            Map::getPlayerBases(BroodwarPtr->self()).natural = natural;
            Map::setBaseOwner(natural, BroodwarPtr->self(), nullptr);
        }
        // Finds the defence of exactly this base by comparing pointers, or gives null if there is
        // none. Tests that go on to read the play rely on it being there.
        DefendBase *defenceOf(const Plays &plays, Base *base)
        {
            for (const auto &play : plays)
                if (auto *d = dynamic_cast<DefendBase *>(play.get()); d && d->base == base) return d;
            return nullptr;
        }

        Base *main = nullptr;
        Base *natural = nullptr;
        Base *other = nullptr;
    };
}

TEST_F(SupportPlayManagement, OurMainAndNaturalAreDefendedEarlyInFrontOfEveryPlay)
{
    currentFrame = 100;
    auto army = std::make_shared<MopUp>();
    Plays plays{army};
    StrategyEngine::updateDefendBasePlays(plays);
    ASSERT_EQ(plays.size(), 3u);
    // Defence plays go in before the army, which stays last. The test relies on this order further
    // down, when it replaces the last play and reads the first two.
    EXPECT_EQ(plays.back(), army);
    ASSERT_TRUE(defenceOf(plays, main) && defenceOf(plays, natural));
    EXPECT_EQ(defenceOf(plays, main)->enemyValue, 0);

    // The next frame keeps the plays in place and only refreshes their values.
    const auto zergling = enemyAt(natural, UnitTypes::Zerg_Zergling);
    // A copy of the shared pointers. The comparison below is by identity, so it notices a play
    // that was recreated but not one whose value was refreshed.
    const Plays before = plays;
    StrategyEngine::updateDefendBasePlays(plays);
    EXPECT_EQ(plays, before);
    EXPECT_EQ(defenceOf(plays, natural)->enemyValue, CombatSim::unitValue(zergling));

    // A defensive main army defends the bases itself.
    plays.back() = std::make_shared<DefendMyMain>();
    StrategyEngine::updateDefendBasePlays(plays);
    // The update only marks the defences complete and leaves them in the list, so the size is
    // still three.
    EXPECT_TRUE(plays[0]->status.complete && plays[1]->status.complete);
    EXPECT_EQ(plays.size(), 3u);
}

TEST_F(SupportPlayManagement, AnArmyCloseByCoversTheNatural)
{
    currentFrame = 19999;
    auto army = std::make_shared<AttackEnemyBase>(baseAt(enemyStart));
    Plays plays{army};
    // The nearest and farthest points across the open map on either side of 1500 pixels by ground.
    Position inside = Positions::Invalid, outside = Positions::Invalid;
    // Walks away from the natural in steps of 4 pixels and stops at the first point that is 1500
    // or more by ground. That point becomes outside and the last one before it inside, so the pair
    // straddles the limit as closely as the step allows.
    for (int dx = 1300; dx < 1800 && !outside.isValid(); dx += 4)
    {
        const Position at = natural->centre + Position(dx, 0);
        const int d = PathFinding::getGroundDistance(at.x, at.y, natural->centre.x, natural->centre.y, UnitTypes::Protoss_Zealot);
        // A distance of -1 means there is no way by ground. It is also less than 1500, so without
        // this check an unreachable point would pass as a near one.
        if (d != -1 && d < 1500) inside = at;
        if (d >= 1500) outside = at;
    }
    ASSERT_TRUE(inside.isValid() && outside.isValid());
    giveVanguard(*army->getSquad(), inside, 1, UnitCluster::Activity::Moving, 0);
    StrategyEngine::updateDefendBasePlays(plays);
    // The army near the natural does not stand in for the main's own defence.
    EXPECT_TRUE(defenceOf(plays, main));
    EXPECT_FALSE(defenceOf(plays, natural));

    // Only the vanguard's position changes. The natural's defence appearing now must therefore
    // come from the distance.
    army->getSquad()->vanguardCluster->vanguard->position = outside;
    StrategyEngine::updateDefendBasePlays(plays);
    EXPECT_TRUE(defenceOf(plays, natural));
}

TEST_F(SupportPlayManagement, LaterBasesNeedMineralsAndAnEnemyTheyCanFace)
{
    currentFrame = 20000;
    Map::setBaseOwner(other, BroodwarPtr->self(), nullptr);
    Plays plays{std::make_shared<MopUp>()};

    // Exactly five undamaged Dragoons' worth is defended; one Zergling more is not. A Broodling
    // valued at five Dragoons stands in for the force.
    const int dragoon = EnemyValue::fullValue(UnitTypes::Protoss_Dragoon);
    CombatSim::fixedValue[UnitTypes::Zerg_Broodling.getID()] = 5 * dragoon;
    // With the scaled part at zero the Broodling is worth its fixed part alone. The assertion
    // below confirms that the base's total is exactly five Dragoons.
    CombatSim::scaledValue[UnitTypes::Zerg_Broodling.getID()] = 0;
    enemyAt(other, UnitTypes::Zerg_Broodling);
    ASSERT_EQ(EnemyValue::atBase(other), 5 * dragoon);
    StrategyEngine::updateDefendBasePlays(plays);
    // Exactly at the limit still counts as defended. The check is fatal because the play is
    // dereferenced after the next update.
    ASSERT_TRUE(defenceOf(plays, other));

    // Placed 80 pixels below the Broodling's spot, still at the same base, so its value is added
    // and the total goes just over the limit.
    enemyAt(other, UnitTypes::Zerg_Zergling, {0, 80});
    StrategyEngine::updateDefendBasePlays(plays);
    EXPECT_TRUE(defenceOf(plays, other)->status.complete);

    // From frame 20000 the main needs three mineral patches too.
    main->minerals.resize(2);
    StrategyEngine::updateDefendBasePlays(plays);
    EXPECT_TRUE(defenceOf(plays, main)->status.complete);
}

TEST_F(SupportPlayManagement, HarassPlaysLiveWhileTheirUnitsDo)
{
    auto army = std::make_shared<MopUp>();
    Plays plays{army};
    StrategyEngine::updateHarassPlays(plays);
    EXPECT_EQ(plays.size(), 1u);

    // A Dark Templar in production already counts.
    const auto templar = mine(UnitTypes::Protoss_Dark_Templar, Position(300, 300));
    // mine() enters the unit as completed. Moving it by hand to the incomplete set makes it a Dark
    // Templar that is still in production.
    Units::myCompletedUnitsByType[UnitTypes::Protoss_Dark_Templar].erase(templar);
    Units::myIncompleteUnitsByType[UnitTypes::Protoss_Dark_Templar].insert(templar);
    mine(UnitTypes::Protoss_Shuttle, Position(320, 300));
    StrategyEngine::updateHarassPlays(plays);
    // Harass plays are placed in front of the army, and the checks below depend on these
    // positions.
    EXPECT_EQ(labels(plays), (std::vector<std::string>{"DarkTemplarHarass", "ShuttleHarass", "MopUp"}));

    // With the last Dark Templar gone its play is marked complete but stays in the list; the
    // Shuttle's play is untouched because the Shuttle still exists.
    Units::myIncompleteUnitsByType[UnitTypes::Protoss_Dark_Templar].clear();
    StrategyEngine::updateHarassPlays(plays);
    EXPECT_TRUE(plays[0]->status.complete);
    EXPECT_FALSE(plays[1]->status.complete);
}

TEST_F(SupportPlayManagement, TheScoutingPlayStartsAtItsFrameAndComesBack)
{
    Plays plays{std::make_shared<MopUp>()};
    // One frame too early: the start frame passed in is inclusive, so 9999 adds nothing and 10000
    // does.
    currentFrame = 9999;
    StrategyEngine::updateScoutExpansionsPlay(plays, 10000);
    EXPECT_EQ(plays.size(), 1u);
    currentFrame = 10000;
    StrategyEngine::updateScoutExpansionsPlay(plays, 10000);
    // The repeated call must find the play already there and not add a second one.
    StrategyEngine::updateScoutExpansionsPlay(plays, 10000);
    EXPECT_EQ(labels(plays), (std::vector<std::string>{"MopUp", "ScoutEnemyExpos"}));

    plays.pop_back();  // the director dropped the completed play
    StrategyEngine::updateScoutExpansionsPlay(plays, 10000);
    EXPECT_EQ(labels(plays), (std::vector<std::string>{"MopUp", "ScoutEnemyExpos"}));
}
