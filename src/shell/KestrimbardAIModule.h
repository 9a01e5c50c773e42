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
    // the models, in a fixed order, under the crash guard: a failure leaves the rest undone and the
    // module idle.
    void onStart() override;
    // Saves the opponent record, under the crash guard; runs also after the guard has stopped play,
    // but not when the game's start-up failed before the record was started.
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

private:
    // The start-up steps that onStart runs under the crash guard.
    static void startGame();
};
