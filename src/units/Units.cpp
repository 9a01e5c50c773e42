#include "units/Units.h"

namespace Units
{
    void initialize() {}

    void update() {}

    void onUnitDestroy(BWAPI::Unit) {}

    void issueOrders() {}
}
