#pragma once

// Per-player upgrade trackers and threat grids.
namespace Players
{
    // Start of a game: drops every player's tracker and grids.
    void reset();
    // Every full pass: refreshes every tracker with its player's grids.
    void update();
}
