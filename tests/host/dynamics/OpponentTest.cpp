#include "host/Dynamics.h"
#include "host/HostGame.h"
#include "host/Match.h"
#include "host/Opponents.h"
#include "host/ShippedMaps.h"

#include <gtest/gtest.h>

using namespace host;

namespace
{
    // The scripted opponent against a player that does nothing at all.
    MatchResult playAgainstIdle(const MapData &map, const std::string &opponent, std::uint32_t seed, int frameLimit)
    {
        BWAPI::Race race = opponentRace(opponent);
        if (race == BWAPI::Races::Random) race = BWAPI::Races::Terran;
        HostGame game(map, {PlayerSetup{"Idle", BWAPI::Races::Protoss, -1}, PlayerSetup{opponent, race, -1}}, seed);
        game.placeStartingUnits();
        installDynamics(game, frameLimit);
        std::vector<std::unique_ptr<BWAPI::AIModule>> opponents;
        opponents.push_back(makeOpponent(opponent, *game.view(1)));
        return playMatch(game, nullptr, opponents, frameLimit);
    }
}

TEST(Opponents, EveryScriptedOpponentBeatsAPlayerThatDoesNothing)
{
    const MapData map = *shippedMap("Ridgeway");
    for (const std::string &name : opponentNames())
    {
        if (name == "passive") continue;
        const MatchResult r = playAgainstIdle(map, name, 1, 24 * 60 * 20);
        EXPECT_EQ(r.winner, 1) << name << " after " << r.frames << " frames";
    }
}
