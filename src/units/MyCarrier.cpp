#include "units/MyCarrier.h"

#include <BWAPI/Unit.h>

void MyCarrier::update(BWAPI::Unit unit)
{
    MyUnitImpl::update(unit);
    if (!gameUnit || !gameUnit->exists()) return;
    // Training is the Carrier's own business: it does not use up the unit's command of the frame.
    if (!gameUnit->isTraining() && gameUnit->canTrain(BWAPI::UnitTypes::Protoss_Interceptor))
        gameUnit->train(BWAPI::UnitTypes::Protoss_Interceptor);
}
