#pragma once

// Worker jobs, their assignment to bases, mineral patches and refineries, and their orders.
namespace Workers
{
    // Workers to move to gas this frame; negative to move them back.
    extern int gasWorkerRequest;

    // Start of a game: no gas request and empty assignment maps.
    void reset();
    // Every full pass, before the director.
    void updateAssignments();
    // Every full pass, after the builder's orders.
    void issueOrders();
}
