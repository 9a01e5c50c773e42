#include "combat/General.h"

namespace General
{
    void reset() {}

    void updateClusters() {}

    void issueOrders() {}
}
