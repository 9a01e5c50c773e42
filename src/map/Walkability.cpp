#include "map/Walkability.h"

namespace Walkability
{
    void onUnitDiscover(BWAPI::Unit) {}
}
