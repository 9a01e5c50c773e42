#include "MapTestSupport.h"

#include "map/Map.h"
#include "map/overrides/Overrides.h"
#include "map/overrides/Plasma.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>
#include <BWEM/Map.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <typeinfo>

namespace
{
    struct Selection
    {
        const char *hash;
        const std::type_info &type;
    };
    const Selection selections[] = {
        {"83320e505f35c65324e93510ce2eafbaa71c9aa1", typeid(Fortress)},
        {"8000dc6116e405ab878c14bb0f0cde8efa4d640c", typeid(Alchemist)},
        {"9e5770c62b523042e8af590c8dc267e6c12637fc", typeid(Alchemist)},
        {"63a94b3a878c912f2fa5e31700491a60ac3f29d9", typeid(Outsider)},
        {"99324782b01af58f6b25aea13e2d62aa83564de0", typeid(Outsider)},
        {"4e24f217d2fe4dbfa6799bc57f74d8dc939d425b", typeid(Destination)},
        {"e39c1c81740a97a733d227e238bd11df734eaf96", typeid(Destination)},
        {"0a41f144c6134a2204f3d47d57cf2afcd8430841", typeid(MatchPoint)},
        {"7e14d53b944b1365973f2d8768c75358c6b28a8f", typeid(MatchPoint)},
        {"442e456721c94fd085ecd10230542960d57928d9", typeid(Arcadia)},
        {"83cc5c3944a80915a68190d7b87714d8c0cf8a2f", typeid(Arcadia)},
        {"bde51d09a2ad733db9e5492354798045db2ced3e", typeid(Colosseum)},
        {"699c33ca1ff8f486d93b288371e57db49a0c403f", typeid(Colosseum)},
        {"97944269ea55365d13c310f46c9337f5e873dc6c", typeid(CrossingField)},
        {"a8fff0bad1956dba03e234744f2e12f7941a8f8a", typeid(CrossingField)},
        {"2acb8e8cc2ec9b0911a73f2f29dcce424862dddd", typeid(GodsGarden)},
        {"0d592ab56bd5c9230444e48177f150e58fce0a91", typeid(GodsGarden)},
        {"2f69eaa1a73bb743934d55e7ea12186fe340e656", typeid(JudgmentDay)},
        {"a19d3ed890c2919c81a9aff55732d3f602a3323e", typeid(JudgmentDay)},
        {"444b805a88f971c6b2c5f8d2a467de3c1fb2f001", typeid(Katrina)},
        {"625b16a3a6c861bc6c2f91b709329edb7e8e28aa", typeid(Katrina)},
        {"5386ec02cc3ee913acc55181896c287ae9d5b5c6", typeid(Roadkill)},
        {"2f55a45d8b9cb7ef86c2f688aeeb3c738406beb9", typeid(Roadkill)},
        {"dbd844012e678b23ca8ef21b3b62008589a554b5", typeid(NeoSylphid)},
        {"1be2d1d778131323d3a0e7dd2301285c5a9887c9", typeid(NeoSylphid)},
        {"6f5295624a7e3887470f3f2e14727b1411321a67", typeid(Plasma)},
        {"8b3e8ed9ce9620a606319ba6a593ed5c894e51df", typeid(Plasma)},
        // Unknown maps, and hashes in the wrong case, play by the general rules.
        {"0000000000000000000000000000000000000000", typeid(MapSpecificOverride)},
        {"4E24F217D2FE4DBFA6799BC57F74D8DC939D425B", typeid(MapSpecificOverride)},
    };
}

TEST(MapSpecificOverride, SelectedByHash)
{
    for (const Selection &s : selections)
    {
        const auto o = createMapSpecificOverride(s.hash);
        ASSERT_NE(o, nullptr);
        const auto &chosen = *o;
        EXPECT_EQ(typeid(chosen), s.type) << s.hash;
    }
}

TEST(MapSpecificOverride, GeneralBehaviour)
{
    const MapSpecificOverride general;
    EXPECT_FALSE(general.hasBackdoorNatural());
    EXPECT_FALSE(general.getWallLayout(8, 12).has_value());
    EXPECT_TRUE(general.canUseBwemPath(BWAPI::UnitTypes::Protoss_Probe));
    const auto workers = general.getInitialWorkerPositions(10, 20);
    EXPECT_EQ(workers[0], BWAPI::Position(336, 744));
    EXPECT_EQ(workers[3], BWAPI::Position(408, 744));
}

// What each table-driven override answers for its own tiles and for others.
TEST(MapSpecificOverride, TableAnswers)
{
    const Fortress fortress;
    EXPECT_FALSE(fortress.canUseBwemPath(BWAPI::UnitTypes::Protoss_Probe));
    EXPECT_TRUE(fortress.canUseBwemPath(BWAPI::UnitTypes::Protoss_Zealot));

    const MatchPoint matchPoint;
    const auto fixed = matchPoint.getWallLayout(100, 14);
    ASSERT_TRUE(fixed.has_value());
    EXPECT_EQ(fixed->forge, BWAPI::TilePosition(100, 51));
    EXPECT_EQ(fixed->naturalCannons.size(), 2u);
    EXPECT_FALSE(matchPoint.getWallLayout(10, 14).has_value());

    const Colosseum colosseum;
    EXPECT_EQ(colosseum.getWallLayout(116, 114)->pylon, BWAPI::TilePosition(106, 102));
    EXPECT_EQ(colosseum.getWallLayout(116, 114)->cannons.size(), 6u);
    EXPECT_EQ(colosseum.getWallLayout(50, 50)->forge, BWAPI::TilePositions::Invalid);
    EXPECT_TRUE(colosseum.hasBackdoorNatural());

    const Roadkill roadkill;
    EXPECT_EQ(roadkill.getInitialWorkerPositions(69, 6)[0], BWAPI::Position(2318, 184));
    EXPECT_EQ(roadkill.getInitialWorkerPositions(10, 6)[0], BWAPI::Position(336, 296));
    const NeoSylphid neo;
    EXPECT_EQ(neo.getInitialWorkerPositions(62, 6)[1], BWAPI::Position(2090, 184));
}

namespace
{
    // One row of a start-location fix table, and the wall that gives the map its choke there.
    struct StartLocationFixCase
    {
        const char *name;
        const char *hash;
        BWAPI::TilePosition main;
        BWAPI::Position natural;
        BWAPI::Position choke;
        bool verticalWall;
        bool alsoMainChoke;
    };
    const StartLocationFixCase startLocationFixCases[] = {
        {"Katrina", "444b805a88f971c6b2c5f8d2a467de3c1fb2f001", {56, 5}, {256, 224}, {2040, 312}, true, true},
        {"CrossingField", "97944269ea55365d13c310f46c9337f5e873dc6c", {7, 27}, {160, 192}, {224, 1560}, false, true},
        {"GodsGarden", "2acb8e8cc2ec9b0911a73f2f29dcce424862dddd", {7, 6}, {1376, 256}, {400, 792}, false, true},
        {"JudgmentDay", "2f69eaa1a73bb743934d55e7ea12186fe340e656", {7, 6}, {288, 1088}, {1208, 896}, true, false},
    };

    // An open 128 x 128 map split by a two-tile wall with a four-tile gap at the fix's choke, the
    // fixed main, a base at the fixed natural and a second start location far away.
    host::MapData startLocationFixMap(const StartLocationFixCase &c, std::initializer_list<BWAPI::TilePosition> extraBases = {})
    {
        host::MapBuilder b(128, 128);
        b.room(0, 0, 128, 128);
        const BWAPI::TilePosition gap(c.choke.x / 32, c.choke.y / 32);
        if (c.verticalWall)
            b.block(gap.x, 0, 2, gap.y - 2).block(gap.x, gap.y + 2, 2, 128 - gap.y - 2);
        else
            b.block(0, gap.y, gap.x - 2, 2).block(gap.x + 2, gap.y, 128 - gap.x - 2, 2);
        b.base(c.main, host::MapBuilder::Side::Bottom, host::MapBuilder::Side::Right);
        b.base({(c.natural.x - 64) / 32, (c.natural.y - 48) / 32}, host::MapBuilder::Side::Bottom, host::MapBuilder::Side::Right);
        b.base({100, 100}, host::MapBuilder::Side::Bottom, host::MapBuilder::Side::Right);
        for (const BWAPI::TilePosition &t : extraBases) b.base(t, host::MapBuilder::Side::Bottom, host::MapBuilder::Side::Right);
        b.startLocation(c.main).startLocation({100, 100});
        b.hash(c.hash);
        return b.build();
    }
}

// End to end through the map model's start-up: the listed start location takes the base at the
// fixed position as its natural and the choke at the fixed position as its natural choke (and as
// its main choke where the map says so).
TEST(MapSpecificOverride, StartLocationFixesApplied)
{
    for (const StartLocationFixCase &c : startLocationFixCases)
    {
        MapTest::GameFixture fixture(startLocationFixMap(c), 2, 0);
        fixture.initializeMap();
        ASSERT_EQ(createMapSpecificOverride(c.hash)->getWallLayout(0, 0).has_value(),
                  Map::mapSpecificOverride->getWallLayout(0, 0).has_value()) << c.name;
        Base *natural = Map::baseNear(c.natural.x, c.natural.y);
        Choke *choke = Map::chokeNear(c.choke.x, c.choke.y);
        ASSERT_NE(natural, nullptr) << c.name;
        ASSERT_NE(choke, nullptr) << c.name;
        const auto fixed = std::find_if(Map::startLocations.begin(), Map::startLocations.end(),
                                        [&](const StartLocation &s) { return s.main->depotTile == c.main; });
        ASSERT_NE(fixed, Map::startLocations.end()) << c.name;
        EXPECT_EQ(fixed->natural, natural) << c.name;
        EXPECT_EQ(fixed->naturalChoke, choke) << c.name;
        if (c.alsoMainChoke)
            EXPECT_EQ(fixed->mainChoke, choke) << c.name;
        else
            EXPECT_EQ(fixed->mainChoke, Map::findMainChoke(fixed->main, Map::findNatural(c.main.x, c.main.y))) << c.name;
        // The other start location keeps what the general rules give it.
        for (const StartLocation &s : Map::startLocations)
        {
            if (s.main->depotTile != c.main) { EXPECT_EQ(s.natural, Map::findNatural(s.main->depotTile.x, s.main->depotTile.y)) << c.name; }
        }
    }
}

// Judgment Day names each main's natural by position; other tiles have none.
TEST(MapSpecificOverride, JudgmentDayNaturals)
{
    const StartLocationFixCase &c = startLocationFixCases[3];
    MapTest::GameFixture fixture(startLocationFixMap(c, {{28, 22}}), 2, 0);
    fixture.initializeMap();
    ASSERT_NE(Map::baseNear(960, 768), nullptr);
    Base *main = Map::getMyMain();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->depotTile, c.main);
    EXPECT_EQ(Map::mapSpecificOverride->getNatural(main), Map::baseNear(960, 768));
    EXPECT_EQ(Map::mapSpecificOverride->getNatural(nullptr), nullptr);
    for (Base *b : Map::bases)
    {
        if (b->depotTile == BWAPI::TilePosition(100, 100)) { EXPECT_EQ(Map::mapSpecificOverride->getNatural(b), nullptr); }
    }
}

namespace
{
    // Two rooms on a 128 x 128 map, for overrides whose tables name tiles of such maps.
    host::MapData bigMap(const std::string &hash)
    {
        host::MapBuilder b(128, 128);
        b.room(20, 2, 30, 40).room(80, 80, 40, 40).corridor({49, 41}, {80, 80}, 4);
        b.room(6, 5, 7, 7);   // an island whose top lies near (9, 8)
        b.startLocation({30, 30}).startLocation({100, 100});
        b.hash(hash);
        return b.build();
    }
}

// Outsider moves listed bases to their mapped tiles and keeps their centre; areas whose tops lie
// near the listed points count as unreachable.
TEST(MapSpecificOverride, OutsiderMovesBasesAndMarksAreas)
{
    MapTest::GameFixture fixture(bigMap("63a94b3a878c912f2fa5e31700491a60ac3f29d9"));
    fixture.initializeMap();
    ASSERT_NE(dynamic_cast<Outsider *>(Map::mapSpecificOverride.get()), nullptr);
    const BWEM::Area *area = BWEM::Map::Instance().GetNearestArea(BWAPI::TilePosition(7, 9));
    std::unique_ptr<Base> moved = std::make_unique<Base>(7, 9, area, std::vector<std::shared_ptr<ResourceImpl>>{},
                                                         std::vector<std::shared_ptr<ResourceImpl>>{});
    std::unique_ptr<Base> kept = std::make_unique<Base>(20, 20, area, std::vector<std::shared_ptr<ResourceImpl>>{},
                                                        std::vector<std::shared_ptr<ResourceImpl>>{});
    std::vector<Base *> list = {moved.get(), kept.get()};
    Map::mapSpecificOverride->adjustBases(list);
    EXPECT_EQ(moved->depotTile, BWAPI::TilePosition(7, 20));
    EXPECT_EQ(moved->centre, BWAPI::Position(7 * 32 + 64, 9 * 32 + 48));
    EXPECT_FALSE(moved->island);
    EXPECT_EQ(moved->area, BWEM::Map::Instance().GetNearestArea(BWAPI::TilePosition(7, 20)));
    EXPECT_EQ(kept->depotTile, BWAPI::TilePosition(20, 20));

    std::set<const BWEM::Area *> unreachable;
    Map::mapSpecificOverride->addUnreachableAreas(unreachable);
    ASSERT_EQ(unreachable.size(), 1u);
    const BWAPI::WalkPosition top = (*unreachable.begin())->Top();
    EXPECT_LT(BWAPI::approxDistance(top.x / 4 - 9, top.y / 4 - 8), 4u);
    EXPECT_TRUE(Map::isAreaUnreachable(*unreachable.begin()));
}

// Arcadia adds its missing base once, and Colosseum's natural is the main itself.
TEST(MapSpecificOverride, AddedBasesAndNaturals)
{
    MapTest::GameFixture fixture(bigMap("442e456721c94fd085ecd10230542960d57928d9"));
    fixture.initializeMap();
    ASSERT_NE(dynamic_cast<Arcadia *>(Map::mapSpecificOverride.get()), nullptr);
    const auto added = std::find_if(Map::bases.begin(), Map::bases.end(),
                                    [](const Base *b) { return b->depotTile == BWAPI::TilePosition(113, 40); });
    ASSERT_NE(added, Map::bases.end());
    EXPECT_EQ((*added)->centre, BWAPI::Position(113 * 32 + 64, 40 * 32 + 48));
    const size_t count = Map::bases.size();
    Map::mapSpecificOverride->adjustBases(Map::bases);
    EXPECT_EQ(Map::bases.size(), count);
    // Main tiles outside the table have no fixed natural.
    EXPECT_EQ(Map::mapSpecificOverride->getNatural(Map::getMyMain()), nullptr);

    const Colosseum colosseum;
    EXPECT_EQ(colosseum.getNatural(Map::getMyMain()), Map::getMyMain());
}

// Fortress turns every chokepoint walled by neutrals into a blocked choke with its side minerals.
TEST(MapSpecificOverride, FortressBlocksMineralWalls)
{
    host::MapBuilder b(48, 24);
    b.room(1, 1, 18, 22).room(29, 1, 18, 22).corridor({19, 12}, {28, 12}, 2);
    for (int y = 9; y <= 15; ++y) b.mineral({23, y}, 8);
    b.startLocation({4, 10}).startLocation({40, 10});
    b.hash("83320e505f35c65324e93510ce2eafbaa71c9aa1");
    MapTest::GameFixture fixture(b.build());
    fixture.initializeMap();
    ASSERT_NE(dynamic_cast<Fortress *>(Map::mapSpecificOverride.get()), nullptr);
    const BWEM::Map &terrain = BWEM::Map::Instance();
    int blocked = 0;
    for (const auto &[cp, choke] : Map::chokes)
    {
        EXPECT_EQ(choke->blocked, cp->Blocked());
        if (!cp->Blocked()) continue;
        ++blocked;
        EXPECT_EQ(choke->sideAPosition, cp->BlockingNeutral()->Unit()->getInitialPosition());
        EXPECT_EQ(choke->sideBPosition, choke->sideAPosition);
        EXPECT_TRUE(choke->sideAMineral || choke->sideBMineral);
        for (const auto &[field, area] : {std::pair{choke->sideAMineral, cp->GetAreas().first}, std::pair{choke->sideBMineral, cp->GetAreas().second}})
            if (field)
            {
                const BWAPI::TilePosition t = field->getInitialTilePosition();
                EXPECT_EQ(terrain.GetNearestArea(BWAPI::WalkPosition(t.x * 4 + 4, t.y * 4 + 2)), area);
            }
    }
    EXPECT_GT(blocked, 0);
    EXPECT_FALSE(Map::mapSpecificOverride->canUseBwemPath(BWAPI::UnitTypes::Protoss_Probe));
}

// Alchemist re-derives both main chokes along the path between the mains once the enemy main is
// known, and picks the naturals: ours among the bases reached without leaving by our ramp (the
// back door), theirs among the bases reached through their ramp.
TEST(MapSpecificOverride, AlchemistNaturalsBehindAndBeyondTheRamps)
{
    host::MapBuilder b = MapTest::alchemistTwoMains();
    // The back door: a high room reached from our main through a narrow level passage.
    b.corridor({10, 20}, {10, 24}, 3, host::GroundLevel::High).room(1, 24, 16, 14, host::GroundLevel::High);
    b.base({8, 28}, host::MapBuilder::Side::Left, host::MapBuilder::Side::Bottom);
    b.base({44, 8}, host::MapBuilder::Side::Right, host::MapBuilder::Side::Top);
    b.base({44, 50}, host::MapBuilder::Side::Right, host::MapBuilder::Side::Bottom);
    b.hash("9e5770c62b523042e8af590c8dc267e6c12637fc");   // the map's other version
    MapTest::GameFixture fixture(b.build(), 2, 0);
    fixture.host().revealAll(0);
    fixture.initializeMap();
    ASSERT_NE(dynamic_cast<Alchemist *>(Map::mapSpecificOverride.get()), nullptr);
    const PlayerBases &mine = Map::getPlayerBases(fixture.view().self());
    const PlayerBases &theirs = Map::getPlayerBases(fixture.view().enemy());
    ASSERT_NE(theirs.main, nullptr);
    const auto baseAt = [](int x, int y) {
        const auto it = std::find_if(Map::bases.begin(), Map::bases.end(),
                                     [&](const Base *base) { return base->depotTile == BWAPI::TilePosition(x, y); });
        return it == Map::bases.end() ? nullptr : *it;
    };
    ASSERT_NE(baseAt(8, 28), nullptr);
    ASSERT_NE(baseAt(44, 50), nullptr);
    EXPECT_EQ(mine.natural, baseAt(8, 28));
    EXPECT_EQ(theirs.natural, baseAt(44, 50));
    ASSERT_NE(mine.mainChoke, nullptr);
    ASSERT_NE(theirs.mainChoke, nullptr);
    EXPECT_TRUE(mine.mainChoke->ramp);
    EXPECT_TRUE(theirs.mainChoke->ramp);
    EXPECT_LT(mine.mainChoke->centre.y, 32 * 20);
    EXPECT_GT(theirs.mainChoke->centre.y, 32 * 43);
}
