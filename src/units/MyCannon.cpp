/*
 * Lets a cannon take an attack order only when the weapon will be ready as the order lands and no
 * earlier attack order is still on its way.
 */
#include "units/MyCannon.h"

#include "shell/FrameCounter.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

bool MyCannon::isReady() const
{
    if (!MyUnitImpl::isReady() || commandThisFrame) return false;
    // On frame 100 with 3 frames of latency left, a cooldown ending on 104 is accepted and one
    // ending on 105 is not.
    if (cooldownUntil > currentFrame + BWAPI::BroodwarPtr->getRemainingLatencyFrames() + 1) return false;
    if (gameUnit->getLastCommand().getType() != BWAPI::UnitCommandTypes::Attack_Unit) return true;
    // An attack given within the latency has not landed yet.
    return lastCommandFrame < currentFrame - BWAPI::BroodwarPtr->getLatencyFrames();
}

void MyCannon::attack(const std::shared_ptr<UnitImpl> &target, const UnitsAndTargets &, bool, int)
{
    if (!target || !target->gameUnit || !target->gameUnit->isVisible() || !target->gameUnit->exists()) return;
    if (commandThisFrame) return;
    issue(BWAPI::UnitCommand::attack(gameUnit, target->gameUnit));
}
