#pragma once

// Measures our workers' mining as the game goes: each worker's mining state of the frame, the
// mining events named from how those states changed, and when gathering first reached 100
// minerals. It writes no file and issues no order.
#include <BWAPI/Order.h>

#include <deque>
#include <map>
#include <memory>

class MyWorkerImpl;

namespace WorkerMiningInstrumentation
{
    struct WorkerMiningState
    {
        int frame = -1;
        BWAPI::Order order;
        bool carrying = false;
    };

    enum class MiningEventType
    {
        BeganWaiting, // arrived at a taken field
        BeganMining,
        Delivered // cargo handed in
    };

    struct MiningEvent
    {
        int frame;
        std::shared_ptr<MyWorkerImpl> worker;
        MiningEventType type;
    };

    // The workers' states of this frame and of the frame before.
    extern std::map<std::shared_ptr<MyWorkerImpl>, WorkerMiningState> currentStates;
    extern std::map<std::shared_ptr<MyWorkerImpl>, WorkerMiningState> previousStates;
    // The latest events, oldest first; at most `recentEventLimit`.
    extern std::deque<MiningEvent> recentEvents;
    constexpr std::size_t recentEventLimit = 256;
    // Module frame at which our gathered minerals first reached 100; -1 until then.
    extern int minerals100Frame;

    // Start of a game: forgets every worker state and event.
    void initialize();
    // Every full pass: each worker's mining state of the frame.
    void update();
    // End of every full pass: names the mining events of the recent worker states.
    void classifyEvents();
}
