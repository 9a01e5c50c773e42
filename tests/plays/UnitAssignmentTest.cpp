// Unit assignment scenarios: earlier plays take from later ones, engaged units stay at the front,
// incomplete units are earmarked, leftovers go to the main army, unreachable units come last.
#include "SquadTestSupport.h"
#include "TestPlays.h"

#include "host/MapBuilder.h"
#include "plays/Director.h"
#include "strategy/StrategyEngine.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

using namespace BWAPI;

namespace
{
    // The Director keeps its plays and its unit-to-play map in static members, so the fixture
    // resets it around each test and the helpers write straight into those members. A test sets up
    // plays and units, runs Director::update and reads back who holds what.
    class Assignment : public SquadHostTest
    {
    protected:
        void SetUp() override
        {
            SquadHostTest::SetUp();
            // The factory hands back a null engine, so the plays present are the ones a test adds
            // itself. It is set before initialize so that it is in place when an engine is asked
            // for.
            Director::createEngineForRace = [](Race) { return std::unique_ptr<StrategyEngine>(); };
            Director::initialize();
        }
        void TearDown() override
        {
            // Undone in the reverse order of SetUp, while the base fixture's game is still up.
            Director::initialize();
            SquadHostTest::TearDown();
        }

        // Plays are appended, so the order of these calls is the order of priority: the play added
        // first may take from the ones added after it.
        std::shared_ptr<TestPlay> addPlay(const std::string &label)
        {
            auto play = std::make_shared<TestPlay>(label);
            Director::plays.push_back(play);
            return play;
        }
        std::shared_ptr<TestMainArmy> addMainArmy()
        {
            auto army = std::make_shared<TestMainArmy>();
            Director::plays.push_back(army);
            return army;
        }
        // Makes a completed unit. With a null play it belongs to nobody and has no entry in
        // unitToPlay.
        std::shared_ptr<MyUnitImpl> unitOf(const std::shared_ptr<PlayItem> &play, UnitType type, Position at)
        {
            auto unit = mine(type, at);
            if (play)
            {
                // Both records are needed: the Director looks up the holder in its map, while the
                // play's squad has its own list of units.
                Director::unitToPlay[unit] = play;
                play->addUnit(unit);
            }
            return unit;
        }
        // A unit made by mine counts as completed, so both type indexes and the flag are changed
        // by hand; they have to agree for the Director to see a unit still in production.
        std::shared_ptr<MyUnitImpl> incomplete(UnitType type, Position at)
        {
            auto unit = mine(type, at);
            Units::myCompletedUnitsByType[type].erase(unit);
            Units::myIncompleteUnitsByType[type].insert(unit);
            unit->completed = false;
            return unit;
        }
        static UnitRequirement wantZealots(int count, bool allowEngaged = false)
        {
            return UnitRequirement(count, UnitTypes::Protoss_Zealot, Position(400, 400), allowEngaged);
        }
        // Counts by the Director's map, not by the squad; each comparison adds 0 or 1.
        std::size_t heldBy(const std::shared_ptr<PlayItem> &play) const
        {
            std::size_t n = 0;
            for (const auto &[unit, holder] : Director::unitToPlay) n += holder == play;
            return n;
        }
    };
}

// A requirement asks for units on top of those already held. A has 2 Zealots and wants 3 more, so
// it takes all 3 of B and ends with 5. B's own wish for 2 stays unmet, because A comes earlier.
TEST_F(Assignment, EarlierPlaysTakeFromLaterOnesNeverTheReverse)
{
    const auto a = addPlay("A"), b = addPlay("B");
    for (int i = 0; i < 2; ++i) unitOf(a, UnitTypes::Protoss_Zealot, Position(1200 + 40 * i, 1200));
    for (int i = 0; i < 3; ++i) unitOf(b, UnitTypes::Protoss_Zealot, Position(600 + 40 * i, 600));
    a->wanted = {wantZealots(3)};
    b->wanted = {wantZealots(2)};
    Director::update();
    EXPECT_EQ(heldBy(a), 5u);
    EXPECT_EQ(heldBy(b), 0u);
    EXPECT_EQ(a->squad->getUnits().size(), 5u);
    EXPECT_TRUE(b->squad->getUnits().empty());

    // A play that keeps its units gives none away.
    b->reassignable = false;
    a->reassignable = true;
    const auto c = addPlay("C");
    // C now stands before A, so its place in the order would let it take A's Zealots and only A's
    // refusal can prevent it. B holds nothing any more and is left out.
    Director::plays = {c, a};
    c->wanted = {wantZealots(2)};
    a->wanted.clear();
    a->reassignable = false;
    Director::update();
    EXPECT_EQ(heldBy(c), 0u);
}

namespace
{
    // Our room and the enemy's, with no ground between them.
    class SplitMapAssignment : public Assignment
    {
    protected:
        // The rooms cover tile rows 0 to 29 and 34 to 63. Rows 30 to 33 belong to neither, which
        // leaves no way across for ground units.
        host::MapData makeMap() override
        {
            using Side = host::MapBuilder::Side;
            return host::MapBuilder(64, 64)
                .name("Split")
                .room(0, 0, 64, 30)
                .room(0, 34, 64, 30)
                .startLocation(ourStart)
                .base(ourStart, Side::Left, Side::Top)
                .startLocation(enemyStart)
                .base(enemyStart, Side::Right, Side::Bottom)
                .build();
        }
    };
}

TEST_F(SplitMapAssignment, NearestFirstAndUnreachableLast)
{
    // The requirement's position sits in our room; the nearest Zealot by air stands across a wall.
    const auto a = addPlay("A");
    const auto army = addMainArmy();
    // Distances to the requirement at (400, 832): about 1498 pixels for far, 526 for near and 320
    // for island. By air the unreachable Zealot would win.
    const auto far = unitOf(nullptr, UnitTypes::Protoss_Zealot, Position(1800, 300));
    const auto near = unitOf(nullptr, UnitTypes::Protoss_Zealot, Position(700, 400));
    const auto island = unitOf(nullptr, UnitTypes::Protoss_Zealot, Position(400, 34 * 32 + 64));
    // Three are wanted but only two can walk there, so the request stays one short.
    a->wanted = {UnitRequirement(3, UnitTypes::Protoss_Zealot, Position(400, 26 * 32), false)};
    Director::update();
    EXPECT_EQ(Director::unitToPlay.at(near), a);
    EXPECT_EQ(Director::unitToPlay.at(far), a);
    EXPECT_EQ(Director::unitToPlay.at(island), army);  // never taken for the requirement; a leftover
}

// The finished Dragoon meets one of the two wanted and an unfinished one is earmarked for the
// other, which brings the open count to 0. The second unfinished Dragoon is left over and is
// earmarked for the main army. Earmarks are counts by type id, not particular units.
TEST_F(Assignment, IncompleteUnitsAreEarmarkedAndTheRestGoToTheMainArmy)
{
    const auto a = addPlay("A");
    const auto army = addMainArmy();
    const auto dragoon = unitOf(nullptr, UnitTypes::Protoss_Dragoon, Position(600, 600));
    incomplete(UnitTypes::Protoss_Dragoon, Position(300, 300));
    incomplete(UnitTypes::Protoss_Dragoon, Position(320, 300));
    a->wanted = {UnitRequirement(2, UnitTypes::Protoss_Dragoon, Position(400, 400), false)};
    Director::update();
    EXPECT_EQ(Director::unitToPlay.at(dragoon), a);
    EXPECT_EQ(a->status.unitRequirements[0].count, 0);
    EXPECT_EQ(a->earmarkedIncompleteUnits, (std::map<int, int>{{int(UnitTypes::Protoss_Dragoon), 1}}));
    EXPECT_EQ(army->earmarkedIncompleteUnits, (std::map<int, int>{{int(UnitTypes::Protoss_Dragoon), 1}}));
}

// Each row gives the army size, whether the requirement accepts engaged units, and whether a
// Zealot changes hands. Twelve hold on to theirs unless engaged units are allowed; twenty-one give
// one up anyway. The exact limit between these sizes is not pinned here.
TEST_F(Assignment, AUnitFightingAtTheFrontOfASmallArmyStays)
{
    for (const auto &[size, allowEngaged, taken] : std::vector<std::tuple<int, bool, bool>>{
             {12, false, false}, {12, true, true}, {21, false, true}})
    {
        Director::initialize();
        const auto a = addPlay("A"), b = addPlay("B");
        std::shared_ptr<UnitCluster> front;
        std::shared_ptr<MyUnitImpl> first;
        for (int i = 0; i < size; ++i)
        {
            // Rows of ten, 20 pixels apart: Zealot 20 stands at (500, 540). They are close enough
            // to pass for one cluster.
            const auto z = unitOf(b, UnitTypes::Protoss_Zealot, Position(500 + 20 * (i % 10), 500 + 20 * (i / 10)));
            if (!front) front = std::make_shared<UnitCluster>(first = z);
            front->units.insert(z);
            b->squad->unitClusters[z] = front;
        }
        // The front is built by hand: the squad's single cluster is also its vanguard and is
        // attacking. These are the marks of a unit that is fighting at the front.
        b->squad->clusters = {front};
        b->squad->vanguardCluster = front;
        front->setActivity(UnitCluster::Activity::Attacking);
        a->wanted = {wantZealots(1, allowEngaged)};
        Director::update();
        EXPECT_EQ(heldBy(a), taken ? 1u : 0u) << size << " " << allowEngaged;
        // The rows share global state. Zealots left from one row could meet the next row's
        // requirement and hide whether the engaged ones were held back.
        Director::unitToPlay.clear();
        General::reset();
        Units::myUnits.clear();
        Units::myCompletedUnitsByType.clear();
    }
}

// The Corsair stays without a play, so it is looked up with count, as at would throw for a missing
// key.
TEST_F(Assignment, LeftoverFlyersOnlyDetectorsAndArbitersJoinTheMainArmy)
{
    const auto army = addMainArmy();
    const auto corsair = unitOf(nullptr, UnitTypes::Protoss_Corsair, Position(600, 600));
    const auto observer = unitOf(nullptr, UnitTypes::Protoss_Observer, Position(620, 600));
    const auto arbiter = unitOf(nullptr, UnitTypes::Protoss_Arbiter, Position(640, 600));
    Director::update();
    EXPECT_EQ(Director::unitToPlay.count(corsair), 0u);
    EXPECT_EQ(Director::unitToPlay.at(observer), army);
    EXPECT_EQ(Director::unitToPlay.at(arbiter), army);
}

// A asks for nothing, so it gets neither the free Zealot nor an earmark for the unfinished one,
// and keeps the Zealot it already had.
TEST_F(Assignment, WithoutAMainArmyPlayLeftoversStayWhereTheyAre)
{
    const auto a = addPlay("A");
    const auto zealot = unitOf(a, UnitTypes::Protoss_Zealot, Position(600, 600));
    const auto free = unitOf(nullptr, UnitTypes::Protoss_Zealot, Position(620, 600));
    incomplete(UnitTypes::Protoss_Zealot, Position(300, 300));
    Director::update();
    EXPECT_EQ(Director::unitToPlay.at(zealot), a);
    EXPECT_EQ(Director::unitToPlay.count(free), 0u);
    EXPECT_TRUE(a->earmarkedIncompleteUnits.empty());
}

TEST_F(Assignment, TheMainArmyCountIsItsUnitsOfTheTypeAndTheEarmarkedOnes)
{
    addMainArmy();
    for (int i = 0; i < 3; ++i) unitOf(nullptr, UnitTypes::Protoss_Zealot, Position(600 + 20 * i, 600));
    unitOf(nullptr, UnitTypes::Protoss_Dragoon, Position(600, 640));
    unitOf(nullptr, UnitTypes::Protoss_Observer, Position(620, 640));
    incomplete(UnitTypes::Protoss_Dragoon, Position(300, 300));
    // The army starts empty and gets its units and earmarks in this update, so the counts mean
    // something only afterwards. Dragoons come to 2: one held and one earmarked.
    Director::update();
    const std::vector<std::pair<UnitType, int>> cases{{UnitTypes::Protoss_Zealot, 3},
                                                      {UnitTypes::Protoss_Dragoon, 2}, // one of them incomplete
                                                      {UnitTypes::Protoss_Observer, 1},
                                                      {UnitTypes::Protoss_Corsair, 0}};
    for (const auto &[type, count] : cases) EXPECT_EQ(StrategyEngine::mainArmyCount(Director::plays, type), count) << type;
}
