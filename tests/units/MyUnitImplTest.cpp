/*
 * Checks how a unit record filters commands and what it learns from changes in its game unit.
 * Tests create host units, wrap them with trackMine() or track(), write host fields such as
 * energy, cooldown or order directly, and call step() so that the records see the change in their
 * next update. Results are read from the record's fields and from the host's command log, which
 * also holds refused commands. Because a record sends one accepted command per frame, many tests
 * step between two commands to open a new frame.
 */
#include "UnitsTestSupport.h"

#include "shell/FrameCounter.h"
#include "units/MyWorkerImpl.h"
#include "units/Players.h"

#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

using namespace BWAPI;

namespace
{
    class MyUnitImplTest : public UnitsHostTest
    {
    protected:
        // The commands the host received from the frame on, accepted or not.
        std::vector<host::CommandRecord> commandsSince(int frame) const
        {
            // The given frame itself is included, so passing game->frame() yields the commands of
            // the current frame alone.
            std::vector<host::CommandRecord> result;
            for (const host::CommandRecord &c : game->commands())
                if (c.frame >= frame) result.push_back(c);
            return result;
        }
    };

    const Position here(1024, 1024);
}

TEST_F(MyUnitImplTest, OneCommandPerFrameAndARefusalLeavesTheFrameOpen)
{
    const std::shared_ptr<MyUnitImpl> dragoon = trackMine(create(0, UnitTypes::Protoss_Dragoon, here));
    host::HostUnit &marine = create(1, UnitTypes::Terran_Marine, here + Position(100, 0));
    dragoon->move(here + Position(0, 200));
    // Dropped by the record itself: the log below holds one entry, so the host never saw the
    // attack.
    dragoon->attackUnit(view(marine));
    ASSERT_EQ(game->commands().size(), 1u);
    EXPECT_EQ(game->commands()[0].command.type, UnitCommandTypes::Move);
    EXPECT_TRUE(dragoon->commandThisFrame);

    step();
    EXPECT_FALSE(dragoon->commandThisFrame);
    const std::shared_ptr<MyUnitImpl> cannon = trackMine(create(0, UnitTypes::Protoss_Photon_Cannon, here - Position(200, 0)));
    cannon->move(here); // a cannon cannot move: refused
    EXPECT_FALSE(cannon->commandThisFrame);
    // Goes out in the same frame, because the refused move did not set commandThisFrame. Setting
    // it on refusal would cost the unit its whole frame.
    cannon->attackUnit(view(marine));
    const auto sent = commandsSince(game->frame());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(sent[0].accepted);
    EXPECT_TRUE(sent[1].accepted);
    EXPECT_TRUE(cannon->commandThisFrame);
}

TEST_F(MyUnitImplTest, RepeatedCommandsAreDropped)
{
    host::HostUnit &zealotUnit = create(0, UnitTypes::Protoss_Zealot, here);
    const std::shared_ptr<MyUnitImpl> zealot = trackMine(zealotUnit);
    host::HostUnit &marine = create(1, UnitTypes::Terran_Marine, here + Position(100, 0));
    zealot->attackUnit(view(marine));
    // Opens a new frame, so the missing second attack below is due to the repetition and not to
    // the limit of one command per frame.
    step();
    zealot->attackUnit(view(marine));
    EXPECT_TRUE(commandsSince(game->frame()).empty());
    // The second argument forces the command through although it repeats the last one.
    zealot->attackUnit(view(marine), true);
    EXPECT_EQ(commandsSince(game->frame()).size(), 1u);

    // Right-clicks: a friendly unit only once, a mineral field every time.
    step();
    host::HostUnit &shuttle = create(0, UnitTypes::Protoss_Shuttle, here + Position(0, 64));
    host::HostUnit &mineral = create(game->neutralPlayer(), UnitTypes::Resource_Mineral_Field, here + Position(0, -200));
    const std::shared_ptr<MyUnitImpl> probe = trackMine(create(0, UnitTypes::Protoss_Probe, here + Position(-64, 0)));
    probe->rightClick(view(shuttle));
    step();
    probe->rightClick(view(shuttle));
    EXPECT_TRUE(commandsSince(game->frame()).empty());
    // Still the same frame: the dropped right-click on the shuttle left it open, so this one can
    // be sent.
    probe->rightClick(view(mineral));
    step();
    probe->rightClick(view(mineral));
    EXPECT_EQ(commandsSince(game->frame()).size(), 1u);
}

TEST_F(MyUnitImplTest, SameMoveIsRepeatedOnlyWhileYoungOrWithoutProgress)
{
    host::HostUnit &unit = create(0, UnitTypes::Protoss_Dragoon, here);
    const std::shared_ptr<MyUnitImpl> dragoon = trackMine(unit);
    const Position target = here + Position(400, 0);
    dragoon->move(target);
    step();
    // Younger than latency + 3 frames: sent again.
    dragoon->move(target + Position(2, 0));
    EXPECT_EQ(commandsSince(game->frame()).size(), 1u);
    const int issued = game->frame();

    // Old enough but the unit has not moved since: sent again.
    step(game->latencyFrames() + 3);
    dragoon->move(target);
    EXPECT_EQ(commandsSince(game->frame()).size(), 1u);

    // Old enough and the unit moved since: in effect, skipped; a forced move still goes.
    step();
    // Written after a step, so the change of position is seen later than the Move it has to be
    // compared with.
    unit.position = here + Position(10, 0);
    step(game->latencyFrames() + 3);
    dragoon->move(target + Position(0, 3));
    EXPECT_TRUE(commandsSince(game->frame()).empty());
    dragoon->move(target, true);
    EXPECT_EQ(commandsSince(game->frame()).size(), 1u);
    // A forced Move also restarts the age from which later repeats are judged.
    EXPECT_EQ(dragoon->lastMoveCommandFrame, currentFrame);
    EXPECT_GT(game->frame(), issued);
}

TEST_F(MyUnitImplTest, DyingConstructionIsCancelled)
{
    // Both sides of the limit: 14 hit points and 5 shields make 19 and are cancelled, 15 and 5
    // make 20 and are kept. The sum decides, not the hit points alone.
    for (int remaining : {19, 20})
    {
        host::HostUnit &cannon = game->createBuilding(0, UnitTypes::Protoss_Photon_Cannon, TilePosition(20, 20 + remaining));
        cannon.completed = false;
        cannon.hitPoints = remaining - 5;
        cannon.shields = 5;
        game->refresh();
        trackMine(cannon);
        // The cancellation is sent during the coming step, which belongs to the next frame.
        const int from = game->frame() + 1;
        cannon.underAttack = true;
        step();
        const auto sent = commandsSince(from);
        EXPECT_EQ(sent.size(), remaining < 20 ? 1u : 0u) << remaining;
        if (!sent.empty())
        {
            EXPECT_EQ(sent[0].command.type, UnitCommandTypes::Cancel_Construction);
        }
        // The record goes before its unit is killed, so the second round starts without leftovers
        // from the first.
        records.clear();
        game->killUnit(cannon);
    }
}

TEST_F(MyUnitImplTest, ReadyByIdParityWithALargeArmy)
{
    const std::shared_ptr<MyUnitImpl> first = trackMine(create(0, UnitTypes::Protoss_Dragoon, here));
    EXPECT_TRUE(first->isReady());
    // With the first one this makes 63 Dragoons at 4 supply each, 252 in the doubled units in
    // which the game counts. They stand in rows of 30 so as not to overlap the first.
    for (int i = 0; i < 62; ++i) create(0, UnitTypes::Protoss_Dragoon, Position(200 + 20 * (i % 30), 200 + 40 * (i / 30)));
    ASSERT_EQ(self()->supplyUsed(Races::Protoss), 252);
    // Two neighbouring frames cover both parities, so whatever id the unit got, it is ready in
    // exactly one of them.
    for (int frame : {10, 11})
    {
        currentFrame = frame;
        EXPECT_EQ(first->isReady(), frame % 2 == first->id % 2) << frame;
    }
    first->disabled = true;
    // Picks a frame whose parity suits the unit, so only the disabled flag can explain the
    // refusal.
    currentFrame = first->id % 2;
    EXPECT_FALSE(first->isReady());
}

TEST_F(MyUnitImplTest, EnergyDropsOfMoreThan45AreSpells)
{
    host::HostUnit &templar = create(0, UnitTypes::Protoss_High_Templar, here);
    templar.energy = 120;
    const std::shared_ptr<MyUnitImpl> record = trackMine(templar);
    templar.energy = 75; // exactly 45
    step();
    EXPECT_EQ(record->lastEnergyDropFrame, -1);
    // The refill gets a step of its own. Otherwise the record would compare 75 with 45, a drop of
    // just 30, and not 120 with 45.
    templar.energy = 120;
    step();
    templar.energy = 45;
    step();
    EXPECT_EQ(record->lastEnergyDropFrame, currentFrame);
}

TEST_F(MyUnitImplTest, OwnAttackStartAnnouncesItsDamageOnTheTarget)
{
    // One delay per expected hit, in frames after the attack start is seen. An empty list means
    // that nothing is announced for that attacker.
    struct Case
    {
        UnitType attacker;
        std::vector<int> delays;
    };
    const Case cases[] = {
        {UnitTypes::Protoss_Zealot, {2, 4}}, {UnitTypes::Protoss_Dragoon, {7}}, {UnitTypes::Protoss_Probe, {}}};
    for (const Case &c : cases)
    {
        host::HostUnit &marineUnit = create(1, UnitTypes::Terran_Marine, here + Position(20, 0));
        const std::shared_ptr<UnitImpl> marine = track(marineUnit);
        host::HostUnit &unit = create(0, c.attacker, here);
        const std::shared_ptr<MyUnitImpl> attacker = trackMine(unit);
        // The command comes before the cooldown changes, so the unit already has a target when its
        // attack starts.
        attacker->attackUnit(view(marineUnit));
        step();
        // Raising the cooldown to its full value is how the test plays the start of an attack; the
        // next step notices it.
        unit.groundWeaponCooldown = c.attacker.groundWeapon().damageCooldown();
        step();
        const int damage = Players::damage(self(), enemy(), c.attacker, UnitTypes::Terran_Marine);
        ASSERT_EQ(marine->upcomingAttacks.size(), c.delays.size()) << c.attacker;
        for (std::size_t i = 0; i < c.delays.size(); ++i)
        {
            EXPECT_EQ(marine->upcomingAttacks[i].expiryFrame, currentFrame + c.delays[i]) << c.attacker;
            // The damage is shared between the hits: a total of 16 over the Zealot's two delays
            // gives 8 for each entry.
            EXPECT_EQ(marine->upcomingAttacks[i].damage, damage / int(c.delays.size())) << c.attacker;
            EXPECT_EQ(marine->upcomingAttacks[i].attacker, attacker);
        }
        records.clear();
        // Cleared along with the records, so an attacker from one case does not linger in the
        // next.
        Units::myUnits.clear();
        game->killUnit(unit);
        game->killUnit(marineUnit);
    }
}

TEST_F(MyUnitImplTest, MoveRequestLivesOneFrame)
{
    const std::shared_ptr<MyUnitImpl> zealot = trackMine(create(0, UnitTypes::Protoss_Zealot, here));
    zealot->moveTo(here + Position(300, 0), true);
    ASSERT_TRUE(zealot->pendingMove);
    EXPECT_TRUE(zealot->pendingMove->direct);
    // The request is gone after one frame, so a caller has to repeat it while it still wants the
    // move; a stale one could pull the unit off a newer task.
    step();
    EXPECT_FALSE(zealot->pendingMove);
}

TEST_F(MyUnitImplTest, AttackInRangeWithNoRemainingLatency)
{
    game->setRemainingLatencyFrames(0);
    const std::shared_ptr<MyUnitImpl> dragoon = trackMine(create(0, UnitTypes::Protoss_Dragoon, here));
    // 100 pixels is inside the Dragoon's range of 128, so the attack goes out at once without a
    // move request.
    host::HostUnit &marine = create(1, UnitTypes::Terran_Marine, here + Position(100, 0));
    const std::shared_ptr<UnitImpl> target = track(marine);
    dragoon->attack(target);
    const auto sent = commandsSince(game->frame());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command.type, UnitCommandTypes::Attack_Unit);

    // Far away: a move request toward where the target is believed to be.
    step();
    marine.position = here + Position(600, 0);
    // Needed after the marine is moved, so that its record holds the new position when attack()
    // asks for it.
    step();
    dragoon->attack(target);
    ASSERT_TRUE(dragoon->pendingMove);
    EXPECT_EQ(Position(dragoon->pendingMove->x, dragoon->pendingMove->y), marine.position);
}

TEST_F(MyUnitImplTest, GatherRecordsItsFrameAndTheTimerFollowsOneLatencyLater)
{
    host::HostUnit &mineral = create(game->neutralPlayer(), UnitTypes::Resource_Mineral_Field, here + Position(0, -96));
    host::HostUnit &probeUnit = create(0, UnitTypes::Protoss_Probe, here);
    const auto probe = std::static_pointer_cast<MyWorkerImpl>(trackMine(probeUnit));
    step();
    ASSERT_TRUE(probe->gather(view(mineral)));
    const int gathered = currentFrame;
    EXPECT_TRUE(probe->gatherCommandFrames.contains(gathered));
    EXPECT_FALSE(probe->gather(view(mineral))); // the frame is taken
    // One frame short of the latency. With a latency of 3 and a gather in frame 50, this is frame
    // 52 and the estimate becomes 10 only in 53.
    step(game->latencyFrames() - 1);
    EXPECT_NE(probe->orderTimerEstimate, 10);
    step();
    EXPECT_EQ(probe->orderTimerEstimate, 10);
    // A value written by hand shows that the 10 is applied in one frame only; applying it again
    // would overwrite the 3.
    probe->orderTimerEstimate = 3;
    step();
    EXPECT_EQ(probe->orderTimerEstimate, 3);
    EXPECT_FALSE(probe->gatherCommandFrames.contains(gathered)) << "past its latency the frame can take effect no more";
}

TEST_F(MyUnitImplTest, WorkerBytesAndMiningFrames)
{
    host::HostUnit &unit = create(0, UnitTypes::Protoss_Probe, here);
    unit.velocityX = -1.3;
    unit.velocityY = 2.9;
    unit.angle = 1.0;
    const auto probe = std::static_pointer_cast<MyWorkerImpl>(trackMine(unit));
    // The bytes fit a factor of 25 with the fraction dropped toward zero: -32.5 becomes -32 and
    // 72.5 becomes 72.
    EXPECT_EQ(probe->velocityXByte, -32);
    EXPECT_EQ(probe->velocityYByte, 72);
    // One radian is about 40.7 of the 256 steps of a full circle, and the fraction is dropped.
    EXPECT_EQ(probe->angleByte, 40);
    // The probe was complete when tracking began, so no completion was observed and no position
    // recorded.
    EXPECT_EQ(probe->completedPosition, Positions::Invalid);

    // The order becomes MiningMinerals on an order-timer reset frame (game frame 158): the start
    // is recorded, the estimate left alone.
    while (game->frame() < 157) step();
    const int before = probe->orderTimerEstimate;
    unit.order = Orders::MiningMinerals;
    step();
    EXPECT_EQ(game->frame(), 158);
    EXPECT_EQ(probe->miningStartFrame, currentFrame);
    EXPECT_EQ(probe->orderTimerEstimate, before);

    // The timer at its start value: mining timer frame and an estimate of 8.
    unit.orderTimer = 75;
    step();
    EXPECT_EQ(probe->miningTimerFrame, currentFrame);
    EXPECT_EQ(probe->orderTimerEstimate, 8);

    // Carrying changes: the estimate restarts.
    unit.carryingMinerals = true;
    step();
    EXPECT_TRUE(probe->carrying);
    EXPECT_EQ(probe->carryChangeFrame, currentFrame);
    EXPECT_EQ(probe->orderTimerEstimate, 0);

    // Waiting at the field.
    unit.carryingMinerals = false;
    // Dropping the minerals is a carrying change too, so it gets its own step before the order
    // changes.
    step();
    unit.order = Orders::WaitForMinerals;
    step();
    EXPECT_EQ(probe->waitStartFrame, currentFrame);
    EXPECT_EQ(probe->lastOrder, Orders::WaitForMinerals);
}

TEST_F(MyUnitImplTest, WorkerCompletedPositionIsWhereItFirstCompleted)
{
    host::HostUnit &unit = create(0, UnitTypes::Protoss_Probe, here);
    unit.completed = false;
    const auto probe = std::static_pointer_cast<MyWorkerImpl>(trackMine(unit));
    // An incomplete worker starts out marked this way, and -1 stands for not yet available.
    EXPECT_TRUE(probe->manufacturedOrCarried);
    EXPECT_EQ(probe->availableFrom, -1);
    step();
    unit.completed = true;
    unit.position = here + Position(0, 40);
    step();
    EXPECT_EQ(probe->completedPosition, here + Position(0, 40));
    EXPECT_EQ(probe->completedFrame, currentFrame);
    // Completion in frame 200, for example, makes the worker available from frame 210.
    EXPECT_EQ(probe->availableFrom, currentFrame + 10);
    EXPECT_EQ(probe->orderTimerEstimate, 0);
    // Moved away after completion: the recorded position must keep the first value and not follow
    // the unit.
    unit.position = here;
    step();
    EXPECT_EQ(probe->completedPosition, here + Position(0, 40));
}

TEST_F(MyUnitImplTest, RecentCommandsPredictWhereTheUnitGoes)
{
    game->setLatencyFrames(3);
    host::HostUnit &unit = create(0, UnitTypes::Protoss_Corsair, here);
    unit.angle = 0.0; // facing right
    unit.velocityX = 2.0;
    unit.accelerating = true;
    const std::shared_ptr<MyUnitImpl> corsair = trackMine(unit);
    // One entry more than the latency of 3 frames. The newest is at the back, where the Move
    // appears after the step.
    ASSERT_EQ(corsair->recentCommands.size(), 4u);
    corsair->move(here + Position(0, 300)); // turn toward the bottom
    step();
    EXPECT_EQ(corsair->recentCommands.back().getType(), UnitCommandTypes::Move);
    EXPECT_FALSE(corsair->commandPredictionValid);
    // The update only marks the prediction as outdated; the positions are computed when this is
    // called.
    corsair->predictCommandPositions();
    ASSERT_TRUE(corsair->commandPredictionValid);
    ASSERT_EQ(corsair->commandPositions.size(), 4u);
    // Straight on for the older entries, then turning toward the Move's target.
    EXPECT_GT(corsair->commandPositions[0].x, here.x);
    // Headings run clockwise in 256 steps from up, so right is 64 and down is 128. Turning toward
    // the bottom therefore raises the value.
    EXPECT_EQ(corsair->commandHeadings[0], 64);
    EXPECT_GT(corsair->commandHeadings[3], 64);
    EXPECT_GE(corsair->commandPositions[3].y, corsair->commandPositions[2].y);
}

TEST_F(MyUnitImplTest, AttackThatCannotHurtAnnouncesNothing)
{
    // Armour above the blade's damage: nothing is on its way, and other damage must not be hidden.
    game->player(1).upgradeLevels[UpgradeTypes::Zerg_Carapace] = 3;
    host::HostUnit &torrasqueUnit = create(1, UnitTypes::Hero_Torrasque, here + Position(40, 0));
    const std::shared_ptr<UnitImpl> torrasque = track(torrasqueUnit);
    // Confirms the premise: the computed damage can fall below zero, and announcing it would lower
    // the sum of damage on its way to the target.
    ASSERT_LT(Players::damage(self(), enemy(), UnitTypes::Protoss_Zealot, UnitTypes::Hero_Torrasque), 0);
    host::HostUnit &unit = create(0, UnitTypes::Protoss_Zealot, here);
    const std::shared_ptr<MyUnitImpl> zealot = trackMine(unit);
    zealot->attackUnit(view(torrasqueUnit));
    step();
    unit.groundWeaponCooldown = 22;
    step();
    EXPECT_TRUE(torrasque->upcomingAttacks.empty());
}

TEST_F(MyUnitImplTest, StuckUnitIsStoppedAndLeftAloneForTheLatency)
{
    game->setRemainingLatencyFrames(3);
    host::HostUnit &unit = create(0, UnitTypes::Protoss_Dragoon, here);
    const std::shared_ptr<MyUnitImpl> dragoon = trackMine(unit);
    step(12);
    EXPECT_FALSE(dragoon->unstick());
    unit.stuck = true;
    // No step is needed after setting the flag, so unstick() reads the game unit's present state.
    ASSERT_TRUE(dragoon->unstick());
    const auto sent = commandsSince(game->frame());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command.type, UnitCommandTypes::Stop);
    EXPECT_EQ(dragoon->unstickUntil, currentFrame + 3);
    step();
    EXPECT_TRUE(dragoon->unstick()); // still inside its window
    // Four frames after the Stop the window of 3 is over, and with the stuck flag cleared as well
    // nothing holds the unit any longer.
    step(3);
    unit.stuck = false;
    EXPECT_FALSE(dragoon->unstick());
}

TEST_F(MyUnitImplTest, ProducerRallyPointIsSetUnlessAlreadyClose)
{
    host::HostUnit &gateway = game->createBuilding(0, UnitTypes::Protoss_Gateway, TilePosition(20, 20));
    host::HostUnit &zealotUnit = create(0, UnitTypes::Protoss_Zealot, here);
    zealotUnit.completed = false;
    const std::shared_ptr<MyUnitImpl> zealot = trackMine(zealotUnit);
    zealot->producer = view(gateway);
    zealot->setProducerRallyPoint(1500, 1500);
    EXPECT_EQ(gateway.rallyPosition, Position(1500, 1500));
    const std::size_t sent = game->commands().size();
    // 20 pixels right and 10 down from the point already set, close enough that no second command
    // is worth sending.
    zealot->setProducerRallyPoint(1520, 1510);
    EXPECT_EQ(game->commands().size(), sent);
    // The rally command goes to the gateway, so it does not use up the Zealot's own command for
    // the frame.
    EXPECT_FALSE(zealot->commandThisFrame);
}
