/*
 * Defines the global Game pointer, which starts out null.
 */
#include "BWAPI/Game.h"

namespace BWAPI
{
    Game *BroodwarPtr = nullptr;
}
