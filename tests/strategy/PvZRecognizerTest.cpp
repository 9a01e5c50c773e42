// The PvZ recognizer table on sightings laid out by hand: early pools, hatchery first, Zergling
// floods, Hydralisk busts, Lair tech and sunken contains, each through the scan of a whole frame.
#include "SquadTestSupport.h"

#include "combat/CombatSim.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/MapSpecificOverride.h"
#include "map/PlayerBases.h"
#include "plays/Director.h"
#include "shell/FrameCounter.h"
#include "strategy/PvZ.h"
#include "strategy/StrategyNames.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

#include <gtest/gtest.h>

using namespace BWAPI;
namespace UT = BWAPI::UnitTypes;
using Status = Director::WorkerScoutStatus;

namespace
{
    // Feeds the recognizer by filling the static registries it reads, with no game being played.
    // Sightings with their start frames, units known now, and enemy units at a base are three
    // separate stores, and a test fills just those its rule looks at. Most tests then call
    // scanAt(), which sets the frame and runs the transition table from a given state; others set
    // currentFrame themselves and call a single predicate. Since all of this is static, the
    // fixture clears it before and after each test, and the table tests clear the sightings before
    // each row.
    struct BackdoorNatural : MapSpecificOverride
    {
        bool hasBackdoorNatural() const override { return true; }
    };

    class PvZRecognizer : public SquadHostTest
    {
    protected:
        void SetUp() override
        {
            SquadHostTest::SetUp();
            // The recognizer keeps static state of its own, which would otherwise carry over from
            // one test to the next.
            PvZ::resetRecognizerForTests();
            clearSightings();
            Director::workerScoutStatus = Status::Unstarted;
            CombatSim::buildValueTables();
        }
        void TearDown() override
        {
            clearSightings();
            Director::workerScoutStatus = Status::Unstarted;
            // A map override set by a test is global and would otherwise change the contain rule
            // for later tests.
            Map::mapSpecificOverride.reset();
            PvZ::resetRecognizerForTests();
            SquadHostTest::TearDown();
        }
        static void clearSightings()
        {
            Units::enemyUnitTimings.clear();
            Units::enemyUnitsByType.clear();
            Units::basesAndEnemyUnits.clear();
        }

        // Without a second frame the thing counts as seen the moment it started. Entries keep the
        // order of the calls and are not sorted by start frame, which the Zergling rush test
        // relies on.
        void sight(UnitType type, int start, int seen = -1) { Units::enemyUnitTimings[type].push_back({start, seen < 0 ? start : seen}); }
        void sightAll(UnitType type, std::initializer_list<int> starts)
        {
            for (int s : starts) sight(type, s);
        }
        // An enemy unit the registry holds now.
        std::shared_ptr<UnitImpl> known(UnitType type, Position at)
        {
            auto unit = theirs(type, at);
            // Enters the unit as alive now but adds no sighting, so a test can set the number
            // alive and the number ever sighted independently.
            Units::enemyUnitsByType[type].insert(unit);
            return unit;
        }
        int scanAt(int frame, int state)
        {
            // Set first, because the rules compare the sightings with the current frame. The
            // result is the state after the scan, which may have passed through more than one
            // transition.
            currentFrame = frame;
            return EnemyStrategyRecognizer::recognizeEnemyStrategy(PvZ::transitions(), state);
        }
        static std::string name(int state) { return StrategyNames::name(StrategyNames::pvzEnemy, state); }

        // The enemy's base stands in for our natural, owned by the enemy, with `defence` there.
        Base *enemyHoldsOurNatural()
        {
            // No second base is needed this way: one and the same Base is the enemy's main and our
            // natural.
            Base *base = Map::getPlayerBases(BroodwarPtr->enemy()).main;
            base->owner = BroodwarPtr->enemy();
            Map::getPlayerBases(BroodwarPtr->self()).natural = base;
            return base;
        }
        void enemyAt(Base *base, UnitType type, bool completed = true)
        {
            // Placed 96 pixels, three tiles, right of the centre and filed under the base. It gets
            // no sighting, so rules that count sightings do not see it.
            auto unit = theirs(type, base->centre + Position(96, 0));
            unit->completed = completed;
            Units::basesAndEnemyUnits[base].insert(unit);
        }
    };
}

TEST_F(PvZRecognizer, TheTableHasItsThirtyFiveEntriesAndLairOnlyLeadsToMutaRush)
{
    ASSERT_EQ(PvZ::transitions().size(), 35u);
    for (const StrategyTransition &entry : PvZ::transitions())
    {
        if (entry.from == PvZ::Lair) { EXPECT_EQ(entry.to, PvZ::MutaRush); }
        if (entry.from == PvZ::MutaRush) { EXPECT_EQ(entry.to, PvZ::Lair); }
    }
    // The number of fields and the name of the last one pin the list, so adding, removing or
    // moving an entry at its end shows up here.
    EXPECT_EQ(PvZ::recognizerThresholdFields().size(), 34u);
    EXPECT_EQ(std::string(PvZ::recognizerThresholdFields().back().first), "mutaRushMutaCount");
}

TEST_F(PvZRecognizer, AnEarlyPoolOrZerglingIsAZerglingRush)
{
    sight(UT::Zerg_Spawning_Pool, 1200, 2000);
    EXPECT_EQ(name(scanAt(2000, PvZ::Unknown)), "ZerglingRush");
    EXPECT_EQ(name(scanAt(6000, PvZ::Unknown)), "PoolBeforeHatchery");  // the window has closed

    clearSightings();
    // Started at 1600, this pool is no longer early enough by itself, so the result hangs on the
    // first Zergling.
    sight(UT::Zerg_Spawning_Pool, 1600, 2000);
    sight(UT::Zerg_Zergling, 2600);
    // The comma expression sets the frame before the predicate runs, as scanAt() is not used here.
    EXPECT_FALSE((currentFrame = 2700, PvZ::isZerglingRush()));
    sight(UT::Zerg_Zergling, 2499);  // the order of sightings counts, not the start frames
    EXPECT_FALSE(PvZ::isZerglingRush());
    // Changes the first entry from 2600 to 2499. Nothing else differs from the check before, so
    // the limit for the first Zergling lies between the two.
    Units::enemyUnitTimings[UT::Zerg_Zergling][0].startFrame = 2499;
    EXPECT_TRUE(PvZ::isZerglingRush());
    // A rush turns into a pool-first game at 6000.
    EXPECT_EQ(name(scanAt(5999, PvZ::ZerglingRush)), "ZerglingRush");
    EXPECT_NE(scanAt(6000, PvZ::ZerglingRush), PvZ::ZerglingRush);
}

TEST_F(PvZRecognizer, TheScoutMustHaveSeenTheBaseBeforeBuildingsCount)
{
    // A start at 1700 is too late for a rush, which leaves the order of the buildings to decide.
    sight(UT::Zerg_Spawning_Pool, 1700, 2400);
    sight(UT::Zerg_Hatchery, 0, 2400);
    Director::workerScoutStatus = Status::EnemyBaseScouted;
    EXPECT_EQ(name(scanAt(2500, PvZ::Unknown)), "PoolBeforeHatchery");

    // The sightings stay the same and only the scout's status changes. Without a scouted base, the
    // buildings count only once frame 4000 has passed.
    Director::workerScoutStatus = Status::MovingToEnemyBase;
    EXPECT_EQ(name(scanAt(2500, PvZ::Unknown)), "Unknown");
    EXPECT_EQ(name(scanAt(4000, PvZ::Unknown)), "Unknown");
    EXPECT_EQ(name(scanAt(4001, PvZ::Unknown)), "PoolBeforeHatchery");
}

TEST_F(PvZRecognizer, PoolAndSecondHatcheryTable)
{
    struct Case
    {
        const char *name;
        int pool;      // -1: none sighted
        int hatchery;  // the second Hatchery, -1: none
        const char *expected;
    };
    const Case cases[] = {
        {"the same start frame: the pool counts first", 1900, 1900, "PoolBeforeHatchery"},
        {"the second Hatchery a frame earlier", 1900, 1899, "HatcheryBeforePool"},
        {"a second Hatchery and no pool", -1, 1500, "HatcheryBeforePool"},
        {"a pool and one Hatchery", 1900, -1, "PoolBeforeHatchery"},
        {"nothing but the main", -1, -1, "Unknown"},
    };
    for (const Case &c : cases)
    {
        clearSightings();
        Director::workerScoutStatus = Status::EnemyBaseScouted;
        // The main's Hatchery, started at 0, is always the first one sighted, so the row's
        // Hatchery is the second.
        sight(UT::Zerg_Hatchery, 0);
        if (c.hatchery >= 0) sight(UT::Zerg_Hatchery, c.hatchery);
        if (c.pool >= 0) sight(UT::Zerg_Spawning_Pool, c.pool);
        // Frame 3000 is before the buildings would count by themselves, so every row depends on
        // the scouted status set above.
        EXPECT_EQ(name(scanAt(3000, PvZ::Unknown)), c.expected) << c.name;
    }
}

TEST_F(PvZRecognizer, GasWithoutALairWhileTheHatcheriesAreWatchedIsAnAllIn)
{
    sight(UT::Zerg_Extractor, 2000);
    const auto main = known(UT::Zerg_Hatchery, Map::getPlayerBases(BroodwarPtr->enemy()).main->centre);
    // 256 pixels are eight tiles, so the two Hatcheries stand on different tiles and can be given
    // different last seen frames.
    const auto other = known(UT::Zerg_Hatchery, Map::getPlayerBases(BroodwarPtr->enemy()).main->centre + Position(0, -256));
    const auto seen = [](const std::shared_ptr<UnitImpl> &unit, int frame) {
        Map::lastSeenFrame[std::size_t(Map::tileIndex(unit->position.x / 32, unit->position.y / 32))] = frame;
    };
    seen(main, 3700);
    seen(other, 3700);
    currentFrame = 6500;
    EXPECT_TRUE(PvZ::isZerglingAllIn());  // 3700 > 2000 + 1600
    // 3600 is exactly 2000 + 1600 and not above it, so a single Hatchery not watched long enough
    // rules the all-in out.
    seen(other, 3600);
    EXPECT_FALSE(PvZ::isZerglingAllIn());
    // Back to the value that gave an all-in, so that the Lair alone makes the difference in the
    // last check.
    seen(other, 3700);
    sight(UT::Zerg_Lair, 5000);
    EXPECT_FALSE(PvZ::isZerglingAllIn());
}

TEST_F(PvZRecognizer, ZerglingCountsTable)
{
    struct Case
    {
        const char *name;
        int lings;       // sighted, one every `spacing` frames from 2000
        int spacing;
        int frame;
        int liveLings;   // known now
        bool allIn;
    };
    // The last start frame is 2000 + (lings - 1) * spacing. Nine at 220 end at 3760, before 4000,
    // while nine at 250 end at exactly 4000 and miss it. Thirteen at 230 end at 4760, twenty at
    // 250 at 6750 and thirty at 230 at 8670. With a spacing of 250 only eight start before 4000
    // and twelve before 5000, so the rows with twenty do not meet the smaller counts.
    const Case cases[] = {
        {"nine Zerglings by 4000", 9, 220, 5000, 0, true},
        {"the ninth at 4000 is too late", 9, 250, 5000, 0, false},
        {"thirteen by 5000", 13, 230, 5900, 0, true},
        {"twenty by 7000 and eleven alive", 20, 250, 7000, 11, true},
        {"twenty by 7000 and ten alive", 20, 250, 7000, 10, false},
        {"twenty by 7000 is not enough from 8000", 20, 250, 8000, 11, false},
        {"thirty by 9000 and eleven alive", 30, 230, 9500, 11, true},
    };
    for (const Case &c : cases)
    {
        clearSightings();
        for (int i = 0; i < c.lings; ++i) sight(UT::Zerg_Zergling, 2000 + i * c.spacing);
        // Living Zerglings are added apart from the sighted ones, so 20 sighted with 11 or 10
        // alive tests the limit on the living alone.
        for (int i = 0; i < c.liveLings; ++i) known(UT::Zerg_Zergling, Position(1200, 1200 + 20 * i));
        currentFrame = c.frame;
        EXPECT_EQ(PvZ::isZerglingAllIn(), c.allIn) << c.name;
    }
}

TEST_F(PvZRecognizer, HydraBustTable)
{
    struct Case
    {
        const char *name;
        int den;           // -1: none
        int lings;         // sighted, one every 300 frames from 2000
        int hydras;        // sighted, one every 200 frames from 7000
        int liveHydras;
        int frame;
        bool bust;
    };
    // Seven Zerglings 300 frames apart start from 2000 to 3800, all before 7000. Four Hydralisks
    // 200 apart start from 7000 to 7600, well before 10000. The last two rows differ only in the
    // number alive, 11 against 10.
    const Case cases[] = {
        {"an early den and few Zerglings", 5000, 3, 0, 0, 7500, true},
        {"seven Zerglings by 7000 rule it out", 5000, 7, 0, 0, 7500, false},
        {"a den at 7000 is too late", 7000, 0, 0, 0, 7500, false},
        {"after 8000 four Hydralisks by 10000", 5000, 0, 4, 0, 9000, true},
        {"after 8000 three Hydralisks are not enough", 5000, 0, 3, 0, 9000, false},
        {"from 10000 more than ten alive", 5000, 0, 4, 11, 10000, true},
        {"from 10000 ten alive are not enough", 5000, 0, 4, 10, 10000, false},
    };
    for (const Case &c : cases)
    {
        clearSightings();
        if (c.den >= 0) sight(UT::Zerg_Hydralisk_Den, c.den);
        for (int i = 0; i < c.lings; ++i) sight(UT::Zerg_Zergling, 2000 + 300 * i);
        for (int i = 0; i < c.hydras; ++i) sight(UT::Zerg_Hydralisk, 7000 + 200 * i);
        for (int i = 0; i < c.liveHydras; ++i) known(UT::Zerg_Hydralisk, Position(1200, 1200 + 20 * i));
        // The predicate is called directly, so the frame has to be set by hand.
        currentFrame = c.frame;
        EXPECT_EQ(PvZ::isHydraBust(), c.bust) << c.name;
    }
}

TEST_F(PvZRecognizer, EarlyColoniesAreATurtleAndTechIsALair)
{
    sightAll(UT::Zerg_Creep_Colony, {3000, 5000, 5999});
    Director::workerScoutStatus = Status::EnemyBaseScouted;
    sight(UT::Zerg_Spawning_Pool, 1900);
    // The second at 5000 is too late, the third before 6000 is not.
    EXPECT_EQ(name(scanAt(6500, PvZ::PoolBeforeHatchery)), "Turtle");
    // Added to the earlier sightings, so the colonies still make a Turtle on the way to the Lair.
    sight(UT::Zerg_Ultralisk_Cavern, 9000);
    EXPECT_EQ(name(scanAt(9500, PvZ::PoolBeforeHatchery)), "Lair");  // Turtle, then Lair in the same frame
}

TEST_F(PvZRecognizer, AnEarlySpireIsAMutaRushUntilFrame12000)
{
    sight(UT::Zerg_Spire, 7500);
    EXPECT_EQ(name(scanAt(9000, PvZ::Lair)), "MutaRush");
    EXPECT_EQ(name(scanAt(11999, PvZ::MutaRush)), "MutaRush");
    EXPECT_EQ(name(scanAt(12000, PvZ::MutaRush)), "Lair");
    // An early Lair on its own, before frame 8000.
    clearSightings();
    // The Spire has been cleared, so the Lair alone has to carry the rush. It does so for a
    // shorter time, up to 7999 instead of 11999.
    sight(UT::Zerg_Lair, 5900);
    EXPECT_EQ(name(scanAt(7999, PvZ::Lair)), "MutaRush");
    EXPECT_EQ(name(scanAt(8000, PvZ::MutaRush)), "Lair");
}

TEST_F(PvZRecognizer, ASunkenAtOurNaturalWorthMoreThanOurArmyIsAContain)
{
    Base *natural = enemyHoldsOurNatural();
    enemyAt(natural, UT::Zerg_Sunken_Colony);
    EXPECT_EQ(name(scanAt(3000, PvZ::Unknown)), "SunkenContain");
    // After 8000 it is no longer entered, but one entered earlier stays while the value test holds.
    EXPECT_NE(scanAt(8001, PvZ::PoolBeforeHatchery), PvZ::SunkenContain);
    // Same frame and same sightings as the check before; only the state the scan starts from
    // differs.
    EXPECT_EQ(name(scanAt(8001, PvZ::SunkenContain)), "SunkenContain");

    // Enough Dragoons of ours and it is over.
    for (int i = 0; i < 4; ++i) mine(UT::Protoss_Dragoon, Position(300 + 40 * i, 300));
    // The fallback is PoolBeforeHatchery although no pool has been sighted in this test.
    EXPECT_EQ(name(scanAt(8001, PvZ::SunkenContain)), "PoolBeforeHatchery");
}

TEST_F(PvZRecognizer, ACreepColonyCountsAsAnUnfinishedSunken)
{
    Base *natural = enemyHoldsOurNatural();
    currentFrame = 3000;
    // How many of our Zealots it takes to outweigh what stands at the natural.
    const auto zealotsToBreak = [&](UnitType type, bool completed) {
        // Both sides are emptied for each measurement, or the Zealots of the previous one would
        // still count.
        Units::basesAndEnemyUnits.clear();
        Units::myUnits.clear();
        enemyAt(natural, type, completed);
        int zealots = 0;
        // The limit of 50 ends the loop if Zealots never outweigh the defence. A creep count at
        // the limit would then fail the strict comparison at the end, as no later count can exceed
        // it.
        while (PvZ::isSunkenContain(false) && zealots < 50)
        {
            mine(UT::Protoss_Zealot, Position(300 + 10 * zealots, 300));
            ++zealots;
        }
        return zealots;
    };
    const int creep = zealotsToBreak(UT::Zerg_Creep_Colony, true);
    EXPECT_GT(creep, 0);
    // Equal counts show that a finished Creep Colony weighs the same as a Sunken Colony still
    // morphing; the finished Sunken below must take more.
    EXPECT_EQ(zealotsToBreak(UT::Zerg_Sunken_Colony, false), creep);
    EXPECT_GT(zealotsToBreak(UT::Zerg_Sunken_Colony, true), creep);

    // A cannon away from the natural adds nothing to our side; one at the natural does.
    Units::basesAndEnemyUnits.clear();
    Units::myUnits.clear();
    enemyAt(natural, UT::Zerg_Sunken_Colony);
    mine(UT::Protoss_Photon_Cannon, Position(300, 400));
    EXPECT_TRUE(PvZ::isSunkenContain(false));
    // Three cannons in a row at 64, 128 and 192 pixels left of the centre. The distant cannon
    // stays in place, so the change comes from these three.
    for (int i = 0; i < 3; ++i) mine(UT::Protoss_Photon_Cannon, natural->centre + Position(-64 - 64 * i, 0));
    EXPECT_FALSE(PvZ::isSunkenContain(false));
}

TEST_F(PvZRecognizer, NoContainOnAMapWithABackdoorNatural)
{
    Base *natural = enemyHoldsOurNatural();
    enemyAt(natural, UT::Zerg_Sunken_Colony);
    Map::mapSpecificOverride = std::make_unique<BackdoorNatural>();
    // The same set-up gives a SunkenContain at this frame on an ordinary map. Both directions are
    // checked: the state is not entered from Unknown, and it is left at once if already held.
    EXPECT_NE(scanAt(3000, PvZ::Unknown), PvZ::SunkenContain);
    EXPECT_NE(scanAt(3000, PvZ::SunkenContain), PvZ::SunkenContain);
}
