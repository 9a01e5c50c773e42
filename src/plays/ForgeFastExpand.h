#pragma once

#include "plays/MainArmyPlay.h"

#include <BWAPI/Position.h>
#include <BWAPI/UnitType.h>

#include <memory>
#include <vector>

class Base;
class DefendWallSquad;
class WorkerDefense;
struct WallLayout;

// The defensive main army play of the forge-first opening: a wall of Pylon, Forge and Gateway at
// the natural's choke, the natural taken with a Nexus, Photon Cannons in the wall before the
// earliest enemy attack can arrive, and more cannons against some enemy strategies. The army holds
// the wall; workers are pulled against enemies in our main. When the opening has to be given up,
// the play hands over to DefendMyMain.
class ForgeFastExpand : public MainArmyPlay
{
public:
    enum State : int
    {
        Start = 0,
        WaitingForPylon = 1,
        WaitingForForge = 2,
        WaitingForNexus = 3,  // Forge placed, natural not yet ours
        WaitingForGateway = 4,  // natural ours
        Complete = 5,
        Abandoned = 6,  // switch to DefendMyMain once a Gateway is complete
        WaitingForGatewayWithoutNatural = 7,
        WaitingForNatural = 8  // wall Gateway placed without the natural
    };

    ForgeFastExpand();
    ~ForgeFastExpand() override;

    std::shared_ptr<UnitSquad> getSquad() const override;
    void update() override;
    void onTransitionedTo() override;
    void addPrioritizedProductionGoals(PrioritizedProductionGoals &goals) override;
    void disband(const UnitCallback &releaseCallback, const UnitCallback &moveCallback) override;
    bool isDefensive() const override { return true; }

    void runStateMachine();
    // An enemy building stands on our natural's depot spot.
    bool isNaturalBlocked() const;
    bool hasEnemyProxyBuilding() const;
    // The earliest frame at which the first enemy fighting unit can reach the wall.
    int worstCaseEnemyArrival() const;
    // The earliest frame at which a Mutalisk can reach the position; INT_MAX when nothing can bring one.
    static int mutaliskArrival(BWAPI::Position at);

    int state = Start;
    std::shared_ptr<DefendWallSquad> squad;
    std::unique_ptr<WorkerDefense> workerDefense;

private:
    State nextState(const WallLayout &wall);
    void abandonTo();

    // Goal building blocks.
    void addSiteGoal(PrioritizedProductionGoals &goals, int key, BWAPI::UnitType type, BWAPI::TilePosition tile,
                     int startFrame = 0, int framesUntilPowered = 0) const;
    void addZealot(PrioritizedProductionGoals &goals, int key) const;
    std::vector<BWAPI::TilePosition> freeWallCannonTiles(const PrioritizedProductionGoals &goals, int &taken) const;
    void addWallCannons(PrioritizedProductionGoals &goals, int count, int startFrame, int key) const;
    // The cannon of each place in the wall's count starts at its frame: starts[i] for the (i+1)-th.
    void addWallCannonsUpTo(PrioritizedProductionGoals &goals, const std::vector<int> &starts, int key) const;
    int addBaseCannons(PrioritizedProductionGoals &goals, Base *base, int count, int frame) const;
    void limitProbes(PrioritizedProductionGoals &goals, int limit) const;
    void addStrategyCannons(PrioritizedProductionGoals &goals) const;
    void addRefineryCannons(PrioritizedProductionGoals &goals) const;
    void addBlockerCannons(PrioritizedProductionGoals &goals) const;
};
