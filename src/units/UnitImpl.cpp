/*
 * Keeps the cached state of a unit in step with what the game shows and answers range, distance
 * and movement questions from it. The constructor takes a first snapshot, initialize sizes the
 * prediction list and enters the owner's grids, and update then refreshes the state. Within update
 * the grids are corrected first, against the old cached values, and the fields are overwritten
 * afterwards. Predicted damage comes last, while positions over the latency are worked out only
 * when predictPositions is called.
 */
#include "units/UnitImpl.h"

#include "map/PathFinding.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "map/Walkability.h"
#include "units/Players.h"
#include "units/UnitUtil.h"

#include <BWAPI/Bullet.h>
#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
    using namespace BWAPI;

    bool isDisabled(Unit unit) { return unit->getStasisTimer() != 0 || unit->getLockdownTimer() != 0; }
    bool isFlying(Unit unit) { return unit->getType().isFlyer() || unit->isLifted(); }
    bool isFlying(Unit unit, UnitType type) { return type.isFlyer() || unit->isLifted(); }
    int largerCooldown(Unit unit) { return std::max(unit->getGroundWeaponCooldown(), unit->getAirWeaponCooldown()); }

    Position clampToMap(int x, int y)
    {
        const int w = BroodwarPtr->mapWidth() * 32;
        const int h = BroodwarPtr->mapHeight() * 32;
        return {std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)};
    }
}

// manufacturedOrCarried keeps its default here, because a virtual call in a base constructor would
// not reach a derived class's override; initialize asks for it once the object is complete.
UnitImpl::UnitImpl(Unit unit)
    : gameUnit(unit)
    , owner(unit->getPlayer())
    , tileX(unit->getPosition().x >> 5)
    , tileY(unit->getPosition().y >> 5)
    , buildTile(unit->getType().isBuilding() && !unit->getType().isFlyer() && !unit->isLifted() ? unit->getTilePosition()
                                                                                                 : TilePositions::Invalid)
    , lastSeenFrame(currentFrame)
    , type(unit->getType())
    , id(unit->getID())
    , position(unit->getPosition())
    , angle(unit->getAngle())
    , lastMoveFrame(currentFrame)
    , estimatedPosition(unit->getPosition())
    , hitPoints(unit->getHitPoints())
    , shields(unit->getShields())
    , predictedHitPoints(unit->getHitPoints())
    , predictedShields(unit->getShields())
    , completed(unit->isCompleted())
    , flying(isFlying(unit))
    , cooldownUntil(currentFrame + largerCooldown(unit))
    , stimUntil(currentFrame + unit->getStimTimer())
    , undetected(isUndetected(unit))
    , disabled(isDisabled(unit))
    , burrowed(unit->isBurrowed())
    , burrowingSeenFrame(unit->getOrder() == Orders::Burrowing ? currentFrame : -1)
{
}

void UnitImpl::initialize()
{
    // update overwrites the entries of this list but does not resize it, so its length is fixed
    // here: a latency of 3 frames gives 5 entries.
    predictedPositions.assign(std::size_t(std::max(0, BroodwarPtr->getLatencyFrames() + 2)), position);
    // Must be set before update. A carried unit would otherwise look newly picked up, and
    // updateGrids would take it out of grids it has not entered.
    manufacturedOrCarried = isBeingManufacturedOrCarried();
    update(gameUnit);
    // A building first seen in the air stays out of the grids until it lands.
    if (inGrids()) enterGrids();
}

bool UnitImpl::inGrids() const
{
    return presentAtPosition && !manufacturedOrCarried && !(type.isBuilding() && flying);
}

void UnitImpl::enterGrids()
{
    Players::get(owner).addPresence(type, completed, burrowed, disabled, position.x, position.y);
}

void UnitImpl::leaveGrids()
{
    // The cached fields must still hold what the unit was entered with, so call this before
    // changing them.
    Players::get(owner).removeUnit(type, position.x, position.y, completed, burrowed, disabled);
}

void UnitImpl::update(Unit unit)
{
    if (!unit || !unit->exists()) return;

    targetDistanceScratch = -1;

    const int gameFrame = BroodwarPtr->getFrameCount();
    // Commands older than one frame leave the last value alone. The age is carried over to our own
    // frame count: with the game at 1003, a command at 1002 and currentFrame at 1000, the result
    // is 999.
    if (const int commandFrame = unit->getLastCommandFrame(); commandFrame >= gameFrame - 1)
        lastCommandFrame = currentFrame + (commandFrame - gameFrame);

    const UnitType newType = unit->getType();
    const bool newBurrowed = unit->isBurrowed();
    const Reading now{unit->getPlayer(), newType,     unit->getPosition(),           unit->isCompleted(), newBurrowed,
                      isDisabled(unit),  isFlying(unit, newType), isBeingManufacturedOrCarried()};
    // Runs before the fields below are overwritten, since it finds out what changed by comparing
    // the new reading with them.
    updateGrids(unit, now);

    owner = now.owner;
    type = now.type;
    lastSeenFrame = currentFrame;
    if (now.position != position) lastMoveFrame = currentFrame;

    position = now.position;
    tileX = position.x >> 5;
    tileY = position.y >> 5;
    estimatedPosition = position;
    angle = unit->getAngle();
    lostVanguardDistance = 0;
    estimatedPositionValid = presentAtPosition = positionTileVisible = true;
    manufacturedOrCarried = now.carried;

    std::fill(predictedPositions.begin(), predictedPositions.end(), position);
    predictedThisFrame = headingCached = speedCached = false;

    // Compared with the cached values before those are replaced. A rise counts as healing only
    // once completed, since hit points also grow during construction.
    const int newHitPoints = unit->getHitPoints();
    const int newShields = unit->getShields();
    const bool terran = owner->getRace() == Races::Terran;
    if (terran && now.completed && newHitPoints > hitPoints) lastHealFrame = currentFrame;
    // A Terran building losing hit points on its own is burning.
    if (newShields < shields || (newHitPoints < hitPoints && !(terran && type.isBuilding()))) lastDamagedFrame = currentFrame;

    undetected = (newBurrowed || unit->isCloaked() || type.hasPermanentCloak()) && !unit->isDetected();
    if (!undetected)
    {
        hitPoints = predictedHitPoints = newHitPoints;
        shields = predictedShields = newShields;
    }
    else if (hitPoints == 0)
    {
        // Never seen: assume full health.
        hitPoints = predictedHitPoints = type.maxHitPoints();
        shields = predictedShields = type.maxShields();
    }

    disabled = now.disabled;
    burrowed = newBurrowed;
    burrowingSeenFrame = unit->getOrder() == Orders::Burrowing ? currentFrame : -1;
    completed = now.completed;
    // Only an unfinished building needs the game asked for its estimate.
    if (!type.isBuilding() || completed) estimatedCompletionFrame = -1;
    else estimateCompletionFrame(unit, estimatedCompletionFrame);
    flying = now.flying;

    if (unit->isVisible()) updateAttacks(largerCooldown(unit), unit->getStimTimer());
    // For a detected unit the predicted values were just reset to the real ones, so the damage
    // still on its way is taken off afresh.
    updatePredictedDamage();
}

// Works through the possible changes from the most sweeping down, and a case that removes or
// re-enters the unit ends the method. Removal goes by the old cached fields, entry by the new
// reading.
void UnitImpl::updateGrids(Unit unit, const Reading &now)
{
    const Player newOwner = now.owner;
    const UnitType newType = now.type;
    const Position newPosition = now.position;
    const bool newCompleted = now.completed;
    const bool newBurrowed = now.burrowed;
    const bool newDisabled = now.disabled;
    const bool newFlying = now.flying;
    const bool newCarried = now.carried;
    const bool wasInGrids = inGrids();

    auto leave = [&] {
        if (wasInGrids) leaveGrids();
    };
    auto enter = [&] {
        if (newCarried || (newType.isBuilding() && newFlying)) return;
        Players::get(newOwner).addPresence(newType, newCompleted, newBurrowed, newDisabled, newPosition.x, newPosition.y);
    };

    if (newOwner != owner || newType != type)
    {
        leave();
        enter();
        return;
    }
    if (newCarried != manufacturedOrCarried)
    {
        if (newCarried) leave();
        else enter();
        return;
    }
    if (newCarried) return;

    // Tells moveUnit whether the unit counts as complete by then. A unit that finishes and moves
    // in the same update first gets its threats at the old position, and is then moved from there
    // with true.
    bool completedNow = completed;
    if (completed != newCompleted)
    {
        if (newCompleted)
        {
            // Only a unit standing in the grids has its threats added here; one that was taken off
            // its position enters them whole below.
            if (wasInGrids) Players::get(owner).addUnit(type, burrowed, disabled, position.x, position.y);
            completedNow = true;
        }
        else
        {
            // A morph in progress: back to occupancy and tank vicinity only.
            leave();
            enter();
            return;
        }
    }

    if (!presentAtPosition)
    {
        enter();
        return;
    }

    if (!flying && newFlying)
    {
        leave();
        if (type.isBuilding())
        {
            // The tiles to free are those it stood on before, so they come from the cached centre.
            // A 4 by 3 building centred at (320, 240) gives (320 - 64) / 32 = 8 and (240 - 48) /
            // 32 = 6.
            const TilePosition tile((position.x - type.tileWidth() * 16) / 32, (position.y - type.tileHeight() * 16) / 32);
            if (Walkability::setWalkable(true, tile.x, tile.y, type.tileWidth(), type.tileHeight()))
                PathFinding::onTilesFreed(type, tile.x, tile.y);
        }
        return;
    }
    if (flying && !newFlying)
    {
        enter();
        if (newType.isBuilding())
        {
            const TilePosition tile = unit->getTilePosition();
            if (Walkability::setWalkable(false, tile.x, tile.y, newType.tileWidth(), newType.tileHeight()))
                PathFinding::onTilesBlocked(newType, tile.x, tile.y);
        }
        return;
    }
    if (flying && type.isBuilding()) return; // a lifted building still in the air

    if (newPosition != position || newBurrowed != burrowed || newDisabled != disabled)
        Players::get(owner).moveUnit(newType, newBurrowed, newDisabled, type, burrowed, disabled, newPosition.x,
                                     newPosition.y, position.x, position.y, completedNow);
}

// Recognises a new attack by a cooldown longer than the old one could have left over, with one
// frame of tolerance. If cooldownUntil is 109 at frame 100, a reading of 9 or 10 is the old
// cooldown running down, while 22 means a new attack.
void UnitImpl::updateAttacks(int cooldown, int stimTimer)
{
    if (cooldown > 0 && cooldown > cooldownUntil - currentFrame + 1)
    {
        lastAttackStartFrame = currentFrame;
        orderTimerEstimate = 0;
    }
    else if (cooldown > 0 && orderTimerEstimate == 0 && currentTarget && currentTarget->gameUnit &&
             currentTarget->presentAtPosition)
    {
        // Waiting in range of its target: the order is next processed when the cooldown ends.
        if (getDistance(currentTarget) < range(currentTarget)) orderTimerEstimate = cooldown;
    }
    cooldownUntil = currentFrame + cooldown;
    stimUntil = currentFrame + stimTimer;
}

void UnitImpl::updatePredictedDamage()
{
    int pending = 0;
    // Drops finished entries and sums the rest in one pass. A bullet entry ends when the bullet is
    // gone, its id shows that the pointer now stands for another bullet, or it has reached its
    // target position.
    std::erase_if(upcomingAttacks, [&](const UpcomingAttack &attack) {
        if (currentFrame >= attack.expiryFrame) return true;
        if (attack.bullet &&
            (!attack.bullet->exists() || attack.bullet->getID() != attack.bulletId ||
             attack.bullet->getPosition().getApproxDistance(attack.bullet->getTargetPosition()) == 0))
            return true;
        pending += attack.damage;
        return false;
    });

    // Repairs and heals make the prediction unreliable for a while. A unit never healed (-1) is not
    // held back in the first frames of the game.
    if (lastHealFrame != -1 && currentFrame < lastHealFrame + 24) return;
    if (pending <= 0) return;
    // Shields absorb damage before hit points: 30 pending against 20 shields and 80 hit points
    // predicts 0 and 70.
    if (predictedShields > 0)
    {
        const int absorbed = std::min(pending, predictedShields);
        predictedShields -= absorbed;
        pending -= absorbed;
    }
    if (pending > 0) predictedHitPoints = std::max(0, predictedHitPoints - pending);
}

// Fills the list by stepping the movement one frame at a time from the present position, speed and
// heading. Positions and speeds are in 1/256 pixel, so x = 100 starts as 25600 and a speed of 1024
// means 4 pixels a frame.
void UnitImpl::predictPositions()
{
    if (predictedThisFrame) return;
    // Set before the checks below, so a unit that fails them is not tried again until update
    // clears the flag.
    predictedThisFrame = true;
    if (!gameUnit || !gameUnit->exists() || !gameUnit->isVisible()) return;
    int currentSpeed = speed();
    if (currentSpeed <= 0) return;

    const std::shared_ptr<UpgradeTracker> &tracker = Players::upgradeTracker(owner);
    const int top = tracker->unitTopSpeedFixed(type);
    const double topExact = tracker->unitTopSpeed(type);
    currentSpeed = std::min(currentSpeed, top);
    int acceleration = 0;
    if (gameUnit->isAccelerating() && currentSpeed < top)
        acceleration = type.acceleration() * (topExact > type.topSpeed() ? 2 : 1);

    int x = position.x * 256;
    int y = position.y * 256;
    int h = heading();
    const int wanted = h;
    for (Position &entry : predictedPositions)
    {
        Geo::movementStep(x, y, h, wanted, 0, currentSpeed, acceleration, top);
        entry = clampToMap(x / 256, y / 256);
    }
}

// Entry 0 is one frame ahead: with 5 entries, 1 reads entry 0 and 9 reads entry 4.
Position UnitImpl::predictedPosition(int frames) const
{
    if (frames <= 0 || predictedPositions.empty()) return position;
    return predictedPositions[std::size_t(std::min<int>(frames, int(predictedPositions.size())) - 1)];
}

void UnitImpl::addUpcomingAttack(const std::shared_ptr<UnitImpl> &attacker, int delay, int damage)
{
    upcomingAttacks.push_back({attacker, nullptr, -1, currentFrame + delay, damage});
}

bool UnitImpl::exists() const { return gameUnit && gameUnit->exists(); }

TilePosition UnitImpl::getTilePosition() const { return buildTile.isValid() ? buildTile : TilePosition(tileX, tileY); }

int UnitImpl::heading()
{
    if (!headingCached)
    {
        // Turns radians into 256 steps and shifts them so that 0 points up. An angle of 0 gives
        // 64, and pi gives 128 + 64 = 192, which wraps to -64.
        int h = int(std::lround(angle * 128.0 / std::numbers::pi)) + 64;
        if (h >= 128) h -= 256;
        headingCache = h;
        headingCached = true;
    }
    return headingCache;
}

int UnitImpl::speed()
{
    if (!speedCached)
    {
        const double vx = gameUnit ? gameUnit->getVelocityX() : 0.0;
        const double vy = gameUnit ? gameUnit->getVelocityY() : 0.0;
        speedCache = int(std::sqrt(vx * vx + vy * vy) * 256.0);
        speedCached = true;
    }
    return speedCache;
}

bool UnitImpl::isSiegedTankWithNarrowChokeBetween(const std::shared_ptr<UnitImpl> &target) const
{
    return type == UnitTypes::Terran_Siege_Tank_Siege_Mode && target &&
           PathFinding::getNarrowChokeOnPath(position.x, position.y, target->position.x, target->position.y, target->type);
}

// Asks whether an attack is possible in principle; range and cooldown are not looked at.
bool UnitImpl::canAttack(const std::shared_ptr<UnitImpl> &target) const
{
    if (!target || !target->gameUnit || target->undetected || target->gameUnit->getStasisTimer() != 0) return false;
    if (disabled) return false;
    // Carriers and Bunkers are named because their damage comes from Interceptors and from the
    // infantry inside, not from a weapon of their own type.
    if (target->flying)
        return type.airWeapon() != WeaponTypes::None || type == UnitTypes::Protoss_Carrier || type == UnitTypes::Terran_Bunker;
    return type.groundWeapon() != WeaponTypes::None || type == UnitTypes::Protoss_Carrier ||
           type == UnitTypes::Protoss_Reaver || type == UnitTypes::Terran_Science_Vessel || type == UnitTypes::Terran_Bunker;
}

bool UnitImpl::isStaticGroundDefense() const
{
    switch (type)
    {
    case UnitTypes::Enum::Protoss_Photon_Cannon:
    case UnitTypes::Enum::Zerg_Sunken_Colony:
    case UnitTypes::Enum::Terran_Siege_Tank_Siege_Mode:
    case UnitTypes::Enum::Terran_Bunker: return true;
    case UnitTypes::Enum::Zerg_Lurker: return burrowed;
    default: return false;
    }
}

bool UnitImpl::isTransport() const
{
    if (type == UnitTypes::Protoss_Shuttle || type == UnitTypes::Terran_Dropship) return true;
    return type == UnitTypes::Zerg_Overlord && Players::upgradeTracker(owner)->upgradeLevel(UpgradeTypes::Ventral_Sacs) > 0;
}

// Tells whether the unit could become invisible, whatever its state now. Lurkers are answered
// before the Burrowing check because they can burrow without that research.
bool UnitImpl::canBeInvisible() const
{
    if (type == UnitTypes::Zerg_Lurker || type == UnitTypes::Zerg_Lurker_Egg || type.hasPermanentCloak()) return true;
    UpgradeTracker &tracker = *Players::upgradeTracker(owner);
    switch (type)
    {
    case UnitTypes::Enum::Terran_Ghost:
    case UnitTypes::Enum::Hero_Sarah_Kerrigan:
    case UnitTypes::Enum::Hero_Infested_Kerrigan:
    case UnitTypes::Enum::Hero_Samir_Duran:
    case UnitTypes::Enum::Hero_Alexei_Stukov:
    case UnitTypes::Enum::Hero_Infested_Duran:
        if (tracker.hasResearched(TechTypes::Personnel_Cloaking)) return true;
        break;
    case UnitTypes::Enum::Terran_Wraith:
    case UnitTypes::Enum::Hero_Tom_Kazansky:
        if (tracker.hasResearched(TechTypes::Cloaking_Field)) return true;
        break;
    default: break;
    }
    return type.isBurrowable() && tracker.hasResearched(TechTypes::Burrowing);
}

int UnitImpl::range(const std::shared_ptr<UnitImpl> &target) const { return rangeAgainst(target && target->flying); }

int UnitImpl::rangeAgainst(bool flyingTarget) const
{
    UpgradeTracker &tracker = *Players::upgradeTracker(owner);
    // The order of these tests matters. Bunker and Carrier use one value for ground and air, so
    // they come before the split; the Reaver's 256 holds for ground only, so it follows the air
    // case. A rifle range of 128 would give a Bunker 176.
    if (type == UnitTypes::Terran_Bunker) return tracker.weaponRange(WeaponTypes::Gauss_Rifle) + 48;
    if (type == UnitTypes::Protoss_Carrier) return 256;
    if (flyingTarget) return tracker.weaponRange(type.airWeapon());
    if (type == UnitTypes::Protoss_Reaver) return 256;
    return tracker.weaponRange(type.groundWeapon());
}

WeaponType UnitImpl::groundWeapon() const { return UnitUtil::groundWeapon(type); }

bool UnitImpl::isInOurWeaponRange(const std::shared_ptr<UnitImpl> &target, Position at, int buffer) const
{
    return range(target) + buffer >= getDistance(target, at);
}

bool UnitImpl::isInEnemyWeaponRange(const std::shared_ptr<UnitImpl> &other, Position at, int buffer) const
{
    const Position where = at.isValid() ? at : other->position;
    return other->rangeAgainst(flying) + buffer >=
           Geo::edgeToEdgeDistance(type, position.x, position.y, other->type, where.x, where.y);
}

int UnitImpl::getDistanceToPosition(int x, int y) const { return Geo::edgeToPointDistance(type, position.x, position.y, x, y); }

int UnitImpl::getDistance(const std::shared_ptr<UnitImpl> &target, Position at) const
{
    const Position where = at.isValid() ? at : target->position;
    return Geo::edgeToEdgeDistance(type, position.x, position.y, target->type, where.x, where.y);
}

// Finds the time t at which our travel at top speed equals the distance to the moving target, a
// root of a*t*t + 2*b*t + c = 0, and returns where the target is then.
Position UnitImpl::intercept(const std::shared_ptr<UnitImpl> &target) const
{
    if (!target->gameUnit || !target->gameUnit->exists() || !target->gameUnit->isVisible() || target->type.topSpeed() < 0.001)
        return target->position;

    const double dx = target->position.x - position.x;
    const double dy = target->position.y - position.y;
    const double vx = target->gameUnit->getVelocityX();
    const double vy = target->gameUnit->getVelocityY();
    const double s = type.topSpeed();

    const double a = vx * vx + vy * vy - s * s;
    const double b = vx * dx + vy * dy;
    const double c = dx * dx + dy * dy;

    // With equal speeds a is 0 and t = -c / (2 * b) remains. A target 100 pixels away closing at 5
    // against our 5 gives b = -500, c = 10000 and t = 10, so we meet halfway, 50 pixels on.
    double t;
    // Signed on purpose: whenever we are faster than the target, the linear formula is used.
    if (a < 0.0001)
        t = -c / (2 * b);
    else
    {
        const double p = -b / a;
        const double q = p * p - c / a;
        if (q < 0) return Positions::Invalid;
        t = std::max(p - std::sqrt(q), p + std::sqrt(q));
    }
    // A target standing on our position gives 0/0.
    if (!std::isfinite(t) || t < 0 || t > 5000) return Positions::Invalid;
    return {target->position.x + int(vx * t), target->position.y + int(vy * t)};
}

bool isUndetected(Unit unit)
{
    return (unit->isBurrowed() || unit->isCloaked() || unit->getType().hasPermanentCloak()) && !unit->isDetected();
}

void estimateCompletionFrame(Unit unit, int &frame)
{
    const UnitType type = unit->getType();
    if (!type.isBuilding() || unit->isCompleted())
    {
        frame = -1;
        return;
    }
    // Recomputing on each update would push an own building's estimate ahead together with
    // currentFrame, so it would never come due.
    if (frame != -1) return;
    if (unit->getPlayer() == BroodwarPtr->self())
    {
        frame = currentFrame + UnitUtil::buildTime(type);
        return;
    }
    const int hp = unit->getHitPoints();
    const int maxHp = type.maxHitPoints();
    if (hp >= maxHp)
    {
        frame = currentFrame;
        return;
    }
    // A building starts at a tenth of its hit points and gains them evenly while it is built.
    const int start = maxHp / 10;
    // With 1000 maximum hit points the start is 100, so 550 gives (550 - 100) / 900 = 0.5 and half
    // of the type's build time is taken off. Hit points below the start make this negative and the
    // estimate later.
    const double done = double(hp - start) / double(maxHp - start);
    frame = currentFrame + UnitUtil::buildTime(type) - int(type.buildTime() * done);
}

