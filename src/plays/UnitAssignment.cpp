// Moves own combat units between plays each frame: plays earlier in the vector are served first and
// may take units from later plays that allow it; units still in production are earmarked and rallied;
// the rest go to the main army play.
#include "plays/Director.h"

#include "combat/UnitCluster.h"
#include "combat/UnitSquad.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "plays/PlayItem.h"
#include "units/MyUnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <algorithm>
#include <map>

namespace Director
{
    namespace
    {
        struct AssignmentCandidate
        {
            std::shared_ptr<MyUnitImpl> unit;
            std::shared_ptr<PlayItem> play;  // null when free
            int distance;                    // to the requirement being filled; -1 unreachable
        };

        using Candidates = std::vector<AssignmentCandidate>;

        // Unreachable candidates rank after every reachable one and lie beyond any distance limit.
        long long rankOf(const AssignmentCandidate &c) { return c.distance < 0 ? 1LL << 40 : c.distance; }

        // A unit fighting at the front of a small army stays in the fight.
        bool isEngagedAtTheFront(const AssignmentCandidate &c)
        {
            // A free unit has no squad and therefore no fight to leave.
            if (!c.play) return false;
            const auto squad = c.play->getSquad();
            if (!squad) return false;
            const auto cluster = squad->unitClusters.find(c.unit);
            // Only the squad's vanguard cluster counts as the front; units in its other clusters
            // may be taken.
            if (cluster == squad->unitClusters.end() || cluster->second != squad->vanguardCluster) return false;
            const UnitCluster &vanguard = *cluster->second;
            if (vanguard.units.size() > 20) return false;
            // Regrouping counts only when it means fleeing, where taking a unit would thin a group
            // already under pressure.
            return vanguard.activity == UnitCluster::Activity::Attacking ||
                   (vanguard.activity == UnitCluster::Activity::Regrouping &&
                    vanguard.subActivity == UnitCluster::SubActivity::Flee);
        }

        // Expects candidates sorted by measureDistances for this same requirement. Units it takes
        // leave the list, so no later requirement can claim them; units it passes over stay
        // available.
        void fillRequirement(const std::shared_ptr<PlayItem> &play, UnitRequirement &requirement, Candidates &candidates,
                             bool filtered)
        {
            for (auto it = candidates.begin(); it != candidates.end();)
            {
                // Because the list is sorted, the first candidate beyond the limit ends the
                // search. Unreachable units rank at 2 to the power of 40, above even the default
                // limit of 2147483647, and so are not taken.
                if (requirement.count <= 0 || rankOf(*it) > requirement.maxDistance) return;
                if (!requirement.allowEngagedUnits && isEngagedAtTheFront(*it))
                {
                    ++it;
                    continue;
                }
                // Applied only in the filtered pass. Dividing by 32 turns the requirement's pixel
                // position into the tiles the path check works on.
                if (filtered && requirement.gridNodeFilter)
                {
                    const BWAPI::TilePosition tile = it->unit->getTilePosition();
                    if (!PathFinding::pathSatisfies(*requirement.gridNodeFilter, tile.x, tile.y,
                                                    requirement.position.x / 32, requirement.position.y / 32))
                    {
                        ++it;
                        continue;
                    }
                }
                // The old play lets go before the new one takes over, so the unit is not held by
                // two plays at once.
                if (it->play) it->play->removeUnit(it->unit);
                unitToPlay[it->unit] = play;
                play->addUnit(it->unit);
                --requirement.count;
                it = candidates.erase(it);
            }
        }

        void measureDistances(Candidates &candidates, const UnitRequirement &requirement)
        {
            const BWAPI::Position to = requirement.position;
            // Flyers are measured in a straight line, ground units along their path, where a
            // negative result means unreachable. The values hold for one requirement only and are
            // computed again for the next.
            for (auto &c : candidates)
                c.distance = c.unit->flying ? c.unit->getDistanceToPosition(to.x, to.y)
                                            : PathFinding::getGroundDistance(c.unit->position.x, c.unit->position.y,
                                                                             to.x, to.y, requirement.type);
            std::stable_sort(candidates.begin(), candidates.end(),
                             [](const auto &a, const auto &b) { return rankOf(a) < rankOf(b); });
        }

        BWAPI::Position mainArmyRallyPoint(const PlayItem &mainArmy)
        {
            // Falls back from the squad's target to the main base's centre, then to Invalid, which
            // the caller tests before setting a rally point.
            if (const auto squad = mainArmy.getSquad()) return squad->targetPosition;
            const Base *main = BWAPI::BroodwarPtr ? Map::getPlayerBases(BWAPI::BroodwarPtr->self()).main : nullptr;
            return main ? main->centre : BWAPI::Positions::Invalid;
        }
    }

    void assignUnitsToPlays()
    {
        std::map<BWAPI::UnitType, Candidates> candidates;
        for (const auto &unit : Units::myUnits)
        {
            if (!unit->completed || unit->type.isBuilding() || unit->type.isWorker()) continue;
            // A held unit becomes a candidate only if its play agrees to give it up. The distance
            // of 0 is a placeholder until measureDistances runs.
            const auto held = unitToPlay.find(unit);
            if (held == unitToPlay.end())
                candidates[unit->type].push_back({unit, nullptr, 0});
            else if (held->second->canReassignUnit(unit))
                candidates[unit->type].push_back({unit, held->second, 0});
        }
        // A copy, so that earmarked units can be struck off without changing the list kept by
        // Units.
        auto pool = Units::myIncompleteUnitsByType;

        std::shared_ptr<PlayItem> mainArmyPlay;
        for (const auto &play : plays)
        {
            if (play->isMainArmyPlay()) mainArmyPlay = play;
            // When a play's turn comes, its own units leave the lists. It therefore cannot take
            // them from itself, and plays after it cannot take them either, which gives earlier
            // plays their priority.
            for (auto &[type, list] : candidates)
                std::erase_if(list, [&](const AssignmentCandidate &c) { return c.play == play; });

            for (auto &requirement : play->status.unitRequirements)
            {
                if (requirement.count <= 0) continue;
                Candidates &list = candidates[requirement.type];
                measureDistances(list, requirement);
                fillRequirement(play, requirement, list, true);
                // Runs over what the filtered pass left, still in order of distance, and ignores
                // the route filter.
                if (requirement.allowUnfilteredPass) fillRequirement(play, requirement, list, false);

                auto &incomplete = pool[requirement.type];
                // Units in production cover what is still missing. If 4 are wanted, 2 are found
                // and 1 is being built, count ends at 1, and that remainder is the real shortage.
                while (requirement.count >= 1 && !incomplete.empty())
                {
                    const auto unit = *incomplete.begin();
                    unit->setProducerRallyPoint(requirement.position.x, requirement.position.y);
                    --requirement.count;
                    incomplete.erase(incomplete.begin());
                    ++play->earmarkedIncompleteUnits[int(requirement.type)];
                }
            }
        }

        // Without a main army play, leftover units keep the assignment they had and the remaining
        // production gets no rally point here.
        if (!mainArmyPlay) return;
        for (auto &[type, list] : candidates)
            for (const auto &c : list)
            {
                // Plays in the vector had their units struck from the lists at their turn, so a
                // candidate that still has a play belongs to one outside it. That stale entry is
                // dropped even if the unit then stays free.
                if (c.play) unitToPlay.erase(c.unit);
                // Flyers other than detectors and Arbiters wait for a play that asks for them.
                if (c.unit->flying && !c.unit->type.isDetector() && c.unit->type != BWAPI::UnitTypes::Protoss_Arbiter)
                    continue;
                unitToPlay[c.unit] = mainArmyPlay;
                mainArmyPlay->addUnit(c.unit);
            }

        const BWAPI::Position rally = mainArmyRallyPoint(*mainArmyPlay);
        for (const auto &[type, units] : pool)
        {
            // The copied pool can hold types the army has no use for, so they are left out here.
            if (type.isBuilding() || type.isWorker()) continue;
            for (const auto &unit : units)
            {
                // The earmark is counted even when no valid rally point exists.
                if (rally.isValid()) unit->setProducerRallyPoint(rally.x, rally.y);
                ++mainArmyPlay->earmarkedIncompleteUnits[int(type)];
            }
        }
    }
}
