/*
 * Flies riders in Shuttles to enemy Siege Tanks, drops them beside a tank and directs their
 * attacks afterwards. One map assigns up to two riders to each Shuttle, whether or not they are
 * aboard yet, and another records the tank each rider is meant for. Each update first commands the
 * riders on the ground, then takes every living Shuttle through one step: choose a tank, deliver,
 * pick up, or follow the army's front and ask for Zealots. Units to be given up are only noted in
 * the status, so the maps are not changed while they are being walked.
 */
#include "plays/ShuttleHarass.h"

#include "combat/UnitCluster.h"
#include "combat/UnitSquad.h"
#include "map/PathFinding.h"
#include "plays/Director.h"
#include "plays/MainArmyPlay.h"
#include "plays/PlaySupport.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/MyUnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Unit.h>
#include <BWAPI/UnitCommand.h>

#include <algorithm>
#include <limits>

using namespace BWAPI;

namespace
{
    const UnitType shuttleType = UnitTypes::Protoss_Shuttle;
    const UnitType sieged = UnitTypes::Terran_Siege_Tank_Siege_Mode;
    const UnitType unsieged = UnitTypes::Terran_Siege_Tank_Tank_Mode;

    // Sieged tanks first, then tanks in tank mode.
    std::vector<std::shared_ptr<UnitImpl>> enemyTanks()
    {
        std::vector<std::shared_ptr<UnitImpl>> tanks;
        for (UnitType type : {sieged, unsieged})
            if (const auto found = Units::enemyUnitsByType.find(type); found != Units::enemyUnitsByType.end())
                tanks.insert(tanks.end(), found->second.begin(), found->second.end());
        return tanks;
    }

    bool isStasised(const UnitImpl &unit) { return unit.gameUnit && unit.gameUnit->isStasised(); }

    bool carriesAnything(const MyUnitImpl &shuttle) { return shuttle.gameUnit && !shuttle.gameUnit->getLoadedUnits().empty(); }

    // A tank worth dropping on: the Shuttle gets there (already beside it, or no anti-air over it)
    // and no more than a little mobile army stands by it.
    bool isReachableTank(const MyUnitImpl &shuttle, const UnitImpl &tank)
    {
        const int d = Geo::edgeToEdgeDistance(shuttle.type, shuttle.position.x, shuttle.position.y, tank.type, tank.position.x,
                                              tank.position.y);
        return (d <= 48 || PlaySupport::enemyAirThreat(tank.position) == 0) && PlaySupport::enemyMobileGroundThreat(tank.position) <= 30;
    }

    // Measured along the ground, since the unit is on foot after the drop. Tanks it cannot walk to
    // and tanks in stasis are passed over.
    std::shared_ptr<UnitImpl> nearestSiegeTank(const MyUnitImpl &unit)
    {
        std::shared_ptr<UnitImpl> nearest;
        int best = std::numeric_limits<int>::max();
        for (const auto &tank : enemyTanks())
        {
            if (!tank->exists() || isStasised(*tank)) continue;
            const int d = PathFinding::getGroundDistance(unit.position.x, unit.position.y, tank->position.x, tank->position.y, unit.type);
            if (d == -1 || d >= best) continue;
            best = d;
            nearest = tank;
        }
        return nearest;
    }

    // Sixteen points around a Shuttle at roughly 48 pixels, tried when the direct way is under
    // anti-air fire.
    const std::vector<Position> &aroundOffsets()
    {
        static const std::vector<Position> offsets = {{0, -48}, {16, -48}, {32, -32}, {48, -16}, {48, 0},   {48, 16},
                                                      {32, 32}, {16, 48},  {0, 48},   {-16, 48}, {-32, 32}, {-48, 16},
                                                      {-48, 0}, {-48, -16}, {-32, -32}, {-16, -48}};
        return offsets;
    }

    // The Shuttle must still have its game unit, which the update checks before it handles a
    // Shuttle.
    bool lastCommandIsLoadOf(const MyUnitImpl &shuttle, const MyUnitImpl &rider)
    {
        const UnitCommand last = shuttle.gameUnit->getLastCommand();
        return last.getType() == UnitCommandTypes::Load && last.getTarget() == rider.gameUnit;
    }

    void moveIfValid(MyUnitImpl &unit, Position p)
    {
        if (p.isValid()) unit.moveTo(p, false);
    }
}

// A Shuttle can leave only when empty. A rider is held while aboard and for as long as its
// recorded tank exists, so a drop in progress is not broken up.
bool ShuttleHarass::canReassignUnit(const UnitPtr &unit) const
{
    if (unit->type == shuttleType) return !carriesAnything(*unit);
    if (PlaySupport::isLoaded(*unit)) return false;
    const auto target = dropTargets.find(unit);
    return target == dropTargets.end() || !target->second || !target->second->exists();
}

void ShuttleHarass::addUnit(const UnitPtr &unit)
{
    if (unit->type == shuttleType)
        shuttleCargo[unit].clear();
    else
    {
        // The rider gets a seat in the nearest Shuttle that has fewer than two riders assigned.
        // Riders still walking to a Shuttle count as well, so it is not overbooked.
        std::set<UnitPtr> *seat = nullptr;
        int best = std::numeric_limits<int>::max();
        for (auto &[shuttle, cargo] : shuttleCargo)
        {
            if (cargo.size() >= 2) continue;
            const int d = shuttle->getDistance(unit);
            if (d < best)
            {
                best = d;
                seat = &cargo;
            }
        }
        // No room: handed back at the director's next release step.
        if (seat) seat->insert(unit);
        else status.removedUnits.push_back(unit);
    }
    PlayItem::addUnit(unit);
}

void ShuttleHarass::removeUnit(const UnitPtr &unit)
{
    // The unit may be a rider or a Shuttle, so it is removed from both roles.
    for (auto &[shuttle, cargo] : shuttleCargo) cargo.erase(unit);
    if (const auto lost = shuttleCargo.find(unit); lost != shuttleCargo.end())
    {
        // Units that were waiting for this Shuttle have no ride any more: give them back.
        for (const auto &rider : lost->second)
            if (!dropTargets.count(rider) && !PlaySupport::isLoaded(*rider)) status.removedUnits.push_back(rider);
        shuttleCargo.erase(lost);
    }
    dropTargets.erase(unit);
    PlayItem::removeUnit(unit);
}

void ShuttleHarass::disband(const UnitCallback &, const UnitCallback &moveCallback)
{
    // A rider can be both in a cargo list and among the drop targets; the set makes sure it is
    // handed over once. The callbacks start only after both maps have been read.
    std::set<UnitPtr> all;
    for (const auto &[shuttle, cargo] : shuttleCargo)
    {
        all.insert(shuttle);
        all.insert(cargo.begin(), cargo.end());
    }
    for (const auto &[unit, target] : dropTargets) all.insert(unit);
    for (const auto &unit : all) moveCallback(unit);
}

// Gives a move order that ends at least 163 pixels away. A point 50 pixels to the right becomes
// one 163 pixels to the right, so the order reaches past it, while a point 400 pixels away is used
// as it is.
void ShuttleHarass::moveShuttle(MyUnitImpl &shuttle, Position point)
{
    const Position p = shuttle.position;
    const int d = int(Geo::approxDistance(point.x - p.x, point.y - p.y));
    // Exactly on the point there is no direction to extend, so the Shuttle is sent towards home.
    if (d == 0)
        moveIfValid(shuttle, PlaySupport::myMainCentre());
    else if (d >= 163)
        moveIfValid(shuttle, point);
    else
    {
        const Position step = Geo::scaleToLength(163, point.x - p.x, point.y - p.y);
        if (step != Positions::Invalid) moveIfValid(shuttle, p + step);
    }
}

// Looks 48 pixels ahead and flies on if that spot is free of anti-air fire. Otherwise it takes the
// threat-free point around the Shuttle that lies nearest to the goal, and if there is none it
// backs off.
void ShuttleHarass::moveShuttleAvoidingAirThreat(MyUnitImpl &shuttle, Position point)
{
    const Position p = shuttle.position;
    const Position ahead = Geo::scaleToLength(48, point.x - p.x, point.y - p.y);
    const Position probe = ahead == Positions::Invalid ? point : p + ahead;
    if (!probe.isValid() || PlaySupport::enemyAirThreat(probe) == 0)
    {
        moveShuttle(shuttle, point);
        return;
    }

    Position best = Positions::Invalid;
    unsigned bestDistance = std::numeric_limits<unsigned>::max();
    for (const Position offset : aroundOffsets())
    {
        const Position q = p + offset;
        if (!q.isValid() || PlaySupport::enemyAirThreat(q) > 0) continue;
        // The distance is unsigned, so the starting maximum has to be unsigned too.
        const unsigned d = Geo::approxDistance(point.x - q.x, point.y - q.y);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = q;
        }
    }
    if (best.isValid())
    {
        moveShuttle(shuttle, best);
        return;
    }
    // Directly away from the goal. The short step is lengthened by the move itself, and home is
    // the last resort when no valid step exists.
    const Position back = Geo::scaleToLength(64, p.x - point.x, p.y - point.y);
    if (back != Positions::Invalid && (p + back).isValid()) moveShuttle(shuttle, p + back);
    else moveIfValid(shuttle, PlaySupport::myMainCentre());
}

// The lowest score wins: distance divided by the share of 150 hit points the tank is predicted to
// keep. A sieged tank at 300 pixels with full health scores 300, one with 75 hit points left
// scores 600, and a healthy unsieged tank at 210 pixels scores 315. Null means no tank qualifies.
std::shared_ptr<UnitImpl> ShuttleHarass::bestDropTarget(const MyUnitImpl &shuttle)
{
    std::shared_ptr<UnitImpl> best;
    double bestScore = std::numeric_limits<double>::max();
    for (const auto &tank : enemyTanks())
    {
        if (!tank->exists() || isStasised(*tank)) continue;
        // A tank repaired lately has an SCV beside it; -1 is never, also in a game's first 640 frames.
        if (tank->lastHealFrame >= 0 && tank->lastHealFrame > currentFrame - 640) continue;
        if (!isReachableTank(shuttle, *tank)) continue;
        double d = Geo::edgeToEdgeDistance(shuttle.type, shuttle.position.x, shuttle.position.y, tank->type, tank->position.x,
                                           tank->position.y);
        if (tank->type == unsieged) d *= 1.5;
        // The floor of 0.25 keeps a tank predicted to be dead from causing a division by zero or a
        // negative score.
        const double score = d / std::max(0.25, tank->predictedHitPoints / 150.0);
        if (score < bestScore)
        {
            bestScore = score;
            best = tank;
        }
    }
    return best;
}

void ShuttleHarass::updateDroppedUnits()
{
    for (auto &[unit, target] : dropTargets)
    {
        // Riders still aboard keep their recorded tank untouched, since the Shuttle needs it for
        // the delivery.
        if (!unit->gameUnit || PlaySupport::isLoaded(*unit)) continue;
        // The target is a reference into the map, so the replacement tank is remembered for the
        // next update.
        if (!target || !target->exists()) target = nearestSiegeTank(*unit);
        if (!target)
        {
            // The record itself stays until the unit is actually removed from the play.
            status.removedUnits.push_back(unit);
            continue;
        }
        unit->attack(target);
    }
}

void ShuttleHarass::update()
{
    status.unitRequirements.emplace_back(10, shuttleType, PlaySupport::myMainCentre(), true);
    updateDroppedUnits();

    // Stays null without a main army play, a squad or a vanguard cluster; the Shuttles then wait
    // at our main.
    const UnitCluster *front = nullptr;
    if (MainArmyPlay *army = Director::getMainArmyPlay(Director::plays))
        if (const auto squad = army->getSquad()) front = squad->vanguardCluster.get();

    for (auto &[shuttle, cargo] : shuttleCargo)
        if (shuttle->gameUnit) updateShuttle(shuttle, cargo, front);
}

void ShuttleHarass::updateShuttle(const UnitPtr &shuttle, std::set<UnitPtr> &cargo, const UnitCluster *front)
{
    const Position waitAt = front ? front->center : PlaySupport::myMainCentre();
    const auto loaded = [](const UnitPtr &u) { return PlaySupport::isLoaded(*u); };

    // A tank is chosen only with both riders aboard. After the first one is unloaded this block is
    // skipped, so the target cannot change halfway through a drop.
    if (cargo.size() == 2 && std::all_of(cargo.begin(), cargo.end(), loaded))
    {
        auto &recorded = dropTargets[*cargo.begin()];
        // The recorded tank is kept while it can still be reached, and only otherwise is a new one
        // searched for.
        if (!(recorded && recorded->exists() && isReachableTank(*shuttle, *recorded)))
        {
            const auto chosen = bestDropTarget(*shuttle);
            // Both riders get the same tank, which lets the first rider's record stand for the
            // whole cargo below.
            for (const auto &rider : cargo) dropTargets[rider] = chosen;
            if (!chosen)
            {
                // With no suitable tank the riders stay aboard, and the search is repeated on the
                // next update.
                moveShuttleAvoidingAirThreat(*shuttle, waitAt);
                return;
            }
        }
    }

    if (!cargo.empty())
    {
        const auto recorded = dropTargets.find(*cargo.begin());
        if (recorded != dropTargets.end() && recorded->second && recorded->second->exists())
        {
            const auto inside = std::find_if(cargo.begin(), cargo.end(), loaded);
            if (inside != cargo.end())
            {
                const auto &tank = recorded->second;
                // Beyond 16 pixels the Shuttle keeps flying. Within that range it unloads one
                // rider per update, so a full cargo takes at least two.
                if (shuttle->getDistance(tank) > 16) moveShuttleAvoidingAirThreat(*shuttle, tank->position);
                else shuttle->unload((*inside)->gameUnit);
                return;
            }
            cargo.clear(); // both are out; they fight on from their drop targets
        }
    }

    // Pick-up comes next: the first assigned rider that is not aboard is fetched before any other.
    const auto outside = std::find_if(cargo.begin(), cargo.end(), [&](const UnitPtr &u) { return !loaded(u); });
    if (outside != cargo.end())
    {
        const auto &rider = *outside;
        // From 101 pixels on, both move towards each other; nearer than that the Shuttle takes
        // over with a load command.
        if (shuttle->getDistance(rider) >= 101)
        {
            rider->moveTo(shuttle->position, false);
            moveShuttleAvoidingAirThreat(*shuttle, rider->position);
        }
        else if (PlaySupport::isBoarding(*rider) || !lastCommandIsLoadOf(*shuttle, *rider))
            shuttle->load(rider->gameUnit); // a move request now would call the rider off its boarding
        else
            moveShuttle(*shuttle, rider->position); // the pick-up fell through: clear the command to load afresh
        return;
    }

    if (!front)
    {
        moveShuttle(*shuttle, waitAt);
        return;
    }
    // Only a Shuttle with a free seat gets this far, because a full one has already returned
    // above. It follows the front while it waits for another rider.
    moveShuttleAvoidingAirThreat(*shuttle, front->center);
    const int gap = int(Geo::approxDistance(front->center.x - shuttle->position.x, front->center.y - shuttle->position.y));
    // With a line radius of 200 the Shuttle has to be within 700 pixels of the front's centre. A
    // sieged enemy tank must also be known, or there would be no reason to collect riders.
    if (gap <= front->lineRadius + 500 && Units::enemyUnitCountOfType(sieged) >= 1)
    {
        status.unitRequirements.emplace_back(1, UnitTypes::Protoss_Zealot, shuttle->position, true);
        status.unitRequirements.back().maxDistance = 640; // only Zealots already near the front
    }
}
