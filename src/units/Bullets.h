#pragma once

// Observes the bullets in flight once per frame.
namespace Bullets
{
    // Start of a game: forgets the bullets seen and the Bunker-range evidence.
    void reset();
    // Every pass, first of the per-frame steps.
    void update();
}
