// DarkTemplarHarass on an open map: which buildings it can kill before they complete, which unit it
// picks, which base it goes for and what it attacks first.
#include "PlayHostTest.h"

#include "host/MapBuilder.h"
#include "plays/DarkTemplarHarass.h"

#include <BWAPI/Unit.h>
#include <BWAPI/UnitCommand.h>

using namespace BWAPI;

namespace
{
    // Each case writes health, completion and predicted positions straight into the unit records,
    // so it controls exactly what the play's choices read. Most cases ask one static choice; the
    // update case runs the whole play and looks at the orders it leaves.
    class DarkTemplarPlay : public PlayHostTest
    {
    protected:
        // gtest runs the constructor before SetUp, so the race is already chosen when the set-up
        // starts.
        DarkTemplarPlay() { enemyRace = Races::Protoss; }

        // A Photon Cannon still building: its health and when it completes.
        std::shared_ptr<UnitImpl> cannonBuilding(Position at, int health, int completesIn)
        {
            auto cannon = enemy(UnitTypes::Protoss_Photon_Cannon, at);
            cannon->completed = false;
            // Half of the health goes to hit points and the remainder to shields. Taking the
            // remainder by subtraction keeps the sum exact for odd values.
            cannon->hitPoints = health / 2;
            cannon->shields = health - health / 2;
            // A negative completesIn means an unknown completion and is stored as -1. Other values
            // count from currentFrame, so a test must set the frame before it calls this helper.
            cannon->estimatedCompletionFrame = completesIn < 0 ? -1 : currentFrame + completesIn;
            return cannon;
        }
        // The Templar was ordered at the target this frame, or told to go to it.
        static bool goesFor(const MyUnitImpl &templar, const std::shared_ptr<UnitImpl> &target)
        {
            // An attack shows in the target of the last command. Without one, a pending move
            // counts if it ends less than 64 pixels from the target.
            if (templar.gameUnit->getLastCommand().getTarget() == target->gameUnit) return true;
            return templar.pendingMove && Position(templar.pendingMove->x, templar.pendingMove->y).getApproxDistance(target->position) < 64;
        }
    };
}

TEST_F(DarkTemplarPlay, ABuildingIsWorthAttackingOnlyIfItFallsBeforeItCompletes)
{
    currentFrame = 3000;
    const auto templar = mine(UnitTypes::Protoss_Dark_Templar, Position(1000, 1000));
    // 200 health falls to 5 blows of 40, 30 frames apart: 150 frames, plus a short walk.
    const struct
    {
        int health;
        int completesIn;
        // With 200 health, 300 frames leave time to spare, but 150 are used up by the blows alone
        // and the walk comes on top. 520 health takes 13 blows, about 390 frames, more than 300.
        // An unknown completion counts as too late.
        bool killable;
    } cases[] = {{200, 300, true}, {200, 150, false}, {520, 300, false}, {200, -1, false}};
    for (const auto &c : cases)
    {
        const auto cannon = cannonBuilding(Position(1000, 1100), c.health, c.completesIn);
        EXPECT_EQ(DarkTemplarHarass::killableBeforeCompletion(*templar, cannon), c.killable) << c.health << " in " << c.completesIn;
        // Completion moves the same cannon from one kind of target to the other, whatever the
        // answer was just before.
        cannon->completed = true;
        EXPECT_FALSE(DarkTemplarHarass::killableBeforeCompletion(*templar, cannon));
        EXPECT_TRUE(DarkTemplarHarass::isCompletedTarget(*templar, cannon));
    }
}

TEST_F(DarkTemplarPlay, AProbeRunningAwayIsTakenOnlyWhenNothingElseStandsItsGround)
{
    const auto templar = mine(UnitTypes::Protoss_Dark_Templar, Position(1000, 1000));
    const auto fleeing = enemy(UnitTypes::Protoss_Probe, Position(1060, 1000));
    const auto standing = enemy(UnitTypes::Protoss_Probe, Position(1000, 1150));
    fleeing->predictPositions();
    standing->predictPositions();
    // This comes after predictPositions so that the written value stands. It puts the Probe 80
    // pixels from the Templar instead of 60, and the growing distance marks it as running away.
    fleeing->predictedPositions = {Position(1080, 1000)};

    // The standing Probe wins at 150 pixels against 60. Both list orders are tried, so the result
    // can't depend on which Probe comes first.
    EXPECT_EQ(DarkTemplarHarass::findHarassTarget(*templar, {fleeing, standing}, 300), standing);
    EXPECT_EQ(DarkTemplarHarass::findHarassTarget(*templar, {standing, fleeing}, 300), standing);
    EXPECT_EQ(DarkTemplarHarass::findHarassTarget(*templar, {fleeing}, 300), fleeing);
    EXPECT_EQ(DarkTemplarHarass::findHarassTarget(*templar, {standing}, 100), nullptr) << "beyond the distance";
    // It shares the standing Probe's position, so the distances tie and health decides. It is
    // passed second, so simply keeping the first candidate would fail the check.
    const auto weaker = enemy(UnitTypes::Protoss_Probe, Position(1000, 1150));
    weaker->predictPositions();
    weaker->hitPoints = 5;
    EXPECT_EQ(DarkTemplarHarass::findHarassTarget(*templar, {standing, weaker}, 300), weaker) << "as near, less health";
}

TEST_F(DarkTemplarPlay, TheEnemyMainIsHarassedUntilAnObserverIsSeenAndNeverNearACannon)
{
    const auto templar = mine(UnitTypes::Protoss_Dark_Templar, Position(1000, 1000));
    Base *main = enemyMain();
    main->depot = enemy(UnitTypes::Protoss_Nexus, Position(1700, 300));
    EXPECT_EQ(DarkTemplarHarass::chooseHarassBase(*templar), main);

    main->depot->completed = false;
    EXPECT_EQ(DarkTemplarHarass::chooseHarassBase(*templar), nullptr) << "its depot still building";
    main->depot->completed = true;

    const auto cannon = cannonBuilding(main->centre + Position(-96, 0), 200, 400);
    EXPECT_EQ(DarkTemplarHarass::chooseHarassBase(*templar), main) << "a cannon far from completion";
    // 200 health needs about 150 frames of blows, so 100 frames are too few, while the 400 above
    // were enough.
    cannon->estimatedCompletionFrame = currentFrame + 100;
    EXPECT_EQ(DarkTemplarHarass::chooseHarassBase(*templar), nullptr) << "a cannon about to complete";
    // With the cannon killable again, the Observer is the one reason left for the next refusal.
    cannon->estimatedCompletionFrame = currentFrame + 400;

    enemy(UnitTypes::Protoss_Observer, Position(300, 1800));
    EXPECT_EQ(DarkTemplarHarass::chooseHarassBase(*templar), nullptr) << "an Observer is known: not the main";
}

TEST_F(DarkTemplarPlay, AProbeNearbyIsKilledRatherThanACannonThatCompletesFirst)
{
    currentFrame = 3000;
    DarkTemplarHarass play;
    const auto templar = mine(UnitTypes::Protoss_Dark_Templar, Position(1000, 1000));
    play.addUnit(templar);
    const auto cannon = cannonBuilding(Position(1000, 1110), 520, 300); // 400 frames to kill
    // The Probe is 240 pixels away and the cannon 110, so picking the nearest enemy would give the
    // wrong answer.
    const auto probe = enemy(UnitTypes::Protoss_Probe, Position(1000, 760)); // out of the cannon's sight
    play.update();
    EXPECT_TRUE(goesFor(*templar, probe));
    EXPECT_FALSE(goesFor(*templar, cannon));
    ASSERT_EQ(play.status.unitRequirements.size(), 1u);
    EXPECT_EQ(play.status.unitRequirements[0].type, UnitTypes::Protoss_Dark_Templar);
    EXPECT_EQ(play.status.unitRequirements[0].count, 10);

    // A finished cannon within 256 pixels: the Templar attacks nothing, and with no expansion of
    // the enemy's to head for it gets no order at all.
    cannon->completed = true;
    // Both updates run in the same frame. The first one's order has to be wiped here, or the
    // checks below would find it and take it for a new one.
    templar->pendingMove.reset();
    templar->commandThisFrame = false;
    play.update();
    EXPECT_FALSE(templar->commandThisFrame);
    EXPECT_EQ(templar->pendingMove, nullptr);
}

namespace
{
    // Two halves joined by one narrow corridor: every way to the enemy passes its choke.
    class DarkTemplarBehindAChoke : public DarkTemplarPlay
    {
    protected:
        host::MapData makeMap() override
        {
            using Side = host::MapBuilder::Side;
            // The rooms cover columns 0 to 27 and 36 to 63. The corridor along row 32 bridges the
            // gap and reaches into both rooms, so it joins them.
            return host::MapBuilder(64, 64)
                .name("Corridor")
                .room(0, 0, 28, 64)
                .room(36, 0, 28, 64)
                .corridor({27, 32}, {37, 32}, 2)
                .startLocation(ourStart)
                .base(ourStart, Side::Left, Side::Top)
                .startLocation(enemyStart)
                .base(enemyStart, Side::Right, Side::Bottom)
                .build();
        }
    };
}

TEST_F(DarkTemplarBehindAChoke, ABaseBehindANarrowChokeTheEnemyDetectsIsNeverChosen)
{
    const auto templar = mine(UnitTypes::Protoss_Dark_Templar, Position(500, 1000));
    Base *main = enemyMain();
    main->depot = enemy(UnitTypes::Protoss_Nexus, Position(1700, 300));
    const Position beyond(1400, 1030);
    // The path has to pass before the turret exists, otherwise the refusals below would prove
    // nothing about detection.
    ASSERT_TRUE(DarkTemplarHarass::isSafePath(templar->position, beyond));
    EXPECT_EQ(DarkTemplarHarass::chooseHarassBase(*templar), main);

    // A turret by the corridor sees its choke.
    enemy(UnitTypes::Terran_Missile_Turret, Position(32 * 32, 27 * 32));
    // The turret's position is 160 pixels above row 32. The enemy plays Protoss, yet its Terran
    // type is enough for the detection.
    EXPECT_FALSE(DarkTemplarHarass::isSafePath(templar->position, beyond));
    EXPECT_EQ(DarkTemplarHarass::chooseHarassBase(*templar), nullptr);
    EXPECT_TRUE(DarkTemplarHarass::isSafePath(templar->position, Position(300, 1500))) << "this side of the choke";
}
