#include "units/Bullets.h"

namespace Bullets
{
    void reset() {}

    void update() {}
}
