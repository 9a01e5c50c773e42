/*
 * Drives a UnitSquad's support units (Observers, Arbiters and High Templar) and checks the orders
 * they end up with. A test places units in a hosted game, sets energy, research and enemy grid
 * values by hand, then runs either one execute step or the squad's whole update. The outcome is
 * read from the move left pending on a unit's record and from the commands the host recorded, and
 * for storms also from a log file. Tests that loop over rows share one game, so each row kills the
 * units it placed before the next begins.
 */
#include "SquadTestSupport.h"

#include "combat/UnitSquad.h"
#include "map/TileZones.h"
#include "shell/Config.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "shell/Steering.h"
#include "units/Players.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/TechType.h>
#include <BWAPI/UnitCommandType.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace BWAPI;

namespace
{
    // A scratch working directory with the host's write folder, so log lines land somewhere we can read.
    class ScratchWorkDir
    {
    public:
        ScratchWorkDir() : previous(std::filesystem::current_path())
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "squad-support-XXXXXX").string();
            // mkdtemp overwrites the trailing X characters in place, which is why the pattern is a
            // writable string; each fixture gets a directory of its own.
            dir = mkdtemp(pattern.data());
            std::filesystem::create_directories(dir / "bwapi-data" / "write");
            std::filesystem::current_path(dir);
        }
        ~ScratchWorkDir()
        {
            // The process has to leave the directory before it is deleted, or it would be left
            // with a working directory that no longer exists.
            std::filesystem::current_path(previous);
            std::filesystem::remove_all(dir);
        }

        // Reads the file from the start on every call, so the result covers all casts logged so
        // far in the test. If nothing has created the file, the first getline fails and the list
        // is empty.
        std::vector<std::string> castLines() const
        {
            std::vector<std::string> lines;
            std::ifstream in(dir / "bwapi-data" / "write" / "kestrimbard_htpipe.txt");
            for (std::string line; std::getline(in, line);)
                if (line.rfind("HTPIPE CAST", 0) == 0) lines.push_back(line);
            return lines;
        }

    private:
        std::filesystem::path previous;
        std::filesystem::path dir;
    };

    // Centre of our main base in the fixture's map.
    constexpr Position home{8 * 32 + 64, 8 * 32 + 48};

    // The x offset from a unit of type a to one of type b that leaves exactly `gap` pixels between them.
    int offsetForGap(UnitType a, UnitType b, int gap)
    {
        // Searches upward from 0, so the smallest matching offset wins. Type a is the left unit
        // and b the right one, and both share a y, so the result holds only for a horizontal
        // placement in that order; a caller putting b on the left must swap the arguments.
        for (int dx = 0; dx < 1000; ++dx)
            if (Geo::edgeToEdgeDistance(a, 1000, 1000, b, 1000 + dx, 1000) == gap) return dx;
        // This records a failure without ending the test; the 0 only gives the caller something to
        // go on with.
        ADD_FAILURE() << "no offset gives a gap of " << gap;
        return 0;
    }

    // Base for all the support tests: it adds helpers that set up both sides of the game and
    // helpers that read back what the squad asked for.
    class SquadSupportTest : public SquadHostTest
    {
    protected:
        // Derived fixtures call this before applying their own settings. The storm tests expect
        // frame 1000 both in the log line and in lastEnergyDropFrame, so they must change along
        // with this value.
        void SetUp() override
        {
            SquadHostTest::SetUp();
            // Well past the start, so no unit's last energy drop is recent.
            currentFrame = 1000;
        }

        // The host's energy decides whether a cast is accepted, while the squad plans with the
        // energy in its own record. Both are set so that they agree; the refused storm test
        // afterwards lowers only the host's.
        void setEnergy(const std::shared_ptr<MyUnitImpl> &unit, int energy)
        {
            hostOf(unit).energy = energy;
            unit->energy = energy;
        }
        void research(TechType tech) { game->player(0).researched[tech] = true; }

        // Also files the record under its type, for squad code that looks enemies up that way. A
        // test that goes on using the same fixture has to erase the entry itself.
        std::shared_ptr<UnitImpl> theirsByType(UnitType type, Position position)
        {
            auto record = theirs(type, position);
            Units::enemyUnitsByType[type].insert(record);
            return record;
        }

        // Returns a reference to the enemy player's grids, so a test writes straight into the
        // values the squad reads.
        PlayerGrids &enemyGrids() { return Players::get(BroodwarPtr->enemy()); }
        // Cells are stored column by column: walk cell (81, 82) is at index 81 * height + 82. Both
        // coordinates must lie inside the grid.
        void setWalk(RangeGrid &grid, int walkX, int walkY, int value) { grid.data[std::size_t(walkX * grid.height + walkY)] = value; }

        // Gives matching commands in the order the host recorded them, refused ones included, so a
        // test that cares must look at accepted. TechTypes::None matches any tech; otherwise the
        // command's extra field has to hold the tech's id.
        std::vector<host::CommandRecord> commands(UnitCommandType type, TechType tech = TechTypes::None)
        {
            std::vector<host::CommandRecord> found;
            for (const auto &record : game->commands())
                if (record.command.type == type && (tech == TechTypes::None || record.command.extra == tech.getID()))
                    found.push_back(record);
            return found;
        }
        std::vector<host::CommandRecord> storms() { return commands(UnitCommandTypes::Use_Tech_Position, TechTypes::Psionic_Storm); }
        std::vector<host::CommandRecord> stases() { return commands(UnitCommandTypes::Use_Tech_Position, TechTypes::Stasis_Field); }

        // Empty when the unit has no pending move. The bool is the move's direct flag: the tests
        // expect true where a unit is pushed off a threat or a neighbour, and false for ordinary
        // travel.
        static std::optional<std::pair<Position, bool>> request(const std::shared_ptr<MyUnitImpl> &unit)
        {
            if (!unit->pendingMove) return std::nullopt;
            return std::pair{Position(unit->pendingMove->x, unit->pendingMove->y), unit->pendingMove->direct};
        }

        // As a member it is built before SetUp runs and destroyed after TearDown, so the working
        // directory is switched for the whole life of a test.
        ScratchWorkDir workDir;
    };

    // ---- Detectors

    TEST_F(SquadSupportTest, DetectorBacksOffWithin64OfTheNearestEngagedEnemyAndClosesInBeyond)
    {
        struct Row
        {
            int gap;
            int airThreat;
            int detection;
            int expectedDx;
        };
        // The near Lurker stands east of the Observer, so +69 is a step toward it and -69 a step
        // away. Gaps of 64 and 65 sit on either side of the limit. Air threat or detection alone
        // leaves the approach unchanged; only the two together reverse it.
        const Row rows[] = {
            {64, 0, 0, -69}, {65, 0, 0, 69}, {65, 1, 0, 69}, {65, 0, 1, 69},
            // The step ahead is both shot at and seen: back off from the enemy instead.
            {65, 1, 1, -69},
        };
        const Position at{1000, 1000};
        for (const Row &row : rows)
        {
            SCOPED_TRACE(::testing::Message() << "gap " << row.gap << " air " << row.airThreat << " detection " << row.detection);
            UnitSquad squad("test");
            auto observer = mine(UnitTypes::Protoss_Observer, at);
            auto lurker = theirs(UnitTypes::Zerg_Lurker, at + Position(offsetForGap(UnitTypes::Protoss_Observer, UnitTypes::Zerg_Lurker, row.gap), 0));
            // A farther engaged enemy does not count.
            auto farther = theirs(UnitTypes::Zerg_Lurker, at - Position(300, 0));
            // Checks the placement before the behaviour is judged, since one pixel decides between
            // the first two rows.
            ASSERT_EQ(observer->getDistance(lurker), row.gap);
            squad.addUnit(observer);
            // The whole grid is filled, so the step ahead meets the row's value whichever cell it
            // lands in.
            std::fill(enemyGrids().airThreat.data.begin(), enemyGrids().airThreat.data.end(), row.airThreat);
            std::fill(enemyGrids().detection.data.begin(), enemyGrids().detection.data.end(), row.detection);
            squad.engagedEnemies = {lurker, farther};

            squad.executeDetectors();

            ASSERT_TRUE(request(observer));
            EXPECT_EQ(*request(observer), std::pair(at + Position(row.expectedDx, 0), false));
            game->killUnit(hostOf(observer));
            game->killUnit(hostOf(lurker));
            game->killUnit(hostOf(farther));
        }
    }

    TEST_F(SquadSupportTest, DetectorWithNothingEngagedAndNoClusterHeadsHome)
    {
        // Home is (320, 304), so from (1000, 1000) the expected 69-pixel step runs along (-680,
        // -696), directly away from the squad's target at (1500, 1500). The lone Observer gives
        // the squad no vanguard to follow.
        UnitSquad squad("test");
        squad.targetPosition = Position(1500, 1500);
        auto observer = mine(UnitTypes::Protoss_Observer, {1000, 1000});
        squad.addUnit(observer);

        squad.update();

        ASSERT_TRUE(request(observer));
        EXPECT_EQ(*request(observer), std::pair(Position(1000, 1000) + Geo::scaleToLength(69, home.x - 1000, home.y - 1000), false));
    }

    TEST_F(SquadSupportTest, DetectorShadowsTheVanguardAndBacksOffFromThePointBeyondIt)
    {
        UnitSquad squad("test");
        squad.targetPosition = Position(1500, 900);
        squad.addUnit(mine(UnitTypes::Protoss_Zealot, {900, 900}));
        squad.addUnit(mine(UnitTypes::Protoss_Zealot, {960, 900}));
        // Clusters are built by hand because this test calls executeDetectors on its own, and that
        // step needs a vanguard to shadow.
        squad.updateClusters();
        ASSERT_TRUE(squad.vanguardCluster && squad.vanguardCluster->vanguard);
        const Position lead = squad.vanguardCluster->vanguard->position;
        // This is the cluster centre mirrored through the vanguard: with a vanguard at x 960 and a
        // centre at x 930 it would be x 990, on the far side of the army.
        const Position beyond = lead * 2 - squad.vanguardCluster->center;

        const Position at{700, 1100};
        auto observer = mine(UnitTypes::Protoss_Observer, at);
        squad.addUnit(observer);
        squad.executeDetectors();
        ASSERT_TRUE(request(observer));
        EXPECT_EQ(request(observer)->first, at + Geo::scaleToLength(69, lead.x - at.x, lead.y - at.y));

        std::fill(enemyGrids().airThreat.data.begin(), enemyGrids().airThreat.data.end(), 1);
        std::fill(enemyGrids().detection.data.begin(), enemyGrids().detection.data.end(), 1);
        // The second run replaces the pending move of the first. The Observer has not moved in
        // between, so the changed grids alone account for the new direction.
        squad.executeDetectors();
        EXPECT_EQ(request(observer)->first, at + Geo::scaleToLength(69, at.x - beyond.x, at.y - beyond.y));
    }

    // ---- Arbiters

    class StasisTest : public SquadSupportTest
    {
    protected:
        // Arbiters in a row east of (600, 600), in the squad's set order.
        std::vector<std::shared_ptr<MyUnitImpl>> arbiters(UnitSquad &squad, const std::vector<int> &energies)
        {
            for (std::size_t i = 0; i < energies.size(); ++i)
            {
                auto arbiter = mine(UnitTypes::Protoss_Arbiter, {600 + 60 * int(i), 600});
                setEnergy(arbiter, energies[i]);
                squad.addUnit(arbiter);
            }
            // Read back from the squad instead of collected in the loop, so ordered[i] need not be
            // the Arbiter that was given energies[i].
            return {squad.arbiters.begin(), squad.arbiters.end()};
        }
    };

    TEST_F(StasisTest, EnoughOverlappingTanksForTheSquadsEnergyDrawAStasisFromTheFullestArbiter)
    {
        struct Row
        {
            std::vector<int> energies;
            std::vector<std::pair<WalkPosition, int>> tanks;
            std::optional<WalkPosition> target;
        };
        // A walk cell is 8 pixels wide and a cast aims at its middle, so near means the point
        // (652, 660) and farther means (724, 724).
        const WalkPosition near{81, 82}, farther{90, 90};
        // The energies in a row are added up to find how many tanks are needed, but one Arbiter
        // must still be able to pay alone. Three with 120 make 360 and act on a single tank, while
        // four with 99 make 396 and still do nothing, because a cast takes 100.
        const Row rows[] = {
            {{120, 120, 120}, {{near, 1}}, near},     // 360 energy: one tank is enough
            {{150}, {{near, 2}}, std::nullopt},       // 150 energy: three tanks needed
            {{200}, {{near, 2}}, std::nullopt},
            {{150}, {{near, 3}}, near},
            {{100}, {{near, 3}}, near},               // 100 energy is enough to cast
            {{150, 150}, {{near, 1}}, std::nullopt},  // 300 energy: two tanks needed
            {{150, 150}, {{near, 2}}, near},
            {{99, 99, 99, 99}, {{near, 5}}, std::nullopt}, // no Arbiter can cast
            {{120, 120, 120}, {{near, 2}, {farther, 3}}, farther}, // more tanks beat a shorter flight
            {{150}, {{WalkPosition(41, 37), 5}}, std::nullopt},    // under our Nexus: no room for tanks
            {{150}, {{WalkPosition(121, 121), 5}}, std::nullopt},  // more than 20 tiles from the anchor
        };
        research(TechTypes::Stasis_Field);
        for (const Row &row : rows)
        {
            SCOPED_TRACE(::testing::Message() << row.energies.size() << " Arbiters, first " << row.energies[0]);
            game->clearCommands();
            RangeGrid &grid = enemyGrids().siegeTankVicinity;
            // The grid outlives the row, so tank counts left from the previous one would otherwise
            // offer extra targets.
            std::fill(grid.data.begin(), grid.data.end(), 0);
            for (const auto &[walk, count] : row.tanks) setWalk(grid, walk.x, walk.y, count);
            UnitSquad squad("test");
            const auto ordered = arbiters(squad, row.energies);
            // max_element returns the first of equal elements, so when energies tie, as with 120,
            // 120, 120, the expected caster is the earliest in the squad's order.
            const auto fullest = *std::max_element(ordered.begin(), ordered.end(),
                                                   [](const auto &a, const auto &b) { return a->energy < b->energy; });

            squad.executeArbiters();

            const auto cast = stases();
            if (row.target)
            {
                ASSERT_EQ(cast.size(), 1u);
                EXPECT_TRUE(cast[0].accepted);
                EXPECT_EQ(cast[0].unit, &hostOf(fullest));
                EXPECT_EQ(Position(cast[0].command.x, cast[0].command.y), Position(8 * row.target->x + 4, 8 * row.target->y + 4));
                // The caster gets its cast and nothing else: no move may be left pending beside
                // it.
                EXPECT_FALSE(fullest->pendingMove);
            }
            else
            {
                EXPECT_TRUE(cast.empty());
            }
            for (const auto &arbiter : ordered) game->killUnit(hostOf(arbiter));
        }
    }

    TEST_F(StasisTest, NoStasisWithoutTheResearch)
    {
        // Five tanks and 400 energy are well above what the table test needs, which leaves the
        // research as the only thing holding the cast back.
        setWalk(enemyGrids().siegeTankVicinity, 81, 82, 5);
        UnitSquad squad("test");
        arbiters(squad, {200, 200});
        squad.executeArbiters();
        EXPECT_TRUE(stases().empty());
    }

    TEST_F(StasisTest, NoStasisWithin48FramesOfAnyArbiterSpendingEnergy)
    {
        struct Row
        {
            std::size_t spender;
            int framesAgo;
            bool casts;
        };
        // Each Arbiter takes a turn as the spender, which shows that one Arbiter's spending holds
        // back the whole squad and not just itself. At frame 1000, a drop at 953 still blocks a
        // cast and one at 952 no longer does.
        const Row rows[] = {{0, 47, false}, {1, 47, false}, {0, 48, true}, {1, 48, true}};
        research(TechTypes::Stasis_Field);
        // Two Arbiters with 150 each need two tanks, so three leave the waiting time as the
        // deciding factor.
        setWalk(enemyGrids().siegeTankVicinity, 81, 82, 3);
        for (const Row &row : rows)
        {
            SCOPED_TRACE(::testing::Message() << "Arbiter " << row.spender << ", " << row.framesAgo << " frames ago");
            game->clearCommands();
            UnitSquad squad("test");
            const auto ordered = arbiters(squad, {150, 150});
            ordered[row.spender]->lastEnergyDropFrame = currentFrame - row.framesAgo;
            squad.executeArbiters();
            EXPECT_EQ(stases().size(), row.casts ? 1u : 0u);
            for (const auto &arbiter : ordered) game->killUnit(hostOf(arbiter));
        }
    }

    TEST_F(StasisTest, ArbiterInAStormZoneGetsToSafetyBeforeCasting)
    {
        research(TechTypes::Stasis_Field);
        setWalk(enemyGrids().siegeTankVicinity, 81, 82, 3);
        UnitSquad squad("test");
        const auto caster = arbiters(squad, {150})[0];
        // The danger has to be added before the safe tile is looked up, or the lookup would have
        // no reason to leave the caster's own position. The assertion below makes sure that the
        // two differ.
        TileZones::addDanger(TileZones::tilesInRadius(64, caster->position.x, caster->position.y));
        const Position safe = Steering::nearestSafeTile(*caster);
        ASSERT_NE(safe, caster->position);

        squad.executeArbiters();

        // With 150 energy and three tanks this Arbiter would cast if it stood elsewhere, so an
        // empty list shows that escape comes first.
        EXPECT_TRUE(stases().empty());
        EXPECT_EQ(request(caster), std::pair(safe, false));
    }

    TEST_F(SquadSupportTest, ArbiterOverTheAnchorHoldsWithOneAttackMoveAndRenewsItWhenStuck)
    {
        UnitSquad squad("test");
        // With no cluster in the squad the anchor is home, so the Arbiter starts right on top of
        // it.
        auto arbiter = mine(UnitTypes::Protoss_Arbiter, home);
        squad.addUnit(arbiter);

        squad.executeArbiters();
        auto holds = commands(UnitCommandTypes::Attack_Move);
        ASSERT_EQ(holds.size(), 1u);
        EXPECT_TRUE(holds[0].accepted);
        EXPECT_EQ(Position(holds[0].command.x, holds[0].command.y), home);
        EXPECT_TRUE(arbiter->commandThisFrame);
        EXPECT_FALSE(arbiter->pendingMove);

        // Brings the records up to date with the host before the next run, so the squad sees what
        // became of its last order.
        updateRecords();
        squad.executeArbiters();
        // Commands are not cleared in this test, so the counts run on: still 1 here means no new
        // order, and 2 and 3 below mean one more each.
        EXPECT_EQ(commands(UnitCommandTypes::Attack_Move).size(), 1u);

        // Drifted 10 pixels, still over the anchor: a new hold one 64-pixel step back toward it.
        hostOf(arbiter).position = home + Position(10, 0);
        updateRecords();
        squad.executeArbiters();
        holds = commands(UnitCommandTypes::Attack_Move);
        ASSERT_EQ(holds.size(), 2u);
        // The step is a full 64 pixels and is not cut short at the anchor: from 10 east of home it
        // ends 54 west of it.
        EXPECT_EQ(Position(holds[1].command.x, holds[1].command.y), home + Position(10 - 64, 0));

        hostOf(arbiter).stuck = true;
        updateRecords();
        squad.executeArbiters();
        EXPECT_EQ(commands(UnitCommandTypes::Attack_Move).size(), 3u);
    }

    TEST_F(SquadSupportTest, ArbiterKeepsOutOfTerranAntiAirReachPlus48)
    {
        struct Row
        {
            UnitType type;
            int gap;
            bool inStasis;
            bool pushed;
        };
        const Row rows[] = {
            {UnitTypes::Terran_Marine, 176, false, true},   // Gauss Rifle 128 + 48
            {UnitTypes::Terran_Marine, 177, false, false},
            {UnitTypes::Terran_Bunker, 208, false, true},   // a loaded Bunker reaches 32 farther
            {UnitTypes::Terran_Bunker, 209, false, false},
            {UnitTypes::Terran_Marine, 100, true, false},   // nothing shoots an Arbiter in stasis
            {UnitTypes::Zerg_Hydralisk, 50, false, false},  // only Terran anti-air keeps Arbiters away
        };
        for (const Row &row : rows)
        {
            SCOPED_TRACE(::testing::Message() << row.type << " gap " << row.gap);
            game->clearCommands();
            UnitSquad squad("test");
            auto arbiter = mine(UnitTypes::Protoss_Arbiter, home);
            hostOf(arbiter).stasisTimer = row.inStasis ? 100 : 0;
            squad.addUnit(arbiter);
            // The enemy goes to the west, so its type comes first in offsetForGap and a push away
            // from it shows as a move of +64 in x.
            auto enemy = theirsByType(row.type, home - Position(offsetForGap(row.type, UnitTypes::Protoss_Arbiter, row.gap), 0));
            ASSERT_EQ(arbiter->getDistance(enemy), row.gap);

            squad.executeArbiters();

            if (row.pushed)
            {
                EXPECT_EQ(request(arbiter), std::pair(home + Position(64, 0), true));
                EXPECT_TRUE(commands(UnitCommandTypes::Attack_Move).empty());
            }
            else
            {
                // An Arbiter that is not pushed is already over the anchor, so it takes the hold
                // order and has no move pending.
                EXPECT_FALSE(arbiter->pendingMove);
                EXPECT_EQ(commands(UnitCommandTypes::Attack_Move).size(), 1u);
            }
            game->killUnit(hostOf(arbiter));
            game->killUnit(hostOf(enemy));
            // If the entry stayed, the Marine at gap 176 would still be found in the row for gap
            // 177 and could push that Arbiter too.
            Units::enemyUnitsByType[row.type].erase(enemy);
        }
    }

    TEST_F(SquadSupportTest, ArbitersCloserThan160SpreadApartOnTheirWay)
    {
        UnitSquad squad("test");
        // The pair starts 30 pixels apart and level with each other, with home far up and to the
        // left.
        auto left = mine(UnitTypes::Protoss_Arbiter, {800, 1200});
        auto right = mine(UnitTypes::Protoss_Arbiter, {830, 1200});
        squad.addUnit(left);
        squad.addUnit(right);

        squad.executeArbiters();

        ASSERT_TRUE(request(left) && request(right));
        EXPECT_TRUE(request(left)->second);
        // The way home pulls both to the left, so the sign of one offset proves nothing; the
        // spread shows in the left one moving further left than the right one.
        const int leftDx = request(left)->first.x - left->position.x;
        const int rightDx = request(right)->first.x - right->position.x;
        EXPECT_LT(leftDx, rightDx);
        EXPECT_LT(request(left)->first.y, left->position.y); // still on the way home, up the map
    }

    TEST_F(SquadSupportTest, OnlyTheFirstArbiterHoldsNearTheClusterCentreTheOthersFollowTheVanguard)
    {
        UnitSquad squad("test");
        squad.targetPosition = Position(1800, 1000);
        for (int x : {900, 1000, 1100}) squad.addUnit(mine(UnitTypes::Protoss_Zealot, {x, 1000}));
        squad.updateClusters();
        ASSERT_TRUE(squad.vanguardCluster);
        const Position lead = squad.vanguardCluster->vanguard->position;
        // The target lies to the east at x 1800, so the Zealot at x 1100 leads, while the middle
        // Zealot at x 1000 shares its position with both Arbiters.
        ASSERT_EQ(lead, Position(1100, 1000));
        auto first = mine(UnitTypes::Protoss_Arbiter, {1000, 1000});
        auto second = mine(UnitTypes::Protoss_Arbiter, {1000, 1000});
        squad.addUnit(first);
        squad.addUnit(second);
        // The squad's order need not follow the order of adding. Both Arbiters start on the same
        // point, so their place in that order is all that tells their roles apart.
        if (*squad.arbiters.begin() != first) std::swap(first, second);

        squad.executeArbiters();

        // The first stands on the member nearest the centre and holds there; the second is drawn
        // toward the vanguard (and pushed off the first).
        ASSERT_EQ(commands(UnitCommandTypes::Attack_Move).size(), 1u);
        EXPECT_EQ(commands(UnitCommandTypes::Attack_Move)[0].unit, &hostOf(first));
        ASSERT_TRUE(request(second));
        EXPECT_GT(request(second)->first.x, second->position.x);
    }

    // ---- High Templar

    // A High Templar at (600, 1000) with Psionic Storm and 75 energy, and enemies to its east.
    class StormTest : public SquadSupportTest
    {
    protected:
        // A storm needs both the setting and the research. The templar test on the plain
        // SquadSupportTest fixture turns on only the setting, to cover the other case.
        void SetUp() override
        {
            SquadSupportTest::SetUp();
            Config::settings.stormCast.enabled = true;
            research(TechTypes::Psionic_Storm);
        }

        // The default of 75 is exactly the cost of one Psionic Storm, so such a templar can cast
        // once.
        std::shared_ptr<MyUnitImpl> templarAt(UnitSquad &squad, Position at, int energy = 75)
        {
            auto templar = mine(UnitTypes::Protoss_High_Templar, at);
            setEnergy(templar, energy);
            squad.addUnit(templar);
            return templar;
        }

        // Up to five enemies round a point 280 pixels east of the templar, every two within 48 of
        // each other and none within 224 of the templar.
        std::vector<std::shared_ptr<UnitImpl>> group(const std::vector<UnitType> &types, Position centre = groupCentre)
        {
            // The outermost members are 40 pixels apart, so one storm can be centred on any member
            // and still reach the rest. Types are matched to offsets by index, so a group may hold
            // at most five.
            const Position offsets[] = {{0, 0}, {0, -20}, {0, 20}, {20, 0}, {-20, 0}};
            std::vector<std::shared_ptr<UnitImpl>> units;
            for (std::size_t i = 0; i < types.size(); ++i) units.push_back(theirs(types[i], centre + offsets[i]));
            return units;
        }

        // The two points are 280 apart, which puts the group beyond the 224 at which a templar
        // flees and within the 288 at which it can cast.
        static constexpr Position templarPosition{600, 1000};
        static constexpr Position groupCentre{880, 1000};
    };

    // One case of the storm table. The two values are compared only when a storm is expected, so
    // rows without one leave them at 0.
    struct StormRow
    {
        const char *name;
        std::vector<UnitType> enemies;
        std::vector<UnitType> ours; // standing at the middle of the group
        int minEnemies;
        bool storms;
        int enemyValue;
        int friendlyValue;
    };

    // GoogleTest finds this through argument-dependent lookup and prints the row's name instead of
    // its raw bytes.
    void PrintTo(const StormRow &row, std::ostream *os) { *os << row.name; }

    class StormTargetTest : public StormTest, public ::testing::WithParamInterface<StormRow>
    {
    };

    TEST_P(StormTargetTest, StormNeedsEnoughEnemiesEnoughValueAndFewOfOurs)
    {
        const StormRow &row = GetParam();
        Config::settings.stormCast.minEnemies = row.minEnemies;
        UnitSquad squad("test");
        auto templar = templarAt(squad, templarPosition);
        const auto enemies = group(row.enemies);
        // These units are never added to the squad, so the friendly value has to take in units
        // outside it.
        for (UnitType type : row.ours) mine(type, groupCentre);

        squad.update();

        const auto cast = storms();
        const auto lines = workDir.castLines();
        if (!row.storms)
        {
            EXPECT_TRUE(cast.empty());
            EXPECT_TRUE(lines.empty());
            return;
        }
        ASSERT_EQ(cast.size(), 1u);
        EXPECT_TRUE(cast[0].accepted);
        const Position target(cast[0].command.x, cast[0].command.y);
        // Any member will do as the target: the group is tight enough for several centres to catch
        // all of it, and the choice between them is left open.
        EXPECT_TRUE(std::any_of(enemies.begin(), enemies.end(), [&](const auto &e) { return e->position == target; }));
        ASSERT_EQ(lines.size(), 1u);
        // The whole line is compared, so its wording, field order and spacing are fixed, and the
        // enemy count must be the full group.
        EXPECT_EQ(lines[0], "HTPIPE CAST frame=1000 pos=(" + std::to_string(target.x) + "," + std::to_string(target.y) +
                                ") enemies=" + std::to_string(row.enemies.size()) + " enemyValue=" + std::to_string(row.enemyValue) +
                                " friendlyValue=" + std::to_string(row.friendlyValue) + " energy=75");
        // The drop is noted in the frame of the cast itself, without waiting for a later update of
        // the record.
        EXPECT_EQ(templar->lastEnergyDropFrame, 1000);
        EXPECT_FALSE(templar->pendingMove);
    }

    using namespace UnitTypes;
    // By the expected values a Hydralisk counts 100, a Lurker 150, an Ultralisk 400 and our Zealot
    // 100. Three Hydralisks make 300 and fail, four make 400 and just pass. A Zealot against 450
    // is about 22 percent and is accepted. Two Ultralisks are worth 800 but fail on number until
    // the minimum drops to 2. The lambda turns each name into part of a test name, so names must
    // be unique and alphanumeric.
    INSTANTIATE_TEST_SUITE_P(
        Thresholds, StormTargetTest,
        ::testing::Values(StormRow{"ThreeZerglings", {Zerg_Zergling, Zerg_Zergling, Zerg_Zergling}, {}, 3, false, 0, 0},
                          StormRow{"ThreeHydralisks", {Zerg_Hydralisk, Zerg_Hydralisk, Zerg_Hydralisk}, {}, 3, false, 0, 0},
                          StormRow{"FourHydralisksMakeExactly400", {Zerg_Hydralisk, Zerg_Hydralisk, Zerg_Hydralisk, Zerg_Hydralisk}, {}, 3, true, 400, 0},
                          StormRow{"HydralisksAndLurker", {Zerg_Hydralisk, Zerg_Hydralisk, Zerg_Hydralisk, Zerg_Lurker}, {}, 3, true, 450, 0},
                          StormRow{"OurZealotWithin34Percent", {Zerg_Hydralisk, Zerg_Hydralisk, Zerg_Hydralisk, Zerg_Lurker}, {Protoss_Zealot}, 3, true, 450, 100},
                          StormRow{"OurDragoonAbove34Percent", {Zerg_Hydralisk, Zerg_Hydralisk, Zerg_Hydralisk, Zerg_Lurker}, {Protoss_Dragoon}, 3, false, 0, 0},
                          StormRow{"OurHighTemplarDoNotCount", {Zerg_Hydralisk, Zerg_Hydralisk, Zerg_Hydralisk, Zerg_Lurker}, {Protoss_High_Templar}, 3, true, 450, 0},
                          StormRow{"TwoUltralisksBelowTheMinimum", {Zerg_Ultralisk, Zerg_Ultralisk}, {}, 3, false, 0, 0},
                          StormRow{"TwoUltralisksWithMinimumTwo", {Zerg_Ultralisk, Zerg_Ultralisk}, {}, 2, true, 800, 0}),
        [](const ::testing::TestParamInfo<StormRow> &info) { return std::string(info.param.name); });

    TEST_F(StormTest, NoStormOnAGroupBeyond288)
    {
        UnitSquad squad("test");
        auto templar = templarAt(squad, templarPosition);
        // The nearest member of a group sits 20 pixels west of its centre, so the centre is moved
        // 20 further east to leave that member at exactly 289, one past the limit.
        const int east = offsetForGap(Protoss_High_Templar, Zerg_Hydralisk, 289);
        // Every member lies at least 289 from the templar; none is a candidate centre.
        group({Zerg_Hydralisk, Zerg_Hydralisk, Zerg_Hydralisk, Zerg_Hydralisk, Zerg_Hydralisk},
              templarPosition + Position(east + 20, 0));
        squad.update();
        EXPECT_TRUE(storms().empty());
    }

    TEST_F(StormTest, OneStormPerSquadAndFrameThenTheNextTemplarCasts)
    {
        UnitSquad squad("test");
        auto a = templarAt(squad, templarPosition);
        auto b = templarAt(squad, templarPosition + Position(0, 40));
        group({Zerg_Hydralisk, Zerg_Hydralisk, Zerg_Hydralisk, Zerg_Lurker});

        squad.update();
        auto cast = storms();
        ASSERT_EQ(cast.size(), 1u);
        EXPECT_EQ(workDir.castLines().size(), 1u);
        // Either templar may come first in the squad's order, so the caster is found from the
        // recorded command.
        const auto caster = cast[0].unit == &hostOf(a) ? a : b;
        const auto other = caster == a ? b : a;
        // The other one, ready to storm, waits with the army.
        EXPECT_EQ(request(other), std::pair(home, false));

        // The limit is one storm in each frame, so the other templar can cast only once the frame
        // has moved on. The first storm stays in the record, which puts the new one at index 1.
        advance();
        squad.update();
        cast = storms();
        ASSERT_EQ(cast.size(), 2u);
        EXPECT_EQ(cast[1].unit, &hostOf(other));
        EXPECT_EQ(workDir.castLines().size(), 2u);
    }

    TEST_F(StormTest, RefusedStormIsNeitherLoggedNorRetriedByAnotherTemplarThatFrame)
    {
        UnitSquad squad("test");
        auto a = templarAt(squad, templarPosition);
        auto b = templarAt(squad, templarPosition + Position(0, 40));
        // The first in set order believes it has 75 energy; the game knows better.
        const auto first = *squad.highTemplar.begin();
        // Only the host's value changes, so the squad still tries the cast and the host turns it
        // down.
        hostOf(first).energy = 10;
        group({Zerg_Hydralisk, Zerg_Hydralisk, Zerg_Hydralisk, Zerg_Lurker});

        squad.update();

        const auto cast = storms();
        // The second templar has 75 energy on both sides and could have cast, so a single recorded
        // attempt shows that even a refused storm uses up the squad's turn.
        ASSERT_EQ(cast.size(), 1u);
        EXPECT_FALSE(cast[0].accepted);
        EXPECT_TRUE(workDir.castLines().empty());
        // The record stays as if nothing had been tried: -1 means no energy drop noted, and the
        // templar remains free to take another order this frame.
        EXPECT_EQ(first->lastEnergyDropFrame, -1);
        EXPECT_FALSE(first->commandThisFrame);
    }

    TEST_F(StormTest, TemplarFleesEnemiesWithin224InsteadOfCasting)
    {
        struct Row
        {
            UnitType type;
            int gap;
            bool disabled;
            bool flees;
        };
        // The attacker stands to the west while a group worth 450 waits in the east, so every row
        // has a good storm target and only the attacker decides between fleeing and casting.
        const Row rows[] = {
            {Protoss_Zealot, 224, false, true},
            {Protoss_Zealot, 225, false, false},
            {Protoss_Zealot, 100, true, false},
            {Zerg_Scourge, 100, false, false}, // cannot hit ground units
        };
        for (const Row &row : rows)
        {
            SCOPED_TRACE(::testing::Message() << row.type << " gap " << row.gap << (row.disabled ? " disabled" : ""));
            game->clearCommands();
            UnitSquad squad("test");
            auto templar = templarAt(squad, templarPosition);
            const auto enemies = group({Zerg_Hydralisk, Zerg_Hydralisk, Zerg_Hydralisk, Zerg_Lurker});
            auto attacker = theirs(row.type, templarPosition - Position(offsetForGap(row.type, Protoss_High_Templar, row.gap), 0));
            attacker->disabled = row.disabled;
            ASSERT_EQ(templar->getDistance(attacker), row.gap);

            squad.update();

            if (row.flees)
            {
                // The flight is 128 pixels straight away from the attacker, even though that leads
                // toward the enemy group.
                EXPECT_EQ(request(templar), std::pair(templarPosition + Position(128, 0), true));
                EXPECT_TRUE(storms().empty());
            }
            else
            {
                EXPECT_EQ(storms().size(), 1u);
            }
            game->killUnit(hostOf(templar));
            game->killUnit(hostOf(attacker));
            // The records are taken out as well as the host units, so the next row counts only its
            // own enemies.
            Units::enemyUnits.erase(attacker);
            for (const auto &enemy : enemies)
            {
                game->killUnit(hostOf(enemy));
                Units::enemyUnits.erase(enemy);
            }
        }
    }

    TEST_F(StormTest, TemplarWaitsBehindTheAnchorUnlessReadyToStorm)
    {
        struct Row
        {
            int energy;
            Position target;
            Position expected;
        };
        // The target is level with home and to its east, so behind the anchor means straight west:
        // x 320 becomes 192. One energy point, 74 against 75, decides between waiting there and
        // waiting on the anchor itself.
        const Row rows[] = {
            {74, {1500, home.y}, home - Position(128, 0)},
            {75, {1500, home.y}, home},
            {74, Positions::Invalid, home}, // no target to keep away from
        };
        for (const Row &row : rows)
        {
            SCOPED_TRACE(row.energy);
            UnitSquad squad("test");
            squad.targetPosition = row.target;
            auto templar = templarAt(squad, {1000, 1000}, row.energy);
            squad.update();
            EXPECT_EQ(request(templar), std::pair(row.expected, false));
            game->killUnit(hostOf(templar));
        }
    }

    TEST_F(SquadSupportTest, TemplarWithoutStormWaitsBehindTheVanguardClusterCentre)
    {
        // The setting is on but the tech is not researched, so even 200 energy does not make this
        // templar ready to storm.
        Config::settings.stormCast.enabled = true;
        UnitSquad squad("test");
        squad.targetPosition = Position(1500, 900);
        squad.addUnit(mine(UnitTypes::Protoss_Zealot, {900, 900}));
        squad.addUnit(mine(UnitTypes::Protoss_Zealot, {960, 900}));
        squad.updateClusters();
        ASSERT_TRUE(squad.vanguardCluster);
        const Position centre = squad.vanguardCluster->center;
        auto templar = mine(UnitTypes::Protoss_High_Templar, {700, 1100});
        setEnergy(templar, 200);
        squad.addUnit(templar);

        squad.update();

        // The offset runs from the target through the cluster centre and 128 pixels past it. For a
        // centre at (930, 900) the waiting point would be (802, 900), with the army between the
        // templar and the target.
        EXPECT_EQ(request(templar), std::pair(centre + Geo::scaleToLength(128, centre.x - 1500, centre.y - 900), false));
    }
}
