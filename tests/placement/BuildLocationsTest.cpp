/*
 * Runs building placement against small hand-built maps and checks which build sites it offers, in
 * what order and with what timings. Most tests create a world that starts the game model and calls
 * `initialize()`, then change pending buildings, units or threat, call `update()`, and read the
 * resulting lists. Blocks, lists, flags and hooks are globals of `BuildingPlacement`, so a world
 * has to put its hooks back when it ends. The `dirty` flag links the steps: taking or freeing a
 * block slot raises it, and `update()` rebuilds the lists and lowers it.
 */
#include "UnitsTestSupport.h"

#include "host/HostGame.h"
#include "host/MapBuilder.h"
#include "map/Map.h"
#include "placement/BlockTemplates.h"
#include "placement/BuildingPlacement.h"
#include "shell/FrameCounter.h"
#include "units/MyUnitImpl.h"
#include "units/ResourceImpl.h"
#include "units/UnitUtil.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
    using BuildingPlacement::Neighbourhood;
    using BuildingPlacement::PendingBuilding;
    using Side = host::MapBuilder::Side;
    using namespace BWAPI::UnitTypes;

    // The neighbourhoods as plain ints, because the lists are indexed first by neighbourhood and
    // then by building width in tiles.
    const int mainBase = int(Neighbourhood::MainBase);
    const int allMyBases = int(Neighbourhood::AllMyBases);

    // Our base at (30, 30) with its minerals on the right and its geyser above, theirs at (50, 50);
    // placement initialised. The builder's pending list is the fixture's own.
    class PlacementWorld
    {
    public:
        // The third base gets no start location, so neither player begins there and it stays free
        // to become the hidden base.
        explicit PlacementWorld(BWAPI::Race enemyRace = BWAPI::Races::Terran, bool thirdBase = false)
        {
            host::MapBuilder b(64, 64);
            b.room(0, 0, 64, 64).base({30, 30}, Side::Right, Side::Top).base({50, 50}, Side::Right, Side::Bottom);
            if (thirdBase) b.base({6, 52}, Side::Right, Side::Top);
            b.startLocation({30, 30}).startLocation({50, 50});
            std::vector<host::PlayerSetup> players = {{"Us", BWAPI::Races::Protoss, 0}, {"Them", enemyRace, 1}};
            game = std::make_unique<host::HostGame>(b.build(), players, 5);
            startWorldModel(*game);
            // The hook captures `this` and reads `pending` at the time of the call, so a test can
            // edit the list between updates without installing anything again. It also ties the
            // hook to this object's address, so the world must stay where it was built.
            BuildingPlacement::pendingBuildings = [this] { return pending; };
            BuildingPlacement::initialize();
            main = Map::getMyMain();
        }
        ~PlacementWorld()
        {
            // Both hooks are globals that outlive the fixture. Without this, the next test would
            // call a lambda that refers to a destroyed world or to a loop variable that is gone.
            BuildingPlacement::pendingBuildings = [] { return std::vector<PendingBuilding>{}; };
            BuildingPlacement::isEnemyRushing = [] { return false; };
            stopWorldModel();
        }

        // Width 2 holds Pylon sites, 3 medium and 4 large ones. The result refers to the live
        // global list, so a later `update()` shows through it.
        const std::vector<BuildLocation> &sites(int neighbourhood, int width)
        {
            return BuildingPlacement::buildLocations[size_t(neighbourhood)][size_t(width)];
        }
        // Gives null when no site in the list has that tile. The pointer leads into the list
        // itself, so look the site up again after an `update()` instead of keeping it.
        const BuildLocation *find(int neighbourhood, int width, BWAPI::TilePosition tile)
        {
            for (const BuildLocation &site : sites(neighbourhood, width))
                if (site.location.tile == tile) return &site;
            return nullptr;
        }
        // A completed building of ours, seen by the game.
        host::HostUnit &build(BWAPI::UnitType type, BWAPI::TilePosition tile)
        {
            // Player 0 is us. This changes the game alone: `Units` learns of the building only
            // when a test calls `Units::update()`, so no block slot is taken here.
            host::HostUnit &unit = game->createBuilding(0, type, tile);
            game->refresh();
            return unit;
        }

        std::unique_ptr<host::HostGame> game;
        std::vector<PendingBuilding> pending;
        Base *main = nullptr;
    };

    // The defaults describe an ordinary site: powered now, 100 frames of travel, distance 200,
    // large or Pylon sized, with an exit and primary. A test row then spells out just the values
    // that should decide.
    BuildLocation site(BWAPI::TilePosition tile, int framesUntilPowered = 0, int builderFrames = 100, int distance = 200,
                       bool isMedium = false, bool hasExit = true, bool secondary = false)
    {
        return BuildLocation(BuildBlock::Slot{tile, secondary, hasExit}, builderFrames, framesUntilPowered, distance, isMedium);
    }

    // Keeps the order of the list, so comparing two results checks the order of the sites as well
    // as their tiles.
    std::vector<BWAPI::TilePosition> tilesOf(const std::vector<BuildLocation> &sites)
    {
        std::vector<BWAPI::TilePosition> tiles;
        for (const BuildLocation &s : sites) tiles.push_back(s.location.tile);
        return tiles;
    }

    std::vector<BWAPI::TilePosition> tilesOf(const std::vector<BuildBlock::Slot> &slots)
    {
        std::vector<BWAPI::TilePosition> tiles;
        for (const BuildBlock::Slot &s : slots) tiles.push_back(s.tile);
        return tiles;
    }
}

// Each row pits two sites against each other where one rule should decide. The expected winner is
// often worse by later rules, so a rule applied in the wrong order makes the row fail.
TEST(CompareBuildLocationsTest, RulesInOrder)
{
    enum class Special { None, StartPylon, CannonPylon, MainGeyser };
    struct Row
    {
        const char *name;
        BWAPI::Race enemy;
        bool threat;
        Special firstSpecial;
        // For a row with a special tile, the tile written here is a placeholder that `placed`
        // replaces once the world exists.
        BuildLocation first;    // expected first
        BuildLocation second;
        Special secondSpecial = Special::None;
    };
    const BWAPI::TilePosition p{10, 10}, q{12, 10};
    // In "powered sooner", 0 frames beat 50 although p has travel 900 and distance 900 against 100
    // and 200. In "travel counts twice", q costs 2 * 10 + 100 = 120 and p costs 2 * 0 + 130 = 130,
    // so q leads. In "unreachable last", distance -1 means no path; taken as a plain number it
    // would win against 5000. In "tile x, then y", x 10 beats x 11 even though its y is the larger
    // one.
    const Row rows[] = {
        {"start power pylon beats everything", BWAPI::Races::Terran, false, Special::StartPylon, site(p, 300, 900, 900, false, true, true), site(q)},
        {"cannon block pylon against Protoss", BWAPI::Races::Protoss, false, Special::CannonPylon, site(p, 300, 900, 900), site(q)},
        {"cannon block pylon ignored against Terran", BWAPI::Races::Terran, false, Special::None, site(q), site(p, 300, 900, 900), Special::CannonPylon},
        {"cannon block pylon ignored under threat", BWAPI::Races::Protoss, true, Special::None, site(q), site(p, 300, 900, 900), Special::CannonPylon},
        {"main geyser tile", BWAPI::Races::Terran, false, Special::MainGeyser, site(p, 300, 900, 900), site(q)},
        {"powered sooner", BWAPI::Races::Terran, false, Special::None, site(p, 0, 900, 900), site(q, 50)},
        {"power in sight beats none", BWAPI::Races::Terran, false, Special::None, site(p, 5000, 900, 900), site(q, -1)},
        {"boxed in first", BWAPI::Races::Terran, false, Special::None, site(p, 0, 900, 900, true, false), site(q, 0, 0, 0, true)},
        {"primary before secondary", BWAPI::Races::Terran, false, Special::None, site(p, 0, 900, 900), site(q, 0, 0, 0, false, true, true)},
        {"pylon site near the target", BWAPI::Races::Terran, false, Special::None, site(q, 0, 100, 100), site(p, 0, 100, 300)},
        {"medium site far from the target", BWAPI::Races::Terran, false, Special::None, site(q, 0, 100, 300, true), site(p, 0, 100, 100, true)},
        {"under threat far from the target", BWAPI::Races::Terran, true, Special::None, site(q, 0, 100, 300), site(p, 0, 100, 100)},
        {"travel counts twice", BWAPI::Races::Terran, false, Special::None, site(q, 0, 10, 100), site(p, 0, 0, 130)},
        {"unreachable last", BWAPI::Races::Terran, false, Special::None, site(q, 0, 100, 5000), site(p, 0, 0, -1)},
        {"tile x, then y", BWAPI::Races::Terran, false, Special::None, site({10, 12}), site({11, 10})},
        {"tile y on equal x", BWAPI::Races::Terran, false, Special::None, site({10, 10}), site({10, 12})},
    };
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new world for each row, since the enemy race is fixed when the game is created and two
        // of the rules depend on it.
        PlacementWorld world(row.enemy);
        // `placed` reads the start block and the first geyser, so a map that lacks either has to
        // stop the test here.
        ASSERT_NE(BuildingPlacement::startBlock, nullptr);
        ASSERT_FALSE(world.main->geysers.empty());
        // Placed at the same tile that `placed` gives to a `CannonPylon` site. It is set for all
        // rows, so the Terran and threat rows show that the rule is switched off and not merely
        // missing its block.
        BuildingPlacement::mainChokeCannonBlock = std::make_shared<Block4x4>(BWAPI::TilePosition{40, 40}, BWAPI::TilePosition{40, 40});
        // Written directly. No `update()` runs in this test, which would work the flag out again
        // from the rush hook and the enemy units.
        BuildingPlacement::mainUnderThreat = row.threat;

        // Takes the site by value and moves the copy to its special tile, leaving the table
        // untouched.
        auto placed = [&](BuildLocation s, Special special) {
            switch (special)
            {
                case Special::StartPylon: s.location.tile = BuildingPlacement::startBlock->powerPylon; break;
                case Special::CannonPylon: s.location.tile = {40, 40}; break;
                case Special::MainGeyser: s.location.tile = world.main->geysers[0]->tile; break;
                case Special::None: break;
            }
            return s;
        };
        const BuildLocation first = placed(row.first, row.firstSpecial);
        const BuildLocation second = placed(row.second, row.secondSpecial);

        EXPECT_TRUE(BuildingPlacement::compareBuildLocations(first, second));
        // The swapped and the self comparison check that the order is strict. Standard sorting
        // needs that: a comparison that is true both ways, or true for equal sites, is undefined
        // behaviour there.
        EXPECT_FALSE(BuildingPlacement::compareBuildLocations(second, first));
        EXPECT_FALSE(BuildingPlacement::compareBuildLocations(first, first));
    }
}

TEST(FramesUntilPoweredTest, PowerNowOrTheEarliestPendingPylon)
{
    PlacementWorld world;
    const std::vector<PendingBuilding> pylons = {{Protoss_Pylon, {10, 10}, 300}, {Protoss_Pylon, {11, 10}, 200}};
    // Confirms first that both Pylons reach the Forge at (12, 10). The 200 below then comes from
    // choosing the smaller of 300 and 200, not from one Pylon being out of range.
    ASSERT_TRUE(UnitUtil::isInPowerField(10, 10, 12, 10, Protoss_Forge));
    ASSERT_TRUE(UnitUtil::isInPowerField(11, 10, 12, 10, Protoss_Forge));
    EXPECT_EQ(BuildingPlacement::framesUntilPowered(Protoss_Forge, 12, 10, pylons), 200);
    EXPECT_EQ(BuildingPlacement::framesUntilPowered(Protoss_Forge, 12, 10, {pylons[0]}), 300);
    // Neither pending Pylon reaches x 40, so there is no power in sight, which is reported as -1
    // and not as a large number.
    EXPECT_EQ(BuildingPlacement::framesUntilPowered(Protoss_Forge, 40, 10, pylons), -1);

    // A finished Pylon gives 0 at once, although the pending list passed in covers nothing near
    // this site.
    world.build(Protoss_Pylon, {40, 10});
    ASSERT_TRUE(UnitUtil::isInPowerField(40, 10, 42, 10, Protoss_Gateway));
    EXPECT_EQ(BuildingPlacement::framesUntilPowered(Protoss_Gateway, 42, 10, pylons), 0);
}

TEST(BuilderFramesTest, TravelOfOurWorkerOrNothingWhenUnreachable)
{
    // Tile columns 30 to 33 belong to neither room, so the right room cannot be reached on foot
    // from ours. Both bases stand in the left room. This map differs from the fixture's, so the
    // model is started and stopped by hand.
    host::MapBuilder b(64, 64);
    b.room(0, 0, 30, 64).room(34, 0, 30, 64).base({10, 30}, Side::Right, Side::Top).base({10, 50}, Side::Right, Side::Bottom);
    b.startLocation({10, 30}).startLocation({10, 50});
    std::vector<host::PlayerSetup> players = {{"Us", BWAPI::Races::Protoss, 0}, {"Them", BWAPI::Races::Terran, 1}};
    host::HostGame game(b.build(), players, 5);
    startWorldModel(game);
    // The origin is in pixels and the site in tiles: (320, 320) is tile (10, 10) at 32 pixels a
    // tile.
    const int near = BuildingPlacement::builderFrames(320, 320, 12, 10, Protoss_Pylon);
    const int far = BuildingPlacement::builderFrames(320, 320, 20, 40, Protoss_Pylon);
    EXPECT_GT(near, 0);
    EXPECT_GT(far, near);
    // Tile x 50 lies in the right room. An unreachable site yields 0 here, so 0 frames alone does
    // not prove that a site is close.
    EXPECT_EQ(BuildingPlacement::builderFrames(320, 320, 50, 10, Protoss_Pylon), 0);
    stopWorldModel();
}

TEST(BuildLocationsTest, UnpoweredSitesHideInThePowerPylonSite)
{
    PlacementWorld world;
    BuildingPlacement::update();
    EXPECT_FALSE(BuildingPlacement::dirty);
    const auto &start = *BuildingPlacement::startBlock;

    for (Neighbourhood n : BuildingPlacement::neighbourhoods)
    {
        // No Pylon stands or is pending, so medium and large sites have no power in sight and are
        // left out of their own lists.
        EXPECT_TRUE(world.sites(int(n), 3).empty());
        EXPECT_TRUE(world.sites(int(n), 4).empty());
    }
    const auto &pylons = world.sites(mainBase, 2);
    ASSERT_FALSE(pylons.empty());
    // The comparison reads global state such as the start block and the threat flag, so this holds
    // only for the state the list was last sorted in.
    EXPECT_TRUE(std::is_sorted(pylons.begin(), pylons.end(), BuildingPlacement::compareBuildLocations));
    ASSERT_EQ(pylons.front().location.tile, start.powerPylon);
    const BuildLocation &powerSite = pylons.front();
    // The whole unpowered part of the block travels inside its power Pylon's site, in slot order,
    // so a caller can see what that Pylon would open up.
    EXPECT_EQ(tilesOf(powerSite.poweredMedium), tilesOf(start.mediums));
    EXPECT_EQ(tilesOf(powerSite.poweredLarge), tilesOf(start.larges));
    for (const BuildLocation &nested : powerSite.poweredMedium)
    {
        EXPECT_TRUE(nested.isMedium);
        // Nested sites count as powered, because they become usable only after the Pylon that
        // carries them.
        EXPECT_EQ(nested.framesUntilPowered, 0);
        EXPECT_GT(nested.builderFrames, 0);
    }
    for (const BuildLocation &nested : powerSite.poweredLarge) EXPECT_FALSE(nested.isMedium);
    // Only power pylon sites carry nested sites.
    for (size_t i = 1; i < pylons.size(); ++i)
    {
        const bool powerPylon = std::any_of(BuildingPlacement::blocks.begin(), BuildingPlacement::blocks.end(),
                                            [&](const auto &block) { return block->powerPylon == pylons[i].location.tile; });
        if (!powerPylon)
        {
            EXPECT_TRUE(pylons[i].poweredMedium.empty() && pylons[i].poweredLarge.empty());
        }
    }

    // Once the power pylon's site is taken, the block's unpowered sites are offered nowhere.
    BuildingPlacement::onBuildingQueued({Protoss_Pylon, start.powerPylon});
    // The queued Pylon covers a slot of the start block, which puts the lists out of date until
    // the next `update()`.
    EXPECT_TRUE(BuildingPlacement::dirty);
    BuildingPlacement::update();
    EXPECT_EQ(world.find(mainBase, 2, start.powerPylon), nullptr);
    for (const BuildLocation &s : world.sites(mainBase, 2))
        for (const BuildLocation &nested : s.poweredMedium) EXPECT_NE(nested.location.tile, start.mediums.front().tile);
    // `world.pending` was left empty, so the taken Pylon is not seen as coming power and the
    // medium sites do not move into their own list.
    EXPECT_TRUE(world.sites(mainBase, 3).empty());
}

TEST(BuildLocationsTest, PendingPylonPowersSitesAsItProgresses)
{
    PlacementWorld world;
    const auto &start = *BuildingPlacement::startBlock;
    world.pending = {{Protoss_Pylon, start.powerPylon, 300}};
    BuildingPlacement::update();

    // The field need not cover all medium slots of the block, so only those it does reach are
    // followed through the test.
    std::vector<BWAPI::TilePosition> covered;
    for (const BuildBlock::Slot &slot : start.mediums)
        if (UnitUtil::isInPowerField(start.powerPylon.x, start.powerPylon.y, slot.tile.x, slot.tile.y, Protoss_Forge))
            covered.push_back(slot.tile);
    // With nothing covered the loops below would check nothing and pass.
    ASSERT_FALSE(covered.empty());
    for (BWAPI::TilePosition tile : covered)
    {
        const BuildLocation *s = world.find(mainBase, 3, tile);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->framesUntilPowered, 300);
        EXPECT_TRUE(s->isMedium);
    }

    // Between recomputations only the frames move.
    world.pending[0].framesUntilComplete = 250;
    BuildingPlacement::update();
    for (BWAPI::TilePosition tile : covered) EXPECT_EQ(world.find(mainBase, 3, tile)->framesUntilPowered, 250);

    // The Pylon completes: the game reports power.
    world.pending.clear();
    world.build(Protoss_Pylon, start.powerPylon);
    BuildingPlacement::update();
    for (BWAPI::TilePosition tile : covered) EXPECT_EQ(world.find(mainBase, 3, tile)->framesUntilPowered, 0);
}

TEST(BuildLocationsTest, SiteWhoseAwaitedPylonVanishedSortsLast)
{
    PlacementWorld world;
    const auto &start = *BuildingPlacement::startBlock;
    std::shared_ptr<BuildBlock> other;
    // Looks for a second block in the main with medium slots, so that two groups of sites wait for
    // two different Pylons.
    for (const auto &block : BuildingPlacement::blocks)
        if (block != BuildingPlacement::startBlock && !block->mediums.empty() &&
            BuildingPlacement::isInNeighbourhood({block->x, block->y}, Neighbourhood::MainBase))
        {
            other = block;
            break;
        }
    ASSERT_NE(other, nullptr);
    world.pending = {{Protoss_Pylon, start.powerPylon, 300}, {Protoss_Pylon, other->powerPylon, 400}};
    BuildingPlacement::update();

    // The first Pylon is gone without any block changing.
    world.pending.pop_back();
    world.pending[0] = {Protoss_Pylon, other->powerPylon, 350};
    BuildingPlacement::update();
    const auto &mediums = world.sites(mainBase, 3);
    ASSERT_FALSE(mediums.empty());
    EXPECT_TRUE(std::is_sorted(mediums.begin(), mediums.end(), BuildingPlacement::compareBuildLocations));
    // Once a site with -1 appears, no later one may have power in sight. A plain numeric order
    // would put -1 in front of 350.
    bool seenUnpowered = false;
    for (const BuildLocation &s : mediums)
    {
        if (s.framesUntilPowered == -1) seenUnpowered = true;
        else EXPECT_FALSE(seenUnpowered) << "a site with power in sight after one without";
    }
    EXPECT_TRUE(seenUnpowered);
    EXPECT_EQ(mediums.front().framesUntilPowered, 350);
}

TEST(BuildLocationsTest, LargeSitesInTheMainKeepAwayFromItsTarget)
{
    PlacementWorld world;
    const auto &start = *BuildingPlacement::startBlock;
    // Without a Pylon on the way the large list would be empty and the loop would check nothing.
    world.pending = {{Protoss_Pylon, start.powerPylon, 100}};
    BuildingPlacement::update();

    int near = 0;
    for (const BuildLocation &inMain : world.sites(mainBase, 4))
    {
        // The list for all our bases holds the plain distance for the same tile, which gives the
        // value before the main's adjustment.
        const BuildLocation *anywhere = world.find(allMyBases, 4, inMain.location.tile);
        ASSERT_NE(anywhere, nullptr);
        const int raw = anywhere->distance;
        if (raw < 320) ++near;
        // Distances under 320 are mirrored around 320: 100 becomes 540 and 319 becomes 321, while
        // 320 and more stay. The closest sites thus rank as if they were far away.
        EXPECT_EQ(inMain.distance, raw < 320 ? 640 - raw : raw);
    }
    // Makes sure that at least one site took the mirrored branch.
    EXPECT_GT(near, 0);
    // Medium sites measure the plain distance everywhere.
    for (const BuildLocation &inMain : world.sites(mainBase, 3))
        EXPECT_EQ(inMain.distance, world.find(allMyBases, 3, inMain.location.tile)->distance);
}

TEST(BuildLocationsTest, ThreatToTheMainReordersAtTheSameUpdate)
{
    struct Case
    {
        const char *name;
        bool rushing;
        bool enemyAtMain;
    };
    // Each trigger is tried alone, so either of them must be enough to raise the threat.
    const Case cases[] = {{"enemy rushing", true, false}, {"enemy units at our main", false, true}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        PlacementWorld world;
        BuildingPlacement::update();
        ASSERT_FALSE(BuildingPlacement::mainUnderThreat);

        BuildingPlacement::isEnemyRushing = [&] { return c.rushing; };
        if (c.enemyAtMain)
        {
            host::HostUnit &zealot = world.game->createUnit(1, Protoss_Zealot, world.main->centre);
            world.game->refresh();
            // Entered into the registry by hand, so the case does not depend on `Units::update()`
            // assigning the Zealot to our main.
            Units::basesAndEnemyUnits[world.main].insert(std::make_shared<UnitImpl>(world.game->unitView(0, zealot)));
        }
        BuildingPlacement::update();
        EXPECT_TRUE(BuildingPlacement::mainUnderThreat);
        // The new order is in place when `update()` returns, with no second call needed.
        EXPECT_FALSE(BuildingPlacement::dirty);
        const auto &pylons = world.sites(mainBase, 2);
        ASSERT_GT(pylons.size(), 2u);
        EXPECT_TRUE(std::is_sorted(pylons.begin(), pylons.end(), BuildingPlacement::compareBuildLocations));
        // Under threat a Pylon prefers the back of the base: the second site is no nearer than the last.
        EXPECT_GE(pylons[1].distance - 2 * pylons[1].builderFrames, pylons.back().distance - 2 * pylons.back().builderFrames);

        // Both sources are cleared before the update, since either one would keep the main under
        // threat.
        BuildingPlacement::isEnemyRushing = [] { return false; };
        Units::basesAndEnemyUnits.clear();
        BuildingPlacement::update();
        EXPECT_FALSE(BuildingPlacement::mainUnderThreat);
    }
}

TEST(BuildLocationsTest, QueuedAndCancelledBuildingsTakeAndGiveBackSites)
{
    PlacementWorld world;
    BuildingPlacement::update();
    const auto &start = *BuildingPlacement::startBlock;
    // Two separate Pylon slots are needed: one to be cancelled and one that stays queued.
    ASSERT_GE(start.pylons.size(), 2u);
    const PendingBuilding first{Protoss_Pylon, start.pylons[0].tile};
    const PendingBuilding second{Protoss_Pylon, start.pylons[1].tile};

    // A footprint away from every block changes nothing.
    BuildingPlacement::onBuildingQueued({Protoss_Pylon, world.main->depotTile});
    EXPECT_FALSE(BuildingPlacement::dirty);

    world.pending = {first, second};
    BuildingPlacement::onBuildingQueued(first);
    BuildingPlacement::onBuildingQueued(second);
    BuildingPlacement::update();
    EXPECT_EQ(world.find(mainBase, 2, first.tile), nullptr);
    EXPECT_EQ(world.find(mainBase, 2, second.tile), nullptr);

    // The builder reports the drop while the building is still in its pending list; the other
    // queued Pylon, not started yet, keeps its site.
    BuildingPlacement::onBuildingCancelled(first);
    EXPECT_TRUE(BuildingPlacement::dirty);
    world.pending = {second};
    BuildingPlacement::update();
    EXPECT_NE(world.find(mainBase, 2, first.tile), nullptr);
    EXPECT_EQ(world.find(mainBase, 2, second.tile), nullptr);
}

TEST(GeyserLocationsTest, FreeGeysersOfOurBasesWithADepotSoonDone)
{
    struct Case
    {
        const char *name;
        bool completed;
        int completesIn;   // frames from now; -1 no estimate
        bool refinery;
        bool pendingOnGeyser;
        bool offered;
    };
    // The two middle rows pin the limit: at frame 100, a depot due at frame 771 counts and one due
    // at 772 does not.
    const Case cases[] = {
        {"completed depot", true, -1, false, false, true},
        {"depot completes within the window", false, 671, false, false, true},
        {"depot completes too late", false, 672, false, false, false},
        {"depot without an estimate", false, -1, false, false, false},
        {"geyser with a refinery", true, -1, true, false, false},
        {"pending building on the geyser", true, -1, false, true, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        PlacementWorld world;
        currentFrame = 100;
        host::HostUnit &nexus = world.build(Protoss_Nexus, world.main->depotTile);
        auto depot = std::make_shared<MyUnitImpl>(world.game->unitView(0, nexus));
        depot->completed = c.completed;
        // Keeps -1 as it is. Added to the current frame it would become 99, a time already past
        // instead of no estimate.
        depot->estimatedCompletionFrame = c.completesIn < 0 ? -1 : currentFrame + c.completesIn;
        world.main->depot = depot;
        ASSERT_EQ(world.main->owner, world.game->view(0)->self());
        ASSERT_EQ(world.main->geysers.size(), 1u);
        const BWAPI::TilePosition geyser = world.main->geysers[0]->tile;
        // What counts is that the geyser has some refinery set, so the unit already at hand is
        // used.
        if (c.refinery) world.main->geysers[0]->refinery = depot;
        if (c.pendingOnGeyser) world.pending = {{Protoss_Assimilator, geyser}};

        BuildingPlacement::update();
        if (!c.offered)
        {
            EXPECT_TRUE(BuildingPlacement::geyserLocations.empty());
            continue;
        }
        ASSERT_EQ(BuildingPlacement::geyserLocations.size(), 1u);
        const BuildLocation &s = BuildingPlacement::geyserLocations[0];
        EXPECT_EQ(s.location.tile, geyser);
        EXPECT_FALSE(s.location.secondary);
        EXPECT_TRUE(s.location.hasExit);
        // A geyser site carries neutral values: no travel, no wait for power and no distance.
        // These zeros are not measurements.
        EXPECT_EQ(s.builderFrames, 0);
        EXPECT_EQ(s.framesUntilPowered, 0);
        EXPECT_EQ(s.distance, 0);
        EXPECT_FALSE(s.isMedium);
        EXPECT_TRUE(s.poweredMedium.empty() && s.poweredLarge.empty());
        world.main->geysers[0]->refinery.reset();
        world.main->depot.reset();
    }
}

TEST(HiddenBaseTest, FirstSightingMakesTheListsOutOfDate)
{
    PlacementWorld world(BWAPI::Races::Terran, true);
    EXPECT_FALSE(BuildingPlacement::neighbourhoodAreas.contains(Neighbourhood::HiddenBase));
    // Their main is known, so the third base can be the hidden one.
    PlayerBases &theirs = Map::getPlayerBases(world.game->view(0)->enemy());
    for (Base *base : Map::bases)
        if (base->depotTile == BWAPI::TilePosition(50, 50)) theirs.main = base;
    // Until a hidden base is known, its neighbourhood accepts any valid tile, even this map
    // corner.
    EXPECT_TRUE(BuildingPlacement::isInNeighbourhood({0, 0}, Neighbourhood::HiddenBase));
    Base *hidden = Map::getHiddenBase();
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->depotTile, BWAPI::TilePosition(6, 52));
    // `initialize()` leaves the flag raised. Lowering it here means the newly known hidden base is
    // what must make `update()` rebuild the lists, as the non-empty list at the end confirms.
    BuildingPlacement::dirty = false;
    BuildingPlacement::update();
    EXPECT_EQ(BuildingPlacement::hiddenBase, hidden);
    EXPECT_FALSE(BuildingPlacement::dirty);
    ASSERT_TRUE(BuildingPlacement::neighbourhoodAreas.contains(Neighbourhood::HiddenBase));
    EXPECT_TRUE(BuildingPlacement::neighbourhoodAreas.at(Neighbourhood::HiddenBase).contains(hidden->area));
    EXPECT_EQ(BuildingPlacement::builderOrigins.at(hidden->area), hidden->mineralLinePoint);
    EXPECT_FALSE(world.sites(int(Neighbourhood::HiddenBase), 2).empty());
}

TEST(BuildLocationsTest, BuildingsTheRegistrySeesTakeAndGiveBackBlockSlots)
{
    PlacementWorld world;
    BuildingPlacement::update();
    const auto &start = *BuildingPlacement::startBlock;
    ASSERT_FALSE(start.larges.empty());
    // A copy, because the slot it comes from is removed from the block when the Gateway takes it.
    const BWAPI::TilePosition tile = start.larges.front().tile;

    host::HostUnit &gateway = world.build(Protoss_Gateway, tile);
    currentFrame = 1;
    // The registry finds the new building and passes it on to placement, with no call to
    // `onBuildingQueued`.
    Units::update();
    EXPECT_TRUE(BuildingPlacement::dirty);
    EXPECT_TRUE(std::none_of(start.larges.begin(), start.larges.end(), [&](const auto &slot) { return slot.tile == tile; }));

    // Lowers the flag again, so that the next check on it reflects the destruction and not the
    // construction.
    BuildingPlacement::update();
    // Fetched while the Gateway is alive, because the destroy handlers below need its handle after
    // it has been killed.
    const BWAPI::Unit view = world.game->unitView(0, gateway);
    world.game->killUnit(gateway);
    world.game->refresh();
    Map::onUnitDestroy(view);
    Units::onUnitDestroy(view);
    EXPECT_TRUE(BuildingPlacement::dirty);
    EXPECT_TRUE(std::any_of(start.larges.begin(), start.larges.end(), [&](const auto &slot) { return slot.tile == tile; }));
}
