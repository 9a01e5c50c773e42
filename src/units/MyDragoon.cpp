/*
 * Times a Dragoon's shots against the command latency and places it between them. update()
 * recognises a new shot by a jump in the cooldown and sets the frame marks that isReady() and
 * unstick() read, so it has to run before them in a frame. attack() is a chain of early exits: a
 * Stop after the shot, the attack itself once the weapon is nearly ready, a special approach to a
 * Bunker that outranges us, and otherwise a steering target at a computed distance. Stop goes to
 * the game at once, while movement is only requested through moveTo().
 */
#include "units/MyDragoon.h"

#include "map/Map.h"
#include "map/TileZones.h"
#include "shell/Config.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "shell/Steering.h"
#include "units/Players.h"
#include "units/Units.h"
#include "units/UpgradeTracker.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <algorithm>

using namespace BWAPI;

namespace
{
    // Frames of the attack animation before a Stop no longer cancels the shot.
    constexpr int attackAnimationFrames = 6;

    int remainingLatency() { return BroodwarPtr->getRemainingLatencyFrames(); }
    int latency() { return BroodwarPtr->getLatencyFrames(); }
    int edge(UnitType a, Position pa, UnitType b, Position pb) { return Geo::edgeToEdgeDistance(a, pa.x, pa.y, b, pb.x, pb.y); }

    bool visibleWithPosition(Unit u) { return u && u->exists() && u->isVisible() && u->getPosition().isValid(); }

    // How far the target reaches us.
    int enemyRange(const UnitImpl &target)
    {
        const UnitType t = target.type;
        // Interceptors and Scarabs do the damage for these two, not a weapon of the type itself,
        // so their reach is a fixed number of pixels.
        if (t == UnitTypes::Protoss_Carrier || t == UnitTypes::Protoss_Reaver) return 256;
        if (t == UnitTypes::Terran_Vulture_Spider_Mine) return 96;
        const auto &tracker = Players::upgradeTracker(target.owner);
        if (t == UnitTypes::Terran_Bunker) return tracker->weaponRange(WeaponTypes::Gauss_Rifle) + 48;
        return tracker->weaponRange(t.groundWeapon());
    }

    bool canHurtGround(const UnitImpl &target)
    {
        if (target.disabled) return false;
        const UnitType t = target.type;
        return t.groundWeapon() != WeaponTypes::None || t == UnitTypes::Protoss_Carrier || t == UnitTypes::Protoss_Reaver ||
               t == UnitTypes::Terran_Science_Vessel || t == UnitTypes::Terran_Bunker;
    }

    bool canHurtAir(const UnitImpl &target)
    {
        if (target.disabled) return false;
        const UnitType t = target.type;
        return t.airWeapon() != WeaponTypes::None || t == UnitTypes::Protoss_Carrier || t == UnitTypes::Terran_Bunker;
    }
}

void MyDragoon::update(Unit unit)
{
    if (!unit || !unit->exists()) return;
    const int now = currentFrame;
    const int cooldown = std::max(unit->getGroundWeaponCooldown(), unit->getAirWeaponCooldown());
    // Compares with cooldownUntil as it stood before the base update below, so this comes first.
    // An expected end of 110 at frame 100 and a cooldown of 30 give 30 + 100 - 110 = 20, a new
    // shot; a difference of 1 is tolerated.
    if (cooldown + now - cooldownUntil > 1)
    {
        attackStartFrame = now;
        stuckCheckFrame = now + attackAnimationFrames;
    }
    // Once its frame has come, the mark survives only while the unit claims to move without having
    // left its stored position.
    if (now >= stuckCheckFrame && !(unit->isMoving() && unit->getPosition() == position)) stuckCheckFrame = 0;

    MyUnitImpl::update(unit);

    // With a remaining latency of 2, nextAttackFrame is left alone through the fourth frame after
    // the shot began.
    if (now - attackStartFrame <= attackAnimationFrames - remainingLatency()) return;
    nextAttackFrame = 0;
    const UnitCommand last = gameUnit->getLastCommand();
    if (last.getType() == UnitCommandTypes::Attack_Unit && visibleWithPosition(last.getTarget()))
        nextAttackFrame = std::max(now + 1, std::max(lastCommandFrame + latency(), cooldownUntil));
}

bool MyDragoon::unstick()
{
    if (MyUnitImpl::unstick()) return true;
    // Hanging in its attack: the game says it moves while it stays where it is.
    if (gameUnit && gameUnit->isMoving() && stuckCheckFrame > 0 && stuckCheckFrame < currentFrame - latency() - 10)
    {
        issue(UnitCommand::stop(gameUnit));
        unstickUntil = currentFrame + remainingLatency();
        stuckCheckFrame = 0;
        return true;
    }
    return false;
}

bool MyDragoon::isReady() const
{
    const int now = currentFrame, rl = remainingLatency();
    // An order given now lands after the remaining latency and must not cut the animation short: a
    // shot begun at 100 with 3 frames to go blocks through frame 103.
    if (!MyUnitImpl::isReady() || now + rl - attackStartFrame <= attackAnimationFrames) return false;
    const int k = nextAttackFrame - now;
    // Either no attack is pending or a new order takes effect before it would fire, so there is no
    // shot to protect.
    if (k <= 0 || k > rl) return true;
    const Unit lastTarget = gameUnit->getLastCommand().getTarget();
    if (!visibleWithPosition(lastTarget)) return true;
    const std::shared_ptr<UnitImpl> target = Units::get(lastTarget);
    if (!target) return true;
    // The shot will land before the attack fires unless the target gets out of range by then.
    return edge(type, predictedPosition(k), target->type, target->predictedPosition(k)) > range(target);
}

void MyDragoon::attack(const std::shared_ptr<UnitImpl> &target, const UnitsAndTargets &unitsAndTargets, bool checkThreat,
                       int spacing)
{
    if (!target || !gameUnit) return;
    const int now = currentFrame, rl = remainingLatency();
    const int cd = target->flying ? gameUnit->getAirWeaponCooldown() : gameUnit->getGroundWeaponCooldown();

    // At frame 100 with cd 25 and 2 frames of latency left, the Stop is followed by suppression
    // until 123, which covers the rest of this cooldown.
    if (gameUnit->getLastCommand().getType() == UnitCommandTypes::Attack_Unit && rl + 2 < cd && stopSuppressedUntil < now)
    {
        issue(UnitCommand::stop(gameUnit));
        stopSuppressedUntil = now + cd - rl;
        return;
    }

    const int E = enemyRange(*target);
    const int R = range(target);
    const bool bunkerOutranges = target->type == UnitTypes::Terran_Bunker && E > R;
    const bool weaponReady = cd <= rl + 2;

    if (!bunkerOutranges && weaponReady)
    {
        // A marked tile takes precedence over the shot; if no safe tile is found either, the frame
        // passes without an order.
        const TilePosition tile = getTilePosition();
        if (!TileZones::isMarked(0, tile.x, tile.y) && !TileZones::isMarked(1, tile.x, tile.y))
            MyUnitImpl::attack(target);
        else if (const Position safe = Steering::nearestSafeTile(*this); safe.isValid())
            moveTo(safe);
        return;
    }

    const Position targetAt = target->estimatedPosition.isValid() ? target->estimatedPosition : target->position;
    const int dNow = edge(type, position, target->type, targetAt);
    if (bunkerOutranges && weaponReady)
    {
        const int dLater = edge(type, predictedPosition(rl), target->type, targetAt);
        if (dLater > R)
        {
            MyUnitImpl::attack(target);
            return;
        }
        if (dNow > R)
        {
            // In range only once the command lands: do not walk in under the Bunker's fire.
            issue(UnitCommand::stop(gameUnit));
            return;
        }
        if (E < dNow && dLater >= dNow && target->gameUnit && target->gameUnit->isVisible())
        {
            MyUnitImpl::attack(target);
            return;
        }
    }

    const Position T = target->predictedPosition(rl + 2);
    const int dT = edge(type, position, target->type, T);

    if (checkThreat)
    {
        const TilePosition tile = getTilePosition();
        const bool worthKeepingDistance = target->type != UnitTypes::Terran_Siege_Tank_Siege_Mode && !undetected &&
                                          !gameUnit->isStasised() && (flying ? canHurtAir(*target) : canHurtGround(*target)) &&
                                          (bunkerOutranges || !Map::tileSet(Map::narrowChokeTiles, tile.x, tile.y));
        // Closing in directly replaces keeping distance, for instance against a sieged tank or a
        // target that cannot hurt us; without a valid estimate no order is given.
        if (!worthKeepingDistance)
        {
            if (target->estimatedPosition.isValid()) moveTo(target->estimatedPosition, true);
            return;
        }
    }

    int n;
    if (dNow < dT)
        n = std::min(E + 16, R - 48); // the target moves away
    else
    {
        n = R;
        if (!bunkerOutranges && E <= R)
        {
            // reach is how far we can walk before the weapon is ready. With R 192, cd 20, latency
            // 2 and speed 5 it is 80; at dT 300 the goal becomes 192 + (80 - 300 + 192) / 2 = 178,
            // while at dT 200 the cap R holds.
            const int reach = int((cd - rl - 2) * type.topSpeed());
            n = std::min(R, R + (reach - dT + R) / 2);
            if (target->type != UnitTypes::Terran_SCV && E <= R - 64) n -= 32;
        }
        else if (bunkerOutranges && dNow > R)
            n = R - 12;
    }

    int vx = 0, vy = 0;
    const int dx = T.x - position.x, dy = T.y - position.y;
    // Coinciding positions would divide by zero. The step is limited to 64 pixels, towards the
    // target when dT exceeds n and away from it when dT is smaller: dT 100 and n 180 give -64.
    if (dx || dy)
    {
        const double factor = double(std::clamp(dT - n, -64, 64)) / double(Geo::approxDistance(dx, dy));
        vx = int(dx * factor);
        vy = int(dy * factor);
    }

    const bool wide = Config::settings.battleMicro.enabled && spacing > 0;
    const double w = wide ? (spacing + 16) / 32.0 : 1.5;
    const double r = wide ? 160 : 96;
    int sepX = 0, sepY = 0;
    if (target->type != UnitTypes::Terran_SCV)
        for (const auto &[unit, unitTarget] : unitsAndTargets)
        {
            if (!unit || unit.get() == this || !unitTarget) continue;
            bool counts;
            if (!bunkerOutranges || dNow > R)
                counts = wide || !unit->isInOurWeaponRange(unitTarget);
            else
                counts = unitTarget->type == UnitTypes::Terran_Bunker && unit->isInEnemyWeaponRange(unitTarget);
            if (counts) Steering::addSeparation(*this, *unit, w, r, sepX, sepY);
        }

    Steering::Request request;
    request.xs = {vx, sepX};
    request.ys = {vy, sepY};
    request.length = 0;
    request.minDistance = 16;
    request.useFlow = true;
    const Position p = Steering::computeTarget(request, *this);
    // Invalid alone falls back to the plain attack; any other position off the map yields no order
    // this frame.
    if (p == Positions::Invalid)
        MyUnitImpl::attack(target);
    else if (p.isValid())
        moveTo(p, true);
}
