#pragma once

// Stored per-map observations of worker mining, used to time gather and return orders.
namespace WorkerMiningOptimization
{
    // Start of a game: loads the map's observation files once per map.
    void initialize();
    // End of every full pass's orders.
    void flushObservations();
}
