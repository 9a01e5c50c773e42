#pragma once

class StrategyEngine;

// Runs the game plan: the plays, the strategy engine, unit assignment and production goals.
namespace Director
{
    // Start of a game, after every other subsystem: resets the director and chooses the
    // strategy engine, which creates the opening plays.
    void initialize();
    // Chooses the game's strategy engine: the map's own first, else by the enemy's race.
    void initializeStrategyEngine(bool raceJustResolved);
    // Every full pass, after the worker assignments.
    void update();
    // The game's strategy engine; null before one is chosen.
    StrategyEngine *strategyEngine();
}
