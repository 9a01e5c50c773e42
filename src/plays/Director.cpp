#include "plays/Director.h"

#include "economy/Producer.h"
#include "map/Map.h"
#include "map/MapSpecificOverride.h"
#include "plays/MainArmyPlay.h"
#include "strategy/Opponent.h"
#include "strategy/OpponentEconomicModel.h"
#include "strategy/PvP.h"
#include "strategy/PvT.h"
#include "strategy/PvU.h"
#include "strategy/PvZ.h"
#include "strategy/StrategyEngine.h"
#include "shell/FrameCounter.h"
#include "units/MyUnitImpl.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

namespace Director
{
    Plays plays;
    std::unordered_map<std::shared_ptr<MyUnitImpl>, std::shared_ptr<PlayItem>> unitToPlay;
    std::vector<ProductionGoal> productionGoals;
    MineralReservations mineralReservations;
    WorkerScoutStatus workerScoutStatus = WorkerScoutStatus::Unstarted;
    bool enemyContained = false;
    int enemyContainedChangeFrame = 0;
    // The matchup engine for the enemy's race; the engine for an unknown race plays the matchups
    // that have none yet.
    std::function<std::unique_ptr<StrategyEngine>(BWAPI::Race)> createEngineForRace = [](BWAPI::Race race) {
        if (race == BWAPI::Races::Protoss) return std::unique_ptr<StrategyEngine>(std::make_unique<PvP>());
        if (race == BWAPI::Races::Terran) return std::unique_ptr<StrategyEngine>(std::make_unique<PvT>());
        if (race == BWAPI::Races::Zerg) return std::unique_ptr<StrategyEngine>(std::make_unique<PvZ>());
        return std::unique_ptr<StrategyEngine>(std::make_unique<PvU>());
    };

    namespace
    {
        std::unique_ptr<StrategyEngine> engine;

        BWAPI::Race enemyRace()
        {
            const BWAPI::Player enemy = BWAPI::BroodwarPtr ? BWAPI::BroodwarPtr->enemy() : nullptr;
            return enemy ? enemy->getRace() : BWAPI::Races::Unknown;
        }

        bool isKnownRace(BWAPI::Race race)
        {
            return race == BWAPI::Races::Protoss || race == BWAPI::Races::Terran || race == BWAPI::Races::Zerg;
        }

        // A dead unit leaves its play before the plays update, so each play's update sees its
        // squad without it.
        void dropDeadUnits()
        {
            std::vector<std::shared_ptr<MyUnitImpl>> dead;
            for (const auto &[unit, play] : unitToPlay)
                if (!unit->gameUnit) dead.push_back(unit);
            for (const auto &unit : dead)
            {
                const auto play = unitToPlay.find(unit);
                if (play == unitToPlay.end()) continue;
                play->second->removeUnit(unit);
                unitToPlay.erase(unit);
            }
        }

        void release(PlayItem &play, const std::shared_ptr<MyUnitImpl> &unit)
        {
            play.removeUnit(unit);
            eraseUnitAssignment(unit);
        }

        // Removed units, transitions and completions, in vector order. Units a play gives up after
        // this step (while being handed units or adding goals) stay listed until the next frame's walk.
        void carryOutStatuses()
        {
            for (std::size_t i = 0; i < plays.size();)
            {
                const std::shared_ptr<PlayItem> play = plays[i];
                auto removed = std::move(play->status.removedUnits);
                play->status.removedUnits.clear();
                if (!play->isMainArmyPlay())
                    for (const auto &unit : removed) release(*play, unit);

                if (const auto target = play->status.transitionTo)
                {
                    play->status.transitionTo = nullptr;
                    play->disband([&](const auto &unit) { release(*play, unit); },
                                  [&](const auto &unit) {
                                      unitToPlay[unit] = target;
                                      target->addUnit(unit);
                                  });
                    plays[i] = target;
                    target->onTransitionedTo();
                    ++i;
                }
                else if (play->status.complete)
                {
                    const auto releaseUnit = [&](const auto &unit) { release(*play, unit); };
                    play->disband(releaseUnit, releaseUnit);
                    plays.erase(plays.begin() + std::ptrdiff_t(i));
                }
                else
                    ++i;
            }
        }

        // The race of a random enemy has shown. While no matchup engine is built, the race's engine
        // is the unknown-race engine again: the one playing stays with its plays instead of making
        // its opening plays a second time.
        void chooseEngineForResolvedRace()
        {
            if (engine && engine->matchup() == "PvU")
            {
                auto candidate = createEngineForRace(enemyRace());
                if (!candidate || candidate->matchup() == "PvU") return;
                engine = std::move(candidate);
                engine->initialize(plays, true, "");
                return;
            }
            initializeStrategyEngine(true);
        }

        void collectProduction()
        {
            mineralReservations.clear();
            for (const auto &play : plays) play->addMineralReservations(mineralReservations);
            PrioritizedProductionGoals goals;
            for (const auto &play : plays) play->addPrioritizedProductionGoals(goals);
            if (engine) engine->updateProduction(plays, goals, mineralReservations);
            productionGoals.clear();
            for (auto &[key, list] : goals)
                for (auto &goal : list) productionGoals.push_back(std::move(goal));
        }
    }

    void initialize()
    {
        OpponentEconomicModel::initialize();
        unitToPlay.clear();
        plays.clear();
        productionGoals.clear();
        mineralReservations.clear();
        enemyContained = false;
        enemyContainedChangeFrame = 0;
        workerScoutStatus = WorkerScoutStatus::Unstarted;
        initializeStrategyEngine(false);
        // The producer plans, later in each pass, what the plays and the engine asked for. Without
        // an engine nothing asks for anything, and the producer is left alone for whoever drives it.
        if (engine)
        {
            Producer::goalSource = [] { return productionGoals; };
            Producer::reservationSource = [] { return mineralReservations; };
        }
        else
        {
            Producer::goalSource = nullptr;
            Producer::reservationSource = nullptr;
        }
    }

    void initializeStrategyEngine(bool raceJustResolved)
    {
        engine.reset();
        if (Map::mapSpecificOverride) engine = Map::mapSpecificOverride->createStrategyEngine();
        if (!engine) engine = createEngineForRace(enemyRace());
        if (engine) engine->initialize(plays, raceJustResolved, "");
    }

    // The opponent economic model first, so that everything after it this frame reads it current.
    void update()
    {
        OpponentEconomicModel::update();

        if (Opponent::enemyRaceUnknown && isKnownRace(enemyRace()))
        {
            Opponent::enemyRaceUnknown = false;
            chooseEngineForResolvedRace();
        }

        const bool contained = isEnemyContained();
        if (contained != enemyContained)
        {
            enemyContained = contained;
            enemyContainedChangeFrame = currentFrame;
        }

        dropDeadUnits();

        for (const auto &play : plays)
        {
            play->status.unitRequirements.clear();
            play->earmarkedIncompleteUnits.clear();
            play->update();
        }
        if (engine) engine->updatePlays(plays);

        carryOutStatuses();
        assignUnitsToPlays();
        collectProduction();
    }

    StrategyEngine *strategyEngine() { return engine.get(); }

    void setStrategyEngine(std::unique_ptr<StrategyEngine> newEngine) { engine = std::move(newEngine); }

    MainArmyPlay *getMainArmyPlay(const Plays &list)
    {
        for (const auto &play : list)
            if (auto *mainArmy = dynamic_cast<MainArmyPlay *>(play.get())) return mainArmy;
        return nullptr;
    }

    std::string workerScoutStatusName()
    {
        static const char *const names[] = {"Unstarted",            "LookingForEnemyBase", "MovingToEnemyBase",
                                            "EnemyBaseScouted",     "MonitoringEnemyChoke", "ScoutingBlocked",
                                            "ScoutingFailed",       "ScoutingCompleted"};
        const int value = int(workerScoutStatus);
        return value >= 0 && value <= 7 ? names[value] : "Unknown";
    }

    bool eraseUnitAssignment(const std::shared_ptr<MyUnitImpl> &unit) { return unitToPlay.erase(unit) > 0; }
}
