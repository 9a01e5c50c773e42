/*
 * Sends reserved workers against enemy workers and cannons in our main, or patrols it when there
 * is nothing to attack. The order within a frame matters: lost units leave first, then the survey
 * registers new cannons, and then the end of the play and the wait based on past games are judged,
 * since both read what the survey recorded. Workers taken from the economy sit in patrolWorker,
 * workerChasers or one of the sets in cannonAttackers, and whatever holds a worker has to release
 * it or pass it on.
 */
#include "plays/AntiCannonRush.h"

#include "economy/Workers.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/Walkability.h"
#include "plays/PlaySupport.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "strategy/Opponent.h"
#include "units/MyWorkerImpl.h"
#include "units/UnitUtil.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWEM/Map.h>

#include <climits>

using namespace BWAPI;

namespace
{
    // Nothing seen by then and no rush is expected any more.
    constexpr int noRushFrame = 4000;
    // Once something was seen, the play ends at this frame with our main clean again.
    constexpr int cleanMainFrame = 7000;
    // A cannon closer to completion than this is not worth the workers.
    constexpr int cannonWorthAttackingFrames = 721;
    constexpr int workersPerCannon = 4;
    // Past games are trusted this long before their earliest Pylon.
    constexpr int pastGamesMargin = 500;
    constexpr double trustedWinRate = 0.99;

    // Written by noteFirstBuilding and read back by pastGamesSayWait, so both have to use this
    // same key.
    const char *const recordKey = "pylonInOurMain";

    bool lost(const std::shared_ptr<UnitImpl> &unit) { return !unit || !unit->gameUnit; }

    // When an enemy building in our main was (or will be) done; now when unknown.
    int completionFrame(const UnitImpl &building)
    {
        // A finished building was done at some earlier frame, so a start frame derived from this
        // is the latest possible one.
        if (building.completed || building.estimatedCompletionFrame < 0) return currentFrame;
        return building.estimatedCompletionFrame;
    }

    // Drops every lost worker of the set.
    void dropLost(AntiCannonRush::WorkerSet &workers)
    {
        // Lost workers are erased without being released; erase returns the next iterator, which
        // keeps the loop valid.
        for (auto it = workers.begin(); it != workers.end();)
            it = lost(*it) ? workers.erase(it) : std::next(it);
    }

    void releaseAll(AntiCannonRush::WorkerSet &workers)
    {
        // Clearing afterwards keeps a later call from releasing the same workers a second time.
        for (const auto &worker : workers) Workers::releaseWorker(worker);
        workers.clear();
    }

    // Reserves economy workers near the position until the set holds `wanted`.
    void topUp(AntiCannonRush::WorkerSet &workers, std::size_t wanted, Position near)
    {
        while (workers.size() < wanted)
        {
            // The set grows only by a worker it does not hold yet, so the loop relies on reserved
            // workers not being offered again. When none is found the set stays below the wanted
            // size, and the next frame can try again.
            const auto worker = Workers::chooseWorker(true, near.x, near.y);
            if (!worker) return;
            Workers::reserveWorker(worker);
            workers.insert(worker);
        }
    }
}

// Collects the patrol tiles once. Without a main base, its areas or a running game the list stays
// empty, and patrol() then finds no destination.
AntiCannonRush::AntiCannonRush() : PlayItem("AntiCannonRush")
{
    Base *main = Map::getMyMain();
    const auto areas = main ? Map::baseAreas.find(main) : Map::baseAreas.end();
    if (!main || areas == Map::baseAreas.end() || !BroodwarPtr) return;
    const int height = BroodwarPtr->getGroundHeight(main->depotTile);
    const auto walkable = [](int x, int y) { return Map::tileSet(Walkability::walkable, x, y); };
    // Stopping one row short of the bottom keeps the lookup of the tile below, at y + 1, inside
    // the map.
    for (int y = 0; y < Map::height - 1; ++y)
        for (int x = 0; x < Map::width - 1; ++x)
        {
            // Comparing with the depot's ground height leaves out ground at other levels, even
            // where it belongs to one of the main's areas.
            if (!walkable(x, y) || !walkable(x, y + 1) || BroodwarPtr->getGroundHeight(x, y) != height) continue;
            const BWEM::Area *area = BWEM::Map::Instance().GetArea(TilePosition(x, y));
            if (area && areas->second.count(area)) mainTiles.emplace_back(x, y);
        }
}

void AntiCannonRush::update()
{
    dropLostUnits();
    const Survey seen = survey();
    if (isOver(seen))
    {
        status.complete = true;
        return;
    }
    // The survey has already run, so a building sighted this frame ends the wait at once.
    if (pastGamesSayWait()) return;

    Pairs pairs;
    chaseLoneWorker(seen, pairs);
    attackCannons(pairs);
    // A cannon too close to completion adds no pair unless it already has attackers, so the patrol
    // can go on while enemy cannons stand.
    if (pairs.empty())
    {
        patrol();
        return;
    }
    for (const auto &[worker, target] : pairs) worker->attack(target);
}

void AntiCannonRush::dropLostUnits()
{
    if (patrolWorker && !patrolWorker->gameUnit) patrolWorker = nullptr;
    dropLost(workerChasers);
    for (auto it = cannonAttackers.begin(); it != cannonAttackers.end();)
    {
        dropLost(it->second);
        if (lost(it->first))
        {
            // The cannon is gone, so its attackers return to the economy before the entry goes;
            // erasing first would leave them reserved with nobody holding them.
            releaseAll(it->second);
            it = cannonAttackers.erase(it);
        }
        else
            ++it;
    }
}

AntiCannonRush::Survey AntiCannonRush::survey()
{
    Survey seen;
    for (const auto &unit : Units::enemyUnits)
    {
        if (!unit->exists() || !PlaySupport::isInMyMainAreas(unit->position)) continue;
        if (unit->type.isWorker())
            seen.workers.push_back(unit);
        else if (unit->type == UnitTypes::Protoss_Pylon)
        {
            ++seen.pylons;
            // Counts back from completion to the start: a Pylon due at frame 2950 that takes 450
            // frames was started at 2500.
            noteFirstBuilding(completionFrame(*unit) - UnitUtil::buildTime(UnitTypes::Protoss_Pylon));
        }
        else if (unit->type == UnitTypes::Protoss_Photon_Cannon && !cannonAttackers.count(unit))
        {
            // The subscript alone creates the entry, with no workers yet. Even so it counts as a
            // standing cannon for isOver() and the Zealot order.
            cannonAttackers[unit];
            // The Pylon that powers it was started one Pylon build before the cannon.
            noteFirstBuilding(completionFrame(*unit) - UnitUtil::buildTime(UnitTypes::Protoss_Photon_Cannon) -
                              UnitUtil::buildTime(UnitTypes::Protoss_Pylon));
        }
    }
    return seen;
}

void AntiCannonRush::noteFirstBuilding(int pylonStartFrame)
{
    // The first building noted fixes the recorded frame for this game; later sightings change
    // nothing, even if their start works out earlier.
    if (enemyBuildingSeen) return;
    enemyBuildingSeen = true;
    Opponent::gameRecord[recordKey] = pylonStartFrame;
    Opponent::writtenKeys.insert(recordKey);
}

bool AntiCannonRush::isOver(const Survey &seen) const
{
    // With no building seen, the play ends at frame 4000 or as soon as noRushExpected is set. Once
    // one was seen, neither matters, and the play lasts at least until frame 7000 and for as long
    // as a Pylon or cannon remains.
    const bool stillExpected = currentFrame < noRushFrame && !noRushExpected;
    if (!stillExpected && !enemyBuildingSeen) return true;
    return currentFrame >= cleanMainFrame && seen.pylons == 0 && cannonAttackers.empty();
}

bool AntiCannonRush::pastGamesSayWait() const
{
    if (enemyBuildingSeen || Opponent::winRate(0) >= trustedWinRate) return false;
    const int firstPylon = Opponent::minValueInRecentGames(recordKey, INT_MAX, 15, 0);
    // With an earliest recorded Pylon at frame 2600, frame 2099 still waits (2599 < 2600) and
    // frame 2100 starts the play.
    return currentFrame + pastGamesMargin < firstPylon;
}

void AntiCannonRush::chaseLoneWorker(const Survey &seen, Pairs &pairs)
{
    // With no enemy worker or with several, the chasers go home; only a single intruder is chased.
    if (seen.workers.size() != 1)
    {
        releaseAll(workerChasers);
        return;
    }
    const auto &enemyWorker = seen.workers.front();
    if (patrolWorker)
    {
        // The patrol worker changes roles without a release, so it stays reserved, and patrol()
        // picks a new one when it next runs.
        workerChasers.insert(patrolWorker);
        patrolWorker = nullptr;
    }
    // A worker that has started building here gets a second chaser.
    const std::size_t wanted = seen.pylons > 0 || !cannonAttackers.empty() ? 2 : 1;
    // This only adds workers: a second chaser stays on even if the wanted number falls back to
    // one.
    topUp(workerChasers, wanted, enemyWorker->position);
    for (const auto &chaser : workerChasers) pairs.emplace_back(chaser, enemyWorker);
}

void AntiCannonRush::attackCannons(Pairs &pairs)
{
    for (auto &[cannon, workers] : cannonAttackers)
    {
        // At frame 3000 a cannon due at 3722 gets workers and one due at 3721 does not, nor does
        // one whose estimate is negative. Workers assigned earlier keep attacking either way.
        if (cannon->estimatedCompletionFrame > currentFrame + cannonWorthAttackingFrames)
            topUp(workers, workersPerCannon, cannon->position);
        for (const auto &worker : workers) pairs.emplace_back(worker, cannon);
    }
}

// Heads for the tile that has gone unseen longest. Distance only breaks ties between equal frames,
// as the sum of the way from the main's centre and the way from the patrol worker, which favours
// tiles near both.
void AntiCannonRush::patrol()
{
    Base *main = Map::getMyMain();
    if (!main) return;
    const Position from = patrolWorker ? patrolWorker->position : Positions::Invalid;
    const TilePosition *best = nullptr;
    int bestSeen = INT_MAX;
    long long bestDistance = LLONG_MAX;
    for (const TilePosition &tile : mainTiles)
    {
        const std::size_t index = std::size_t(Map::tileIndex(tile.x, tile.y));
        if (index >= Map::lastSeenFrame.size()) continue;
        const int seen = Map::lastSeenFrame[index];
        if (seen > bestSeen) continue;
        const Position centre(tile.x * 32 + 16, tile.y * 32 + 16);
        long long distance = Geo::approxDistance(centre.x - main->centre.x, centre.y - main->centre.y);
        if (patrolWorker) distance += Geo::approxDistance(centre.x - from.x, centre.y - from.y);
        if (seen == bestSeen && distance >= bestDistance) continue;
        best = &tile;
        bestSeen = seen;
        bestDistance = distance;
    }
    if (!best)
    {
        // With no tile to visit, the worker goes back to the economy instead of standing reserved.
        if (patrolWorker) Workers::releaseWorker(patrolWorker);
        patrolWorker = nullptr;
        return;
    }
    const Position centre(best->x * 32 + 16, best->y * 32 + 16);
    if (!patrolWorker)
    {
        patrolWorker = Workers::chooseWorker(false, centre.x, centre.y);
        if (!patrolWorker) return;
        Workers::reserveWorker(patrolWorker);
    }
    if (centre.isValid()) patrolWorker->moveTo(centre);
}

void AntiCannonRush::addPrioritizedProductionGoals(PrioritizedProductionGoals &goals)
{
    if (cannonAttackers.empty()) return;
    goals[10].emplace_back(std::in_place_type<UnitProductionGoal>, label, UnitTypes::Protoss_Zealot, -1, 2);
}

void AntiCannonRush::disband(const UnitCallback &, const UnitCallback &)
{
    // The patrol worker is released only if it is still in the game, complete and reserved, so one
    // that has since been given another job keeps it. The callbacks go unused because these
    // workers came from Workers, not from the engine's unit requirements.
    if (patrolWorker && patrolWorker->gameUnit && patrolWorker->completed && Workers::jobOf(patrolWorker) == WorkerJob::Reserved)
        Workers::releaseWorker(patrolWorker);
    patrolWorker = nullptr;
    releaseAll(workerChasers);
    for (auto &[cannon, workers] : cannonAttackers) releaseAll(workers);
    cannonAttackers.clear();
}
