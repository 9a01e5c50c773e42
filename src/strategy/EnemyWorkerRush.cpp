/*
 * Counts the enemy workers standing in the areas of our main base and reports a rush when there
 * are more than minWorkers. A single armed combat unit in those areas ends the count with false,
 * whatever the number of workers. Without a known main or its areas the answer is also false.
 */
#include "strategy/EnemyStrategyRecognizer.h"

#include "map/Map.h"
#include "shell/FrameCounter.h"
#include "units/UnitImpl.h"
#include "units/UnitUtil.h"
#include "units/Units.h"

#include <BWEM/Map.h>

namespace EnemyStrategyRecognizer
{
    bool isEnemyWorkerRush(int windowFrame, int minWorkers)
    {
        if (currentFrame >= windowFrame) return false;
        Base *myMain = Map::getMyMain();
        const auto areas = myMain ? Map::baseAreas.find(myMain) : Map::baseAreas.end();
        if (areas == Map::baseAreas.end()) return false;

        int workers = 0;
        for (const auto &unit : Units::enemyUnits)
        {
            if (!unit->exists() || unit->type.isBuilding()) continue;
            // Unit positions are in pixels, while the BWEM lookup takes walk tiles of eight
            // pixels.
            const BWEM::Area *area =
                BWEM::Map::Instance().GetArea(BWAPI::WalkPosition(unit->position.x / 8, unit->position.y / 8));
            if (!areas->second.count(area)) continue;
            // Workers with an army behind them are an attack, not a worker rush.
            if (UnitUtil::isCombatUnit(unit->type) && unit->type.canAttack()) return false;
            if (unit->type.isWorker()) ++workers;
        }
        return workers > minWorkers;
    }
}
