#pragma once

// The module's own clock and the end-of-game flag, owned by the frame driver.
// Game logic takes "now" from currentFrame, never from the host's frame count: it advances only
// at the end of a full pass, so it falls behind the game frame once partial passes have run.
extern int currentFrame;

// Set when the opponent leaves; the driver does nothing more until the next game starts.
extern bool gameOver;
