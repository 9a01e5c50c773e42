// When the enemy's first fighting units, or its first Mutalisks, can be at our buildings.
#include "plays/ForgeFastExpand.h"

#include "map/Base.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "placement/BuildingPlacement.h"
#include "plays/Director.h"
#include "plays/EngineQueries.h"
#include "shell/FrameCounter.h"
#include "units/UnitImpl.h"
#include "units/UnitUtil.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <algorithm>
#include <climits>
#include <cstdint>

using namespace BWAPI;

namespace
{
    // The startingBuilding marks where the army sets out. It differs from the producer only for
    // Zerg, where the Spawning Pool unlocks Zerglings but the Hatchery hatches them.
    struct EarlyArmy
    {
        UnitType unit;
        UnitType producer;
        UnitType startingBuilding;
    };

    EarlyArmy earlyArmyOf(Race race)
    {
        if (race == Races::Protoss) return {UnitTypes::Protoss_Zealot, UnitTypes::Protoss_Gateway, UnitTypes::Protoss_Gateway};
        if (race == Races::Terran) return {UnitTypes::Terran_Marine, UnitTypes::Terran_Barracks, UnitTypes::Terran_Barracks};
        // Every other race, an unknown one included, is treated as Zerg.
        return {UnitTypes::Zerg_Zergling, UnitTypes::Zerg_Spawning_Pool, UnitTypes::Zerg_Hatchery};
    }

    // The extraFrames are the wait for an unfinished building beyond the time the estimate already
    // allows for the producer.
    struct StartingPoint
    {
        Position at;
        std::int64_t extraFrames;
    };

    int saturate(std::int64_t frames) { return int(std::clamp<std::int64_t>(frames, INT_MIN, INT_MAX)); }

    // Missing and empty records both give null, so callers can use front() without another check.
    const std::vector<EnemyUnitTiming> *timingsOf(UnitType type)
    {
        const auto found = Units::enemyUnitTimings.find(type);
        return found == Units::enemyUnitTimings.end() || found->second.empty() ? nullptr : &found->second;
    }

    bool scoutHasSeenTheEnemyMain()
    {
        using Status = Director::WorkerScoutStatus;
        const Status status = Director::workerScoutStatus;
        return status == Status::EnemyBaseScouted || status == Status::MonitoringEnemyChoke || status == Status::ScoutingCompleted;
    }
}

// Adds up the producer's start, its build time, the unit's build time and the shortest walk to the
// wall gap. With assumed build times of 1000 and 600, no sighting and no usable path, this is 1600
// + 1000 + 600 + 650 = 3850.
int ForgeFastExpand::worstCaseEnemyArrival() const
{
    if (EngineQueries::isEnemyProxy()) return 3700;

    const Player enemy = BroodwarPtr->enemy();
    const EarlyArmy army = earlyArmyOf(enemy ? enemy->getRace() : Races::Unknown);
    const int producerBuild = UnitUtil::buildTime(army.producer);
    const int unitBuild = UnitUtil::buildTime(army.unit);
    const Base *enemyMain = enemy ? Map::getPlayerBases(enemy).main : nullptr;

    int producerStart = 1600;
    // No producer seen: it is taken to have started only at the last look at the enemy main. A
    // recorded sighting below overrides this.
    if (scoutHasSeenTheEnemyMain() && enemyMain) producerStart = enemyMain->lastScouted;
    if (const auto *timings = timingsOf(army.producer))
    {
        const EnemyUnitTiming &first = timings->front();
        // The start frame is used only if the producer was still under construction when first
        // seen. With a build time of 1000 and a start of 1500, a sighting at 2000 keeps 1500, but
        // one at 2600 falls back to 1600.
        producerStart = first.startFrame + producerBuild > first.seenFrame ? first.startFrame : 1600;
    }

    std::vector<StartingPoint> points;
    if (const auto found = Units::enemyUnitsByType.find(army.startingBuilding); found != Units::enemyUnitsByType.end())
        for (const auto &building : found->second)
        {
            // Only the wait past the producer's own completion counts, as that is added at the
            // end. A building done at 3000, with the producer done at 2600 and the current frame
            // at 2000, adds 400.
            std::int64_t extra = 0;
            if (!building->completed)
                extra = std::max<std::int64_t>(0, std::int64_t(building->estimatedCompletionFrame) -
                                                      std::max<std::int64_t>(currentFrame, std::int64_t(producerStart) + producerBuild));
            points.push_back({building->position, extra});
        }
    const Base *myMain = Map::getMyMain();
    // With the enemy main unknown, each starting base not yet scouted, except ours, is a candidate
    // and the nearest one decides.
    if (enemyMain)
        points.push_back({enemyMain->centre, 0});
    else
        for (const Base *base : Map::getStartingBases())
            if (base != myMain && base->lastScouted == -1) points.push_back({base->centre, 0});

    const Position wallAt = BuildingPlacement::getWall().gapCenter;
    // Stays at this maximum if the wall has no valid gap or there are no starting points, which
    // leads to the fallback below. 64 bits keep the additions from overflowing.
    std::int64_t travel = INT64_MAX;
    if (wallAt.isValid())
        for (const auto &point : points)
        {
            const int frames = PathFinding::expectedTravelTime(0, INT_MAX, point.at.x, point.at.y, wallAt.x, wallAt.y, army.unit, 1.1);
            travel = std::min(travel, std::int64_t(frames) + point.extraFrames);
        }
    // Without a reachable starting point the enemy is assumed a short walk away.
    if (travel >= INT_MAX) travel = 650;
    return saturate(std::int64_t(producerStart) + producerBuild + unitBuild + travel);
}

// Returns the earliest frame at which Mutalisks can reach the position, or INT_MAX if there is no
// known source; addStrategyCannons relies on that value to skip the cannons.
int ForgeFastExpand::mutaliskArrival(Position at)
{
    struct Source
    {
        Position at;
        int frame;
    };
    std::vector<Source> sources;
    if (const auto found = Units::enemyUnitsByType.find(UnitTypes::Zerg_Mutalisk); found != Units::enemyUnitsByType.end())
        for (const auto &mutalisk : found->second) sources.push_back({mutalisk->position, mutalisk->lastSeenFrame});

    // Buildings are consulted only while no Mutalisk is known; a known one counts from its last
    // seen position and frame.
    if (sources.empty())
    {
        int frame = currentFrame;
        const auto *spire = timingsOf(UnitTypes::Zerg_Spire);
        const auto *lair = timingsOf(UnitTypes::Zerg_Lair);
        // As with the producer above, a start frame counts only if the building was unfinished
        // when seen. A Spire started at 8000 and seen at 9000 gives 10400; otherwise the Lair is
        // tried, and failing both, Mutalisks may set out now.
        if (spire && spire->front().startFrame + 1800 > spire->front().seenFrame)
            frame = spire->front().startFrame + 2400;
        else if (lair && lair->front().startFrame + 1500 > lair->front().seenFrame)
            frame = lair->front().startFrame + 3900;
        for (const UnitType type : {UnitTypes::Zerg_Hatchery, UnitTypes::Zerg_Lair})
            if (const auto found = Units::enemyUnitsByType.find(type); found != Units::enemyUnitsByType.end())
                for (const auto &depot : found->second)
                    if (type == UnitTypes::Zerg_Lair || depot->completed) sources.push_back({depot->position, frame});
    }

    std::int64_t earliest = INT_MAX;
    for (const auto &source : sources)
    {
        const int travel =
            PathFinding::expectedTravelTime(0, INT_MAX, source.at.x, source.at.y, at.x, at.y, UnitTypes::Zerg_Mutalisk, 1.4);
        earliest = std::min(earliest, std::int64_t(source.frame) + travel);
    }
    return saturate(earliest);
}
