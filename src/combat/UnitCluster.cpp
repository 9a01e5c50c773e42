/*
 * Keeps the geometry, the leading unit and the decision record of a group of units. Joining and
 * leaving adjust the centre and area in small steps, while updatePositions rebuilds the centre
 * from the living members and then derives the vanguard and its distances. Those rest on
 * targetDistanceScratch, which is stored on each unit, so they hold for the target last passed in.
 * countRecentSimDecisions reads a simulation history to tell a settled decision from a wavering
 * one.
 */
#include "combat/UnitCluster.h"

#include "map/Base.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <climits>
#include <cmath>

namespace
{
    constexpr double pi = 3.141592653589793;

    // Treats the summed footprints as one filled circle: an area of 5000 gives sqrt(1591.5),
    // truncated to 39.
    int radiusOfArea(int area) { return int(std::sqrt(double(area) / pi)); }

    int approxDistance(BWAPI::Position a, int x, int y) { return int(Geo::approxDistance(a.x - x, a.y - y)); }

    bool isCannon(const std::shared_ptr<MyUnitImpl> &unit)
    {
        return unit->type == BWAPI::UnitTypes::Protoss_Photon_Cannon;
    }

    // Ground units measure by ground from the point, flyers (and unreachable ground) by air.
    int distanceFromPoint(const MyUnitImpl &vanguard, BWAPI::Position point)
    {
        if (vanguard.flying) return approxDistance(vanguard.position, point.x, point.y);
        const int ground = PathFinding::getGroundDistance(2, point.x, point.y, vanguard.position.x,
                                                          vanguard.position.y, vanguard.type);
        return ground == -1 ? approxDistance(vanguard.position, point.x, point.y) : ground;
    }
}

int footprintArea(BWAPI::UnitType type)
{
    const Geo::UnitDimensions &d = Geo::dimensions(type);
    // The extents leave out the centre pixel, hence the added one: 11 left and 11 right span 23
    // pixels.
    return (d.left + d.right + 1) * (d.up + d.down + 1);
}

UnitCluster::UnitCluster(const std::shared_ptr<MyUnitImpl> &unit)
    : center(unit->position), vanguard(unit), units{unit}, area(footprintArea(unit->type))
{
}

void UnitCluster::addUnit(const std::shared_ptr<MyUnitImpl> &unit)
{
    // A unit already present must stop here, or it would weigh twice in the centre and the area.
    if (!units.insert(unit).second) return;
    const int n = int(units.size());
    // The old centre stands for n - 1 members: one at x = 100 joined by one at 200 gives (1 * 100
    // + 200) / 2 = 150. Fractions lost here disappear when updatePositions sums the real
    // positions.
    center = BWAPI::Position(((n - 1) * center.x + unit->position.x) / n, ((n - 1) * center.y + unit->position.y) / n);
    area += footprintArea(unit->type);
}

std::set<std::shared_ptr<MyUnitImpl>>::iterator UnitCluster::removeUnit(std::set<std::shared_ptr<MyUnitImpl>>::iterator it,
                                                                        int targetX, int targetY)
{
    // A copy, because the erase destroys the set's own pointer and the unit is still needed below.
    const std::shared_ptr<MyUnitImpl> unit = *it;
    auto next = units.erase(it);
    area -= footprintArea(unit->type);
    const int n = int(units.size());
    // The divisions below need a member. An emptied cluster keeps its old centre and vanguard, so
    // the caller has to discard it.
    if (n == 0) return next;
    if (unit == vanguard)
    {
        // The recompute may drop dead members, so the iterator after ours must be found again.
        updatePositions(targetX, targetY);
        return units.upper_bound(unit);
    }
    // Takes the unit back out of the average: two members centred on 150, less one at 200, leave
    // (2 * 150 - 200) / 1 = 100.
    center = BWAPI::Position(((n + 1) * center.x - unit->position.x) / n, ((n + 1) * center.y - unit->position.y) / n);
    return next;
}

// The absorbing cluster keeps its own vanguard and distances until the next updatePositions. Areas
// are simply added, which relies on the two clusters sharing no member.
void UnitCluster::absorbCluster(const UnitCluster &other)
{
    units.insert(other.units.begin(), other.units.end());
    area += other.area;
    radius = radiusOfArea(area);
    lineRadius = 16 * int(units.size());
    if (units.empty()) return;
    long long sumX = 0, sumY = 0;
    for (const auto &unit : units)
    {
        sumX += unit->position.x;
        sumY += unit->position.y;
    }
    const long long n = (long long)units.size();
    center = BWAPI::Position(int(sumX / n), int(sumY / n));
}

void UnitCluster::updatePositions(int targetX, int targetY)
{
    int minFlyer = INT_MAX;
    int minGround = INT_MAX;
    long long sumX = 0, sumY = 0;
    for (auto it = units.begin(); it != units.end();)
    {
        const auto &unit = *it;
        if (!unit->gameUnit)
        {
            // Has to precede the erase, since `unit` refers to the element being erased.
            area -= footprintArea(unit->type);
            it = units.erase(it);
            continue;
        }
        if (unit->flying)
        {
            unit->targetDistanceScratch = approxDistance(unit->position, targetX, targetY);
            minFlyer = std::min(minFlyer, unit->targetDistanceScratch);
        }
        else
        {
            unit->targetDistanceScratch = PathFinding::getGroundDistance(2, targetX, targetY, unit->position.x,
                                                                         unit->position.y, unit->type);
            // -1 means no ground path; as a minimum it would make an unreachable unit look
            // closest.
            if (unit->targetDistanceScratch != -1) minGround = std::min(minGround, unit->targetDistanceScratch);
        }
        sumX += unit->position.x;
        sumY += unit->position.y;
        ++it;
    }

    radius = radiusOfArea(area);
    lineRadius = 16 * int(units.size());
    if (units.empty()) return;
    const long long n = (long long)units.size();
    center = BWAPI::Position(int(sumX / n), int(sumY / n));

    vanguard.reset();
    // One ground member with a path is enough to make ground distance the measure, and flyers are
    // then passed over here even when closer.
    const bool useGround = minGround != INT_MAX;
    const int minimum = useGround ? minGround : minFlyer;
    int bestToCenter = INT_MAX;
    for (const auto &unit : units)
    {
        if (minimum == INT_MAX) break;
        if (unit->flying == useGround || isCannon(unit) || unit->targetDistanceScratch == -1) continue;
        // Members within 32 pixels of the closest count as equally far forward, and the one
        // nearest the centre wins. With distances 400, 420 and 440 the limit is 432, so the first
        // two compete.
        if (unit->targetDistanceScratch > minimum + 32) continue;
        const int toCenter = approxDistance(unit->position, center.x, center.y);
        if (toCenter < bestToCenter)
        {
            bestToCenter = toCenter;
            vanguard = unit;
        }
    }

    if (!vanguard)
    {
        int best = INT_MAX;
        for (const auto &unit : units)
        {
            if (isCannon(unit)) continue;
            // Overwrites the stored ground distance, so that all candidates, and later readers of
            // the field, compare by air.
            unit->targetDistanceScratch = approxDistance(unit->position, targetX, targetY);
            if (unit->targetDistanceScratch < best)
            {
                best = unit->targetDistanceScratch;
                vanguard = unit;
            }
        }
    }
    // Reached when every member is a cannon.
    if (!vanguard) vanguard = *units.begin();

    vanguardDistToTarget = vanguard->targetDistanceScratch;

    const BWAPI::Game &game = *BWAPI::BroodwarPtr;
    const Base *ourMain = Map::getPlayerBases(game.self()).main;
    vanguardDistToMain = ourMain ? distanceFromPoint(*vanguard, ourMain->centre) : 0;
    const Base *enemyMain = game.enemy() ? Map::getPlayerBases(game.enemy()).currentMain : nullptr;
    const int e = distanceFromPoint(*vanguard, enemyMain ? enemyMain->centre : BWAPI::Position(targetX, targetY));
    // Share of the way from our main to the enemy's: 3000 from ours and 1000 from theirs gives
    // 0.75. Two zero distances yield 0.5 instead of a division by zero.
    percentToEnemyMain = (e > 0 || vanguardDistToMain > 0)
                             ? double(vanguardDistToMain) / double(vanguardDistToMain + e)
                             : 0.5;
}

void UnitCluster::addSimResult(const CombatSimResult &result, bool decision)
{
    if (!recentSimResults.empty() && recentSimResults.back().first.frame + 1 != currentFrame) recentSimResults.clear();
    recentSimResults.emplace_back(result, decision);
}

void UnitCluster::setActivity(Activity newActivity)
{
    if (activity == newActivity) return;
    activity = newActivity;
    subActivity = SubActivity::None;
    lastActivityChange = currentFrame;
}

// Walks back from the newest entry. For attack, attack, other, attack and a window of 4 it counts
// 3 and 1 and returns 2, because the first differing decision ends the run for good.
int countRecentSimDecisions(const SimResultHistory &history, int &attack, int &other, int window)
{
    attack = 0;
    other = 0;
    if (history.empty()) return 0;
    const bool newest = history.back().second;
    int run = 0;
    bool inRun = true;
    int seen = 0;
    for (auto it = history.rbegin(); it != history.rend() && seen < window; ++it, ++seen)
    {
        if (it->second) ++attack;
        else ++other;
        if (inRun && it->second == newest) ++run;
        else inRun = false;
    }
    return run;
}
