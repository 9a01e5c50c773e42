// What the forge expansion asks the producer for in each state: the wall buildings on their tiles,
// the natural's Nexus, wall cannons timed for the enemy's earliest arrival, Zealots, and the Probe
// limit that keeps Probes beyond the first few behind the wall buildings.
#include "plays/ForgeFastExpand.h"

#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "placement/BuildLocation.h"
#include "placement/BuildingPlacement.h"
#include "economy/Builder.h"
#include "plays/Director.h"
#include "plays/EngineQueries.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/MyUnitImpl.h"
#include "units/ResourceImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <algorithm>
#include <climits>

using namespace BWAPI;

namespace
{
    // An invalid tile is not free either, so callers never try to build on it.
    bool isFree(TilePosition tile) { return tile.isValid() && !Units::myBuildingAt(tile.x, tile.y); }

    // Searches the goals of every priority, so a cannon already requested on this tile, by
    // whichever play, is not requested twice.
    bool hasCannonGoalAt(const PrioritizedProductionGoals &goals, TilePosition tile)
    {
        for (const auto &[key, list] : goals)
            for (const auto &goal : list)
            {
                const auto *unitGoal = std::get_if<UnitProductionGoal>(&goal);
                if (!unitGoal || unitGoal->type != UnitTypes::Protoss_Photon_Cannon) continue;
                const auto *site = std::get_if<BuildLocation>(&unitGoal->location);
                if (site && site->location.tile == tile) return true;
            }
        return false;
    }

    Base *myNatural() { return Map::getPlayerBases(BroodwarPtr->self()).natural; }

    bool enemyIsProtoss()
    {
        const Player enemy = BroodwarPtr->enemy();
        return enemy && enemy->getRace() == Races::Protoss;
    }

    bool haveZealot() { return Units::countAll(UnitTypes::Protoss_Zealot) > 0; }

    bool workerScoutIsOut()
    {
        // Depends on the numeric order of WorkerScoutStatus: inserting or moving a value there
        // changes which states count as being out.
        const int status = int(Director::workerScoutStatus);
        return status >= 1 && status <= 4;
    }

    // Start frames of 0 mean "no constraint"; an earlier wish is as good as now.
    int startFrameOf(long long frame) { return int(std::clamp<long long>(frame, 0, INT_MAX)); }

    // A record is returned only with a valid Pylon tile and at least one cannon tile, so callers
    // may use cannons.front() directly.
    const BaseStaticDefenseLocations *staticDefenseOf(Base *base)
    {
        if (!base) return nullptr;
        const auto &record = BuildingPlacement::getBaseStaticDefenseLocations(base);
        return record.pylon.isValid() && !record.cannons.empty() ? &record : nullptr;
    }
}

// Appends one building goal under the given key. Lower keys are more urgent here: limitProbes
// moves goals from 20 to 30 to defer them. Callers may pass tiles that do not exist, as those are
// dropped.
void ForgeFastExpand::addSiteGoal(PrioritizedProductionGoals &goals, int key, UnitType type, TilePosition tile,
                                  int startFrame, int framesUntilPowered) const
{
    // A map without a wall, or a record without the spot, has no tile to build on.
    if (!tile.isValid()) return;
    const Base *main = Map::getMyMain();
    const int builderFrames =
        main ? BuildingPlacement::builderFrames(main->centre.x, main->centre.y, tile.x, tile.y, type) : 0;
    BuildLocation site(BuildBlock::Slot{tile, false, true}, builderFrames, framesUntilPowered, 0, type.tileWidth() == 3);
    goals[key].emplace_back(std::in_place_type<UnitProductionGoal>, label, type, std::move(site), nullptr, startFrame);
}

void ForgeFastExpand::addZealot(PrioritizedProductionGoals &goals, int key) const
{
    goals[key].emplace_back(std::in_place_type<UnitProductionGoal>, label, UnitTypes::Protoss_Zealot, 1, 1);
}

// Splits the wall's cannon spots into free ones, returned in wall order, and taken ones, which are
// built on or already have a goal. The out parameter is reset first, so its old value does not
// matter.
std::vector<TilePosition> ForgeFastExpand::freeWallCannonTiles(const PrioritizedProductionGoals &goals, int &taken) const
{
    std::vector<TilePosition> free;
    taken = 0;
    for (const TilePosition tile : BuildingPlacement::getWall().cannons)
        if (isFree(tile) && !hasCannonGoalAt(goals, tile))
            free.push_back(tile);
        else
            ++taken;
    return free;
}

// Adds fewer than count when the wall runs out of free spots.
void ForgeFastExpand::addWallCannons(PrioritizedProductionGoals &goals, int count, int startFrame, int key) const
{
    int taken = 0;
    const auto free = freeWallCannonTiles(goals, taken);
    for (int i = 0; i < count && i < int(free.size()); ++i)
        addSiteGoal(goals, key, UnitTypes::Protoss_Photon_Cannon, free[std::size_t(i)], startFrame);
}

// The n-th entry of starts belongs to the n-th cannon of the wall, and taken spots use up the
// first entries. With {0, 0, 4000, 5000, 6000} and three spots taken, the next two cannons start
// at 5000 and 6000.
void ForgeFastExpand::addWallCannonsUpTo(PrioritizedProductionGoals &goals, const std::vector<int> &starts, int key) const
{
    int taken = 0;
    const auto free = freeWallCannonTiles(goals, taken);
    std::size_t next = 0;
    for (int place = taken; place < int(starts.size()) && next < free.size(); ++place)
        addSiteGoal(goals, key, UnitTypes::Protoss_Photon_Cannon, free[next++], startFrameOf(starts[std::size_t(place)]));
}

// Brings the base up to count cannons, aimed at being ready by frame. The result is the Pylon's
// remaining time, for callers placing another cannon beside these; it is 0 when nothing had to be
// added.
int ForgeFastExpand::addBaseCannons(PrioritizedProductionGoals &goals, Base *base, int count, int frame) const
{
    const BaseStaticDefenseLocations *record = staticDefenseOf(base);
    if (!record) return 0;
    int standing = 0;
    std::vector<TilePosition> free;
    for (const TilePosition tile : record->cannons)
        if (isFree(tile))
            free.push_back(tile);
        else
            ++standing;
    if (free.empty() || standing >= count) return 0;

    // Signed 64-bit arithmetic lets this go below zero: frame 0 gives -821, which startFrameOf
    // turns into 0, meaning no constraint.
    long long start = (long long)frame - 821;
    const int powered = Builder::framesUntilCompleteAt(record->pylon.x, record->pylon.y, 761);
    const auto pylon = Units::myBuildingAt(record->pylon.x, record->pylon.y);
    // A missing Pylon is ordered 521 frames ahead of the cannons: for frame 6000 they start at
    // 5179 and the Pylon at 4658. If it is already under construction, the cannons wait for its
    // completion instead.
    if (!pylon)
        addSiteGoal(goals, 10, UnitTypes::Protoss_Pylon, record->pylon, startFrameOf(start - 521));
    else if (!pylon->completed)
        start = std::max<long long>(start, pylon->estimatedCompletionFrame);
    for (std::size_t i = 0; i < free.size() && standing < count; ++i, ++standing)
        addSiteGoal(goals, 10, UnitTypes::Protoss_Photon_Cannon, free[i], startFrameOf(start), powered);
    return powered;
}

// Keeps worker goals at key 20 only up to the limit and moves the remainder to key 30. It must run
// after the state has added its own goals at 30, because the deferred Probes are appended behind
// them.
void ForgeFastExpand::limitProbes(PrioritizedProductionGoals &goals, int limit) const
{
    auto &urgent = goals[20];
    // If anything but workers is waiting at this key, the list is left untouched. The check also
    // guarantees that the std::get below finds a unit goal in every entry.
    const bool onlyWorkers = std::all_of(urgent.begin(), urgent.end(), [](const ProductionGoal &goal) {
        const auto *unitGoal = std::get_if<UnitProductionGoal>(&goal);
        return unitGoal && unitGoal->type.isWorker();
    });
    if (!onlyWorkers) return;

    // A Probe out scouting does not count towards the limit.
    int probes = Units::countAll(UnitTypes::Protoss_Probe) - (workerScoutIsOut() ? 1 : 0);
    std::vector<ProductionGoal> kept, deferred;
    for (auto &goal : urgent)
    {
        auto &probeGoal = std::get<UnitProductionGoal>(goal);
        if (probes >= limit)
        {
            deferred.push_back(std::move(goal));
            continue;
        }
        const int room = limit - probes;
        // A negative count means no upper bound. With a limit of 14 and 12 Probes counted, a goal
        // for 5 is split into 2 kept and 3 deferred; an unbounded goal keeps 2 and its deferred
        // part stays unbounded.
        if (probeGoal.count < 0 || probeGoal.count > room)
        {
            // The copy has to be taken before the count is cut, and the cut made before the move,
            // since probeGoal refers into goal.
            UnitProductionGoal rest = probeGoal;
            if (rest.count > 0) rest.count -= room;
            probeGoal.count = room;
            kept.push_back(std::move(goal));
            deferred.emplace_back(std::move(rest));
            probes = limit;
        }
        else
        {
            probes += probeGoal.count;
            kept.push_back(std::move(goal));
        }
    }
    urgent = std::move(kept);
    // Erasing leaves no empty list under the key, but it also ends the life of what urgent refers
    // to, so urgent must not be used after this.
    if (urgent.empty()) goals.erase(20);
    auto &later = goals[30];
    for (auto &goal : deferred) later.push_back(std::move(goal));
}

void ForgeFastExpand::addPrioritizedProductionGoals(PrioritizedProductionGoals &goals)
{
    const WallLayout &wall = BuildingPlacement::getWall();
    Base *natural = myNatural();
    // Without a natural the tile is invalid and addSiteGoal drops the Nexus goals.
    const TilePosition nexusTile = natural ? natural->depotTile : TilePositions::Invalid;
    const bool blocked = isNaturalBlocked();
    // A blocked natural needs cannons at once. Otherwise they start 821 frames before the earliest
    // arrival: an arrival at 3700 gives 2879.
    const int cannonStart = blocked ? currentFrame : startFrameOf((long long)worstCaseEnemyArrival() - 821);
    int taken = 0;
    // Called only for its count; the returned tiles are not needed. It must come before this play
    // adds cannons, which would otherwise count as taken.
    freeWallCannonTiles(goals, taken);
    const int missingWallCannons = std::max(0, 2 - taken);

    switch (State(state))
    {
    case Start:
        break;
    // Falls through, so the whole opening is requested from the beginning, with the Pylon first in
    // the list.
    case WaitingForPylon:
        addSiteGoal(goals, 30, UnitTypes::Protoss_Pylon, wall.pylon);
        [[fallthrough]];
    case WaitingForForge:
        addSiteGoal(goals, 30, UnitTypes::Protoss_Forge, wall.forge);
        addWallCannons(goals, 2, cannonStart, 30);
        addSiteGoal(goals, 30, UnitTypes::Protoss_Nexus, nexusTile);
        addSiteGoal(goals, 30, UnitTypes::Protoss_Gateway, wall.gateway);
        addZealot(goals, 30);
        break;
    case WaitingForNexus:
        // From here on wall cannons move from key 30 to 10, ahead of the Probes at 20, while the
        // Nexus and Gateway stay behind them.
        addWallCannons(goals, missingWallCannons, cannonStart, 10);
        addSiteGoal(goals, 30, UnitTypes::Protoss_Nexus, nexusTile);
        addSiteGoal(goals, 30, UnitTypes::Protoss_Gateway, wall.gateway);
        addZealot(goals, 30);
        limitProbes(goals, 14);
        break;
    case WaitingForGateway:
        addWallCannons(goals, missingWallCannons, cannonStart, 10);
        addSiteGoal(goals, 30, UnitTypes::Protoss_Gateway, wall.gateway);
        addZealot(goals, 30);
        limitProbes(goals, 14);
        break;
    case Complete:
        // Against Mutalisks no Zealot is requested, as it cannot hit air units.
        if (!haveZealot() && !EngineQueries::enemyStrategyIs("PvZ", "MutaRush")) addZealot(goals, 10);
        addWallCannons(goals, missingWallCannons, cannonStart, 10);
        // Runs after the basic wall cannons: their fresh goals count as taken, so the strategy's
        // list continues from the next place instead of asking for the same cannons again.
        addStrategyCannons(goals);
        break;
    case Abandoned:
    {
        Base *main = Map::getMyMain();
        if (const BaseStaticDefenseLocations *record = staticDefenseOf(main))
        {
            const TilePosition third = record->secondPylon;
            // Frame 0 asks for both cannons right away. A third goes on the tile recorded for a
            // second Pylon, using the same power estimate.
            const int powered = addBaseCannons(goals, main, 2, 0);
            if (isFree(third)) addSiteGoal(goals, 10, UnitTypes::Protoss_Photon_Cannon, third, 0, powered);
            addZealot(goals, 10);
        }
        else
            abandonTo();
        break;
    }
    case WaitingForGatewayWithoutNatural:
        addWallCannons(goals, missingWallCannons, cannonStart, 10);
        // The Gateway takes precedence here and the Nexus waits at 30, the reverse of the normal
        // order.
        addSiteGoal(goals, 10, UnitTypes::Protoss_Gateway, wall.gateway);
        if (enemyIsProtoss()) addZealot(goals, 10);
        addSiteGoal(goals, 30, UnitTypes::Protoss_Nexus, nexusTile);
        limitProbes(goals, 16);
        break;
    case WaitingForNatural:
        addWallCannons(goals, missingWallCannons, cannonStart, 10);
        if (enemyIsProtoss() && !haveZealot()) addZealot(goals, 10);
        addStrategyCannons(goals);
        addSiteGoal(goals, 30, UnitTypes::Protoss_Nexus, nexusTile);
        limitProbes(goals, 16);
        break;
    }

    // Both states have the natural's Nexus or Gateway step behind them; earlier ones spend nothing
    // on an enemy refinery in our main.
    if (state == Complete || state == WaitingForNatural) addRefineryCannons(goals);
    if (blocked) addBlockerCannons(goals);
}

void ForgeFastExpand::addStrategyCannons(PrioritizedProductionGoals &goals) const
{
    // Wants four wall cannons in all, two at the given frame and the others 1000 and 2000 later:
    // 2679 gives 2679, 2679, 3679 and 4679. A Zealot is added only against at least two enemy
    // Zealots, while we have neither a Zealot nor a completed Cybernetics Core.
    const auto rushCannons = [&](int a) {
        addWallCannonsUpTo(goals, {a, a, a + 1000, a + 2000}, 10);
        const auto zealots = Units::enemyUnitsByType.find(UnitTypes::Protoss_Zealot);
        const int enemyZealots = zealots == Units::enemyUnitsByType.end() ? 0 : int(zealots->second.size());
        if (Units::countCompleted(UnitTypes::Protoss_Cybernetics_Core) == 0 && !haveZealot() && enemyZealots >= 2)
            addZealot(goals, 11);
    };
    using EngineQueries::enemyStrategyIs;
    // The first matching strategy decides; later branches are not combined with it.
    if (enemyStrategyIs("PvP", "ProxyRush") || enemyStrategyIs("PvT", "ProxyRush"))
        rushCannons(2679);
    else if (enemyStrategyIs("PvP", "ZealotAllIn"))
        rushCannons(3679);
    else if (enemyStrategyIs("PvP", "ZealotRush") || enemyStrategyIs("PvT", "MarineRush"))
        rushCannons(3179);
    else if (enemyStrategyIs("PvZ", "ZerglingAllIn"))
        addWallCannonsUpTo(goals, {0, 0, 4000, 5000, 6000}, 10);
    else if (enemyStrategyIs("PvZ", "HydraBust"))
        addWallCannonsUpTo(goals, {5000, 5000, 6000, 7000, 8000, 9000}, 10);
    else if (enemyStrategyIs("PvZ", "MutaRush"))
    {
        Base *main = Map::getMyMain();
        Base *natural = myNatural();
        const int atMain = main ? mutaliskArrival(main->centre) : INT_MAX;
        const int atNatural = natural ? mutaliskArrival(natural->centre) : INT_MAX;
        // Nothing known can bring Mutalisks yet: no cannons for them either.
        if (atMain != INT_MAX) addBaseCannons(goals, main, 3, atMain);
        if (atNatural != INT_MAX)
        {
            addBaseCannons(goals, natural, 2, atNatural);
            // These are start frames, not ready times. For an arrival at 9000 the natural's
            // cannons start at 8179, while the wall's start at 8900 and with less urgency.
            addWallCannonsUpTo(goals, {atNatural - 100, atNatural - 100}, 40);
        }
    }
}

// Acts only if the enemy has taken a geyser of our main, recognised by a refinery of its race
// standing on the geyser's tile.
void ForgeFastExpand::addRefineryCannons(PrioritizedProductionGoals &goals) const
{
    Base *main = Map::getMyMain();
    const Player enemy = BroodwarPtr->enemy();
    if (!main || !enemy) return;
    const UnitType refineryType = enemy->getRace().getRefinery();
    const auto refineries = Units::enemyUnitsByType.find(refineryType);
    if (refineries == Units::enemyUnitsByType.end()) return;

    std::shared_ptr<UnitImpl> refinery;
    for (const auto &geyser : main->geysers)
    {
        for (const auto &unit : refineries->second)
            if (unit->getTilePosition() == geyser->tile)
            {
                refinery = unit;
                break;
            }
        if (refinery) break;
    }
    const BaseStaticDefenseLocations *record = staticDefenseOf(main);
    if (!refinery || !record) return;

    if (isFree(record->pylon)) addSiteGoal(goals, 40, UnitTypes::Protoss_Pylon, record->pylon);
    // Counts spots in range whether free or built on, so two standing cannons near the refinery
    // are enough and no third is requested.
    int near = 0;
    for (const TilePosition tile : record->cannons)
    {
        if (near >= 2) break;
        // A cannon covers 2x2 tiles, so its centre lies 32 pixels from its tile's corner: tile
        // (10,20) gives (352,672).
        const int distance = Geo::edgeToEdgeDistance(UnitTypes::Protoss_Photon_Cannon, tile.x * 32 + 32, tile.y * 32 + 32,
                                                     refinery->type, refinery->position.x, refinery->position.y);
        if (distance > 208) continue;
        ++near;
        if (isFree(tile)) addSiteGoal(goals, 40, UnitTypes::Protoss_Photon_Cannon, tile);
    }
}

// Works in two steps across frames: the Pylon is requested until it is placed, and only then a
// single cannon, provided there is a Forge, without which it cannot be built.
void ForgeFastExpand::addBlockerCannons(PrioritizedProductionGoals &goals) const
{
    const BaseStaticDefenseLocations *record = staticDefenseOf(myNatural());
    if (!record) return;
    if (isFree(record->pylon))
        addSiteGoal(goals, 10, UnitTypes::Protoss_Pylon, record->pylon);
    else if (isFree(record->cannons.front()) && Units::countAll(UnitTypes::Protoss_Forge) > 0)
        addSiteGoal(goals, 10, UnitTypes::Protoss_Photon_Cannon, record->cannons.front());
}
