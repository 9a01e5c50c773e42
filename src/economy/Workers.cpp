#include "economy/Workers.h"

namespace Workers
{
    int gasWorkerRequest = 0;

    void reset() { gasWorkerRequest = 0; }

    void updateAssignments() {}

    void issueOrders() {}
}
