/*
 * Turns queued player commands into orders and state on units. Once per call, applyCommands takes
 * the entries that are due from world.pending, checks them again, frees any resource the unit
 * occupies, and hands each to apply. There a switch either sets up the job directly (price,
 * remaining time, order) or passes it to a start function declared elsewhere. Nearly every path
 * ends in setOrder, which rewrites order and target together. tickOrderTimers separately runs the
 * short countdown each living unit carries between order steps.
 */
#include "World.h"

#include "../CommandRules.h"

#include <algorithm>

namespace host::dynamics
{
    using namespace BWAPI;
    namespace C = UnitCommandTypes::Enum;

    namespace
    {
        constexpr int gatherOrderTimer = 10; // a fresh gather order waits a little before it is first processed

        // True on frames 8, 158, 308 and so on, 150 apart.
        bool isOrderTimerResetFrame(int frame) { return frame >= 8 && (frame - 8) % 150 == 0; }

        // Orders whose timer counts the work itself rather than the order cycle.
        bool hasWorkTimer(Order o) { return o == Orders::MiningMinerals || o == Orders::HarvestGas; }

        // Subtracts without looking at the balance, so callers must have settled beforehand that
        // the purchase may go ahead. For commands that reach it through applyCommands, that point
        // is checkCommand.
        void pay(PlayerState &p, int minerals, int gas)
        {
            p.minerals -= minerals;
            p.gas -= gas;
        }

        // Multiplies before dividing because this is integer arithmetic: 75 / 100 on its own would
        // be 0. The result is rounded down, so 75 percent of 50 gives 37.
        void refund(PlayerState &p, int minerals, int gas, int percent = 100)
        {
            p.minerals += minerals * percent / 100;
            p.gas += gas * percent / 100;
        }

        // A larva may be ordered directly, in which case it serves itself. Otherwise the first
        // living larva whose buildUnit points at the producer is taken, or null if there is none.
        // The loop sees units as const, so the writable one is fetched by id.
        HostUnit *freeLarva(HostGame &game, HostUnit &producer)
        {
            if (producer.type == UnitTypes::Zerg_Larva) return &producer;
            for (const HostUnit &l : game.units())
            {
                if (l.alive && l.type == UnitTypes::Zerg_Larva && l.buildUnit == &producer) return &game.unit(l.id);
            }
            return nullptr;
        }

        // Has two separate paths. Zerg units consume a larva, which turns into an egg at once and
        // carries the job itself; everything else joins the producer's queue. The price is taken
        // when the unit is ordered, not when its turn comes, which is why cancelTrain refunds any
        // slot in full.
        void train(World &world, HostUnit &u, UnitType type)
        {
            PlayerState &p = world.game.player(u.owner);
            if (type.whatBuilds().first == UnitTypes::Zerg_Larva)
            {
                HostUnit *larva = freeLarva(world.game, u);
                // Leaves before pay, so an order without a larva costs nothing.
                if (!larva) return;
                pay(p, type.mineralPrice(), type.gasPrice());
                larva->type = UnitTypes::Zerg_Egg;
                larva->buildType = type;
                larva->buildUnit = nullptr;
                larva->completed = true;
                larva->morphing = true;
                larva->remainingBuildTime = type.buildTime();
                // Stamped here because the command may have been given to the larva's producer,
                // and applyCommands only stamps the unit that received the command.
                world.state(*larva).workStartFrame = world.game.frame();
                larva->hitPoints = UnitTypes::Zerg_Egg.maxHitPoints();
                setOrder(*larva, Orders::ZergUnitMorph);
                world.game.addUnitEvent(EventType::UnitMorph, *larva);
                return;
            }
            pay(p, type.mineralPrice(), type.gasPrice());
            u.trainingQueue.push_back(type);
            // Only the front entry has a running timer. A unit queued behind another must not
            // restart it; cancelTrain loads the next time when the front is removed.
            if (u.trainingQueue.size() == 1) u.remainingTrainTime = type.buildTime();
            // Interceptors and Scarabs are built on the side: the Carrier or Reaver goes on with its order.
            if (isHangarType(type)) u.secondaryOrder = Orders::TrainFighter;
            else setOrder(u, Orders::Train);
        }

        // An out-of-range slot means the last entry, which is how Cancel_Train uses it: with three
        // units queued, -1 becomes slot 2. An empty queue is left alone and refunds nothing.
        void cancelTrain(World &world, HostUnit &u, int slot)
        {
            if (u.trainingQueue.empty()) return;
            if (slot < 0 || slot >= int(u.trainingQueue.size())) slot = int(u.trainingQueue.size()) - 1;
            const UnitType type = u.trainingQueue[std::size_t(slot)];
            refund(world.game.player(u.owner), type.mineralPrice(), type.gasPrice());
            if (slot == 0)
                if (HostUnit *unit = u.trainee())
                {
                    // The unit in training goes with its slot.
                    u.buildUnit = nullptr;
                    world.game.killUnit(*unit);
                }
            u.trainingQueue.erase(u.trainingQueue.begin() + slot);
            // Removing the front starts the next unit from its full build time. Removing a later
            // slot leaves the front's progress as it was.
            if (slot == 0) u.remainingTrainTime = u.trainingQueue.empty() ? 0 : u.trainingQueue.front().buildTime();
            if (u.trainingQueue.empty())
            {
                // Uses the copy of the type made before the erase, since the queue is now empty.
                // It undoes the same field that train set: the secondary order for hangar units,
                // the main order otherwise.
                if (isHangarType(type)) u.secondaryOrder = Orders::Nothing;
                else setOrder(u, Orders::Nothing);
            }
        }

        // An upgrade with no entry counts as level 0. Callers add 1 to get the level being bought.
        int upgradeLevel(const PlayerState &p, UpgradeType upgrade)
        {
            auto it = p.upgradeLevels.find(upgrade);
            return it == p.upgradeLevels.end() ? 0 : it->second;
        }

        // Picks the meaning of a right click from the pair of units; the first matching branch
        // wins, so the order of the tests matters. A worker with cargo that clicks its own depot
        // delivers, while one without cargo falls through and normally just follows it.
        void rightClickUnit(World &world, HostUnit &u, HostUnit &target)
        {
            if (u.type.isWorker() && (target.type.isMineralField() || (target.type.isRefinery() && target.owner == u.owner)))
            {
                startGather(world, u, target);
            }
            else if (u.type.isWorker() && target.type.isResourceDepot() && target.owner == u.owner && (u.carryingMinerals || u.carryingGas))
            {
                startReturn(world, u);
            }
            else if (u.type == UnitTypes::Terran_SCV && target.owner == u.owner && target.type.getRace() == Races::Terran && target.type.isBuilding() &&
                     !target.completed && !(target.buildUnit && target.buildUnit->alive && target.buildUnit->constructing))
            {
                // Reached only if no living builder is still at work on the building, so a second
                // SCV does not take over an occupied site.
                resumeConstruction(world, u, target);
            }
            else if (target.owner == u.owner && canCarry(world.game, target, u))
            {
                // The clicked unit is the transport and the clicking unit the passenger, so the
                // arguments swap places.
                orderLoad(world, target, u);
            }
            else if (target.owner != u.owner && target.owner != world.game.neutralPlayer() && u.type.canAttack())
            {
                startAttack(world, u, target);
            }
            else if (u.type.canMove())
            {
                setOrder(u, Orders::Follow, &target);
                walkToUnit(world, u, target, 8);
            }
        }

        // Gives back three quarters of the price, for example 75 of 100 minerals. A living SCV
        // builder is detached and made idle before the building is killed, so it does not keep a
        // link to it.
        void cancelConstruction(World &world, HostUnit &u)
        {
            const UnitType type = u.type;
            refund(world.game.player(u.owner), type.mineralPrice(), type.gasPrice(), 75);
            if (u.buildUnit && u.buildUnit->alive && u.buildUnit->type == UnitTypes::Terran_SCV)
            {
                HostUnit &scv = *u.buildUnit;
                scv.constructing = false;
                scv.buildUnit = nullptr;
                becomeIdle(world, scv);
            }
            removeUnit(world, u);
            world.game.killUnit(u);
        }

        // Carries out one command that has already been checked. Timed jobs are only started here:
        // the case takes the price, stores what is being made and its full duration, and sets the
        // order.
        void apply(World &world, HostUnit &u, const HostCommand &c)
        {
            HostGame &game = world.game;
            PlayerState &p = game.player(u.owner);
            UnitState &s = world.state(u);
            switch (c.type)
            {
            case C::Move:
            case C::Right_Click_Position:
                if (!u.type.canMove() && !u.lifted) return; // a producer's right click only sets the rally
                // Forgets the gathering target. The field's occupant entry has been cleared by
                // applyCommands already, which needed this pointer to find it.
                s.resource = nullptr;
                s.attackMove = false;
                setOrder(u, Orders::Move, nullptr, Position(c.x, c.y));
                walkTo(world, u, Position(c.x, c.y));
                return;
            case C::Right_Click_Unit:
                if (!u.type.canMove()) return;
                if (c.target && c.target->alive) rightClickUnit(world, u, *c.target);
                return;
            case C::Attack_Move:
            case C::Patrol:
                s.resource = nullptr;
                s.attackMove = true;
                // The goal is kept in the unit's state as well as in the order, because setOrder
                // overwrites the order's target position whenever another order takes over. Patrol
                // is handled as the same one-way attack move.
                s.attackMoveGoal = Position(c.x, c.y);
                setOrder(u, Orders::AttackMove, nullptr, s.attackMoveGoal);
                walkTo(world, u, s.attackMoveGoal);
                return;
            case C::Attack_Unit:
                s.resource = nullptr;
                s.attackMove = false;
                if (c.target && c.target->alive) startAttack(world, u, *c.target);
                return;
            case C::Stop:
                s.attackMove = false;
                halt(world, u);
                becomeIdle(world, u);
                return;
            case C::Hold_Position:
                s.attackMove = false;
                halt(world, u);
                setOrder(u, Orders::HoldPosition);
                return;
            case C::Follow:
                if (c.target && c.target->alive)
                {
                    setOrder(u, Orders::Follow, c.target);
                    walkToUnit(world, u, *c.target, 8);
                }
                return;
            case C::Gather:
                if (c.target && c.target->alive)
                {
                    startGather(world, u, *c.target);
                    // Has to follow startGather so that this wait is the value that stays. A
                    // gather begun through rightClickUnit keeps the timer as startGather leaves
                    // it.
                    u.orderTimer = gatherOrderTimer;
                }
                return;
            case C::Return_Cargo:
                startReturn(world, u);
                return;
            case C::Build:
                // Here x and y are build tiles, as they are for Land, whereas the move commands
                // read them as pixels.
                startBuild(world, u, UnitType(c.extra), TilePosition(c.x, c.y));
                return;
            case C::Train:
                train(world, u, UnitType(c.extra));
                return;
            case C::Morph:
            {
                const UnitType type(c.extra);
                pay(p, type.mineralPrice(), type.gasPrice());
                // The unit keeps its current type while morphing; buildType holds what it will
                // become, and Cancel_Morph reads the price from it.
                u.buildType = type;
                u.morphing = true;
                u.remainingBuildTime = type.buildTime();
                setOrder(u, type.isBuilding() ? Orders::ZergBuildingMorph : Orders::ZergUnitMorph);
                return;
            }
            case C::Research:
            {
                const TechType tech(c.extra);
                pay(p, tech.mineralPrice(), tech.gasPrice());
                u.tech = tech;
                u.remainingResearchTime = tech.researchTime();
                setOrder(u, Orders::ResearchTech);
                return;
            }
            case C::Upgrade:
            {
                const UpgradeType upgrade(c.extra);
                // The level being bought, which sets both price and duration: with level 1 owned,
                // this is 2.
                const int level = upgradeLevel(p, upgrade) + 1;
                pay(p, upgrade.mineralPrice(level), upgrade.gasPrice(level));
                u.upgrade = upgrade;
                u.remainingUpgradeTime = upgrade.upgradeTime(level);
                setOrder(u, Orders::Upgrade);
                return;
            }
            case C::Cancel_Train:
                cancelTrain(world, u, -1);
                return;
            case C::Cancel_Train_Slot:
                cancelTrain(world, u, c.extra);
                return;
            case C::Cancel_Research:
                // The refund must come before the reset, as u.tech is the only record of what was
                // paid for.
                refund(p, u.tech.mineralPrice(), u.tech.gasPrice());
                u.tech = TechType();
                u.remainingResearchTime = 0;
                setOrder(u, Orders::Nothing);
                return;
            case C::Cancel_Upgrade:
            {
                // Starting an upgrade does not change the stored level, so the same sum finds the
                // level that was charged.
                const int level = upgradeLevel(p, u.upgrade) + 1;
                refund(p, u.upgrade.mineralPrice(level), u.upgrade.gasPrice(level));
                u.upgrade = UpgradeType();
                u.remainingUpgradeTime = 0;
                setOrder(u, Orders::Nothing);
                return;
            }
            case C::Cancel_Construction:
                cancelConstruction(world, u);
                return;
            case C::Cancel_Morph:
                // An egg returns the full price, other morphs 75 percent, so 150 minerals give
                // back 112. This reads both u.type and u.buildType, so it must run before either
                // is changed below.
                if (u.type == UnitTypes::Zerg_Egg) refund(p, u.buildType.mineralPrice(), u.buildType.gasPrice());
                else refund(p, u.buildType.mineralPrice(), u.buildType.gasPrice(), 75);
                if (u.type == UnitTypes::Zerg_Egg)
                {
                    u.type = UnitTypes::Zerg_Larva;
                    u.hitPoints = UnitTypes::Zerg_Larva.maxHitPoints();
                    setOrder(u, Orders::Larva);
                }
                else setOrder(u, Orders::Nothing);
                u.morphing = false;
                u.buildType = UnitType();
                u.remainingBuildTime = 0;
                return;
            case C::Cloak:
                u.cloaked = true;
                // Takes the one-time cost of cloaking; Decloak returns none of it.
                u.energy -= u.type.cloakingTech().energyCost();
                return;
            case C::Decloak:
                u.cloaked = false;
                return;
            case C::Burrow:
            case C::Unburrow:
            case C::Siege:
            case C::Unsiege:
                startTransform(world, u, c.type);
                return;
            case C::Use_Tech:
            case C::Use_Tech_Position:
            case C::Use_Tech_Unit:
                useTech(world, u, c);
                return;
            case C::Repair:
                if (c.target && c.target->alive) startRepair(world, u, *c.target);
                return;
            case C::Lift:
                startLift(world, u);
                return;
            case C::Land:
                startLand(world, u, TilePosition(c.x, c.y));
                return;
            case C::Build_Addon:
                startAddon(world, u, UnitType(c.extra));
                return;
            case C::Load:
                if (!c.target || !c.target->alive) return;
                // The command may be given to either side. Whichever unit provides space is passed
                // as the transport.
                if (u.type.spaceProvided() > 0) orderLoad(world, u, *c.target);
                else orderLoad(world, *c.target, u);
                return;
            case C::Unload:
                // A null unit stands for all passengers, and Positions::None for no chosen place.
                orderUnload(world, u, c.target, Positions::None);
                return;
            case C::Unload_All:
                orderUnload(world, u, nullptr, Positions::None);
                return;
            case C::Unload_All_Position:
                orderUnload(world, u, nullptr, Position(c.x, c.y));
                return;
            default:
                return; // the other spells are not simulated
            }
        }
    }

    // With a target, the position argument is ignored and the target's current position is copied.
    // That copy does not follow the target if it moves later. The order timer is not touched.
    void setOrder(HostUnit &u, Order order, HostUnit *target, Position position)
    {
        u.order = order;
        u.orderTarget = target;
        u.orderTargetPosition = target ? target->position : position;
        u.target = target;
        u.targetPosition = u.orderTargetPosition;
    }

    // Chooses the resting order by kind of unit and drops any attack move, so the stored goal no
    // longer applies. Movement is not stopped here, which is why Stop calls halt first.
    void becomeIdle(World &world, HostUnit &u)
    {
        if (u.type == UnitTypes::Zerg_Larva) setOrder(u, Orders::Larva);
        else if (u.type.isBuilding()) setOrder(u, u.type.canAttack() ? Orders::TowerGuard : Orders::Nothing);
        else setOrder(u, Orders::PlayerGuard);
        world.state(u).attackMove = false;
    }

    // Works from the front and stops at the first entry that is not yet due, so the queue has to
    // be in order of dueFrame: an entry with a later frame would hold back those behind it.
    void applyCommands(World &world)
    {
        HostGame &game = world.game;
        while (!world.pending.empty() && world.pending.front().dueFrame <= game.frame())
        {
            // Copied, because pop_front destroys the entry. Popping first also means that a
            // command rejected below is dropped and not tried again.
            const PendingCommand pc = world.pending.front();
            world.pending.pop_front();
            HostUnit &u = *pc.unit;
            // What was possible when the command was given may no longer be by the time it arrives. A
            // building site is checked again when the worker gets there, when passers-by make room.
            if (pc.command.type == UnitCommandTypes::Build)
            {
                // The owner is compared as well as life and completion, since the unit may have
                // changed hands between the command and its arrival.
                if (!u.alive || !u.completed || u.owner != pc.player) continue;
            }
            else if (checkCommand(game, pc.player, &u, pc.command) != Errors::None) continue;
            // Must be read before apply, which may start a job and make the unit busy.
            const bool idle = !u.isTraining() && !u.isResearching() && !u.isUpgrading() && !u.morphing;
            // A worker called away from its field or refinery frees it at once.
            if (HostUnit *resource = world.state(u).resource; resource && world.state(*resource).occupant == &u)
            {
                // Done before apply, because several commands clear the unit's resource pointer
                // and the field could then no longer be found. The occupant test keeps a worker
                // that is merely waiting from freeing a field another one is using.
                world.state(*resource).occupant = nullptr;
                resource->beingGathered = false;
            }
            apply(world, u, pc.command);
            // A unit that was already busy keeps its start frame: a producer at work since frame
            // 1000 that queues another unit at 1100 still shows 1000.
            if (idle) world.state(u).workStartFrame = game.frame();
        }
    }

    // Each timer counts down to 0 and then wraps to 8, a cycle of nine frames. A higher start
    // value, such as the gather wait of 10, simply runs down into that cycle. On reset frames the
    // timers are drawn anew, which spreads units across the cycle.
    void tickOrderTimers(World &world)
    {
        HostGame &game = world.game;
        const bool reset = isOrderTimerResetFrame(game.frame());
        // Both ends are included, so the nine possible values match the nine steps of the cycle.
        std::uniform_int_distribution<int> resetValue(0, 8);
        for (const HostUnit &cu : game.units())
        {
            if (!cu.alive) continue;
            HostUnit &u = game.unit(cu.id);
            // Skipped before the draw, so these units use up no random number. The draws follow
            // the order of game.units(), and changing either would shift the values later units
            // receive.
            if (hasWorkTimer(u.order)) continue;
            if (reset) u.orderTimer = resetValue(game.random());
            else if (u.orderTimer > 0) --u.orderTimer;
            else u.orderTimer = 8;
        }
    }
}
