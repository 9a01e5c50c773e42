#include "MapTestSupport.h"
#include "PlasmaMap.h"

#include "map/Choke.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/Walkability.h"
#include "map/overrides/Plasma.h"
#include "strategy/PlasmaStrategyEngine.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>
#include <BWEM/Map.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace BWAPI;

namespace
{
    Plasma &plasma()
    {
        auto *p = dynamic_cast<Plasma *>(Map::mapSpecificOverride.get());
        if (!p) throw std::runtime_error("the map has no Plasma override");
        return *p;
    }

    Choke *chokeAtTile(TilePosition tile)
    {
        for (const auto &[cp, choke] : Map::chokes)
            if (TilePosition(choke->centre.x / 32, choke->centre.y / 32) == tile) return choke;
        return nullptr;
    }

    std::vector<Unit> neutralsOfType(UnitType type)
    {
        std::vector<Unit> found;
        for (const Unit u : BroodwarPtr->getStaticNeutralUnits())
            if (u->getInitialType() == type) found.push_back(u);
        return found;
    }

    class PlasmaTest : public ::testing::Test
    {
    protected:
        explicit PlasmaTest(bool withEggs = true) : fixture(PlasmaMap::build(withEggs), 2, 0)
        {
            fixture.initializeMap();
            PathFinding::initialize();
        }
        ~PlasmaTest() override { PathFinding::navGrids.clear(); }

        MapTest::GameFixture fixture;
    };
}

// Each egg-walled passage becomes a blocked choke holding its six eggs, with a small field on
// either side (each on the side of its own area) and the spot beside each from which a worker
// walks across to the other.
TEST_F(PlasmaTest, EggWallsCloseTheirChokes)
{
    ASSERT_EQ(Map::mapSpecificOverride->createStrategyEngine()->ourStrategyName(), "Plasma");
    const BWEM::Map &terrain = BWEM::Map::Instance();
    for (const TilePosition passage : {PlasmaMap::firstPassage, PlasmaMap::secondPassage})
    {
        Choke *choke = chokeAtTile(passage);
        ASSERT_NE(choke, nullptr) << passage;
        EXPECT_TRUE(choke->blocked);
        ASSERT_EQ(plasma().eggs.count(choke), 1u);
        EXPECT_EQ(plasma().eggs[choke].size(), 6u);
        for (const Unit egg : plasma().eggs[choke])
        {
            const TilePosition t = egg->getInitialTilePosition();
            EXPECT_LE(std::abs(t.x - passage.x) + std::abs(t.y - passage.y), 3) << t;
        }

        ASSERT_NE(choke->sideAMineral, nullptr);
        ASSERT_NE(choke->sideBMineral, nullptr);
        EXPECT_EQ(choke->sideAMineral->getResources(), 32);
        EXPECT_EQ(choke->sideBMineral->getResources(), 32);
        const auto areaOf = [&](Unit field) {
            const TilePosition t = field->getInitialTilePosition();
            return terrain.GetNearestArea(WalkPosition(t.x * 4 + 4, t.y * 4 + 2));
        };
        EXPECT_EQ(areaOf(choke->sideAMineral), choke->chokePoint->GetAreas().first);
        EXPECT_EQ(areaOf(choke->sideBMineral), choke->chokePoint->GetAreas().second);

        for (const auto &[position, field, other] : {std::tuple{choke->sideAPosition, choke->sideAMineral, choke->sideBMineral},
                                                     std::tuple{choke->sideBPosition, choke->sideBMineral, choke->sideAMineral}})
        {
            ASSERT_TRUE(position.isValid());
            EXPECT_EQ(position, Plasma::mineralWalkPosition(field, other));
            EXPECT_TRUE(Walkability::isWalkable(position.x / 32, position.y / 32));
            EXPECT_LE(std::abs(position.x / 32 - field->getInitialTilePosition().x), 8);
        }
    }
    // Other chokes stay as the terrain made them.
    for (const auto &[cp, choke] : Map::chokes)
        if (!plasma().eggs.count(choke)) { EXPECT_FALSE(choke->blocked); }
}

// The spot is the walkable tile centre within 8 tiles of the field that is nearest the other
// field, wherever the walls are (figures worked out by hand from the fixture's rooms); none when no
// tile round the field is walkable.
TEST_F(PlasmaTest, MineralWalkPositionSearchesRoundTheField)
{
    const auto fieldAt = [](TilePosition t) {
        for (const Unit f : neutralsOfType(UnitTypes::Resource_Mineral_Field))
            if (f->getInitialTilePosition() == t) return f;
        return Unit(nullptr);
    };
    struct Case
    {
        TilePosition field, other;
        Position spot;
    };
    const Case cases[] = {
        {PlasmaMap::firstPassageFields[0], PlasmaMap::firstPassageFields[1], {1104, 3280}},   // our room's corner by the passage
        {PlasmaMap::firstPassageFields[1], PlasmaMap::firstPassageFields[0], {1232, 3152}},   // the passage's open end
        {PlasmaMap::secondPassageFields[1], PlasmaMap::secondPassageFields[0], {1744, 2064}},
        {PlasmaMap::secondPassageFields[0], PlasmaMap::secondPassageFields[1], {1680, 2032}},  // across the eggs
    };
    for (const Case &c : cases)
    {
        const Unit field = fieldAt(c.field), other = fieldAt(c.other);
        ASSERT_NE(field, nullptr) << c.field;
        ASSERT_NE(other, nullptr) << c.other;
        EXPECT_EQ(Plasma::mineralWalkPosition(field, other), c.spot) << c.field;
    }
    // The choke keeps these spots: side A's from its own field toward side B's and back.
    Choke *choke = chokeAtTile(PlasmaMap::firstPassage);
    ASSERT_NE(choke, nullptr);
    EXPECT_EQ(choke->sideAPosition, Plasma::mineralWalkPosition(choke->sideAMineral, choke->sideBMineral));

    std::fill(Walkability::walkable.begin(), Walkability::walkable.end(), false);
    EXPECT_EQ(Plasma::mineralWalkPosition(fieldAt(cases[0].field), fieldAt(cases[0].other)), Positions::Invalid);
}

// The eggs of a choke die one by one: it stays closed until the last; then it opens and its entry
// goes. Owned eggs and Lurker eggs change nothing.
TEST_F(PlasmaTest, AChokeOpensWhenItsLastEggDies)
{
    Choke *choke = chokeAtTile(PlasmaMap::firstPassage);
    Choke *other = chokeAtTile(PlasmaMap::secondPassage);
    ASSERT_NE(choke, nullptr);
    ASSERT_NE(other, nullptr);

    for (const auto &[owner, type] : {std::pair{1, UnitTypes::Zerg_Egg}, std::pair{1, UnitTypes::Zerg_Lurker_Egg},
                                      std::pair{fixture.host().neutralPlayer(), UnitTypes::Zerg_Lurker_Egg}})
    {
        host::HostUnit &u = fixture.host().createUnit(owner, type, Position(600, 3000));
        fixture.host().refresh();
        plasma().onUnitDestroy(fixture.host().unitView(0, u));
    }
    ASSERT_EQ(plasma().eggs.size(), 2u);
    EXPECT_EQ(plasma().eggs[choke].size(), 6u);

    const std::vector<Unit> eggs(plasma().eggs[choke].begin(), plasma().eggs[choke].end());
    for (size_t i = 0; i < eggs.size(); ++i)
    {
        Map::onUnitDestroy(eggs[i]);
        if (i + 1 < eggs.size())
        {
            EXPECT_TRUE(choke->blocked) << i;
            EXPECT_EQ(plasma().eggs[choke].size(), eggs.size() - i - 1);
        }
    }
    EXPECT_FALSE(choke->blocked);
    EXPECT_EQ(plasma().eggs.count(choke), 0u);
    EXPECT_TRUE(other->blocked);
    EXPECT_EQ(plasma().eggs[other].size(), 6u);
}

// A Probe takes the terrain's path through the egg walls and may walk it; a Zealot's path is
// tested choke by choke and finds no way past a closed choke until it opens.
TEST_F(PlasmaTest, OnlyWorkersPathThroughTheEggs)
{
    EXPECT_TRUE(plasma().canUseBwemPath(UnitTypes::Protoss_Probe));
    EXPECT_TRUE(plasma().canUseBwemPath(UnitTypes::Terran_SCV));
    EXPECT_FALSE(plasma().canUseBwemPath(UnitTypes::Protoss_Zealot));
    EXPECT_FALSE(plasma().canUseBwemPath(UnitTypes::Protoss_Dragoon));

    const Position from(PlasmaMap::ourMain.x * 32 + 64, PlasmaMap::ourMain.y * 32 + 48);
    const Position to(PlasmaMap::middleBase.x * 32 + 64, PlasmaMap::middleBase.y * 32 + 48);
    const auto probePath = PathFinding::getChokePath(0, from.x, from.y, to.x, to.y, UnitTypes::Protoss_Probe);
    ASSERT_EQ(probePath.size(), 1u);
    EXPECT_EQ(Map::chokeOf(probePath.front()), chokeAtTile(PlasmaMap::firstPassage));
    EXPECT_EQ(PathFinding::getGroundDistance(0, from.x, from.y, to.x, to.y, UnitTypes::Protoss_Zealot), -1);

    for (const Unit egg : std::set<Unit>(plasma().eggs[chokeAtTile(PlasmaMap::firstPassage)])) plasma().onUnitDestroy(egg);
    EXPECT_GT(PathFinding::getGroundDistance(0, from.x, from.y, to.x, to.y, UnitTypes::Protoss_Zealot), 0);
}

// Our main's areas are those a Dragoon reaches by ground from it: not the rooms beyond the eggs.
// They are found once and kept.
TEST_F(PlasmaTest, MainAreasAreWhatOurMainReaches)
{
    const BWEM::Map &terrain = BWEM::Map::Instance();
    std::set<const BWEM::Area *> areas;
    plasma().adjustMainAreas(areas);
    const auto areaAt = [&](TilePosition t) { return terrain.GetArea(t); };
    ASSERT_NE(areaAt(PlasmaMap::ourMain), nullptr);
    EXPECT_TRUE(areas.count(areaAt(PlasmaMap::ourMain)));
    EXPECT_FALSE(areas.count(areaAt(PlasmaMap::middleBase)));
    EXPECT_FALSE(areas.count(areaAt(PlasmaMap::theirMain)));
    const auto kept = plasma().reachableAreas;
    EXPECT_EQ(kept.size(), areas.size());

    // Opening a wall later changes nothing: the areas were settled on the first call.
    for (const Unit egg : std::set<Unit>(plasma().eggs[chokeAtTile(PlasmaMap::firstPassage)])) plasma().onUnitDestroy(egg);
    std::set<const BWEM::Area *> again = {areaAt(PlasmaMap::theirMain)};
    plasma().adjustMainAreas(again);
    EXPECT_EQ(plasma().reachableAreas, kept);
    EXPECT_EQ(again.size(), kept.size() + 1);
}

TEST_F(PlasmaTest, TwelveCornersMayBeCut)
{
    const TilePosition corners[] = {{13, 26}, {14, 27}, {25, 119}, {26, 118}, {31, 72}, {32, 71},
                                    {55, 91}, {56, 92}, {59, 35}, {60, 36}, {81, 75}, {82, 74}};
    int cut = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            if (plasma().canCutCorner(x, y))
            {
                ++cut;
                EXPECT_NE(std::find(std::begin(corners), std::end(corners), TilePosition(x, y)), std::end(corners)) << x << "," << y;
            }
    EXPECT_EQ(cut, 12);
}

namespace
{
    class PlasmaWithoutEggsTest : public PlasmaTest
    {
    protected:
        PlasmaWithoutEggsTest() : PlasmaTest(false) {}
    };
}

// A listed choke without eggs is closed for good and has no entry to open it by.
TEST_F(PlasmaWithoutEggsTest, AChokeWithoutEggsStaysClosed)
{
    Choke *choke = chokeAtTile(PlasmaMap::firstPassage);
    ASSERT_NE(choke, nullptr);
    EXPECT_TRUE(choke->blocked);
    EXPECT_TRUE(plasma().eggs.empty());
}
