#pragma once

// The squad fixture's host game, with enemy records filed by type too and the director reset, for
// plays that order their units themselves.
#include "SquadTestSupport.h"

#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "plays/Director.h"
#include "strategy/StrategyEngine.h"
#include "shell/FrameCounter.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

class PlayHostTest : public SquadHostTest
{
protected:
    void SetUp() override
    {
        SquadHostTest::SetUp();
        Director::createEngineForRace = [](BWAPI::Race) { return std::unique_ptr<StrategyEngine>(); };
        Director::initialize();
    }
    void TearDown() override
    {
        Director::initialize();
        Units::enemyUnitsByType.clear();
        currentFrame = 0;
        SquadHostTest::TearDown();
    }

    std::shared_ptr<UnitImpl> enemy(BWAPI::UnitType type, BWAPI::Position at)
    {
        auto record = theirs(type, at);
        Units::enemyUnitsByType[type].insert(record);
        return record;
    }
    Base *ourMain() { return Map::getPlayerBases(BWAPI::BroodwarPtr->self()).main; }
    Base *enemyMain() { return Map::getPlayerBases(BWAPI::BroodwarPtr->enemy()).main; }
    // The unit as the registry leaves it once it is gone.
    static void kill(const std::shared_ptr<MyUnitImpl> &unit) { unit->gameUnit = nullptr; }
};
