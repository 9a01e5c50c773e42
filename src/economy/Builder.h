#pragma once

// The pending buildings and the builders' queues.
namespace Builder
{
    // Start of a game, before anything else: empties the pending list and the builder queues.
    void reset();
    // Every full pass: links and drops pending buildings.
    void update();
    // Every full pass: orders of the first building of every builder's queue, in queue-map order.
    void issueOrders();
}
