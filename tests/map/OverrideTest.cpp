#include "MapTestSupport.h"

#include "map/Map.h"
#include "map/overrides/Overrides.h"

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
        // Plasma plays by the general rules until its own override arrives; unknown maps too.
        {"6f5295624a7e3887470f3f2e14727b1411321a67", typeid(MapSpecificOverride)},
        {"8b3e8ed9ce9620a606319ba6a593ed5c894e51df", typeid(MapSpecificOverride)},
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
        EXPECT_EQ(typeid(*o), s.type) << s.hash;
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

// End to end on a small map with Katrina's hash: the start location at (56, 5) takes its natural
// choke, and its main choke, from the fixed position.
TEST(MapSpecificOverride, StartLocationFixApplied)
{
    host::MapBuilder b(128, 128);
    b.room(40, 1, 30, 20).room(58, 21, 4, 10).room(40, 31, 30, 20);
    b.base({56, 5}, host::MapBuilder::Side::Top, host::MapBuilder::Side::Left);
    b.base({56, 40}, host::MapBuilder::Side::Bottom, host::MapBuilder::Side::Left);
    b.startLocation({56, 5}).startLocation({56, 40});
    b.hash("444b805a88f971c6b2c5f8d2a467de3c1fb2f001");
    MapTest::GameFixture fixture(b.build());
    fixture.initializeMap();
    ASSERT_NE(dynamic_cast<Katrina *>(Map::mapSpecificOverride.get()), nullptr);
    for (const StartLocation &s : Map::startLocations)
    {
        if (s.main->depotTile != BWAPI::TilePosition(56, 5)) continue;
        EXPECT_EQ(s.naturalChoke, Map::chokeNear(2040, 312));
        EXPECT_EQ(s.mainChoke, s.naturalChoke);
        EXPECT_EQ(s.natural, Map::baseNear(256, 224));
        return;
    }
    FAIL() << "no start location at (56, 5)";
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
