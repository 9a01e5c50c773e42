#include "combat/CombatSim.h"

namespace CombatSim
{
    void initialize() {}
}
