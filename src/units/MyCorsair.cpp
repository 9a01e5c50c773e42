/*
 * Steers a Corsair so that it keeps its speed and fires when target, range and heading fit at the
 * frame a command takes effect. The attack method first deals with distant targets and with an
 * attack already under way, then chooses between firing and moving by comparing speeds and
 * distances. The checks for position and readiness look ahead by the latency, using the predicted
 * positions of both units. Predictions for the Corsair are computed on demand when they are out of
 * date.
 */
#include "units/MyCorsair.h"

#include "map/Map.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/Players.h"
#include "units/UpgradeTracker.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <cstdlib>

using namespace BWAPI;

namespace
{
    // In BWAPI-style direction units, 256 to the full circle, so about 42 degrees to either side.
    constexpr int turnRadius = 30;
    // The Corsair's halt distance (131) plus 192: far enough to keep accelerating.
    constexpr int leadDistance = 323;

    int remainingLatency() { return BroodwarPtr->getRemainingLatencyFrames(); }
    // Brings a difference of directions into -128 to 127, so that headings across the zero point
    // compare correctly: 250 - 10 = 240 becomes -16. The second modulo is needed because % keeps
    // the sign of a negative number.
    int wrapDirection(int d) { return ((d + 128) % 256 + 256) % 256 - 128; }
    int edge(UnitType a, Position pa, UnitType b, Position pb) { return Geo::edgeToEdgeDistance(a, pa.x, pa.y, b, pb.x, pb.y); }
    int topSpeedOf(const UnitImpl &u) { return Players::upgradeTracker(u.owner)->unitTopSpeedFixed(u.type); }
}

bool MyCorsair::isReady() const
{
    if (!MyUnitImpl::isReady()) return false;
    // A new command may land no sooner than 8 frames after the last attack began. For an attack
    // begun on 500 and a latency of 3, the Corsair is ready again from frame 505. A value below 1
    // means no attack yet.
    return lastAttackStartFrame < 1 || currentFrame + remainingLatency() >= lastAttackStartFrame + 8;
}

// Tests range and heading k frames ahead, or as they are now for k = 0.
bool MyCorsair::inAttackPosition(const std::shared_ptr<UnitImpl> &target, int k)
{
    if (k > 0 && !commandPredictionValid) predictCommandPositions();
    const auto at = [k](const auto &list, auto fallback) {
        // Entry k - 1 holds the state k frames ahead. A k beyond the list takes the last entry:
        // with 6 entries, k = 9 reads index 5. An empty list falls back to the present value.
        return k > 0 && !list.empty() ? list[std::size_t(std::min<int>(k, int(list.size())) - 1)] : fallback;
    };
    const Position ours = at(commandPositions, position);
    const Position theirs = k > 0 ? target->predictedPosition(k) : target->position;
    const int range = Players::upgradeTracker(owner)->weaponRange(WeaponTypes::Neutron_Flare);
    if (edge(type, ours, target->type, theirs) > range) return false;
    const int ourHeading = at(commandHeadings, heading());
    return std::abs(wrapDirection(ourHeading - Geo::direction(theirs.x - ours.x, theirs.y - ours.y))) <= turnRadius;
}

bool MyCorsair::scourgeThreat(const std::shared_ptr<UnitImpl> &target, const UnitsAndTargets &unitsAndTargets)
{
    if (target->type != UnitTypes::Zerg_Scourge) return false;
    // A Scourge whose distance grows with its next step is not coming for this Corsair.
    if (target->predictedPosition(1).getApproxDistance(position) > target->position.getApproxDistance(position)) return false;
    const Position scourgeAt = target->estimatedPosition.isValid() ? target->estimatedPosition : target->position;
    const int ours = edge(type, position, target->type, scourgeAt);
    // Only the closest of the units in the list reports the threat; at equal distance more than
    // one can.
    for (const auto &[unit, unitTarget] : unitsAndTargets)
        if (unit && unit.get() != this && edge(unit->type, unit->position, target->type, scourgeAt) < ours) return false;
    // The Scourge counts when it is within 32 pixels or when this Corsair flies below 90 percent
    // of its top speed.
    return ours < 32 || speed() * 10 < topSpeedOf(*this) * 9;
}

void MyCorsair::attack(const std::shared_ptr<UnitImpl> &target, const UnitsAndTargets &unitsAndTargets, bool, int)
{
    if (!target || !gameUnit) return;
    const int now = currentFrame, rl = remainingLatency(), latency = BroodwarPtr->getLatencyFrames();
    const int d = edge(type, position, target->type, target->position);
    if (d > 320 || !target->gameUnit || !target->gameUnit->isVisible())
    {
        if (target->estimatedPosition.isValid()) moveTo(target->estimatedPosition);
        return;
    }
    // A new command would replace the attack still in the latency window. Given on frame 100 with
    // a latency of 6, it lands 2 frames after frame 104, so the position is tested for k = 2.
    if (gameUnit->getLastCommand().getType() == UnitCommandTypes::Attack_Unit && lastCommandFrame >= now - latency &&
        inAttackPosition(target, lastCommandFrame + latency - now))
        return; // the attack already given will fire

    Position p = Positions::Invalid;
    bool kite = false, chase = false;
    bool lead = false;
    if (scourgeThreat(target, unitsAndTargets))
    {
        p = Position(2 * position.x - target->position.x, 2 * position.y - target->position.y);
        kite = true;
        lead = true;
    }
    else
    {
        const int ourSpeed = speed();
        // A chase needs a target that is fast enough to escape and is moving away. It is then on
        // if our speed is less than 250 above the target's or the gap exceeds 96 pixels.
        if (ourSpeed < topSpeedOf(*target) + 10 &&
            target->predictedPosition(1).getApproxDistance(position) > target->position.getApproxDistance(position))
            chase = ourSpeed < target->speed() + 250 || d > 96;
        // Cannot hold together with a chase: this needs the target's top speed more than 100 below
        // our speed, a chase needs it at most just under our speed.
        kite = topSpeedOf(*target) < ourSpeed - 100 && isInOurWeaponRange(target);

        const bool accelerating = gameUnit->isAccelerating();
        bool checkFire = true; // 5b: fire when the weapon is ready as the command lands
        if (chase || (kite && accelerating))
        {
            // On this one frame a new command would land exactly 8 frames after the last attack
            // began, so the Corsair moves instead of firing.
            if (lastAttackStartFrame + 8 == now + rl)
                checkFire = false;
            else if (kite)
            {
                attackUnit(target->gameUnit, true);
                return;
            }
        }
        else if (kite)
        {
            attackUnit(target->gameUnit, true);
            return;
        }
        if (checkFire && cooldownUntil - now <= rl && inAttackPosition(target, rl))
        {
            attackUnit(target->gameUnit, true);
            return;
        }
        // Aims at where the target will be when the command takes effect, not at where it is now.
        p = target->predictedPosition(rl);
        lead = chase;
    }

    if (lead)
    {
        const Position v = Geo::scaleToLength(leadDistance, p.x - position.x, p.y - position.y);
        if (v != Positions::Invalid) p = position + v;
    }
    if (kite)
    {
        if (!commandPredictionValid) predictCommandPositions();
        Position reference = position;
        if (lastMoveFrame == now && rl > 0 && !commandPositions.empty())
            reference = commandPositions[std::size_t(std::min<int>(rl, int(commandPositions.size())) - 1)];
        const Position toward = target->predictedPosition(rl);
        const Position v = Geo::scaleToLength(8, toward.x - reference.x, toward.y - reference.y);
        if (v != Positions::Invalid && (reference + v).isValid()) p = reference + v;
    }
    // A point off the map cannot be flown to; the centre of our main stands in, and without a main
    // no command is given.
    if (p.isValid())
        move(p);
    else if (Base *main = Map::getPlayerBases(BroodwarPtr->self()).main)
        move(main->centre);
}
