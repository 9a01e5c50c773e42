#pragma once

#include <BWAPI/Position.h>

#include <memory>
#include <optional>

class MyUnitImpl;

// The squad registry.
namespace General
{
    // Our attack squad aimed at the enemy's natural, else at its current main: the vanguard unit of
    // its vanguard cluster and the squad's target position.
    struct AttackReference
    {
        std::shared_ptr<MyUnitImpl> vanguard;
        BWAPI::Position target;
    };

    // Start of a game: empties the squads and their indexes by base, unit and wall.
    void reset();
    // Every full pass: cannon assignment and every squad's cluster refresh.
    void updateClusters();
    // Every full pass: every registered squad's update, in registry order.
    void issueOrders();
    // No squad, no vanguard cluster or no vanguard unit: none.
    std::optional<AttackReference> attackReference();
}
