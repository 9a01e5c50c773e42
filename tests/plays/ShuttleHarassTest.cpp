// ShuttleHarass on an open map: seats in the Shuttles, which units may leave, the way round anti-air,
// the choice of tank and when Zealots are asked for.
#include "PlayHostTest.h"
#include "TestPlays.h"

#include "plays/PlaySupport.h"
#include "plays/ShuttleHarass.h"
#include "shell/Geo.h"

using namespace BWAPI;

namespace
{
    // Checks ShuttleHarass through its unit bookkeeping and update, and through static helpers
    // that need only a Shuttle. Two maps hold the play's state and are read or written directly
    // here: shuttleCargo leads from a Shuttle to its riders, dropTargets from a dropped unit to
    // the tank it fights. Units the play has no use for come back in status.removedUnits, and
    // wishes for more go into status.unitRequirements. Enemies are placed with enemy(), which also
    // files them by type.
    class ShuttleHarassPlay : public PlayHostTest
    {
    protected:
        // Set in the constructor, which runs before SetUp, so the race is already chosen when the
        // fixture is set up.
        ShuttleHarassPlay() { enemyRace = Races::Terran; }

        // A position whose footprint gap to a Shuttle at `from` is `gap` pixels, straight to the right.
        static Position gapRightOf(Position from, UnitType other, int gap)
        {
            // The extents run from the centre to the last pixel on each side, hence the extra 1.
            // With extents of, say, 20 and 16 and a gap of 250, the centres are 20 + 1 + 250 + 16
            // = 287 pixels apart.
            return from + Position(Geo::dimensions(UnitTypes::Protoss_Shuttle).right + 1 + gap + Geo::dimensions(other).left, 0);
        }
        Position pendingMove(const MyUnitImpl &unit) { return unit.pendingMove ? Position(unit.pendingMove->x, unit.pendingMove->y) : Positions::None; }
    };
}

TEST_F(ShuttleHarassPlay, EachShuttleSeatsTwoAndAThirdRiderIsGivenBack)
{
    ShuttleHarass play;
    const auto near = mine(UnitTypes::Protoss_Shuttle, Position(600, 600));
    const auto far = mine(UnitTypes::Protoss_Shuttle, Position(1400, 600));
    play.addUnit(near);
    play.addUnit(far);
    std::vector<std::shared_ptr<MyUnitImpl>> zealots;
    // Five riders for four seats, all of them closer to near: the first two fill it, the next two
    // take far and the fifth finds no seat.
    for (int i = 0; i < 5; ++i) zealots.push_back(mine(UnitTypes::Protoss_Zealot, Position(650, 650 + 20 * i)));
    for (const auto &z : zealots) play.addUnit(z);

    EXPECT_EQ(play.shuttleCargo[near].size(), 2u) << "the nearest Shuttle with a free seat first";
    EXPECT_EQ(play.shuttleCargo[far].size(), 2u);
    EXPECT_EQ(play.status.removedUnits, std::vector<std::shared_ptr<MyUnitImpl>>{zealots[4]});

    // A Shuttle taken away leaves its riders without a ride: they are given back too.
    play.status.removedUnits.clear();
    // Near is already full, so the two riders of far cannot change over to it.
    play.removeUnit(far);
    EXPECT_FALSE(play.shuttleCargo.count(far));
    EXPECT_EQ(play.status.removedUnits.size(), 2u);
}

TEST_F(ShuttleHarassPlay, DroppedUnitsStayWhileTheirTankLivesAndEmptyShuttlesMayGo)
{
    ShuttleHarass play;
    const auto shuttle = mine(UnitTypes::Protoss_Shuttle, Position(600, 600));
    const auto waiting = mine(UnitTypes::Protoss_Zealot, Position(650, 650));
    const auto dropped = mine(UnitTypes::Protoss_Zealot, Position(1200, 1200));
    play.addUnit(shuttle);
    play.addUnit(waiting);
    const auto tank = enemy(UnitTypes::Terran_Siege_Tank_Siege_Mode, Position(1300, 1250));
    // Stands for a finished drop. This Zealot never went through addUnit, so the play knows it
    // from this map alone, and disband has to hand over the units found here as well as the
    // Shuttle and the waiting rider.
    play.dropTargets[dropped] = tank;

    EXPECT_TRUE(play.canReassignUnit(shuttle)) << "it carries nothing";
    EXPECT_TRUE(play.canReassignUnit(waiting));
    EXPECT_FALSE(play.canReassignUnit(dropped)) << "fighting its tank";
    tank->gameUnit = nullptr;
    EXPECT_TRUE(play.canReassignUnit(dropped)) << "its tank is gone";

    std::set<std::shared_ptr<MyUnitImpl>> moved;
    play.disband([](const auto &) { FAIL() << "nothing is released"; }, [&](const auto &u) { moved.insert(u); });
    EXPECT_EQ(moved, (std::set<std::shared_ptr<MyUnitImpl>>{shuttle, waiting, dropped}));
}

TEST_F(ShuttleHarassPlay, AShuttleMeetingAntiAirSlidesAroundItOrBacksOff)
{
    const Position at(600, 1000), point(1400, 1000);
    const auto shuttle = mine(UnitTypes::Protoss_Shuttle, at);
    ShuttleHarass::moveShuttleAvoidingAirThreat(*shuttle, point);
    EXPECT_EQ(pendingMove(*shuttle), point) << "nothing in the way: straight on";

    enemy(UnitTypes::Terran_Missile_Turret, Position(930, 1000));
    // Pins down the case under test: the Shuttle's own place is free of threat, but 48 pixels
    // further on it would be under the turret.
    ASSERT_GT(PlaySupport::enemyAirThreat(at + Position(48, 0)), 0);
    ASSERT_EQ(PlaySupport::enemyAirThreat(at), 0);
    ShuttleHarass::moveShuttleAvoidingAirThreat(*shuttle, point);
    const Position slide = pendingMove(*shuttle);
    ASSERT_NE(slide, Positions::None);
    EXPECT_NE(slide.y, at.y) << "it turns aside";
    // The ordered move may be longer than 48 pixels, so its direction is scaled to that length to
    // test the place the Shuttle reaches first.
    EXPECT_EQ(PlaySupport::enemyAirThreat(at + Geo::scaleToLength(48, slide.x - at.x, slide.y - at.y)), 0);

    // Anti-air all round: one long step back, away from the point.
    enemy(UnitTypes::Terran_Missile_Turret, Position(at.x + 20, at.y + 90));
    enemy(UnitTypes::Terran_Missile_Turret, Position(at.x + 20, at.y - 90));
    enemy(UnitTypes::Terran_Missile_Turret, Position(at.x - 90, at.y));
    ShuttleHarass::moveShuttleAvoidingAirThreat(*shuttle, point);
    // The point lies due right, so the step goes due left, to (437, 1000). Its direction follows
    // from the point alone, even with a turret on that side at (510, 1000).
    EXPECT_EQ(pendingMove(*shuttle), at + Position(-163, 0));
}

TEST_F(ShuttleHarassPlay, TheDropGoesToTheNearestTankForItsHealthSiegedOnesCountingNearer)
{
    const Position at(400, 1000);
    const auto shuttle = mine(UnitTypes::Protoss_Shuttle, at);
    const auto sieged = enemy(UnitTypes::Terran_Siege_Tank_Siege_Mode, gapRightOf(at, UnitTypes::Terran_Siege_Tank_Siege_Mode, 250));
    const auto mobile = enemy(UnitTypes::Terran_Siege_Tank_Tank_Mode, gapRightOf(at, UnitTypes::Terran_Siege_Tank_Tank_Mode, 200) + Position(0, 200));
    // Scores 250 and 300 (200 x 1.5): the sieged tank.
    EXPECT_EQ(ShuttleHarass::bestDropTarget(*shuttle), sieged);
    // A sieged tank nearly dead counts four times as far (1000): not worth the trip.
    sieged->predictedHitPoints = 30;
    EXPECT_EQ(ShuttleHarass::bestDropTarget(*shuttle), mobile);
    // Back to full health, so that only the time of the last repair can tip the choice below.
    sieged->predictedHitPoints = 150;
    // Repaired within the last 640 frames: an SCV stands by it.
    currentFrame = 1000;
    // Repaired 1000 - 700 = 300 frames ago, inside the window. With 360 below it is exactly 640
    // frames, which no longer counts against the tank.
    sieged->lastHealFrame = 700;
    EXPECT_EQ(ShuttleHarass::bestDropTarget(*shuttle), mobile);
    sieged->lastHealFrame = 360;
    EXPECT_EQ(ShuttleHarass::bestDropTarget(*shuttle), sieged);
}

TEST_F(ShuttleHarassPlay, ZealotsAreAskedForOnlyNearTheArmysFrontWhileATankIsSieged)
{
    const auto army = std::make_shared<TestMainArmy>();
    // The play is given no army directly. It has to find the main army among the Director's plays
    // and take the front from its squad's vanguard cluster.
    Director::plays.push_back(army);
    const auto front = std::make_shared<UnitCluster>(mine(UnitTypes::Protoss_Dragoon, Position(1000, 1000)));
    army->getSquad()->vanguardCluster = front;
    ShuttleHarass play;
    const auto shuttle = mine(UnitTypes::Protoss_Shuttle, Position(1000, 1300));
    play.addUnit(shuttle);

    const auto zealotsWanted = [&] {
        // Emptied before each update, so that the count belongs to this call alone. The list is
        // left filled afterwards for the checks on the Shuttle request.
        play.status.unitRequirements.clear();
        play.update();
        for (const auto &r : play.status.unitRequirements)
            if (r.type == UnitTypes::Protoss_Zealot)
            {
                EXPECT_EQ(r.maxDistance, 640);
                return r.count;
            }
        return 0;
    };
    enemy(UnitTypes::Terran_Siege_Tank_Tank_Mode, Position(1800, 1800));
    EXPECT_EQ(zealotsWanted(), 0) << "no tank sieged";
    enemy(UnitTypes::Terran_Siege_Tank_Siege_Mode, Position(1800, 1700));
    EXPECT_EQ(zealotsWanted(), 1);
    EXPECT_EQ(play.status.unitRequirements.front().type, UnitTypes::Protoss_Shuttle);
    EXPECT_EQ(play.status.unitRequirements.front().count, 10);
    // From 300 pixels away from the front to 700. The sieged tank is still there, so the distance
    // alone ends the request.
    hostOf(shuttle).position = Position(1000, 300);
    updateRecords();
    EXPECT_EQ(zealotsWanted(), 0) << "far from the front";
    General::removeSquad(army->getSquad());
}

TEST_F(ShuttleHarassPlay, DroppedZealotsFightOnUntilNoTankIsLeft)
{
    ShuttleHarass play;
    const auto zealot = mine(UnitTypes::Protoss_Zealot, Position(1000, 1000));
    play.addUnit(mine(UnitTypes::Protoss_Shuttle, Position(400, 400)));
    // A dropped Zealot with no tank to fight: update has to find it one before deciding whether it
    // is still needed.
    play.dropTargets[zealot] = nullptr;
    const auto tank = enemy(UnitTypes::Terran_Siege_Tank_Siege_Mode, Position(1200, 1000));
    play.update();
    EXPECT_EQ(play.dropTargets[zealot], tank) << "the nearest tank";
    EXPECT_TRUE(play.status.removedUnits.empty());

    // The tank's record stays filed by type and only its game unit is gone, so the play must pass
    // over such records when it looks for another target.
    tank->gameUnit = nullptr;
    play.update();
    EXPECT_EQ(play.status.removedUnits, std::vector<std::shared_ptr<MyUnitImpl>>{zealot});
}
