#pragma once

// The squad registry.
namespace General
{
    // Start of a game: empties the squads and their indexes by base, unit and wall.
    void reset();
    // Every full pass: cannon assignment and every squad's cluster refresh.
    void updateClusters();
    // Every full pass: every registered squad's update, in registry order.
    void issueOrders();
}
