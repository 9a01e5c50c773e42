#include "units/Players.h"

namespace Players
{
    void reset() {}

    void update() {}
}
