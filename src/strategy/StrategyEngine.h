#pragma once

// A strategy engine: chooses the build and play for the game.
class StrategyEngine
{
public:
    virtual ~StrategyEngine() = default;
};
