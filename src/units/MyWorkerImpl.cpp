#include "units/MyWorkerImpl.h"

#include "shell/FrameCounter.h"
#include "units/UnitUtil.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

using namespace BWAPI;

MyWorkerImpl::MyWorkerImpl(Unit unit)
    : MyUnitImpl(unit)
    , carrying(unit->isCarryingMinerals() || unit->isCarryingGas())
    , lastOrder(unit->getOrder())
{
    updateBytes(unit);
}

void MyWorkerImpl::updateBytes(Unit unit)
{
    // Truncated toward zero, then kept to a byte as the observation records store them.
    velocityXByte = std::int8_t(int(unit->getVelocityX() * 25));
    velocityYByte = std::int8_t(int(unit->getVelocityY() * 25));
    angleByte = std::uint8_t(int(unit->getAngle() * 40));
}

void MyWorkerImpl::update(Unit unit)
{
    if (!unit || !unit->exists()) return;

    if (!completed && unit->isCompleted()) completedPosition = unit->getPosition();
    MyUnitImpl::update(unit);
    updateBytes(unit);
    const Order order = unit->getOrder();
    updateOrderTimer(unit, order);
    lastOrder = order;
}

void MyWorkerImpl::updateOrderTimer(Unit unit, Order order)
{
    // On the frame the game resets its order timers the estimate is left alone, except where the
    // new value is certain.
    const bool resetFrame = UnitUtil::isOrderTimerResetFrame();
    const bool nowCarrying = unit->isCarryingMinerals() || unit->isCarryingGas();
    // Gathers older than one latency can never take effect again: dropping them keeps the set to
    // the last few frames' commands instead of the whole game's.
    const int gatherFrameTakingEffect = currentFrame - BroodwarPtr->getLatencyFrames();
    gatherCommandFrames.erase(gatherCommandFrames.begin(), gatherCommandFrames.lower_bound(gatherFrameTakingEffect));

    if (nowCarrying != carrying)
    {
        carrying = nowCarrying;
        carryChangeFrame = currentFrame;
        if (!resetFrame) orderTimerEstimate = 0;
    }
    else if (order == Orders::MiningMinerals)
    {
        if (lastOrder != Orders::MiningMinerals)
        {
            miningStartFrame = currentFrame;
            if (!resetFrame) orderTimerEstimate = 0;
        }
        if (unit->getOrderTimer() == 75)
        {
            miningTimerFrame = currentFrame;
            if (!resetFrame || miningStartFrame == currentFrame) orderTimerEstimate = 8;
        }
    }
    else if (gatherCommandFrames.contains(gatherFrameTakingEffect))
        orderTimerEstimate = 10; // the gather given one latency ago takes effect now
    else if (order == Orders::WaitForMinerals && lastOrder != Orders::WaitForMinerals)
    {
        waitStartFrame = currentFrame;
        if (!resetFrame) orderTimerEstimate = 0;
    }
}

void MyWorkerImpl::resetMoveData()
{
    MyUnitImpl::resetMoveData();
    mineralWalkTarget = nullptr;
    mineralWalkArea = nullptr;
    mineralWalkPosition = Positions::Invalid;
}

bool MyWorkerImpl::gather(Unit resource)
{
    if (commandThisFrame || !gameUnit || !resource || !resource->exists()) return false;
    const UnitType type = resource->getType();
    const bool mineralField = type == UnitTypes::Resource_Mineral_Field || type == UnitTypes::Resource_Mineral_Field_Type_2 ||
                              type == UnitTypes::Resource_Mineral_Field_Type_3;
    if (!mineralField && lastCommandTargets(UnitCommandTypes::Gather, resource)) return false;
    if (!issue(UnitCommand::gather(gameUnit, resource))) return false;
    gatherCommandFrames.insert(currentFrame);
    return true;
}
