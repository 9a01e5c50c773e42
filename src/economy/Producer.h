#pragma once

// Turns the director's production goals into train, research, upgrade and build requests.
namespace Producer
{
    // Every full pass, after the squads' orders.
    void update();
}
