#pragma once

// The whole module played in-process on a host game with the game's dynamics running: each frame
// the module, then the opponent (when there is one), then the game advances.
#include "ShellTestSupport.h"

#include "host/Dynamics.h"
#include "host/HostGame.h"
#include "host/MapBuilder.h"
#include "shell/KestrimbardAIModule.h"

#include <BWAPI/AIModule.h>
#include <BWAPI/Race.h>

#include <memory>
#include <string>

class MyWorkerImpl;
class UnitImpl;

class EconomyGame
{
public:
    // `opponent` names a scripted opponent of that race; empty plays without opponent.
    explicit EconomyGame(host::MapData map, const std::string &opponent = "", BWAPI::Race race = BWAPI::Races::Zerg,
                         std::uint32_t seed = 1);
    ~EconomyGame();
    EconomyGame(const EconomyGame &) = delete;
    EconomyGame &operator=(const EconomyGame &) = delete;

    void run(int frames);
    // Frames run until `done` holds after a frame (at most `limit`); -1 when it never did.
    template <class Done> int runUntil(Done done, int limit)
    {
        for (int i = 1; i <= limit; ++i)
        {
            run(1);
            if (done()) return i;
        }
        return -1;
    }

    host::HostUnit &hostOf(const std::shared_ptr<UnitImpl> &unit);
    // Our completed workers as the module keeps them, in registry order.
    std::vector<std::shared_ptr<MyWorkerImpl>> workers() const;

    ShellTest::TempWorkDir dir;
    host::HostGame game;
    KestrimbardAIModule module;
    std::unique_ptr<BWAPI::AIModule> opponent;
};

// A 96 x 64 open map: our start base at (12, 24) with its minerals on the left and its geyser six
// rows below the depot; the other start base at (80, 24).
host::MapData economyMap();
inline constexpr BWAPI::TilePosition ourDepot{12, 24};
