#include "combat/General.h"

namespace General
{
    void reset() {}

    void updateClusters() {}

    void issueOrders() {}

    std::optional<AttackReference> attackReference() { return std::nullopt; }
}
