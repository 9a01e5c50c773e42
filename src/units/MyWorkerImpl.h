#pragma once

#include "units/MyUnitImpl.h"

#include <BWAPI/Order.h>

#include <cstdint>
#include <set>

namespace BWEM
{
    class Area;
}

// One of our workers: the carrying and mining facts the mining code times its orders with, the
// movement bytes that key the stored mining observations, and the gather command.
class MyWorkerImpl : public MyUnitImpl
{
public:
    explicit MyWorkerImpl(BWAPI::Unit unit);
    void update(BWAPI::Unit unit) override;
    void resetMoveData() override;
    // Mineral walking: passes a choke closed by mineral fields by right-clicking a field beyond it.
    bool overrideMove(const BWEM::ChokePoint *choke) override;

    // Gather on the resource; true when the game accepted the command.
    bool gather(BWAPI::Unit resource);

    bool carrying;
    int carryChangeFrame = -1;
    int miningTimerFrame = -1; // last frame in MiningMinerals with the order timer at its start value 75
    int miningStartFrame = -1; // the order last became MiningMinerals
    int waitStartFrame = -1;   // the order last became WaitForMinerals
    BWAPI::Position completedPosition = BWAPI::Positions::Invalid;
    std::int8_t velocityXByte;
    std::int8_t velocityYByte;
    std::uint8_t angleByte;
    BWAPI::Unit mineralWalkTarget = nullptr;
    const BWEM::Area *mineralWalkArea = nullptr;
    BWAPI::Position mineralWalkPosition = BWAPI::Positions::Invalid;
    BWAPI::Order lastOrder;
    // Frames of our gather commands that may still take effect; older ones are dropped.
    std::set<int> gatherCommandFrames;

private:
    void updateBytes(BWAPI::Unit unit);
    void updateOrderTimer(BWAPI::Unit unit, BWAPI::Order order);
};
