// The library's two exports; everything else in the library is hidden.
#include "shell/KestrimbardAIModule.h"

#include <BWAPI/Game.h>

extern "C" __attribute__((visibility("default"))) void gameInit(BWAPI::Game *game)
{
    BWAPI::BroodwarPtr = game;
}

extern "C" __attribute__((visibility("default"))) BWAPI::AIModule *newAIModule()
{
    return new KestrimbardAIModule();
}
