#pragma once

#include <BWAPI/AIModule.h>

#include <string>

// The module's face to the host. It keeps no state of its own: everything lives in the
// subsystems' process-wide records, so one object may serve several games.
class KestrimbardAIModule : public BWAPI::AIModule
{
public:
    ~KestrimbardAIModule() override = default;

    // Resets the per-game state, loads the configuration, writes the game-start lines and builds
    // the models, in a fixed order.
    void onStart() override;
    // Saves the opponent record; runs also after the crash guard has stopped play.
    void onEnd(bool isWinner) override;
    // One game frame: governor, crash guard and timing around runFrame.
    void onFrame() override;

    // The per-frame driver: every subsystem step in its fixed order. A partial pass keeps only the
    // bullets, units and the frame's unit events current.
    void runFrame(bool fullPass);

    // Called with each step's name before the step runs; tests observe the order through it.
    using StepObserver = void (*)(const char *stepName);
    static StepObserver stepObserver;

    // The "HTPIPE CONFIG" line of the game start.
    static std::string configurationLine();
};
