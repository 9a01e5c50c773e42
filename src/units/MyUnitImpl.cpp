/*
 * Turns decisions about one of our units into game commands and keeps the records that later
 * decisions need. update() opens the frame: it shifts the command history, registers a shot just
 * begun, and clears the command flag and the move request. Commands to the unit then pass through
 * issue(), which closes the frame to further ones once the game accepts one, while moveTo() only
 * stores a request for issueMoveOrders(). attack() chooses between the two from positions
 * predicted over the latency, and predictCommandPositions() replays the history step by step.
 */
#include "units/MyUnitImpl.h"

#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/Players.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <algorithm>

namespace
{
    using namespace BWAPI;

    Position clampToMap(Position p)
    {
        const int w = BroodwarPtr->mapWidth() * 32;
        const int h = BroodwarPtr->mapHeight() * 32;
        return {std::clamp(p.x, 0, w - 1), std::clamp(p.y, 0, h - 1)};
    }

    bool isMineralField(Unit unit)
    {
        const UnitType type = unit->getType();
        return type == UnitTypes::Resource_Mineral_Field || type == UnitTypes::Resource_Mineral_Field_Type_2 ||
               type == UnitTypes::Resource_Mineral_Field_Type_3;
    }

    int latency() { return BroodwarPtr->getLatencyFrames(); }

    // How long after the attack starts each of our attackers' damage lands, in frames.
    struct AttackTiming
    {
        int delays[2];
        int hits; // the damage is split evenly over the hits
    };

    // Types outside the table return false and leave timing unset, so recordOwnAttack() announces
    // no damage for them.
    bool attackTiming(UnitType type, AttackTiming &timing)
    {
        switch (type)
        {
        case UnitTypes::Enum::Protoss_Dark_Templar:
        case UnitTypes::Enum::Protoss_Archon: timing = {{4, 0}, 1}; return true;
        case UnitTypes::Enum::Protoss_Dragoon: timing = {{7, 0}, 1}; return true;
        case UnitTypes::Enum::Protoss_Photon_Cannon: timing = {{6, 0}, 1}; return true;
        case UnitTypes::Enum::Protoss_Zealot: timing = {{2, 4}, 2}; return true;
        default: return false;
        }
    }
}

bool isAccessible(Unit unit)
{
    if (!unit->getType().isBuilding() && !unit->isCompleted()) return false;
    if (!unit->isVisible() || unit->isLoaded()) return false;
    // A worker inside a refinery.
    return !(unit->getOrder() == Orders::HarvestGas && unit->getOrderTimer() > 0);
}

// The three buffers get one entry per latency frame plus one, and update() replaces history
// entries one for one, so the length stays as built here. An accessible unit gets an availableFrom
// 10 frames ahead; -1 marks one that is not accessible.
MyUnitImpl::MyUnitImpl(Unit unit)
    : UnitImpl(unit)
    , availableFrom(isAccessible(unit) ? currentFrame + 10 : -1)
    , energy(unit->getEnergy())
    , completedFrame(unit->isCompleted() ? currentFrame : -1)
    , recentCommands(std::size_t(std::max(0, latency() + 1)), unit->getLastCommand())
    , commandPositions(std::size_t(std::max(0, latency() + 1)), unit->getPosition())
    , commandHeadings(std::size_t(std::max(0, latency() + 1)), 0)
    , accessible(isAccessible(unit))
{
}

bool MyUnitImpl::isBeingManufacturedOrCarried() const
{
    if (!gameUnit) return false;
    if (!gameUnit->isCompleted() && !gameUnit->getType().isBuilding()) return true;
    return gameUnit->isLoaded();
}

void MyUnitImpl::update(Unit unit)
{
    if (!unit || !unit->exists()) return;

    const bool nowAccessible = isAccessible(unit);
    // Only a change restarts the 10-frame delay; doing this every frame would push availableFrom
    // ahead for good.
    if (nowAccessible != accessible)
    {
        accessible = nowAccessible;
        availableFrom = nowAccessible ? currentFrame + 10 : -1;
        if (nowAccessible) orderTimerEstimate = 0;
    }

    // The value in given stays as the game reports it for recordOwnAttack(), while the copy for
    // the history gets the target's present position written in, kept inside the map.
    const UnitCommand given = unit->getLastCommand();
    UnitCommand last = given;
    if (Unit target = last.getTarget(); target && target->exists())
    {
        const Position at = clampToMap(target->getPosition());
        last.x = at.x;
        last.y = at.y;
    }
    if (!recentCommands.empty())
    {
        recentCommands.pop_front();
        recentCommands.push_back(last);
    }
    // The history has shifted, so positions replayed from it are out of date.
    commandPredictionValid = false;

    const bool nowCompleted = unit->isCompleted();
    if (nowCompleted && completedFrame == -1)
    {
        // Set once, on the first completed frame seen. Without a producer, setProducerRallyPoint()
        // does nothing from here on.
        completedFrame = currentFrame;
        producer = nullptr;
    }

    // A drop of more than 45 energy is a spell cast.
    const int nowEnergy = unit->getEnergy();
    if (energy - nowEnergy > 45) lastEnergyDropFrame = currentFrame;
    energy = nowEnergy;

    // Must precede the base update, because it compares the new cooldown with cooldownUntil as
    // left from before.
    recordOwnAttack(unit, given);

    UnitImpl::update(unit);

    // Last frame's flag has to fall before the cancellation below, or issue() would refuse it. A
    // request not carried out last frame is dropped too.
    commandThisFrame = false;
    pendingMove.reset();

    // A nearly destroyed building is given up for its partial refund: 12 hit points and 5 shields
    // make 17, below 20.
    if (type.isBuilding() && !nowCompleted && unit->isUnderAttack() && unit->canCancelConstruction() &&
        unit->getHitPoints() + unit->getShields() < 20)
        issue(UnitCommand::cancelConstruction(unit));
}

void MyUnitImpl::recordOwnAttack(Unit unit, const UnitCommand &last)
{
    const bool attackCommand = last.getType() == UnitCommandTypes::Attack_Unit;
    if (!attackCommand && unit->getOrder() != Orders::AttackUnit) return;
    // With cooldownUntil at 110 in frame 100, 10 frames are expected; a reading of 11 is still the
    // old shot, 30 is a new one.
    const int cooldown = std::max(unit->getGroundWeaponCooldown(), unit->getAirWeaponCooldown());
    if (cooldown <= 0 || cooldown <= cooldownUntil - currentFrame + 1) return; // no new attack

    AttackTiming timing;
    if (!attackTiming(type, timing)) return;
    const std::shared_ptr<UnitImpl> target = Units::get(attackCommand ? last.getTarget() : unit->getOrderTarget());
    if (!target) return;
    // Integer division per hit: a total of 16 from a Zealot is entered as 8 after 2 frames and 8
    // after 4.
    const int damage = Players::damage(owner, target->owner, type, target->type) / timing.hits;
    // Armour above the damage gives nothing to subtract; a negative entry would hide real damage.
    if (damage <= 0) return;
    for (int i = 0; i < timing.hits; ++i) target->addUpcomingAttack(shared_from_this(), timing.delays[i], damage);
}

bool MyUnitImpl::isReady() const
{
    if (disabled) return false;
    // With a large army, units take turns by the parity of their id.
    if (Players::ourSupplyUsed() > 250) return currentFrame % 2 == id % 2;
    return true;
}

// With unstickUntil at 100 the unit is left alone through frame 99, and a further Stop is possible
// from frame 111, which gives the freed unit time to move. A missing game unit also reports true.
bool MyUnitImpl::unstick()
{
    if (!gameUnit || unstickUntil > currentFrame) return true;
    if (!gameUnit->isStuck() || unstickUntil >= currentFrame - 10) return false;
    issue(UnitCommand::stop(gameUnit));
    unstickUntil = currentFrame + BroodwarPtr->getRemainingLatencyFrames();
    return true;
}

// With moveTarget invalid, issueMoveOrders() treats even a request for the former target as new
// and plans afresh. The pending request itself is not touched.
void MyUnitImpl::resetMoveData()
{
    moveTarget = Positions::Invalid;
    waypoint = Positions::Invalid;
    navGrid = nullptr;
    chokePath.clear();
    navNode = nullptr;
}

// A refused command leaves the flag down, so another may be tried in the same frame.
bool MyUnitImpl::issue(const UnitCommand &command)
{
    if (commandThisFrame || !gameUnit) return false;
    commandThisFrame = gameUnit->issueCommand(command);
    return commandThisFrame;
}

bool MyUnitImpl::lastCommandTargets(UnitCommandType kind, Unit target) const
{
    const UnitCommand last = gameUnit->getLastCommand();
    if (last.getType() != kind) return false;
    // The host may keep no position for a command on a unit, so the target itself counts too.
    return last.getTarget() == target || last.getTargetPosition() == target->getPosition();
}

void MyUnitImpl::move(Position target, bool force)
{
    if (commandThisFrame || !gameUnit) return;
    target = clampToMap(target);
    if (!force && !gameUnit->isStuck())
    {
        // Two targets within 3 pixels count as the same move. With a latency of 3, a move from
        // frame 100 can hold back its repetition from frame 106 on.
        const UnitCommand last = gameUnit->getLastCommand();
        // Skipped only when the same move is old enough to be in effect and the unit has moved since.
        if (last.getType() == UnitCommandTypes::Move && last.getTargetPosition().getApproxDistance(target) <= 3 &&
            lastCommandFrame <= currentFrame - latency() - 3 && lastMoveFrame > lastCommandFrame)
            return;
    }
    if (issue(UnitCommand::move(gameUnit, target))) lastMoveCommandFrame = currentFrame;
}

void MyUnitImpl::attackUnit(Unit target, bool force)
{
    if (commandThisFrame || !gameUnit || !target || !target->exists()) return;
    if (!force && !gameUnit->isStuck())
    {
        const UnitCommand last = gameUnit->getLastCommand();
        if (last.getType() == UnitCommandTypes::Attack_Unit && last.getTarget() == target) return;
    }
    issue(UnitCommand::attack(gameUnit, target));
}

void MyUnitImpl::rightClick(Unit target)
{
    if (commandThisFrame || !gameUnit || !target || !target->exists()) return;
    // Mineral fields are clicked again on purpose (mining and mineral walking time their clicks).
    if (!isMineralField(target) && lastCommandTargets(UnitCommandTypes::Right_Click_Unit, target)) return;
    issue(UnitCommand::rightClick(gameUnit, target));
}

bool MyUnitImpl::returnCargo()
{
    if (commandThisFrame || !gameUnit) return false;
    return issue(UnitCommand::returnCargo(gameUnit));
}

bool MyUnitImpl::build(UnitType type, TilePosition tile)
{
    if (commandThisFrame || !gameUnit) return false;
    return issue(UnitCommand::build(gameUnit, tile, type));
}

bool MyUnitImpl::train(UnitType type)
{
    if (commandThisFrame || !gameUnit) return false;
    return issue(UnitCommand::train(gameUnit, type));
}

bool MyUnitImpl::research(TechType tech)
{
    if (commandThisFrame || !gameUnit) return false;
    return issue(UnitCommand::research(gameUnit, tech));
}

bool MyUnitImpl::useTechOn(TechType tech, Unit target)
{
    if (commandThisFrame || !gameUnit || !target) return false;
    return issue(UnitCommand::useTech(gameUnit, tech, target));
}

bool MyUnitImpl::upgrade(UpgradeType upgrade)
{
    if (commandThisFrame || !gameUnit) return false;
    return issue(UnitCommand::upgrade(gameUnit, upgrade));
}

bool MyUnitImpl::cancelConstruction()
{
    if (commandThisFrame || !gameUnit) return false;
    return issue(UnitCommand::cancelConstruction(gameUnit));
}

void MyUnitImpl::load(Unit target)
{
    if (commandThisFrame || !gameUnit || !target) return;
    const UnitCommand last = gameUnit->getLastCommand();
    if (last.getType() == UnitCommandTypes::Load && last.getTarget() == target) return;
    issue(UnitCommand::load(gameUnit, target));
}

void MyUnitImpl::unload(Unit target)
{
    if (!target) return;
    issue(UnitCommand::unload(gameUnit, target));
}

void MyUnitImpl::unloadAll(Position target) { issue(UnitCommand::unloadAll(gameUnit, clampToMap(target))); }

// Speaks to the producer directly, so it does not use up this unit's command for the frame. A
// rally point within 32 pixels is left as it is.
void MyUnitImpl::setProducerRallyPoint(int x, int y)
{
    if (!producer) return;
    const Position rally = producer->getRallyPosition();
    if (rally.isValid() && rally.getApproxDistance(Position(x, y)) <= 32) return;
    producer->setRallyPoint(Position(x, y));
}

void MyUnitImpl::moveTo(Position target, bool direct) { pendingMove = std::make_unique<MoveCommand>(MoveCommand{target.x, target.y, direct}); }

// Expects a non-null target. Beyond 320 pixels or out of sight the unit only heads for the
// estimated position, and gets no order if there is none.
void MyUnitImpl::attack(const std::shared_ptr<UnitImpl> &target, const UnitsAndTargets &, bool, int)
{
    const int distance = getDistance(target);
    if (distance > 320 || !target->gameUnit || !target->gameUnit->isVisible())
    {
        if (target->estimatedPosition.isValid()) moveTo(target->estimatedPosition);
        return;
    }

    const int remaining = BroodwarPtr->getRemainingLatencyFrames();
    predictPositions();
    target->predictPositions();
    const Position ours = predictedPosition(remaining);
    const Position theirs = target->predictedPosition(remaining);
    const int range = this->range(target);
    const int predictedDistance = Geo::edgeToEdgeDistance(type, ours.x, ours.y, target->type, theirs.x, theirs.y);

    // An unmoved prediction is enough even out of range, because the attack command itself walks
    // the unit up to a target that stands still.
    if (predictedDistance <= range || theirs == target->estimatedPosition)
    {
        bool force = false;
        if (distance > range && cooldownUntil < currentFrame + remaining &&
            gameUnit->getLastCommand().getType() == UnitCommandTypes::Attack_Unit)
        {
            // The attack already given lands in range: leave it be.
            const int k = lastCommandFrame + latency() - currentFrame;
            // With the attack given at frame 100, latency 3 and the present frame 101, k is 2: the
            // positions two frames ahead decide.
            if (k > 0)
            {
                const Position a = predictedPosition(k);
                const Position b = target->predictedPosition(k);
                if (Geo::edgeToEdgeDistance(type, a.x, a.y, target->type, b.x, b.y) <= range) return;
            }
            // Without force, attackUnit() would drop this as a repetition of the same attack.
            force = true;
        }
        attackUnit(target->gameUnit, force);
        return;
    }

    Position chase = intercept(target);
    if (!chase.isValid()) chase = target->predictedPosition(latency() + 2);
    if (chase.isValid()) moveTo(chase);
}

// Positions run in 1/256 pixel so that small steps are not lost to rounding: x 1000 starts as
// 256000. Entry i holds the state after i + 1 simulated steps.
void MyUnitImpl::predictCommandPositions()
{
    UpgradeTracker &tracker = *Players::upgradeTracker(owner);
    const int top = tracker.unitTopSpeedFixed(type);
    int x = position.x * 256;
    int y = position.y * 256;
    int h = heading();
    int currentSpeed = std::min(speed(), top);
    int acceleration = type.acceleration() * (tracker.unitTopSpeed(type) > type.topSpeed() ? 2 : 1);
    if (!gameUnit || !gameUnit->isAccelerating()) acceleration = -acceleration;
    const int turnRate = type.turnRadius();

    int wanted = h;
    const std::size_t count = std::min({recentCommands.size(), commandPositions.size(), commandHeadings.size()});
    for (std::size_t i = 0; i < count; ++i)
    {
        const UnitCommand &command = recentCommands[i];
        const Position to = command.getTargetPosition();
        // Other commands leave wanted alone, so the unit keeps turning to the last Move's
        // direction, or holds its present heading if there was none.
        if (command.getType() == UnitCommandTypes::Move && to.isValid()) wanted = Geo::direction(to.x - x / 256, to.y - y / 256);
        Geo::movementStep(x, y, h, wanted, turnRate, currentSpeed, acceleration, top);
        commandPositions[i] = Position(x / 256, y / 256);
        commandHeadings[i] = h;
    }
    commandPredictionValid = true;
}
