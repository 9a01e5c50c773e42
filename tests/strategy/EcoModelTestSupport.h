#pragma once

// The opponent economic model started on a small host game seen by player 0, with an enemy of
// the given race; every rebuild is asked for explicitly.
#include "host/HostGame.h"
#include "strategy/OpponentEconomicModelState.h"

#include <BWAPI/Race.h>

#include <gtest/gtest.h>

#include <memory>

class EcoModelTest : public ::testing::Test
{
protected:
    explicit EcoModelTest(BWAPI::Race enemyRace = BWAPI::Races::Protoss) : enemyRace(enemyRace) {}
    void SetUp() override;
    void TearDown() override;

    // An observation at `frame` (the module frame then), rebuilt at once.
    void observe(int id, BWAPI::UnitType type, int start, bool incomplete, int frame);
    void destroy(int id, BWAPI::UnitType type, int frame);
    // The model's update at the given module frame.
    void updateAt(int frame);
    // The inferred units of a type, in the model's order.
    static std::vector<EcoUnitPtr> inferred(BWAPI::UnitType type);
    static const EcoModelUnit &observed(int id) { return *OpponentEconomicModel::model.unitsById.at(id); }

    BWAPI::Race enemyRace;
    std::unique_ptr<host::HostGame> game;
    // The usual main base's worker limit: nine mineral fields and a geyser.
    static constexpr int saturation = 21;
};

class TerranEcoModelTest : public EcoModelTest
{
protected:
    TerranEcoModelTest() : EcoModelTest(BWAPI::Races::Terran) {}
};
