// The expansion attacks: completion when the enemy loses the base, detection first, and the
// Dragoons asked for against the defenders.
#include "DefensePlayTest.h"

#include "combat/AttackBaseSquad.h"
#include "combat/CombatSim.h"
#include "plays/AttackExpansion.h"

using namespace BWAPI;

namespace
{
    // Gives the enemy the outpost base and sets combat values for Dragoons. The plays register
    // their squads with General, which is static, so each test removes those squads itself at the
    // end.
    class AttackExpansionTest : public DefensePlayTest
    {
    protected:
        void SetUp() override
        {
            DefensePlayTest::SetUp();
            target = baseAt(outpostTile);
            ASSERT_NE(target, nullptr);
            // The enemy has to own the target, because both plays complete as soon as it does not.
            Map::setBaseOwner(target, BroodwarPtr->enemy(), nullptr);
            // The scaled and the fixed part add up to 250 + 50 = 300 for an undamaged Dragoon, the
            // figure the reinforcement cases count with.
            CombatSim::scaledValue[std::size_t(UnitTypes::Protoss_Dragoon.getID())] = 250;
            CombatSim::fixedValue[std::size_t(UnitTypes::Protoss_Dragoon.getID())] = 50;
        }
        void TearDown() override
        {
            // These containers are static and would carry their entries, keyed by this test's
            // bases or by unit type, into the next test.
            Units::basesAndEnemyUnits.clear();
            Units::enemyUnitTimings.clear();
            DefensePlayTest::TearDown();
        }
        template <class Play> void frame(Play &play)
        {
            // A fresh status for each frame keeps requirements and removed units from piling up,
            // so a test sees just what this update asked for.
            play.status = PlayStatus{};
            play.update();
        }

        Base *target = nullptr;
    };
}

// The plays carry different labels, yet their squads share one label and one target base. Both
// squads are registered as soon as the plays are constructed, before any update.
TEST_F(AttackExpansionTest, LabelsAndSquads)
{
    AttackExpansion attack(target, 700);
    AttackIslandExpansion island(target);
    EXPECT_EQ(attack.label, "Attack expansion @ (34,50)");
    EXPECT_EQ(island.label, "Attack island expansion @ (34,50)");
    EXPECT_EQ(attack.value, 700);
    for (const auto &squad : {attack.getSquad(), island.getSquad()})
    {
        EXPECT_TRUE(General::squads.count(squad));
        EXPECT_EQ(squad->label, "Attack base @ (34,50)");
        EXPECT_EQ(std::dynamic_pointer_cast<AttackBaseSquad>(squad)->targetBase, target);
    }
    General::removeSquad(attack.getSquad());
    General::removeSquad(island.getSquad());
}

// The count asked for covers what is missing to twice the defenders' value, with a floor of three
// units in total. One defender wants 2 x 300 = 600, which our two Dragoons already match, so only
// the floor adds one. Three want 1800, leaving 1200 to fill, or 4 Dragoons.
TEST_F(AttackExpansionTest, DragoonsForTwiceTheDefendersAndNeverFewerThanThreeUnits)
{
    AttackExpansion attack(target, 0);
    attack.addUnit(mine(UnitTypes::Protoss_Dragoon, target->centre + Position(-400, 0)));
    attack.addUnit(mine(UnitTypes::Protoss_Dragoon, target->centre + Position(-400, 40)));
    struct Case
    {
        int defenders; // undamaged Dragoons at the base, 300 each
        int wanted;
    };
    // Ours are worth 600: 0 defenders still want a third unit; 2 want 1200, 2 more Dragoons.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 4}})
    {
        // The same play runs through all cases with its two Dragoons, so the defenders of the case
        // before must go first.
        Units::basesAndEnemyUnits[target].clear();
        for (int i = 0; i < c.defenders; ++i)
            Units::basesAndEnemyUnits[target].insert(theirs(UnitTypes::Protoss_Dragoon, target->centre + Position(0, 40 * i)));
        frame(attack);
        ASSERT_EQ(attack.status.unitRequirements.size(), 1u) << c.defenders;
        const UnitRequirement &r = attack.status.unitRequirements[0];
        EXPECT_EQ(r.count, c.wanted) << c.defenders;
        EXPECT_EQ(r.type, UnitTypes::Protoss_Dragoon);
        EXPECT_EQ(r.position, target->centre);
        EXPECT_FALSE(r.allowEngagedUnits);
        EXPECT_TRUE(r.allowUnfilteredPass);
        EXPECT_TRUE(r.gridNodeFilter.has_value());
    }
    // The missing Dragoons appear only as a unit requirement; the play adds no production goal for
    // them.
    PrioritizedProductionGoals goals;
    attack.addPrioritizedProductionGoals(goals);
    EXPECT_TRUE(goals.empty()) << "the engine produces the army";
    General::removeSquad(attack.getSquad());
}

TEST_F(AttackExpansionTest, ASpiderMineEverSeenHoldsTheArmyBackUntilAnObserverComes)
{
    AttackExpansion attack(target, 0);
    const auto dragoon = mine(UnitTypes::Protoss_Dragoon, target->centre + Position(-400, 0));
    attack.addUnit(dragoon);
    // No mine stands on the map; the entry in the timings alone is enough to make the play ask for
    // detection.
    Units::enemyUnitTimings[UnitTypes::Terran_Vulture_Spider_Mine].push_back({0, 0});
    frame(attack);
    ASSERT_EQ(attack.status.unitRequirements.size(), 1u);
    EXPECT_EQ(attack.status.unitRequirements[0].type, UnitTypes::Protoss_Observer);
    EXPECT_EQ(attack.status.unitRequirements[0].position, attack.getSquad()->targetPosition);
    // While the Observer is missing, the Dragoon is handed back instead of waiting in the squad.
    EXPECT_EQ(attack.status.removedUnits, std::vector<std::shared_ptr<MyUnitImpl>>{dragoon});
    PrioritizedProductionGoals goals;
    attack.addPrioritizedProductionGoals(goals);
    // Unlike the Dragoons, the Observer is also ordered from production, under priority key 80 and
    // from one producer at most.
    ASSERT_EQ(goals[80].size(), 1u);
    const auto &observer = std::get<UnitProductionGoal>(goals[80][0]);
    EXPECT_EQ(observer.type, UnitTypes::Protoss_Observer);
    EXPECT_EQ(observer.producerLimit, 1);
    EXPECT_EQ(observer.label, attack.label);

    // With the Observer the attack goes on; without a need for it the Observer goes back.
    const auto observerUnit = mine(UnitTypes::Protoss_Observer, target->centre + Position(-400, 0));
    attack.addUnit(observerUnit);
    frame(attack);
    EXPECT_TRUE(attack.status.removedUnits.empty());
    // With the record gone, detection is no longer needed, and the next update releases the
    // Observer.
    Units::enemyUnitTimings.clear();
    frame(attack);
    EXPECT_EQ(attack.status.removedUnits, std::vector<std::shared_ptr<MyUnitImpl>>{observerUnit});
    General::removeSquad(attack.getSquad());
}

// The ten Carriers are requested at our main and not at the target. There is no grid node filter,
// and units already engaged may be taken, both unlike the ground attack.
TEST_F(AttackExpansionTest, TheIslandAttackGathersCarriersAtHome)
{
    AttackIslandExpansion island(target);
    frame(island);
    ASSERT_EQ(island.status.unitRequirements.size(), 1u);
    const UnitRequirement &r = island.status.unitRequirements[0];
    EXPECT_EQ(r.count, 10);
    EXPECT_EQ(r.type, UnitTypes::Protoss_Carrier);
    EXPECT_EQ(r.position, ourMain()->centre);
    EXPECT_TRUE(r.allowEngagedUnits);
    EXPECT_FALSE(r.gridNodeFilter.has_value());
    PrioritizedProductionGoals goals;
    island.addPrioritizedProductionGoals(goals);
    EXPECT_TRUE(goals.empty());
    General::removeSquad(island.getSquad());
}

TEST_F(AttackExpansionTest, BothCompleteOnceTheEnemyNoLongerOwnsTheBase)
{
    AttackExpansion attack(target, 0);
    AttackIslandExpansion island(target);
    // The base may become neutral or ours; either has to end the plays. The cast gives both list
    // entries the same type, without which the loop's list would not compile. Since frame() resets
    // the status, the second owner must bring about completion on its own.
    for (BWAPI::Player owner : {static_cast<BWAPI::Player>(nullptr), BroodwarPtr->self()})
    {
        Map::setBaseOwner(target, owner, nullptr);
        frame(attack);
        frame(island);
        EXPECT_TRUE(attack.status.complete);
        EXPECT_TRUE(island.status.complete);
        EXPECT_TRUE(attack.status.unitRequirements.empty());
    }
    General::removeSquad(attack.getSquad());
    General::removeSquad(island.getSquad());
}
