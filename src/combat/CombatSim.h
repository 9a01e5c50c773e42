#pragma once

// The per-cluster combat simulation.
namespace CombatSim
{
    // Start of a game: builds the per-type value tables.
    void initialize();
}
