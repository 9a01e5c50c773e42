/*
 * Answers yes-or-no questions about the Zerg's opening by comparing the frames at which units and
 * buildings were started with limits from the shared thresholds. Some answers also need the
 * current frame, the number of units known now, or how recently a place was in view. Nothing is
 * stored here, so an answer can change from frame to frame as windows close or counts fall.
 * Several can be true at once, an early Spire being both Lair tech and a Mutalisk rush, so
 * choosing between them is left to the caller.
 */
#include "strategy/PvZ.h"

#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "shell/FrameCounter.h"
#include "strategy/EnemySightings.h"
#include "units/UnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <algorithm>
#include <climits>

namespace
{
    namespace UT = BWAPI::UnitTypes;
    using namespace EnemySightings;

    const PvZ::RecognizerThresholds &thresholds() { return PvZ::recognizerThresholds(); }

    // The earliest frame any known enemy Hatchery's tile was last in view; the largest int when no
    // Hatchery is known.
    int hatcheriesLastSeen()
    {
        // Taking the minimum lets one unwatched Hatchery hold the result back, however recently
        // the others were seen.
        int earliest = INT_MAX;
        const auto it = Units::enemyUnitsByType.find(UT::Zerg_Hatchery);
        if (it == Units::enemyUnitsByType.end()) return earliest;
        for (const auto &hatchery : it->second)
        {
            // Positions are in pixels and a tile is 32 pixels wide. Positions off the map are
            // skipped before they can become an index.
            const int x = hatchery->position.x / 32, y = hatchery->position.y / 32;
            if (!Map::onMap(x, y)) continue;
            const auto index = std::size_t(Map::tileIndex(x, y));
            if (index < Map::lastSeenFrame.size()) earliest = std::min(earliest, Map::lastSeenFrame[index]);
        }
        return earliest;
    }

    // Gas taken long enough ago for a Lair to be seen by now, and the Hatcheries watched since
    // without one: the gas went into Zergling speed.
    bool gasWithoutLairWhileWatched()
    {
        if (!sighted(UT::Zerg_Extractor) || sighted(UT::Zerg_Lair)) return false;
        // With gas started at frame 2400, Hatcheries last seen at 4100 and 3900 give 3900, which
        // is not past 4000, so the answer is still no.
        return hatcheriesLastSeen() > startOf(UT::Zerg_Extractor, 1) + 1600;
    }

    // Pool and a second Hatchery early, few Drones, and the natural left empty: the Hatchery is
    // for Zergling production.
    bool earlyProductionHatchery()
    {
        if (currentFrame >= 5000) return false;
        if (Units::enemyUnitCountOfType(UT::Zerg_Spawning_Pool) <= 0) return false;
        if (Units::enemyUnitCountOfType(UT::Zerg_Hatchery) <= 1) return false;
        // These are Drones we know of, so a poorly scouted Zerg also passes as having few.
        if (Units::enemyUnitCountOfType(UT::Zerg_Drone) >= 15) return false;
        const BWAPI::Player enemy = BWAPI::BroodwarPtr->enemy();
        const Base *natural = enemy ? Map::getPlayerBases(enemy).natural : nullptr;
        return natural && !natural->owner;
    }

    // Each of these needs a Lair somewhere below it in the tech tree, so seeing one proves the
    // Lair even if that building was never scouted.
    const BWAPI::UnitType lairTech[] = {UT::Zerg_Lair,          UT::Zerg_Lurker_Egg, UT::Zerg_Lurker,
                                        UT::Zerg_Spire,         UT::Zerg_Mutalisk,   UT::Zerg_Devourer,
                                        UT::Zerg_Guardian,      UT::Zerg_Ultralisk_Cavern, UT::Zerg_Ultralisk,
                                        UT::Zerg_Defiler_Mound, UT::Zerg_Defiler};
}

bool PvZ::isEnemyWorkerRush()
{
    return EnemyStrategyRecognizer::isEnemyWorkerRush(thresholds().workerRushWindow, thresholds().workerRushMinWorkers);
}

bool PvZ::isZerglingRush()
{
    const auto &t = thresholds();
    // The window is shared with the worker rush, so changing workerRushWindow moves this check
    // too.
    return currentFrame < t.workerRushWindow &&
           (startedBefore(UT::Zerg_Spawning_Pool, 1, t.zerglingRushPoolBy) || startedBefore(UT::Zerg_Zergling, 1, t.zerglingRushLingBy));
}

bool PvZ::isZerglingAllIn()
{
    const auto &t = thresholds();
    if (gasWithoutLairWhileWatched()) return true;
    if (earlyProductionHatchery()) return true;
    // The Mid pair belongs to this first window: by default 9 Zerglings before frame 4000, or 13
    // before 5000.
    if (currentFrame < t.zerglingAllInEarlyWindow)
        return startedBefore(UT::Zerg_Zergling, t.zerglingAllInEarlyCount, t.zerglingAllInEarlyBy) ||
               startedBefore(UT::Zerg_Zergling, t.zerglingAllInMidCount, t.zerglingAllInMidBy);

    // The names are shifted by one here: zerglingAllInMidWindow selects the Late pair, and the
    // Final pair applies afterwards.
    const bool mid = currentFrame < t.zerglingAllInMidWindow;
    const int lings = mid ? t.zerglingAllInLateCount : t.zerglingAllInFinalCount;
    const int by = mid ? t.zerglingAllInLateBy : t.zerglingAllInFinalBy;
    if (!startedBefore(UT::Zerg_Zergling, lings, by)) return false;
    // Start times stay true for good, so the Zerglings known now must also exceed ten; an all-in
    // that has been beaten off stops counting.
    return Units::enemyUnitCountOfType(UT::Zerg_Zergling) > 10;
}

bool PvZ::isHydraBust()
{
    const auto &t = thresholds();
    // Many early Zerglings rule out a bust, even with an early den.
    if (startedBefore(UT::Zerg_Zergling, t.hydraBustLingCount, t.hydraBustLingsBy)) return false;
    if (!startedBefore(UT::Zerg_Hydralisk_Den, 1, t.hydraBustDenWindow)) return false;
    // By default the den alone is enough until frame 8000. Until 10000 it takes four Hydralisks
    // and fewer than ten Zerglings, and after that more than ten Hydralisks known now.
    if (currentFrame < t.lairWindow1) return true;
    if (currentFrame >= t.lairWindow2) return Units::enemyUnitCountOfType(UT::Zerg_Hydralisk) > 10;
    if (startedBefore(UT::Zerg_Zergling, t.lairLingCount, t.lairLingsBy)) return false;
    return startedBefore(UT::Zerg_Hydralisk, t.lairHydraliskCount, t.lairHydraliskBy);
}

bool PvZ::isTurtle()
{
    const auto &t = thresholds();
    return startedBefore(UT::Zerg_Creep_Colony, 2, t.turtleColony2By) || startedBefore(UT::Zerg_Creep_Colony, 3, t.turtleColony3By) ||
           startedBefore(UT::Zerg_Creep_Colony, 4, t.turtleColony4By) || startedBefore(UT::Zerg_Creep_Colony, 5, t.turtleColony5By);
}

bool PvZ::isLair()
{
    return std::any_of(std::begin(lairTech), std::end(lairTech), [](BWAPI::UnitType type) { return sighted(type); });
}

bool PvZ::isMutaRush()
{
    const auto &t = thresholds();
    // By default a Lair started at 5500 counts only until frame 8000. After that a Spire or four
    // Mutalisks must bear it out, and from 12000 the answer is no.
    if (currentFrame < t.lairFrom && startedBefore(UT::Zerg_Lair, 1, t.lairEarlyBy)) return true;
    if (currentFrame >= t.mutaRushWindow) return false;
    if (startedBefore(UT::Zerg_Spire, 1, t.mutaRushSpireBy)) return true;
    return startedBefore(UT::Zerg_Mutalisk, t.mutaRushMutaCount, t.mutaRushMutaBy);
}
