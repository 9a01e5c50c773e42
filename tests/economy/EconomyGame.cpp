/*
 * Sets up a host game and plays the module in it, from onStart() to onEnd(). Both sides work on
 * the same host game through their own views, ours being 0 and the opponent's 1. The module's side
 * goes through the global BroodwarPtr, which is therefore set before the module starts and cleared
 * after it ends. Shell state is reset at both ends, so that one game leaves nothing behind for the
 * next.
 */
#include "EconomyGame.h"

#include "host/Opponents.h"
#include "units/MyWorkerImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

namespace
{
    std::vector<host::PlayerSetup> playersFor(const std::string &opponent, BWAPI::Race race)
    {
        // The order matters: our player must be index 0 and the opponent 1, matching the views
        // taken later.
        std::vector<host::PlayerSetup> players{{"Kestrimbard", BWAPI::Races::Protoss, 0}};
        if (!opponent.empty()) players.push_back({"Opponent", race, 1});
        return players;
    }
}

host::MapData economyMap()
{
    using Side = host::MapBuilder::Side;
    return host::MapBuilder(96, 64)
        .name("Economy")
        .room(0, 0, 96, 64)
        .startLocation(ourDepot)
        .base(ourDepot, Side::Left, Side::Bottom)
        .startLocation({80, 24})
        .base({80, 24}, Side::Right, Side::Top)
        .build();
}

EconomyGame::EconomyGame(host::MapData map, const std::string &opponentName, BWAPI::Race race, std::uint32_t seed)
    : game(std::move(map), playersFor(opponentName, race), seed)
{
    ShellTest::resetShellState();
    // Units and dynamics are in place before the refresh, and both before either side's onStart()
    // looks at the game.
    game.placeStartingUnits();
    host::installDynamics(game);
    game.refresh();
    if (!opponentName.empty()) opponent = host::makeOpponent(opponentName, *game.view(1));
    BWAPI::BroodwarPtr = game.view(0);
    module.onStart();
    if (opponent) opponent->onStart();
}

EconomyGame::~EconomyGame()
{
    BWAPI::BroodwarPtr = game.view(0);
    module.onEnd(false);
    BWAPI::BroodwarPtr = nullptr;
    ShellTest::resetShellState();
}

void EconomyGame::run(int frames)
{
    // Stops early once the game is over, so fewer frames than asked may be played.
    for (int i = 0; i < frames && !game.isOver(); ++i)
    {
        module.onFrame();
        if (opponent) opponent->onFrame();
        game.advanceFrame();
    }
}

// The unit must still have its game unit; the result is dereferenced unchecked.
host::HostUnit &EconomyGame::hostOf(const std::shared_ptr<UnitImpl> &unit) { return *game.hostUnit(unit->gameUnit); }

std::vector<std::shared_ptr<MyWorkerImpl>> EconomyGame::workers() const
{
    std::vector<std::shared_ptr<MyWorkerImpl>> result;
    // Units without a game unit are left out, so hostOf() can be used on the results.
    for (const auto &unit : Units::myUnits)
        if (unit->gameUnit && unit->type.isWorker() && unit->completed) result.push_back(std::static_pointer_cast<MyWorkerImpl>(unit));
    return result;
}
