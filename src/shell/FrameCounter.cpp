/*
 * Holds the frame clock and end-of-game flag, zero and false at load.
 */
#include "shell/FrameCounter.h"

int currentFrame = 0;
bool gameOver = false;
