#pragma once

// Estimates what an early-game Protoss opponent can have built.
namespace OpponentEconomicModel
{
    // Start of a game, first step of the director's start-up.
    void initialize();
}
