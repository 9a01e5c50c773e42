#pragma once

namespace host
{
    class HostGame;

    // Makes the game run by itself: from now on every advanceFrame carries out the accepted commands
    // after the latency frames, moves, mines, builds, trains, fights, updates detection and ends the
    // game when a player has no buildings left or at `frameLimit` (nobody wins then). Everything
    // happens in unit id order and draws only on the game's own random generator, so a seed always
    // replays the same game.
    void installDynamics(HostGame &game, int frameLimit = 86400);
}
