#pragma once

// Measures our workers' mining as the game goes; writes no file and issues no order.
namespace WorkerMiningInstrumentation
{
    // Module frame at which our gathered minerals first reached 100; -1 until then.
    extern int minerals100Frame;

    // Start of a game: forgets every worker state and event.
    void initialize();
    // Every full pass: each worker's mining state of the frame.
    void update();
    // End of every full pass: names the mining events of the recent worker states.
    void classifyEvents();
}
