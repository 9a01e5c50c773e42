#pragma once

#include "shell/KestrimbardAIModule.h"

#include <BWAPI/Forward.h>

// Runs one named start-up or frame step, telling the step observer first.
inline void runStep(const char *name, void (*step)())
{
    if (KestrimbardAIModule::stepObserver) KestrimbardAIModule::stepObserver(name);
    step();
}

inline void runStep(const char *name, void (*step)(BWAPI::Unit), BWAPI::Unit unit)
{
    if (KestrimbardAIModule::stepObserver) KestrimbardAIModule::stepObserver(name);
    step(unit);
}
