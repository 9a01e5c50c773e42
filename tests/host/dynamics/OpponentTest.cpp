#include "host/Dynamics.h"
#include "host/HostGame.h"
#include "host/Match.h"
#include "host/Opponents.h"
#include "host/MapLoader.h"
#include "host/ShippedMaps.h"

#include "../TestMaps.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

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

TEST(Opponents, EveryScriptedOpponentBeatsAPlayerThatDoesNothingOnTheShippedMaps)
{
    for (const std::string &mapName : shippedMapNames())
    {
        const MapData map = *shippedMap(mapName);
        for (const std::string &name : opponentNames())
        {
            if (name == "passive") continue;
            const MatchResult r = playAgainstIdle(map, name, 1, 24 * 60 * 20);
            EXPECT_EQ(r.winner, 1) << name << " on " << mapName << " after " << r.frames << " frames";
        }
    }
}

TEST(Opponents, ProtossExpandWarpsInItsFrontCannonsUnderItsOwnPylon)
{
    // The worker sent to the front Pylon must not be taken for a supply Pylon at home on its way:
    // then no Pylon stands at the front and neither Photon Cannon ever finds a powered site.
    for (const std::string &mapName : shippedMapNames())
    {
        const MapData map = *shippedMap(mapName);
        const int frames = 24 * 60 * 6;
        HostGame game(map, {PlayerSetup{"Idle", BWAPI::Races::Protoss, -1}, PlayerSetup{"protoss-expand", BWAPI::Races::Protoss, -1}}, 1);
        game.placeStartingUnits();
        installDynamics(game, frames);
        std::vector<std::unique_ptr<BWAPI::AIModule>> opponents;
        opponents.push_back(makeOpponent("protoss-expand", *game.view(1)));
        playMatch(game, nullptr, opponents, frames);

        int cannons = 0;
        for (const HostUnit &u : game.units())
        {
            if (!u.alive || u.owner != 1 || u.type != BWAPI::UnitTypes::Protoss_Photon_Cannon) continue;
            EXPECT_TRUE(u.completed) << mapName;
            EXPECT_TRUE(game.unitView(1, u)->isPowered()) << mapName;
            ++cannons;
        }
        EXPECT_EQ(cannons, 2) << mapName << " after " << game.frame() << " frames";
    }
}

TEST(Opponents, ScriptedOpponentsBeatAPlayerThatDoesNothingOnTheRealMaps)
{
    const std::filesystem::path folder = hosttest::sharedMapsFolder();
    if (folder.empty()) GTEST_SKIP() << "the real maps are not on this machine";
    std::vector<std::filesystem::path> maps;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (entry.is_directory()) maps.push_back(entry.path());
    std::sort(maps.begin(), maps.end());
    ASSERT_FALSE(maps.empty());
    // Each map gets the next opponent in turn, so that all of them meet real terrain.
    std::vector<std::string> names = opponentNames();
    std::erase(names, std::string("passive"));
    for (std::size_t i = 0; i < maps.size(); ++i)
    {
        const std::string &name = names[i % names.size()];
        const MatchResult r = playAgainstIdle(loadMapFolder(maps[i]), name, std::uint32_t(i), 24 * 60 * 20);
        EXPECT_EQ(r.winner, 1) << name << " on " << maps[i].filename().string() << " after " << r.frames << " frames";
    }
}

TEST(Opponents, PassiveOpponentOnlyMines)
{
    const MapData map = *shippedMap("Ridgeway");
    HostGame game(map, {PlayerSetup{"Idle", BWAPI::Races::Protoss, -1}, PlayerSetup{"passive", BWAPI::Races::Zerg, -1}}, 3);
    game.placeStartingUnits();
    installDynamics(game, 3000);
    std::vector<std::unique_ptr<BWAPI::AIModule>> opponents;
    opponents.push_back(makeOpponent("passive", *game.view(1)));
    const MatchResult r = playMatch(game, nullptr, opponents, 3000);
    EXPECT_EQ(r.winner, -1);
    EXPECT_GT(game.player(1).gatheredMinerals, 300);
    EXPECT_EQ(game.player(1).minerals, 50 + game.player(1).gatheredMinerals) << "nothing bought";
}

TEST(Opponents, NamesAndRaces)
{
    EXPECT_EQ(opponentRace("zerg-rush"), BWAPI::Races::Zerg);
    EXPECT_EQ(opponentRace("terran-waves"), BWAPI::Races::Terran);
    EXPECT_EQ(opponentRace("protoss-expand"), BWAPI::Races::Protoss);
    EXPECT_EQ(opponentRace("passive"), BWAPI::Races::Random);
    EXPECT_FALSE(isOpponentName("elf-rush"));
    HostGame game(*shippedMap("Ridgeway"), {PlayerSetup{"A", BWAPI::Races::Protoss, 0}, PlayerSetup{"B", BWAPI::Races::Zerg, 1}});
    EXPECT_THROW(makeOpponent("elf-rush", *game.view(1)), std::invalid_argument);
}

TEST(Opponents, TechOpponentsUseTheirUnitsAndAbilities)
{
    namespace UT = BWAPI::UnitTypes;
    namespace UC = BWAPI::UnitCommandTypes;
    struct Case
    {
        std::string name;
        BWAPI::UnitType unit;            // trained or morphed at some point
        BWAPI::UnitCommandType command;  // issued and accepted at some point; None = no such check
    };
    const Case cases[] = {
        {"protoss-dark-templar", UT::Protoss_Dark_Templar, UC::None},
        {"protoss-reaver-drop", UT::Protoss_Reaver, UC::Unload_All_Position},
        {"protoss-carriers", UT::Protoss_Carrier, UC::Train},
        // Against an idle player the push's first wave, Vultures while the gas goes to research,
        // ends the game before a tank comes near an enemy to siege: siege mode has its own scenarios.
        {"terran-siege-push", UT::Terran_Siege_Tank_Tank_Mode, UC::Use_Tech_Position},
        {"terran-bunker-rush", UT::Terran_Bunker, UC::Load},
        {"terran-wraiths", UT::Terran_Wraith, UC::None},
        {"zerg-mutalisks", UT::Zerg_Mutalisk, UC::Morph},
        {"zerg-lurkers", UT::Zerg_Lurker, UC::Burrow},
        {"zerg-hydralisk-timing", UT::Zerg_Hydralisk, UC::None},
    };
    const MapData map = *shippedMap("Ridgeway");
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(isOpponentName(c.name));
        HostGame game(map, {PlayerSetup{"Idle", BWAPI::Races::Protoss, -1}, PlayerSetup{c.name, opponentRace(c.name), -1}}, 2);
        game.placeStartingUnits();
        const int limit = 24 * 60 * 20;
        installDynamics(game, limit);
        bool commanded = c.command == UC::None;
        std::vector<std::unique_ptr<BWAPI::AIModule>> opponents;
        opponents.push_back(makeOpponent(c.name, *game.view(1)));
        // Watched every frame: a Siege Tank packs up again once nothing is in reach, so the end of
        // the game may not show the type any more.
        bool seen = false;
        const auto watch = [&](const HostGame &g) {
            if (seen) return;
            for (const HostUnit &u : g.units())
                if (u.alive && u.owner == 1 && u.type == c.unit) seen = true;
        };
        const MatchResult r = playMatch(game, nullptr, opponents, limit, nullptr, watch);
        EXPECT_EQ(r.winner, 1) << "after " << r.frames << " frames";
        EXPECT_TRUE(seen);
        if (c.command != UC::None)
        {
            const auto &records = game.commands();
            commanded = std::any_of(records.begin(), records.end(), [&](const CommandRecord &rec) {
                return rec.accepted && rec.player == 1 && rec.command.type == c.command;
            });
        }
        EXPECT_TRUE(commanded);
    }
}
