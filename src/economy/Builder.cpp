#include "economy/Builder.h"

namespace Builder
{
    void reset() {}

    void update() {}

    void issueOrders() {}
}
