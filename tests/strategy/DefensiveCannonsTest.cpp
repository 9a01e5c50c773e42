// The engines' defensive cannons: which planned spots get a Pylon and a cannon, when they may start,
// under which key, and when the natural's forge wall counts as ready.
#include "../plays/DefensePlayTest.h"

#include "economy/Building.h"
#include "placement/BuildingPlacement.h"
#include "shell/FrameCounter.h"
#include "strategy/StrategyEngine.h"

#include <algorithm>

using namespace BWAPI;

namespace
{
    // A stand-in for the block that holds the main-choke cannon; only its power Pylon matters here.
    class ChokeBlock : public BuildBlock
    {
    public:
        // The one Pylon tile is passed as both coordinate pairs of the base class, so a test
        // controls the block's power position by a single argument. The overrides below only
        // satisfy the interface.
        ChokeBlock(TilePosition pylon) : BuildBlock(pylon.x, pylon.y, pylon.x, pylon.y) {}
        int width() const override { return 4; }
        int height() const override { return 2; }
        std::shared_ptr<BuildBlock> tryCreateAt(int32_t, int32_t, TileStateGrid &) const override { return nullptr; }
        void layout() override {}
    };

    // One production goal flattened out of its nested variants, so that tests can compare plain
    // fields. The key is the one the goal was filed under in the goals container, not a field of
    // the goal itself.
    struct Made
    {
        int key;
        UnitType type;
        TilePosition tile;
        int startFrame;
        int builderFrames;
        int framesUntilPowered;
    };

    class DefensiveCannons : public DefensePlayTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture must run first: the lookups of both bases and the loop over the
            // game's units below need the game it sets up.
            DefensePlayTest::SetUp();
            main = ourMain();
            natural = baseAt(naturalTile);
            // Our main with its Nexus as the registry would know it.
            for (const auto &unit : game->units())
                if (unit.type == UnitTypes::Protoss_Nexus && unit.owner == 0)
                {
                    // The record goes into the unit registry, the fixture's own list and the
                    // base's ownership, so code reaching the Nexus by any of these routes finds
                    // the same object.
                    auto nexus = std::make_shared<MyUnitImpl>(game->unitView(0, unit));
                    nexus->initialize();
                    Units::myUnits.push_back(nexus);
                    records.push_back(nexus);
                    Map::setBaseOwner(main, BroodwarPtr->self(), nexus);
                }
            const TilePosition d = main->depotTile;
            // Spots are offsets from the depot tile, so they follow the main wherever the map puts
            // it. Their order matters: the tests expect the engine to use them from the front of
            // the list.
            mainPylon = TilePosition(d.x + 5, d.y + 4);
            mainSpots = {TilePosition(d.x + 5, d.y + 6), TilePosition(d.x + 7, d.y + 4), TilePosition(d.x + 7, d.y + 6),
                         TilePosition(d.x + 3, d.y + 6)};
            BuildingPlacement::staticDefenseLocations[main] = {mainPylon, mainSpots};
            naturalPylon = TilePosition(naturalTile.x + 5, naturalTile.y);
            BuildingPlacement::staticDefenseLocations[natural] = {
                naturalPylon, {TilePosition(naturalTile.x + 5, naturalTile.y + 2), TilePosition(naturalTile.x + 7, naturalTile.y)}};
            // The choke spot is static state shared by all tests, so it is cleared both before and
            // after each one. Tests that want a choke cannon set it through chokeSpot.
            noChokeSpot();
        }
        void TearDown() override
        {
            noChokeSpot();
            Units::enemyUnitsByType.clear();
            DefensePlayTest::TearDown();
        }
        void noChokeSpot()
        {
            BuildingPlacement::mainChokeCannon = TilePositions::Invalid;
            BuildingPlacement::mainChokeCannonBlock = nullptr;
        }
        void chokeSpot(TilePosition pylon, TilePosition cannon)
        {
            BuildingPlacement::mainChokeCannon = cannon;
            BuildingPlacement::mainChokeCannonBlock = std::make_shared<ChokeBlock>(pylon);
        }
        void takeNatural(bool finished)
        {
            // Units are placed by their centre in pixels. A Nexus covers 4x3 tiles of 32 pixels,
            // so its centre lies 64 right of and 48 below the corner of its top-left tile.
            const auto nexus = mine(UnitTypes::Protoss_Nexus, Position(naturalTile.x * 32 + 64, naturalTile.y * 32 + 48));
            nexus->completed = finished;
            Map::setBaseOwner(natural, BroodwarPtr->self(), nexus);
        }
        std::shared_ptr<MyUnitImpl> building(UnitType type, TilePosition tile)
        {
            // Half a tile is 16 pixels, so this turns a top-left tile into the building's centre.
            // A 2x2 Pylon at tile (18, 9) gets 18 * 32 + 32 = 608 and 9 * 32 + 32 = 320.
            return mine(type, Position(tile.x * 32 + type.tileWidth() * 16, tile.y * 32 + type.tileHeight() * 16));
        }
        // Runs the engine on an empty goal container and flattens the result, checking on the way
        // what holds for every goal: label, a count of one, one producer and no preset builder.
        // Tests therefore assert only what differs between goals.
        std::vector<Made> request(bool atMainChoke, int frame, int count)
        {
            PrioritizedProductionGoals goals;
            StrategyEngine::defensiveCannons(goals, atMainChoke, frame, count);
            std::vector<Made> made;
            for (const auto &[key, list] : goals)
                for (const auto &g : list)
                {
                    // A goal or location of another kind makes std::get throw, which fails the
                    // test instead of skipping the entry.
                    const auto &goal = std::get<UnitProductionGoal>(g);
                    EXPECT_EQ(goal.label, "SE-defcan");
                    EXPECT_EQ(goal.count, 1);
                    EXPECT_EQ(goal.producerLimit, 1);
                    EXPECT_EQ(goal.builder, nullptr);
                    const auto &site = std::get<BuildLocation>(goal.location);
                    made.push_back({key, goal.type, site.location.tile, goal.startFrame, site.builderFrames, site.framesUntilPowered});
                }
            return made;
        }
        // Keeps the order of the requests, so comparing the result with a vector checks the order
        // of the spots as well as their choice.
        static std::vector<TilePosition> tilesOf(const std::vector<Made> &made, UnitType type)
        {
            std::vector<TilePosition> tiles;
            for (const Made &m : made)
                if (m.type == type) tiles.push_back(m.tile);
            return tiles;
        }

        Base *main = nullptr;
        Base *natural = nullptr;
        TilePosition mainPylon, naturalPylon;
        std::vector<TilePosition> mainSpots;
    };
}

TEST_F(DefensiveCannons, NoGoalForANegativeFrame) { EXPECT_TRUE(request(true, -1, 3).empty()); }

TEST_F(DefensiveCannons, TheFirstSpotsOfTheMainGetAPylonAndCannons)
{
    currentFrame = 100;
    const auto made = request(false, 2000, 2);
    ASSERT_EQ(made.size(), 3u);
    // One Pylon goal for the two cannons it powers.
    EXPECT_EQ(tilesOf(made, UnitTypes::Protoss_Pylon), std::vector<TilePosition>{mainPylon});
    EXPECT_EQ(tilesOf(made, UnitTypes::Protoss_Photon_Cannon), (std::vector<TilePosition>{mainSpots[0], mainSpots[1]}));
    for (const Made &m : made)
    {
        EXPECT_EQ(m.key, 80);
        const bool pylon = m.type == UnitTypes::Protoss_Pylon;
        // The Pylon is started ahead of the cannon it powers: for a request at 2000 it starts at
        // 1479 and the cannon at 2000.
        EXPECT_EQ(m.startFrame, pylon ? 2000 - 521 : 2000);
        EXPECT_EQ(m.framesUntilPowered, pylon ? 0 : 761);
        EXPECT_EQ(m.builderFrames, BuildingPlacement::builderFrames(main->centre.x, main->centre.y, m.tile.x, m.tile.y, m.type));
    }
    // Early requests start their Pylon at once.
    const auto early = request(false, 300, 1);
    // Must be an ASSERT, since the next lines index the first element. Here 300 - 521 would be
    // -221, and the start is expected to be clamped to 0.
    ASSERT_FALSE(early.empty());
    EXPECT_EQ(early[0].type, UnitTypes::Protoss_Pylon);
    EXPECT_EQ(early[0].startFrame, 0);
}

TEST_F(DefensiveCannons, ABuiltSpotUsesUpOneOfTheCount)
{
    building(UnitTypes::Protoss_Photon_Cannon, mainSpots[0]);
    const auto made = request(false, 2000, 2);
    // With a count of 2 and the first spot built, only the second spot is requested. The third is
    // not pulled in to make up two new cannons.
    EXPECT_EQ(tilesOf(made, UnitTypes::Protoss_Photon_Cannon), std::vector<TilePosition>{mainSpots[1]});
}

TEST_F(DefensiveCannons, AnUnfinishedPylonTimesTheCannonAndGetsNoGoal)
{
    const auto pylon = building(UnitTypes::Protoss_Pylon, mainPylon);
    pylon->completed = false;
    // Completion lies after the requested frame 2000, so the cannon's start has to move to 3000,
    // when it can first be powered.
    pylon->estimatedCompletionFrame = 3000;
    const auto made = request(false, 2000, 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, UnitTypes::Protoss_Photon_Cannon);
    EXPECT_EQ(made[0].startFrame, 3000);
    EXPECT_EQ(made[0].framesUntilPowered, 3000 - currentFrame);
}

TEST_F(DefensiveCannons, AnyPendingBuildingOnTheSpotBlocksIt)
{
    auto pending = std::make_shared<Building>();
    // An Assimilator is used because the type does not matter: whatever is pending on the tile
    // blocks it. The count of 1 is not passed on to the second spot, while the Pylon is still
    // requested.
    pending->type = UnitTypes::Protoss_Assimilator;
    pending->tile = mainSpots[0];
    Builder::pendingBuildings.push_back(pending);
    const auto made = request(false, 2000, 1);
    EXPECT_EQ(tilesOf(made, UnitTypes::Protoss_Pylon), std::vector<TilePosition>{mainPylon});
    EXPECT_TRUE(tilesOf(made, UnitTypes::Protoss_Photon_Cannon).empty());
}

TEST_F(DefensiveCannons, TheMainChokeSpotIsServedUntilItsPylonSlotIsTaken)
{
    // No spot at the choke: the main's first spot stands in for it.
    auto made = request(true, 2000, 0);
    // Even with a count of 0 the choke request yields one cannon, placed at the main's first spot.
    EXPECT_EQ(tilesOf(made, UnitTypes::Protoss_Photon_Cannon), std::vector<TilePosition>{mainSpots[0]});

    const TilePosition chokePylon(18, 9), chokeCannon(20, 9);
    chokeSpot(chokePylon, chokeCannon);
    made = request(true, 2000, 1);
    // The choke's goals are expected ahead of the main's, and the count of 1 applies to the main
    // in addition to the choke cannon.
    EXPECT_EQ(tilesOf(made, UnitTypes::Protoss_Pylon), (std::vector<TilePosition>{chokePylon, mainPylon}));
    EXPECT_EQ(tilesOf(made, UnitTypes::Protoss_Photon_Cannon), (std::vector<TilePosition>{chokeCannon, mainSpots[0]}));
    made = request(true, 2000, 0);
    EXPECT_EQ(tilesOf(made, UnitTypes::Protoss_Photon_Cannon), std::vector<TilePosition>{chokeCannon}) << "count 0 serves the choke alone";

    // The choke's Pylon is started: no more choke goals, the main is still served.
    building(UnitTypes::Protoss_Pylon, chokePylon)->completed = false;
    made = request(true, 2000, 1);
    EXPECT_EQ(tilesOf(made, UnitTypes::Protoss_Photon_Cannon), std::vector<TilePosition>{mainSpots[0]});

    // Enemy static defence covering the choke spot keeps it out too.
    noChokeSpot();
    // A new spot is needed because the Pylon built above still occupies the old one and would keep
    // it out by itself, hiding the effect of the enemy cannon.
    const TilePosition coveredCannon(20, 14);
    chokeSpot(TilePosition(18, 14), coveredCannon);
    // The enemy cannon's centre is at (736, 480), 64 pixels right of our planned cannon's centre
    // at (672, 480), so the two would stand side by side.
    theirs(UnitTypes::Protoss_Photon_Cannon, Position(coveredCannon.x * 32 + 96, coveredCannon.y * 32 + 32));
    made = request(true, 2000, 1);
    EXPECT_EQ(tilesOf(made, UnitTypes::Protoss_Photon_Cannon), std::vector<TilePosition>{mainSpots[0]});
}

TEST_F(DefensiveCannons, TheNaturalGetsTwoSpotsOnceItsNexusIsDone)
{
    EXPECT_EQ(request(false, 2000, 1).size(), 2u) << "natural not taken";
    takeNatural(false);
    EXPECT_EQ(request(false, 2000, 1).size(), 2u) << "its Nexus unfinished";
    natural->depot->completed = true;
    const auto made = request(false, 2000, 1);
    // Two goals for the main, a Pylon and one cannon, plus a Pylon and both cannons for the
    // natural, although the count is 1.
    EXPECT_EQ(made.size(), 5u);
    EXPECT_EQ(tilesOf(made, UnitTypes::Protoss_Pylon), (std::vector<TilePosition>{mainPylon, naturalPylon}));
    for (const Made &m : made)
    {
        if (m.tile != naturalPylon) continue;
        // The builder's travel is measured from the natural's own centre, not from the main's.
        EXPECT_EQ(m.builderFrames, BuildingPlacement::builderFrames(natural->centre.x, natural->centre.y, m.tile.x, m.tile.y, m.type));
    }
}

TEST_F(DefensiveCannons, CloakedEnemiesMakeThemUrgent)
{
    for (UnitType cloaked : {UnitTypes::Protoss_Dark_Templar, UnitTypes::Zerg_Lurker, UnitTypes::Zerg_Lurker_Egg})
    {
        // Cleared on each pass so that every type has to raise the urgency alone, without help
        // from the one before.
        Units::enemyUnitsByType.clear();
        Units::enemyUnitsByType[cloaked].insert(theirs(cloaked, Position(1700, 1700)));
        const auto made = request(false, 2000, 1);
        ASSERT_FALSE(made.empty());
        // The Pylon moves to key 10 along with the cannon; without cloaked enemies both are filed
        // under 80.
        for (const Made &m : made) EXPECT_EQ(m.key, 10) << cloaked;
    }
}

TEST_F(DefensiveCannons, TheForgeWallIsReadyWithItsPylonAndOneCannonDone)
{
    // This is a reference to the shared wall, so the assignments below change what the engine
    // reads. It is emptied again at the end to keep the layout out of later tests.
    WallLayout &wall = BuildingPlacement::getWall();
    wall = WallLayout{};
    EXPECT_FALSE(StrategyEngine::isForgeWallReady()) << "no wall";
    wall.forge = TilePosition(36, 14);
    wall.gateway = TilePosition(36, 18);
    wall.pylon = TilePosition(40, 16);
    wall.cannons = {TilePosition(42, 16), TilePosition(42, 18)};
    EXPECT_FALSE(StrategyEngine::isForgeWallReady());
    const auto pylon = building(UnitTypes::Protoss_Pylon, wall.pylon);
    // Building only the second planned cannon shows that any one of them is enough, not just the
    // first. No Forge or Gateway is ever built here, so readiness does not depend on them.
    const auto cannon = building(UnitTypes::Protoss_Photon_Cannon, wall.cannons[1]);
    cannon->completed = false;
    EXPECT_FALSE(StrategyEngine::isForgeWallReady()) << "the cannon is still warping in";
    cannon->completed = true;
    EXPECT_TRUE(StrategyEngine::isForgeWallReady());
    // Readiness is worked out from the current state and not remembered: losing the finished Pylon
    // takes it away again, even with the cannon done.
    pylon->completed = false;
    EXPECT_FALSE(StrategyEngine::isForgeWallReady());
    wall = WallLayout{};
}
