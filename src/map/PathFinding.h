#pragma once

// Ground distances, choke paths and the navigation grids toward bases and chokes.
namespace PathFinding
{
    // Start of a game, before the map model exists: drops the navigation grids and sizes the
    // tile search grid to the map.
    void reset();
    // Start of a game, after the map model: builds the navigation grids toward every base and
    // our main choke and every analysed choke.
    void initialize();
}
