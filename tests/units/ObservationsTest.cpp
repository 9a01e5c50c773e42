/*
 * Checks what is concluded about the enemy from the units that come into view: which techs it must
 * have, when its units were started, which building produced them and which base they belong to. A
 * test puts units into the hosted game, refreshes the game after changing them directly, and then
 * either hands one unit to a Units function or runs a pass that registers what is in sight. The
 * results are read from the shared tables of Units, Players and Opponent, so a producer has to be
 * registered before the unit that is traced back to it.
 */
#include "RegistryTestSupport.h"

#include "map/Map.h"
#include "shell/Geo.h"
#include "shell/FrameCounter.h"
#include "strategy/Opponent.h"
#include "units/Players.h"
#include "units/UnitImpl.h"
#include "units/UnitUtil.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <functional>

using namespace BWAPI;

namespace
{
    class ObservationsTest : public RegistryHostTest
    {
    protected:
        bool enemyHas(TechType tech) { return Players::upgradeTracker(enemy())->hasResearched(tech); }

        // Looks the record up by unit id, so a pass must have registered the unit first.
        std::shared_ptr<UnitImpl> enemyRecord(const host::HostUnit &unit) { return Units::unitIdToEnemyUnit[unit.id]; }
    };

    class ProtossObservationsTest : public ObservationsTest
    {
    protected:
        // GoogleTest runs the constructor before SetUp, so the race is already chosen when the
        // fixture sets itself up.
        ProtossObservationsTest() { enemyRace = Races::Protoss; }
    };

    const Position middle(1024, 1024);
}

// Each row shows one unit in one state and checks which tech that state proves, and where given,
// which tech it must not prove.
TEST_F(ObservationsTest, UnitStatesRevealTheEnemysTechs)
{
    struct Case
    {
        const char *name;
        int owner;
        UnitType type;
        // Applied before the refresh, so that the view handed to the observation already shows the
        // state.
        std::function<void(host::HostUnit &)> state;
        TechType tech;
        // TechTypes::None skips the check, here as in tech, so a row can test for proof, for the
        // absence of proof, or for both.
        TechType notTech = TechTypes::None;
    };
    auto none = [](host::HostUnit &) {};
    // Owner 0 is us and owner 1 the enemy. Effects on our units give away the enemy's caster,
    // while a stim timer counts only on the enemy's own unit. Cloaked and burrowed rows also set
    // detected, because the host hides a burrowed enemy that is not. The Lurker row rules out
    // Burrowing since Lurkers burrow without that tech, and the two Arbiter rows differ only in
    // their order.
    const Case cases[] = {
        {"our unit locked down", 0, UnitTypes::Protoss_Dragoon, [](auto &u) { u.lockdownTimer = 100; }, TechTypes::Lockdown},
        {"our unit irradiated", 0, UnitTypes::Protoss_Zealot, [](auto &u) { u.irradiateTimer = 100; }, TechTypes::Irradiate},
        {"our unit blinded", 0, UnitTypes::Protoss_Zealot, [](auto &u) { u.blind = true; }, TechTypes::Optical_Flare},
        {"our unit under dark swarm", 0, UnitTypes::Protoss_Zealot, [](auto &u) { u.underDarkSwarm = true; }, TechTypes::Dark_Swarm},
        {"our unit plagued", 0, UnitTypes::Protoss_Zealot, [](auto &u) { u.plagueTimer = 100; }, TechTypes::Plague},
        {"our unit ensnared", 0, UnitTypes::Protoss_Zealot, [](auto &u) { u.ensnareTimer = 100; }, TechTypes::Ensnare},
        {"our unit parasited", 0, UnitTypes::Protoss_Zealot, [](auto &u) { u.parasited = true; }, TechTypes::Parasite},
        {"our stimmed unit proves nothing", 0, UnitTypes::Protoss_Zealot, [](auto &u) { u.stimTimer = 10; }, TechTypes::None,
         TechTypes::Stim_Packs},
        {"stimmed Marine", 1, UnitTypes::Terran_Marine, [](auto &u) { u.stimTimer = 10; }, TechTypes::Stim_Packs},
        {"spider mine", 1, UnitTypes::Terran_Vulture_Spider_Mine, none, TechTypes::Spider_Mines},
        {"sieged tank", 1, UnitTypes::Terran_Siege_Tank_Siege_Mode, none, TechTypes::Tank_Siege_Mode},
        {"defense matrix", 1, UnitTypes::Terran_Marine, [](auto &u) { u.defenseMatrixTimer = 100; }, TechTypes::Defensive_Matrix},
        {"cloaked Wraith", 1, UnitTypes::Terran_Wraith, [](auto &u) { u.cloaked = u.detected = true; }, TechTypes::Cloaking_Field},
        {"cloaked Ghost", 1, UnitTypes::Terran_Ghost, [](auto &u) { u.cloaked = u.detected = true; },
         TechTypes::Personnel_Cloaking, TechTypes::Cloaking_Field},
        {"nuclear silo", 1, UnitTypes::Terran_Nuclear_Silo, none, TechTypes::Nuclear_Strike},
        {"burrowed Zergling", 1, UnitTypes::Zerg_Zergling, [](auto &u) { u.burrowed = u.detected = true; }, TechTypes::Burrowing},
        {"Hydralisk starting to burrow", 1, UnitTypes::Zerg_Hydralisk, [](auto &u) { u.order = Orders::Burrowing; },
         TechTypes::Burrowing},
        {"burrowed Lurker", 1, UnitTypes::Zerg_Lurker, [](auto &u) { u.burrowed = u.detected = true; }, TechTypes::Lurker_Aspect,
         TechTypes::Burrowing},
        {"Lurker egg", 1, UnitTypes::Zerg_Lurker_Egg, none, TechTypes::Lurker_Aspect},
        {"broodling", 1, UnitTypes::Zerg_Broodling, none, TechTypes::Spawn_Broodlings},
        {"dark swarm", 1, UnitTypes::Spell_Dark_Swarm, none, TechTypes::Dark_Swarm},
        {"disruption web", 1, UnitTypes::Spell_Disruption_Web, none, TechTypes::Disruption_Web},
        {"scanner sweep", 1, UnitTypes::Spell_Scanner_Sweep, none, TechTypes::Scanner_Sweep},
        {"recall", 1, UnitTypes::Protoss_Arbiter, [](auto &u) { u.order = Orders::CastRecall; }, TechTypes::Recall},
        {"stasis", 1, UnitTypes::Protoss_Arbiter, [](auto &u) { u.order = Orders::CastStasisField; }, TechTypes::Stasis_Field,
         TechTypes::Recall},
        {"plain Zergling", 1, UnitTypes::Zerg_Zergling, none, TechTypes::None, TechTypes::Burrowing},
    };
    for (const Case &c : cases)
    {
        // Forgets the techs proven by earlier rows. Otherwise the second Dark Swarm row would pass
        // on the first one's evidence, and the plain Zergling row would fail because Burrowing was
        // proven before it.
        Players::reset();
        host::HostUnit &unit = create(c.owner, c.type, middle);
        c.state(unit);
        game->refresh();
        // Called directly instead of through a pass, so the result rests on this one unit.
        Units::observeEnemyTechs(view(unit));
        if (c.tech != TechTypes::None) { EXPECT_TRUE(enemyHas(c.tech)) << c.name; }
        if (c.notTech != TechTypes::None) { EXPECT_FALSE(enemyHas(c.notTech)) << c.name; }
        game->killUnit(unit);
        game->refresh();
    }
}

// The first unit of a type writes its completion frame into the game record. Later ones still get
// a timing of their own but must leave the key as it is.
TEST_F(ObservationsTest, FirstSightingsWriteTheRecordKeysOnce)
{
    pass(100);
    const struct
    {
        UnitType type;
        const char *key;
    } cases[] = {{UnitTypes::Protoss_Dark_Templar, "firstDarkTemplarCompleted"}, {UnitTypes::Zerg_Mutalisk, "firstMutaliskCompleted"}};
    for (const auto &c : cases)
    {
        const host::HostUnit &first = create(1, c.type, middle);
        pass();
        // Stops the test here if the key is missing, since the lookups by key further down need
        // its value.
        ASSERT_TRUE(Opponent::gameRecord.contains(c.key)) << c.key;
        EXPECT_TRUE(Opponent::writtenKeys.contains(c.key));
        const auto &timings = Units::enemyUnitTimings[c.type];
        ASSERT_EQ(timings.size(), 1u);
        // The completion written is the timing's start plus the build time; the sighting is the registration.
        EXPECT_EQ(Opponent::gameRecord[c.key].get<int>(), timings[0].startFrame + UnitUtil::buildTime(c.type)) << c.key;
        // The frame counter has moved on by one since the unit was registered, hence the - 1 here
        // and in the other tests.
        EXPECT_EQ(timings[0].seenFrame, currentFrame - 1);
        // A unit that is seen finished cannot have been completed after its sighting.
        EXPECT_LE(Opponent::gameRecord[c.key].get<int>(), currentFrame - 1);

        // A marker in place of the real frame: any second write to the key would replace it.
        Opponent::gameRecord[c.key] = -5;
        create(1, c.type, middle + Position(64, 0));
        pass();
        EXPECT_EQ(Units::enemyUnitTimings[c.type].size(), 2u);
        EXPECT_EQ(Opponent::gameRecord[c.key].get<int>(), -5) << "a second " << c.type << " rewrote " << c.key;
        (void)first;
    }
}

// A unit's start is dated back from its sighting by the walk from its producer and then by its
// build time.
TEST_F(ProtossObservationsTest, TravelFromTheNearestProducerDatesAUnitsStart)
{
    pass(300);
    // The Gateway stands 20 tiles away from where the Dark Templar is first seen.
    const host::HostUnit &gateway = game->createBuilding(1, UnitTypes::Protoss_Gateway, TilePosition(10, 30));
    game->refresh();
    // Registers the Gateway before the Dark Templar appears, so that it is known as a producer
    // when the start is worked out.
    pass();
    const host::HostUnit &templar = create(1, UnitTypes::Protoss_Dark_Templar, Position(gateway.position.x + 640, gateway.position.y));
    pass();
    const int travel = Units::estimateTravelFrames(enemyRecord(templar));
    // Strictly more than the straight line at top speed, so an estimate of distance over speed
    // alone would fail.
    EXPECT_GT(travel, int(640 / UnitTypes::Protoss_Dark_Templar.topSpeed()));
    EXPECT_EQ(Units::enemyUnitTimings[UnitTypes::Protoss_Dark_Templar][0].startFrame,
              currentFrame - 1 - travel - UnitUtil::buildTime(UnitTypes::Protoss_Dark_Templar));
}

TEST_F(ProtossObservationsTest, UnreachableProducerIsNeverTakenAsTheNearest)
{
    // One Gateway on the island close by air, one on the land far away.
    const host::HostUnit &island = game->createBuilding(1, UnitTypes::Protoss_Gateway, TilePosition(74, 30));
    // The Zealot stands at x 1984. The island Gateway's centre is at 74 * 32 + 64 = 2432, 448
    // pixels away, and this one's at 20 * 32 + 64 = 704, 1280 pixels away. A choice by air
    // distance would therefore pick the wrong one.
    const host::HostUnit &land = game->createBuilding(1, UnitTypes::Protoss_Gateway, TilePosition(20, 30));
    game->refresh();
    pass();
    const host::HostUnit &zealot = create(1, UnitTypes::Protoss_Zealot, Position(62 * 32, 31 * 32));
    pass();
    const std::shared_ptr<UnitImpl> producer = Units::closestProducer(enemyRecord(zealot));
    ASSERT_NE(producer, nullptr);
    EXPECT_EQ(producer->id, land.id);

    game->killUnit(game->unit(land.id));
    // No pass runs after the kill, so the record is removed by hand.
    Units::onUnitDestroy(view(game->unit(land.id)));
    // With only the island Gateway left the answer is null, not the unreachable building as a last
    // resort.
    EXPECT_EQ(Units::closestProducer(enemyRecord(zealot)), nullptr);
    (void)island;
}

TEST_F(ObservationsTest, MorphedBuildingProvesItsSourceOnlyWhenNew)
{
    pass(2000);
    host::HostUnit &lair = game->createBuilding(1, UnitTypes::Zerg_Lair, TilePosition(30, 40));
    game->refresh();
    // The table may already hold Hatcheries seen earlier, so the test looks at the increase and
    // not at the total.
    const size_t hatcheries = Units::enemyUnitTimings[UnitTypes::Zerg_Hatchery].size();
    pass();
    ASSERT_EQ(Units::enemyUnitTimings[UnitTypes::Zerg_Lair].size(), 1u);
    ASSERT_EQ(Units::enemyUnitTimings[UnitTypes::Zerg_Hatchery].size(), hatcheries + 1);
    // The Hatchery must have been finished when the Lair was begun, so it started at least one
    // Hatchery build time earlier. The derived entry is the last in the list.
    EXPECT_EQ(Units::enemyUnitTimings[UnitTypes::Zerg_Hatchery].back().startFrame,
              Units::enemyUnitTimings[UnitTypes::Zerg_Lair][0].startFrame - UnitUtil::buildTime(UnitTypes::Zerg_Hatchery));

    // A Hive morphed from the registered Lair is recreated, not new: no second Lair timing.
    lair.type = UnitTypes::Zerg_Hive;
    game->refresh();
    pass();
    EXPECT_EQ(Units::enemyUnitTimings[UnitTypes::Zerg_Hive].size(), 1u);
    EXPECT_EQ(Units::enemyUnitTimings[UnitTypes::Zerg_Lair].size(), 1u);
}

// A Refinery close to our main's centre is a gas steal and must not count as a step in the enemy's
// build. The cutoff lies between the two distances tried.
TEST_F(ObservationsTest, GasStealNextToOurMainLeavesNoTiming)
{
    const Base *main = Map::getPlayerBases(self()).main;
    ASSERT_NE(main, nullptr);
    const auto timingsAfter = [&](int distance) {
        // Each call starts from no timing, so the count returned comes from this Refinery alone.
        Units::enemyUnitTimings.erase(UnitTypes::Terran_Refinery);
        host::HostUnit &refinery = create(1, UnitTypes::Terran_Refinery, main->centre);
        // Slides the Refinery right, pixel by pixel, until its edge is exactly the wanted distance
        // from the centre and its tile holds no resource. The loop has no other end, so the
        // distance must be one that some x gives.
        for (int x = main->centre.x;; ++x)
        {
            refinery.position = Position(x, main->centre.y);
            if (Units::resourceAt(refinery.tilePosition()) == nullptr &&
                Geo::edgeToPointDistance(UnitTypes::Terran_Refinery, x, main->centre.y, main->centre.x, main->centre.y) == distance)
                break;
        }
        game->refresh();
        pass();
        const size_t count = Units::enemyUnitTimings[UnitTypes::Terran_Refinery].size();
        game->killUnit(refinery);
        // Takes the record away too, so that the next call does not meet this Refinery.
        Units::onUnitDestroy(view(refinery));
        return count;
    };
    EXPECT_EQ(timingsAfter(250), 0u);
    EXPECT_EQ(timingsAfter(300), 1u);
}

TEST_F(ObservationsTest, WorkerIsAssignedToTheEmptyBaseOnlyOnItsDepotSpot)
{
    Base *base = nullptr;
    for (Base *b : Map::bases)
        if (b->depotTile == TilePosition(expansionX, expansionY)) base = b;
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(base->owner, nullptr);

    host::HostUnit &drone = create(1, UnitTypes::Zerg_Drone, base->centre);
    pass();
    const std::shared_ptr<UnitImpl> record = enemyRecord(drone);
    EXPECT_EQ(Units::enemyUnitsToBase[record], base);
    EXPECT_TRUE(Units::enemyUnitsAtBase(base).contains(record));

    // Still close to the base but off the depot's spot: a depot is three tiles high and reaches
    // only 48 pixels down from its centre.
    drone.position = base->centre + Position(0, 100);
    game->refresh();
    pass();
    // Uses contains, because a lookup with operator[] could itself add the entry. Both directions
    // of the assignment have to be cleared.
    EXPECT_FALSE(Units::enemyUnitsToBase.contains(record));
    EXPECT_FALSE(Units::enemyUnitsAtBase(base).contains(record));
}
