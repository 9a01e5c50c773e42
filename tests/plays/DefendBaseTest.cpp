// DefendBase: the squad's enemies, detection and release, the army it asks for, the cannons it
// wants against air and drops, and the goals for its Pylon and cannons.
#include "DefensePlayTest.h"

#include "combat/CombatSim.h"
#include "combat/DefendBaseSquad.h"
#include "map/PathFinding.h"
#include "placement/BuildingPlacement.h"
#include "plays/DefendBase.h"
#include "plays/Director.h"
#include "plays/MainArmyPlay.h"
#include "shell/FrameCounter.h"

#include <BWAPI/Player.h>

#include <algorithm>

using namespace BWAPI;

namespace
{
    // The tests drive a DefendBase by hand: they set its enemy value, squad and spots, run one
    // update and read the status or the production goals. No engine adds plays of its own, so what
    // a test finds comes from its own set-up.
    class DefendBaseTest : public DefensePlayTest
    {
    protected:
        void SetUp() override
        {
            DefensePlayTest::SetUp();
            // The factory has to be replaced before initialize, so that the Director starts
            // without a strategy engine.
            Director::createEngineForRace = [](Race) { return std::unique_ptr<StrategyEngine>(); };
            Director::initialize();
            natural = baseAt(naturalTile);
            outpost = baseAt(outpostTile);
            ASSERT_NE(natural, nullptr);
            ASSERT_NE(outpost, nullptr);
            // Both bases are made ours, since the tests defend them. The missing third argument
            // means no depot unit stands there.
            Map::setBaseOwner(natural, BroodwarPtr->self(), nullptr);
            Map::setBaseOwner(outpost, BroodwarPtr->self(), nullptr);
            // Round values: a full Zealot is worth 100, a full Dragoon 300.
            setValue(UnitTypes::Protoss_Zealot, 80, 20);
            // A full unit's value is the sum of both parts: 80 + 20 for the Zealot and 250 + 50
            // for the Dragoon. The unit counts expected below rest on these sums.
            setValue(UnitTypes::Protoss_Dragoon, 250, 50);
        }
        void TearDown() override
        {
            // The Director's plays and the enemy registries are static and outlive a test. They
            // are reset here so that a pushed play or a sighting can't change the next test's
            // answers.
            Director::initialize();
            Units::enemyUnitsByType.clear();
            Units::enemyUnitTimings.clear();
            DefensePlayTest::TearDown();
        }
        static void setValue(UnitType type, int scaled, int fixed)
        {
            CombatSim::scaledValue[std::size_t(type.getID())] = scaled;
            CombatSim::fixedValue[std::size_t(type.getID())] = fixed;
        }
        void frame(DefendBase &play)
        {
            // The status is blanked first, so the lists hold just what this update produced.
            // References taken into an earlier status must not be used for their elements after
            // another call.
            play.status = PlayStatus{};
            play.update();
        }
        // Known enemy units of a type, as the registry files them.
        void enemyCount(UnitType type, int count)
        {
            // Calls add up: 1 Mutalisk and later 4 more make 5. Each unit enters both the set of
            // known units and the timings.
            for (int i = 0; i < count; ++i)
            {
                const auto unit = theirs(type, Position(1700, 1700 + 8 * i));
                Units::enemyUnitsByType[type].insert(unit);
                Units::enemyUnitTimings[type].push_back({0, 0});
            }
        }
        // A timing without a unit stands for a type that has been seen while none of it is
        // currently known.
        void sighted(UnitType type) { Units::enemyUnitTimings[type].push_back({0, 0}); }
        // Static-defence spots of a base: the Pylon and two cannons beside it.
        void spotsFor(Base *base)
        {
            // Call this before constructing the play, because the constructor reads the spots.
            const TilePosition d = base->depotTile;
            BuildingPlacement::staticDefenseLocations[base] = {TilePosition(d.x + 5, d.y), {TilePosition(d.x + 5, d.y + 2), TilePosition(d.x + 7, d.y)}};
        }
        std::shared_ptr<MyUnitImpl> building(UnitType type, TilePosition tile)
        {
            // A tile names the top left corner, while a unit's position is its centre, so half the
            // size is added. A 2 by 2 Pylon at tile (45, 8) gets position (1472, 288).
            return mine(type, Position(tile.x * 32 + type.tileWidth() * 16, tile.y * 32 + type.tileHeight() * 16));
        }
        static std::vector<std::pair<int, UnitProductionGoal>> unitGoals(const PrioritizedProductionGoals &goals)
        {
            // The goals are flattened with their keys in the order of iteration, which lets a test
            // check both the number of goals and their ranking. std::get throws if a goal of
            // another kind turns up.
            std::vector<std::pair<int, UnitProductionGoal>> result;
            for (const auto &[key, list] : goals)
                for (const auto &goal : list) result.emplace_back(key, std::get<UnitProductionGoal>(goal));
            return result;
        }

        // This base follows the rules for home bases, the outpost those for the others. Many
        // expectations differ between the two.
        Base *natural = nullptr;
        Base *outpost = nullptr;
    };

    // Without Zerg no Mutalisks are expected from the clock alone.
    class DefendBaseVsTerran : public DefendBaseTest
    {
    protected:
        void SetUp() override
        {
            // The race is set ahead of the base class's SetUp, so that everything prepared there
            // already sees a Terran enemy.
            enemyRace = Races::Terran;
            DefendBaseTest::SetUp();
        }
    };

    // std::get throws unless the goal carries a BuildLocation, so this suits goals for buildings.
    TilePosition siteOf(const UnitProductionGoal &goal) { return std::get<BuildLocation>(goal.location).location.tile; }
}

TEST_F(DefendBaseTest, TheConstructorTakesOverTheSpotsAndWhatStandsOnThem)
{
    spotsFor(natural);
    const TilePosition pylonTile(naturalTile.x + 5, naturalTile.y), secondCannon(naturalTile.x + 7, naturalTile.y);
    // Both buildings stand before the play is made, so the constructor has to find them. The first
    // cannon spot stays empty to show the difference.
    const auto pylon = building(UnitTypes::Protoss_Pylon, pylonTile);
    const auto cannon = building(UnitTypes::Protoss_Photon_Cannon, secondCannon);
    DefendBase play(natural, 0);
    EXPECT_EQ(play.label, "Defend base @ (40,8)");
    EXPECT_TRUE(General::squads.count(play.getSquad()));
    EXPECT_EQ(play.pylonTile, pylonTile);
    EXPECT_EQ(play.pylon, pylon);
    EXPECT_EQ(play.cannons, std::vector<std::shared_ptr<UnitImpl>>{cannon});
    // A spot is either waiting in cannonTiles or taken by an entry of cannons. The occupied second
    // spot has therefore left the queue.
    EXPECT_EQ(play.cannonTiles, std::deque<TilePosition>{TilePosition(naturalTile.x + 5, naturalTile.y + 2)});

    // The cannon dies: its spot comes back first in line.
    cannon->gameUnit = nullptr;
    // A record without a game unit counts as dead. The update drops the cannon and puts its tile
    // at the front, ahead of the spot that was waiting.
    frame(play);
    EXPECT_TRUE(play.cannons.empty());
    EXPECT_EQ(play.cannonTiles.front(), secondCannon);

    // A base without planned spots keeps none.
    BuildingPlacement::staticDefenseLocations.erase(outpost);
    DefendBase bare(outpost, 0);
    EXPECT_EQ(bare.pylonTile, TilePositions::Invalid);
    EXPECT_TRUE(bare.cannonTiles.empty());
    // Constructing a play registers its squad with General, which is shared between tests, so each
    // test takes its squads out again.
    General::removeSquad(play.getSquad());
    General::removeSquad(bare.getSquad());
}

TEST_F(DefendBaseTest, NoEnemyValueReleasesTheWholeSquad)
{
    DefendBase play(natural, 500);
    const auto zealot = mine(UnitTypes::Protoss_Zealot, natural->centre);
    const auto dragoon = mine(UnitTypes::Protoss_Dragoon, natural->centre + Position(40, 0));
    play.addUnit(zealot);
    play.addUnit(dragoon);
    frame(play);
    // The squad is worth 400 against 500, so nobody may leave yet. The release below then follows
    // from the value alone.
    EXPECT_TRUE(play.status.removedUnits.empty());
    play.enemyValue = 0;
    frame(play);
    EXPECT_EQ(play.status.removedUnits.size(), 2u);
    EXPECT_TRUE(play.status.unitRequirements.empty());
    General::removeSquad(play.getSquad());
}

TEST_F(DefendBaseTest, InvisibleEnemiesWithoutAnObserverCallForOneAndSendTheRestAway)
{
    DefendBase play(natural, 500);
    const auto zealot = mine(UnitTypes::Protoss_Zealot, natural->centre);
    play.addUnit(zealot);
    // A Dark Templar is permanently cloaked, so it is an enemy the Zealot can't attack without
    // detection. It is put straight into the engaged set, with no fight needed.
    play.squad->engagedEnemies.insert(theirs(UnitTypes::Protoss_Dark_Templar, natural->centre + Position(60, 0)));
    frame(play);
    ASSERT_EQ(play.status.unitRequirements.size(), 1u);
    EXPECT_EQ(play.status.unitRequirements[0].type, UnitTypes::Protoss_Observer);
    EXPECT_EQ(play.status.unitRequirements[0].position, play.squad->targetPosition);
    EXPECT_TRUE(play.status.unitRequirements[0].allowEngagedUnits);
    EXPECT_EQ(play.status.removedUnits, std::vector<std::shared_ptr<MyUnitImpl>>{zealot});
    PrioritizedProductionGoals goals;
    play.addPrioritizedProductionGoals(goals);
    // Indexing creates an empty list for a missing key, so the size has to be asserted before the
    // element is read.
    ASSERT_EQ(goals[80].size(), 1u);
    const auto &observer = std::get<UnitProductionGoal>(goals[80][0]);
    EXPECT_EQ(observer.type, UnitTypes::Protoss_Observer);
    EXPECT_EQ(observer.count, 1);
    EXPECT_EQ(observer.producerLimit, 1);

    // With the Observer there the squad fights; once nothing invisible is engaged it goes back.
    const auto observerUnit = mine(UnitTypes::Protoss_Observer, natural->centre);
    play.addUnit(observerUnit);
    frame(play);
    EXPECT_TRUE(play.status.removedUnits.empty());
    play.squad->engagedEnemies.clear();
    frame(play);
    // The Zealot is not among the released units: the enemy value is still 500, so the fighters
    // stay and just the detector is given back.
    EXPECT_EQ(play.status.removedUnits, std::vector<std::shared_ptr<MyUnitImpl>>{observerUnit});
    General::removeSquad(play.getSquad());
}

TEST_F(DefendBaseTest, AHomeBaseAsksForEnoughZealotsOrDragoonsNearItAndZealotsFromAnywhere)
{
    // A Dragoon worth 300 against enemies worth 500: 600 needed, 3 more Zealots' worth.
    DefendBase play(natural, 500);
    play.addUnit(mine(UnitTypes::Protoss_Dragoon, natural->centre));
    frame(play);
    // This refers to the list inside the status, which the next frame call replaces, so its checks
    // come before that call.
    const auto &r = play.status.unitRequirements;
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].count, 3);
    EXPECT_EQ(r[0].type, UnitTypes::Protoss_Zealot);
    EXPECT_TRUE(r[0].allowEngagedUnits);
    EXPECT_TRUE(r[0].gridNodeFilter.has_value());
    EXPECT_EQ(r[1].type, UnitTypes::Protoss_Dragoon);
    EXPECT_TRUE(r[1].gridNodeFilter.has_value());
    EXPECT_EQ(r[2].type, UnitTypes::Protoss_Zealot);
    // The third request may draw on Zealots at any distance, and in exchange it leaves units alone
    // that are already engaged.
    EXPECT_FALSE(r[2].allowEngagedUnits);
    EXPECT_FALSE(r[2].gridNodeFilter.has_value());
    for (const auto &each : r)
    {
        EXPECT_EQ(each.position, natural->centre);
        EXPECT_FALSE(each.allowUnfilteredPass);
    }
    NavGrid::GridNode node;
    // The limit is exclusive: a cost of 1199 is still near, 1200 is not.
    node.cost = 1199;
    EXPECT_TRUE((*r[0].gridNodeFilter)(node));
    node.cost = 1200;
    EXPECT_FALSE((*r[0].gridNodeFilter)(node));

    // Strong enough: the two near requests stay, for no unit, and nothing more.
    play.enemyValue = 250;
    // By the same margin, 250 needs 300, which the Dragoon covers exactly. The missing value is 0,
    // and so is the count.
    frame(play);
    ASSERT_EQ(play.status.unitRequirements.size(), 2u);
    EXPECT_EQ(play.status.unitRequirements[0].count, 0);

    // An island gets nothing.
    play.enemyValue = 500;
    // The enemy value is back at 500, so the empty list comes from the island flag and not from a
    // squad that is strong enough.
    natural->island = true;
    frame(play);
    EXPECT_TRUE(play.status.unitRequirements.empty());
    natural->island = false;
    General::removeSquad(play.getSquad());
}

TEST_F(DefendBaseTest, OtherBasesGetSafeDragoonsOnlyWhileTheMainArmyIsAway)
{
    DefendBase play(outpost, 500);
    frame(play);
    EXPECT_TRUE(play.status.unitRequirements.empty()) << "no main army: it is at home and defends";

    // A main army far away (mopping up counts as at the enemy).
    Director::plays.push_back(std::make_shared<MopUp>());
    // The play looks for the main army in the Director's list, so adding one there is enough to
    // change the answer.
    frame(play);
    ASSERT_EQ(play.status.unitRequirements.size(), 1u);
    const auto &r = play.status.unitRequirements[0];
    EXPECT_EQ(r.count, 6); // 600 in Zealots' worth
    EXPECT_EQ(r.type, UnitTypes::Protoss_Dragoon);
    EXPECT_TRUE(r.allowEngagedUnits);
    ASSERT_TRUE(r.gridNodeFilter.has_value());
    NavGrid::GridNode node;
    // The node is tile (50, 30). Its cost of 5000 is far beyond the 1200 that counts as near, so
    // the answer depends on the enemy's reach.
    node.x = 50;
    node.y = 30;
    node.cost = 5000;
    EXPECT_TRUE((*r.gridNodeFilter)(node)) << "far but out of the enemy's reach";
    theirs(UnitTypes::Protoss_Dragoon, Position(50 * 32 + 16, 30 * 32 + 16));
    // The filter was made before this Dragoon existed and now refuses the same node, so it looks
    // at the enemy when it is called.
    EXPECT_FALSE((*r.gridNodeFilter)(node)) << "far and under the enemy's guns";

    // Home bases follow the same rule from frame 10000 on.
    currentFrame = 10000;
    // The mopping-up play is still in the list, so the main army counts as away for this base too.
    // Before frame 10000 the natural would get the three home requests instead.
    DefendBase home(natural, 500);
    frame(home);
    ASSERT_EQ(home.status.unitRequirements.size(), 1u);
    EXPECT_EQ(home.status.unitRequirements[0].type, UnitTypes::Protoss_Dragoon);
    General::removeSquad(play.getSquad());
    General::removeSquad(home.getSquad());
}

TEST_F(DefendBaseVsTerran, WantedCannonsFollowTheAirAndDropThreat)
{
    Base *main = ourMain();
    EXPECT_EQ(DefendBase::wantedCannons(main), 0);
    EXPECT_EQ(DefendBase::wantedCannons(outpost), 0);

    sighted(UnitTypes::Protoss_Robotics_Facility);
    EXPECT_EQ(DefendBase::wantedCannons(outpost), 1);
    EXPECT_EQ(DefendBase::wantedCannons(main), 0) << "a drop threat counts at home only after frame 8000";
    // The limit is exclusive, so 8001 is the first frame at which the drop threat counts at home.
    currentFrame = 8001;
    EXPECT_EQ(DefendBase::wantedCannons(main), 1);
    // Going back to frame 0 takes the drop threat out of the home count, so the 3 below comes from
    // the Starport.
    currentFrame = 0;

    sighted(UnitTypes::Terran_Starport);
    EXPECT_EQ(DefendBase::wantedCannons(main), 3);
    mine(UnitTypes::Protoss_Corsair, main->centre);
    mine(UnitTypes::Protoss_Corsair, main->centre);
    // Our two Corsairs answer part of the air threat and bring the home count down from 3 to 1.
    EXPECT_EQ(DefendBase::wantedCannons(main), 1);

    enemyCount(UnitTypes::Zerg_Mutalisk, 7);
    // Corsairs lower the count at home, while the outpost keeps its 2.
    EXPECT_EQ(DefendBase::wantedCannons(outpost), 2);
    EXPECT_EQ(DefendBase::wantedCannons(main), 3); // 4 - 2 Corsairs / 2

    outpost->island = true;
    // Being an island stops the requests for ground units but leaves the wanted cannons as they
    // were.
    EXPECT_EQ(DefendBase::wantedCannons(outpost), 2);
    outpost->island = false;
}

TEST_F(DefendBaseTest, AgainstZergTheNaturalWantsCannonsAheadOfTheExpectedMutalisks)
{
    ASSERT_EQ(BroodwarPtr->enemy()->getRace(), Races::Zerg);
    Base *enemyMain = Map::getPlayerBases(BroodwarPtr->enemy()).main;
    ASSERT_NE(enemyMain, nullptr);
    // The flight is computed from the enemy main to the natural, so the expected frames fit
    // whatever distance the map has.
    const int flight = PathFinding::expectedTravelTime(0, 0, natural->centre.x, natural->centre.y, enemyMain->centre.x,
                                                       enemyMain->centre.y, UnitTypes::Zerg_Mutalisk, 1.4);
    ASSERT_GT(flight, 0);
    struct Case
    {
        int firstMutalisk; // 0: no history
        bool forge;
        // How many frames before the Mutalisks' arrival the cannons are still not wanted; one
        // frame later they are. A standing Forge shortens it from 1542 to 871.
        int lead;
    };
    for (const Case c : {Case{0, false, 1542}, Case{0, true, 871}, Case{6000, false, 1542}})
    {
        // Each case starts without history, or the 6000 of one case could leak into another.
        Opponent::history.clear();
        if (c.firstMutalisk) historyOf(12, false, {{"firstMutaliskCompleted", c.firstMutalisk}});
        std::shared_ptr<MyUnitImpl> forge;
        if (c.forge) forge = mine(UnitTypes::Protoss_Forge, ourMain()->centre + Position(0, 150));
        // Without a recorded first Mutalisk the clock assumes frame 8500.
        const int expected = c.firstMutalisk ? c.firstMutalisk : 8500;
        // This is the last frame without a want. For 6000 and 1542 it is 4458 plus the flight, and
        // one frame later 3 cannons are wanted.
        currentFrame = expected + flight - c.lead;
        EXPECT_EQ(DefendBase::wantedCannons(natural), 0) << expected << " " << c.lead;
        currentFrame += 1;
        EXPECT_EQ(DefendBase::wantedCannons(natural), 3) << expected << " " << c.lead;
        if (forge)
        {
            // The Forge is taken out of both registries, otherwise the next case would still get
            // the shorter lead.
            Units::myCompletedUnitsByType[UnitTypes::Protoss_Forge].erase(forge);
            std::erase(Units::myUnits, forge);
        }
    }
}

TEST_F(DefendBaseTest, PylonFirstThenCannonsUnderTheKeysOfTheBaseAndTheMoment)
{
    spotsFor(outpost);
    DefendBase play(outpost, 100);
    PrioritizedProductionGoals goals;
    play.addPrioritizedProductionGoals(goals);
    auto made = unitGoals(goals);
    // While no Pylon stands, its goal is the only one made, since cannons need its power.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].first, 90);
    EXPECT_EQ(made[0].second.type, UnitTypes::Protoss_Pylon);
    EXPECT_EQ(made[0].second.count, 1);
    EXPECT_EQ(made[0].second.producerLimit, 1);
    EXPECT_EQ(made[0].second.label, play.label);
    EXPECT_EQ(siteOf(made[0].second), play.pylonTile);
    const auto &site = std::get<BuildLocation>(made[0].second.location);
    // The expected builder time comes from the same function, measured from the base's centre.
    // That ties the test to the arguments and not to a number.
    EXPECT_EQ(site.builderFrames, BuildingPlacement::builderFrames(outpost->centre.x, outpost->centre.y, play.pylonTile.x,
                                                                   play.pylonTile.y, UnitTypes::Protoss_Pylon));
    // A Pylon needs no power, so there is nothing to wait for.
    EXPECT_EQ(site.framesUntilPowered, 0);

    // The Pylon stands, two cannons wanted (Mutalisks known): both spots, the last under its own key.
    play.pylon = building(UnitTypes::Protoss_Pylon, play.pylonTile);
    // The Pylon is assigned directly, so the goals can be asked for without an update that would
    // find it.
    enemyCount(UnitTypes::Zerg_Mutalisk, 1);
    goals.clear();
    play.addPrioritizedProductionGoals(goals);
    made = unitGoals(goals);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].first, 90);
    EXPECT_EQ(made[1].first, 100);
    EXPECT_EQ(siteOf(made[0].second), play.cannonTiles[0]);
    EXPECT_EQ(siteOf(made[1].second), play.cannonTiles[1]);

    // More than 4 Mutalisks make them urgent.
    enemyCount(UnitTypes::Zerg_Mutalisk, 4);
    // The 4 new Mutalisks join the one from before, which makes 5 and passes the limit. The two
    // spots stay the same and just the keys change.
    goals.clear();
    play.addPrioritizedProductionGoals(goals);
    made = unitGoals(goals);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].first, 60);
    EXPECT_EQ(made[1].first, 80);

    // A Dark Templar seen: one cannon is enough on this base, and one is unfinished there already.
    sighted(UnitTypes::Protoss_Dark_Templar);
    // The building stands on a planned spot, yet the update below doesn't adopt it. Position alone
    // is not enough after construction of the play.
    const auto unfinishedCannon = building(UnitTypes::Protoss_Photon_Cannon, play.cannonTiles[0]);
    unfinishedCannon->completed = false;
    frame(play);
    ASSERT_EQ(play.cannons.size(), 0u) << "a cannon is only taken over from a pending building or at construction";
    play.cannons.push_back(unfinishedCannon);
    // The tile leaves the queue together with the cannon's entry, so the spot isn't offered a
    // second time.
    play.cannonTiles.pop_front();
    goals.clear();
    play.addPrioritizedProductionGoals(goals);
    // One wanted cannon is covered by the one in place, although it is unfinished, so no goal is
    // left.
    EXPECT_TRUE(unitGoals(goals).empty());
    General::removeSquad(play.getSquad());
}

TEST_F(DefendBaseTest, TheOnlyCannonOfAPassTakesTheLastKeyWhileAnotherIsUnfinished)
{
    spotsFor(natural);
    DefendBase play(natural, 100);
    play.pylon = building(UnitTypes::Protoss_Pylon, play.pylonTile);
    sighted(UnitTypes::Terran_Starport); // 3 wanted at home
    // Two cannons in place, the second still warping in.
    for (int i = 0; i < 2 && !play.cannonTiles.empty(); ++i)
    {
        // The first cannon is complete and the second is not. Each takes its tile from the front
        // of the queue, as the play's own bookkeeping expects.
        const auto c = building(UnitTypes::Protoss_Photon_Cannon, play.cannonTiles.front());
        c->completed = i == 0;
        play.cannons.push_back(c);
        play.cannonTiles.pop_front();
    }
    // Both planned spots are used up, so a third is added for the one cannon still missing: 3
    // wanted, 2 in place.
    play.cannonTiles.push_back(TilePosition(naturalTile.x + 5, naturalTile.y + 4));
    PrioritizedProductionGoals goals;
    play.addPrioritizedProductionGoals(goals);
    auto made = unitGoals(goals);
    ASSERT_EQ(made.size(), 1u);
    // A single goal is both first and last of its pass. The unfinished cannon decides that it gets
    // the later key, 80.
    EXPECT_EQ(made[0].first, 80) << "home before frame 12000, the last key of 60";
    play.cannons[1]->completed = true;
    goals.clear();
    play.addPrioritizedProductionGoals(goals);
    made = unitGoals(goals);
    ASSERT_EQ(made.size(), 1u);
    // With no cannon unfinished, the same goal moves up to the first key, 60.
    EXPECT_EQ(made[0].first, 60);
    General::removeSquad(play.getSquad());
}
