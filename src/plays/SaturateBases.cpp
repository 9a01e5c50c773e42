/*
 * Works out how many workers each of our bases lacks and turns that into Probe goals tied to
 * particular depots. Bases that lack workers each open a group, saturated bases then join the
 * nearest group, and each group's need is finally split among its depots. The groups are rebuilt
 * on each call, so nothing carries over between frames.
 */
#include "plays/SaturateBases.h"

#include "economy/Producer.h"
#include "economy/Workers.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "plays/Director.h"
#include "shell/FrameCounter.h"
#include "units/UnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>
#include <BWAPI/UnitCommandType.h>

#include <climits>

using namespace BWAPI;

namespace
{
    // The first base is the one that lacks workers and the later ones are saturated helpers. The
    // need is that of the first base alone.
    struct BaseGroup
    {
        std::vector<Base *> bases;
        int need;
    };

    // A Probe already ordered at the depot counts: it is training, or its train command is still
    // within the latency.
    bool depotIsTraining(const UnitImpl &depot)
    {
        if (!depot.gameUnit) return false;
        if (depot.gameUnit->isTraining()) return true;
        return depot.gameUnit->getLastCommand().getType() == UnitCommandTypes::Train &&
               currentFrame - depot.lastCommandFrame - 1 <= BroodwarPtr->getLatencyFrames();
    }

    bool hasCompletedDepot(const Base *base) { return base->depot && base->depot->exists() && base->depot->completed; }
}

void SaturateBases::addPrioritizedProductionGoals(PrioritizedProductionGoals &goals)
{
    if (Units::countAll(UnitTypes::Protoss_Probe) >= maxWorkers || windowPushFired) return;

    std::vector<BaseGroup> groups;
    std::vector<Base *> saturated;
    for (Base *base : Map::getPlayerBases(BroodwarPtr->self()).ownedBases)
    {
        int need = Workers::availableMineralAssignments(base, workersPerPatch) + Workers::availableGasAssignments(base);
        // The Probe in training will fill one place: a need of 1 becomes 0, and the base counts as
        // saturated.
        if (hasCompletedDepot(base) && depotIsTraining(*base->depot)) --need;
        if (need < 1)
            saturated.push_back(base);
        else
            groups.push_back({{base}, need});
    }

    // The groups are complete by now, so a pointer to one stays valid while helpers are added to
    // it.
    for (Base *base : saturated)
    {
        BaseGroup *nearest = nullptr;
        int nearestFrames = INT_MAX;
        for (auto &group : groups)
        {
            const Base *first = group.bases.front();
            const int frames = PathFinding::expectedTravelTimeWithMargin(0, base->centre.x, base->centre.y, first->centre.x,
                                                                         first->centre.y, UnitTypes::Protoss_Probe);
            // A travel time of -1 means there is no route. On a tie the earlier group is kept.
            if (frames == -1 || frames >= nearestFrames) continue;
            nearest = &group;
            nearestFrames = frames;
        }
        // Helpers more than 400 frames away are left out, unless the enemy is contained.
        if (nearest && (nearestFrames <= 400 || Director::enemyContained)) nearest->bases.push_back(base);
    }

    for (const auto &group : groups)
    {
        const int count = int(group.bases.size());
        for (int i = 0; i < count; ++i)
        {
            // The remainder goes to the front of the group, where the base in need stands: 5
            // Probes over 2 depots give 3 and 2, and 1 over 3 gives 1, 0 and 0.
            const int share = group.need / count + (i < group.need % count ? 1 : 0);
            Base *base = group.bases[std::size_t(i)];
            // A base without a finished depot orders nothing, and its share is not passed to the
            // others.
            if (share < 1 || !hasCompletedDepot(base)) continue;
            goals[20].emplace_back(std::in_place_type<UnitProductionGoal>, label, UnitTypes::Protoss_Probe, share, 1, base);
        }
    }
}
