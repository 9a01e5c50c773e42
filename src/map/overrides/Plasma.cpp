/*
 * Treats the areas our main reaches by ground as main areas, keeping the list once it is found,
 * and creates the strategy engine for this map.
 */
#include "map/overrides/Plasma.h"

#include "map/Base.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "strategy/PlasmaStrategyEngine.h"

#include <BWEM/Map.h>

void Plasma::adjustMainAreas(std::set<const BWEM::Area *> &areas)
{
    // While no main is known the list stays empty and a later call tries again; once filled it is
    // not measured anew, even after eggs are broken.
    if (reachableAreas.empty())
        if (const Base *main = Map::getMyMain())
            for (const BWEM::Area &area : BWEM::Map::Instance().Areas())
            {
                const BWAPI::WalkPosition top = area.Top();
                // A Dragoon is used because canUseBwemPath lets only workers follow library paths
                // unchecked; -1 means no way there.
                if (PathFinding::getGroundDistance(0, main->centre.x, main->centre.y, top.x * 8, top.y * 8,
                                                   BWAPI::UnitTypes::Protoss_Dragoon) != -1)
                    reachableAreas.push_back(&area);
            }
    areas.insert(reachableAreas.begin(), reachableAreas.end());
}

std::unique_ptr<StrategyEngine> Plasma::createStrategyEngine() { return std::make_unique<PlasmaStrategyEngine>(); }
