#include "map/PathFinding.h"

namespace PathFinding
{
    void reset() {}

    void initialize() {}
}
