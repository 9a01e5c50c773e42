/*
 * Fills a model unit from its type and start frame: prices, supply and build time come from the
 * type, and a rising serial separates units with equal frames.
 */
#include "strategy/EcoModelUnit.h"

#include "units/UnitUtil.h"

namespace
{
    long nextSerial = 0;
}

EcoModelUnit::EcoModelUnit(BWAPI::UnitType type, int unitId, int startFrame, bool seenIncomplete)
    : type(type), unitId(unitId), startFrame(startFrame), completionFrame(startFrame + UnitUtil::buildTime(type)),
      seenIncomplete(seenIncomplete), busyUntil(completionFrame), earliestStart(startFrame), scheduledStart(startFrame),
      supply(type.supplyRequired()), minerals(type.mineralPrice()), gas(type.gasPrice()), serial(++nextSerial)
{
}
