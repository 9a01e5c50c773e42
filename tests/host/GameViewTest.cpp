/*
 * Checks what each player's BWAPI view shows of the host's game, and what it keeps back. The tests
 * set up units and player figures directly on the HostGame and then compare the answers of view(0)
 * and view(1), whose objects are separate for each player. Existence and figures follow the
 * current state at once, while the neutral units' first-frame visibility and the enemy's start
 * location depend on frames or refreshes. Static data, such as a geyser's initial type and amount,
 * stays readable out of sight.
 */
#include "TestMaps.h"

#include "host/HostGame.h"
#include "host/MapBuilder.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

using namespace host;
namespace UT = BWAPI::UnitTypes;

namespace
{
    std::vector<PlayerSetup> twoPlayers(BWAPI::Race enemyRace = BWAPI::Races::Terran)
    {
        // The last number is the index of the start location: 0 puts us at tile (8, 8) and 1 puts
        // them at (48, 48), which many checks below take for granted.
        return {PlayerSetup{"Us", BWAPI::Races::Protoss, 0}, PlayerSetup{"Them", enemyRace, 1}};
    }

    bool contains(const BWAPI::Unitset &units, BWAPI::Unit u)
    {
        return std::find(units.begin(), units.end(), u) != units.end();
    }
}

TEST(GameView, EachPlayerSeesItselfAsSelf)
{
    HostGame game(hosttest::twoBaseMap(), twoPlayers());
    BWAPI::Game *ours = game.view(0);
    BWAPI::Game *theirs = game.view(1);
    EXPECT_EQ(ours->self()->getName(), "Us");
    EXPECT_EQ(ours->enemy()->getName(), "Them");
    EXPECT_EQ(theirs->self()->getName(), "Them");
    EXPECT_EQ(theirs->enemy()->getName(), "Us");
    EXPECT_EQ(ours->self()->getStartLocation(), BWAPI::TilePosition(8, 8));
    EXPECT_EQ(theirs->self()->getStartLocation(), BWAPI::TilePosition(48, 48));
    EXPECT_NE(ours->self(), theirs->enemy()) << "each view has its own player objects";
    EXPECT_TRUE(ours->self()->isEnemy(ours->enemy()));
    EXPECT_FALSE(ours->self()->isEnemy(ours->neutral()));
    EXPECT_TRUE(ours->neutral()->isNeutral());
    EXPECT_EQ(ours->enemies(), BWAPI::Playerset{ours->enemy()});
    // The two players and the neutral one.
    EXPECT_EQ(ours->getPlayers().size(), 3u);

    // Without a second player there is no enemy, and the view answers with null and an empty set.
    HostGame alone(hosttest::twoBaseMap(), {PlayerSetup{"Us"}});
    EXPECT_EQ(alone.view(0)->enemy(), nullptr);
    EXPECT_TRUE(alone.view(0)->enemies().empty());
}

TEST(GameView, StartLocationsAndRandomRaceFollowTheSeed)
{
    // Builds a fresh game from the seed and returns what was drawn. No start location is given in
    // the setups, so the seed decides that as well as the races.
    auto deal = [](std::uint32_t seed) {
        HostGame game(hosttest::twoBaseMap(), {PlayerSetup{"a", BWAPI::Races::Random}, PlayerSetup{"b", BWAPI::Races::Random}}, seed);
        return std::tuple{game.player(0).startLocation, game.player(0).race, game.player(1).race};
    };
    EXPECT_EQ(deal(7), deal(7));
    // Collects the first player's start over 20 seeds. Both locations of the map must turn up,
    // which shows that the seed really changes the draw, and a random race must have become a real
    // one.
    std::set<BWAPI::TilePosition> starts;
    for (std::uint32_t seed = 0; seed < 20; ++seed)
    {
        auto [start, race, other] = deal(seed);
        starts.insert(start);
        EXPECT_TRUE(race == BWAPI::Races::Zerg || race == BWAPI::Races::Terran || race == BWAPI::Races::Protoss);
    }
    EXPECT_EQ(starts.size(), 2u);
    // Three players do not fit a map with two start locations, and the constructor refuses them.
    EXPECT_THROW(HostGame(hosttest::twoBaseMap(), {PlayerSetup{"a"}, PlayerSetup{"b"}, PlayerSetup{"c"}}), std::invalid_argument);
}

TEST(GameView, EnemyUnitsExistOnlyWhileSeen)
{
    HostGame game(hosttest::twoBaseMap(), twoPlayers());
    HostUnit &probe = game.createUnit(0, UT::Protoss_Probe, {300, 300});
    HostUnit &far = game.createUnit(1, UT::Terran_Marine, {1700, 1700});
    HostUnit &near = game.createUnit(1, UT::Terran_Marine, {340, 300});
    BWAPI::Game *ours = game.view(0);

    // A handle can be had for a unit the viewer has not seen. It then reports unknown values until
    // the unit comes into sight.
    BWAPI::Unit farView = game.unitView(0, far);
    EXPECT_TRUE(game.unitView(0, probe)->exists());
    EXPECT_TRUE(game.unitView(0, near)->exists()) << "within the Probe's sight";
    EXPECT_FALSE(farView->exists());
    EXPECT_EQ(farView->getType(), UT::Unknown);
    EXPECT_EQ(farView->getPosition(), BWAPI::Positions::Unknown);
    EXPECT_FALSE(contains(ours->getAllUnits(), farView));
    EXPECT_FALSE(contains(ours->enemy()->getUnits(), farView));
    EXPECT_TRUE(contains(ours->enemy()->getUnits(), game.unitView(0, near)));
    EXPECT_TRUE(game.view(1)->self()->getUnits().size() == 2) << "own units are always there";

    // The same handle comes to life at once, with no frame in between; only events wait for the
    // next frame.
    game.revealAll(0);
    EXPECT_TRUE(farView->exists());
    EXPECT_EQ(farView->getType(), UT::Terran_Marine);
    EXPECT_EQ(farView->getPlayer(), ours->enemy());

    // Inside a transport, an enemy unit is out of sight.
    HostUnit &bunker = game.createBuilding(1, UT::Terran_Bunker, {40, 40});
    far.transport = &bunker;
    // Both ends of the loading are set by hand, the passenger's transport and the transport's
    // list, and must agree. The map is still revealed here, so being inside is what hides the
    // Marine.
    bunker.loadedUnits.push_back(&far);
    EXPECT_FALSE(farView->exists());
    EXPECT_TRUE(game.unitView(1, far)->isLoaded());
}

TEST(GameView, HandlesStayTheSameObjectAndOutliveTheUnit)
{
    HostGame game(hosttest::twoBaseMap(), twoPlayers());
    HostUnit &zealot = game.createUnit(0, UT::Protoss_Zealot, {400, 400});
    BWAPI::Unit handle = game.unitView(0, zealot);
    EXPECT_EQ(game.view(0)->getUnit(zealot.id), handle);
    EXPECT_EQ(game.unitView(0, zealot), handle);
    EXPECT_NE(game.unitView(1, zealot), handle) << "each player has its own view of a unit";
    EXPECT_EQ(game.hostUnit(handle), &zealot);
    EXPECT_EQ(game.hostUnit(game.unitView(1, zealot)), &zealot);

    // The host keeps a dead unit's record, so the reference and the handle both stay usable after
    // the kill and three more frames. The handle still knows its ID, but has no hit points and is
    // in no unit list.
    game.killUnit(zealot);
    game.advanceFrames(3);
    EXPECT_EQ(game.unitView(0, zealot), handle);
    EXPECT_FALSE(handle->exists());
    EXPECT_EQ(handle->getID(), zealot.id);
    EXPECT_EQ(handle->getHitPoints(), 0);
    EXPECT_TRUE(game.view(0)->self()->getUnits().empty());
}

TEST(GameView, StaticResourcesKeepTheirInitialDataOutOfSight)
{
    HostGame game(hosttest::twoBaseMap(), twoPlayers());
    BWAPI::Game *ours = game.view(0);
    // Each of the two bases has 8 mineral fields and a geyser, which makes 16, 2 and 18 together.
    ASSERT_EQ(ours->getStaticMinerals().size(), 16u);
    ASSERT_EQ(ours->getStaticGeysers().size(), 2u);
    EXPECT_EQ(ours->getStaticNeutralUnits().size(), 18u);
    EXPECT_EQ(ours->getMinerals().size(), 16u) << "the first frame shows every neutral unit";
    game.advanceFrame();
    EXPECT_TRUE(ours->getMinerals().empty()) << "nothing of ours sees them later";

    BWAPI::Unit geyser = ours->getStaticGeysers()[0];
    EXPECT_FALSE(geyser->exists());
    EXPECT_EQ(geyser->getInitialType(), UT::Resource_Vespene_Geyser);
    EXPECT_EQ(geyser->getInitialResources(), 5000);
    EXPECT_EQ(geyser->getInitialTilePosition(), BWAPI::TilePosition(8, 3));
    // A geyser is 4 by 2 tiles, so its centre lies 64 pixels right of and 32 below its top-left
    // corner, at (320, 128).
    EXPECT_EQ(geyser->getInitialPosition(), BWAPI::Position(8 * 32 + 64, 3 * 32 + 32));
    // The current amount reads 0 out of sight, while the initial one stays known.
    EXPECT_EQ(geyser->getResources(), 0);

    // The Nexus at (8, 8) brings the geyser and its own 8 mineral fields into sight without a new
    // frame. The other base's 8 stay hidden.
    game.placeStartingUnits();
    EXPECT_EQ(ours->getMinerals().size(), 8u) << "the Nexus sees its own mineral line";
    EXPECT_TRUE(geyser->exists());
    EXPECT_EQ(geyser->getResources(), 5000);
    EXPECT_EQ(geyser->getTilePosition(), BWAPI::TilePosition(8, 3));
    EXPECT_EQ(geyser->getPlayer(), ours->neutral());
}

TEST(GameView, PlayerFiguresAndWhatTheEnemyKeepsHidden)
{
    HostGame game(hosttest::twoBaseMap(), twoPlayers(BWAPI::Races::Zerg));
    game.placeStartingUnits();
    // Written straight into the enemy's data, to tell apart what its own view shows and what ours
    // does: the bank is hidden from us, the upgrade is not.
    game.player(1).minerals = 400;
    game.player(1).upgradeLevels[BWAPI::UpgradeTypes::Zerg_Carapace] = 1;
    BWAPI::Player us = game.view(0)->self();
    BWAPI::Player them = game.view(0)->enemy();
    BWAPI::Player themSelf = game.view(1)->self();

    EXPECT_EQ(us->minerals(), 50);
    EXPECT_EQ(us->getRace(), BWAPI::Races::Protoss);
    // BWAPI counts supply doubled: the Nexus gives 9, shown as 18, and 4 Probes use 4, shown as 8.
    EXPECT_EQ(us->supplyTotal(), 18);
    EXPECT_EQ(us->supplyUsed(), 8);
    // Doubled again: 2 from the Hatchery and 16 from the Overlord.
    EXPECT_EQ(themSelf->supplyTotal(), 18) << "Hatchery and Overlord";
    EXPECT_EQ(themSelf->supplyUsed(), 8);
    // Supply is kept by race, so a Zerg player has none for Protoss.
    EXPECT_EQ(themSelf->supplyTotal(BWAPI::Races::Protoss), 0);
    EXPECT_EQ(themSelf->minerals(), 400);
    EXPECT_EQ(them->minerals(), 0) << "another player's bank is hidden";
    EXPECT_EQ(them->supplyUsed(), 0);
    EXPECT_EQ(them->getUpgradeLevel(BWAPI::UpgradeTypes::Zerg_Carapace), 1);
    EXPECT_EQ(them->getRace(), BWAPI::Races::Zerg);
    EXPECT_EQ(game.view(1)->self()->getUnits().size(), 9u) << "Hatchery, 4 Drones, Overlord, 3 Larvae";
    EXPECT_TRUE(game.view(1)->hasCreep(48, 48));
    EXPECT_FALSE(game.view(1)->hasCreep(8, 8));

    // Supply of a unit in training counts; the queue behind it does not.
    HostUnit &nexus = game.unit(int(game.units().size()) - 1 - 9 - 4);
    ASSERT_EQ(nexus.type, UT::Protoss_Nexus);
    // Of the two Probes only the first is in training, so the supply goes from 8 to 10 and not to
    // 12.
    nexus.trainingQueue = {UT::Protoss_Probe, UT::Protoss_Probe};
    EXPECT_EQ(us->supplyUsed(), 10);
}

TEST(GameView, UndetectedEnemiesHideTheirHealth)
{
    HostGame game(hosttest::twoBaseMap(), twoPlayers(BWAPI::Races::Protoss));
    // With the map revealed, the missing detection is the one thing that can hide the health.
    game.revealAll(0);
    HostUnit &dt = game.createUnit(1, UT::Protoss_Dark_Templar, {500, 500});
    dt.cloaked = true;
    BWAPI::Unit seen = game.unitView(0, dt);
    EXPECT_TRUE(seen->exists());
    EXPECT_FALSE(seen->isDetected());
    EXPECT_EQ(seen->getHitPoints(), 0);
    // The owner reads the true value even while the unit is undetected by the other side.
    EXPECT_EQ(game.unitView(1, dt)->getHitPoints(), 80);
    dt.detected = true;
    EXPECT_TRUE(seen->isDetected());
    EXPECT_EQ(seen->getHitPoints(), 80);
    EXPECT_EQ(seen->getShields(), 40);
}

TEST(GameView, MapQueriesOutsideTheMapAnswerFalse)
{
    HostGame game(hosttest::twoBaseMap(), twoPlayers());
    game.placeStartingUnits();
    BWAPI::Game *g = game.view(0);
    EXPECT_EQ(g->mapWidth(), 64);
    EXPECT_EQ(g->mapHeight(), 64);
    EXPECT_EQ(g->mapFileName(), "TwoBases.scx");
    EXPECT_TRUE(g->isWalkable(0, 0));
    EXPECT_TRUE(g->isVisible(8, 8));
    EXPECT_TRUE(g->isExplored(8, 8));
    EXPECT_FALSE(g->isVisible(48, 48));
    // Without the third argument the terrain alone counts, so the tile under the Nexus is
    // buildable.
    EXPECT_TRUE(g->isBuildable(8, 8));
    EXPECT_FALSE(g->isBuildable(8, 8, true)) << "the Nexus stands there";
    EXPECT_FALSE(g->isBuildable(8, 3, true)) << "a geyser stands there";
    // One step past each of the four edges, then a column far outside. The tile is scaled by 4 for
    // walk tiles and by 32 for pixels, so each query is outside in its own unit.
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{64, 0}, std::pair{0, 64}, std::pair{100000, 5}})
    {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_FALSE(g->isWalkable(x * 4, y * 4));
        EXPECT_FALSE(g->isBuildable(x, y));
        EXPECT_FALSE(g->isVisible(x, y));
        EXPECT_FALSE(g->isExplored(x, y));
        EXPECT_FALSE(g->hasCreep(x, y));
        EXPECT_FALSE(g->hasPowerPrecise(x * 32, y * 32));
        EXPECT_EQ(g->getGroundHeight(x, y), 0);
    }
}

// Each view reads its own viewer's tiles, and a sight that changed since the last computation is
// seen at once, before the next frame.
TEST(GameView, TileVisibilityFollowsEachViewersSightAtOnce)
{
    HostGame game(hosttest::twoBaseMap(), twoPlayers());
    game.placeStartingUnits();
    auto sameAsGame = [&](const char *when) {
        SCOPED_TRACE(when);
        int differing = 0;
        // The range from -1 to 64 adds a ring of tiles outside the map. Counting the differences
        // gives one failure in place of thousands.
        for (int viewer = 0; viewer < 2; ++viewer)
            for (int y = -1; y <= 64; ++y)
                for (int x = -1; x <= 64; ++x)
                    if (game.view(viewer)->isVisible(x, y) != game.isVisible(viewer, x, y)) ++differing;
        EXPECT_EQ(differing, 0);
    };
    sameAsGame("at the start");
    // The middle tile must be dark for both at first, so that the later change can come from the
    // scout alone.
    EXPECT_FALSE(game.view(0)->isVisible(32, 32));
    EXPECT_FALSE(game.view(1)->isVisible(32, 32));

    HostUnit &scout = game.createUnit(0, UT::Protoss_Probe, {32 * 32 + 16, 32 * 32 + 16});
    EXPECT_TRUE(game.view(0)->isVisible(32, 32)) << "a new unit's sight, before any frame";
    EXPECT_FALSE(game.view(1)->isVisible(32, 32)) << "the other viewer's tiles";
    sameAsGame("after a unit appeared");

    // The new tile is about 14 tiles from the old one, more than a Probe's sight, so the old tile
    // must go dark.
    scout.position = {20 * 32 + 16, 40 * 32 + 16};
    game.advanceFrame();
    EXPECT_FALSE(game.view(0)->isVisible(32, 32)) << "left behind";
    EXPECT_TRUE(game.view(0)->isVisible(20, 40));
    sameAsGame("after the unit moved");
}

// Every start location of the map is known, but which one is the enemy's only once it is seen.
TEST(GameView, TheEnemyStartLocationIsUnknownUntilSeen)
{
    HostGame game(hosttest::twoBaseMap(), twoPlayers());
    // No starting units are placed, so neither player has seen anything of the other's start.
    game.refresh();
    BWAPI::Game *ours = game.view(0);
    EXPECT_EQ(ours->getStartLocations().size(), 2u);
    EXPECT_EQ(ours->enemy()->getStartLocation(), BWAPI::TilePositions::Unknown);
    EXPECT_EQ(game.view(1)->enemy()->getStartLocation(), BWAPI::TilePositions::Unknown);
    EXPECT_EQ(ours->neutral()->getStartLocation(), game.player(game.neutralPlayer()).startLocation);

    // The Observer hovers one tile inside the enemy's start location. No building stands there:
    // seeing the place is enough to learn whose it is.
    game.createUnit(0, UT::Protoss_Observer, BWAPI::Position(49 * 32, 49 * 32));
    game.refresh();
    EXPECT_EQ(ours->enemy()->getStartLocation(), BWAPI::TilePosition(48, 48));
    EXPECT_EQ(game.view(1)->enemy()->getStartLocation(), BWAPI::TilePositions::Unknown) << "only the viewer that saw it knows";
}

// With buildings counted, exactly the tiles of each building's footprint are unbuildable, at the
// map's edges and in the middle alike.
TEST(GameView, BuildableTilesLeaveOutExactlyTheFootprints)
{
    // One open room over the whole map, so a tile can be unbuildable only because of a building.
    HostGame game(host::MapBuilder(64, 64).name("Flat").room(0, 0, 64, 64).startLocation({2, 2}).startLocation({58, 58}).build(), twoPlayers());
    // The footprints touch the limits: the Nexus fills the top-left corner, the Pylon lies on the
    // left edge, and the Command Center, 4 by 3 tiles at (60, 61), ends exactly at column 63 and
    // row 63. The Gateway stands free in the middle.
    const std::vector<std::pair<BWAPI::UnitType, BWAPI::TilePosition>> buildings = {
        {UT::Protoss_Nexus, {0, 0}}, {UT::Protoss_Pylon, {0, 10}}, {UT::Terran_Command_Center, {60, 61}}, {UT::Protoss_Gateway, {30, 30}}};
    for (const auto &[type, tile] : buildings) game.createBuilding(0, type, tile);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // The expected answer is worked out afresh for each tile from the list of buildings,
            // with the right and lower bounds left out: the Gateway at (30, 30) covers columns 30
            // to 33 and rows 30 to 32.
            bool covered = false;
            for (const auto &[type, tile] : buildings)
                covered |= x >= tile.x && x < tile.x + type.tileWidth() && y >= tile.y && y < tile.y + type.tileHeight();
            ASSERT_EQ(game.isBuildable(x, y, true), !covered) << x << "," << y;
            ASSERT_TRUE(game.isBuildable(x, y, false));
        }
}
