#pragma once

// A strategy engine: chooses the build and play for the game.
class StrategyEngine
{
public:
    virtual ~StrategyEngine() = default;
    // The engine reads the enemy's play as a proxy rush.
    virtual bool isEnemyProxy() const { return false; }
};
