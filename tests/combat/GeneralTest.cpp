/*
 * Tests the registry that assigns Photon Cannons to squads and passes each frame's work on to
 * them. A test registers recording squads under a base, under no base or as the wall squad, places
 * cannons and Pylons in the hosted game, and advances with frame(). The assignment is kept twice,
 * in the squad's own clusters and in General's map from unit to squad, and the tests watch both.
 * Cannons are assigned during updateClusters, so a change to power, squads or ownership shows only
 * after the next call.
 */
#include "SquadTestSupport.h"

#include "combat/General.h"
#include "combat/UnitSquad.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "placement/BuildingPlacement.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <gtest/gtest.h>

#include <memory>

using namespace BWAPI;

namespace
{
    // Records what the registry asks of it.
    class RecordingSquad : public UnitSquad
    {
    public:
        // Counts calls so that tests can tell which squads were reached. update still does the
        // real work, while disband only counts, so what vanishes from General's maps on removal is
        // the registry's own doing.
        explicit RecordingSquad(std::string label) : UnitSquad(std::move(label)) {}
        virtual ~RecordingSquad() = default;
        void update() override
        {
            ++updates;
            UnitSquad::update();
        }
        void disband() override { ++disbands; }
        int updates = 0;
        int disbands = 0;
    };

    // Asks the squad itself. General::unitSquads is the registry's view of the same assignment and
    // is checked separately.
    bool holds(const UnitSquad &squad, const std::shared_ptr<MyUnitImpl> &unit) { return squad.unitClusters.contains(unit); }

    class GeneralTest : public SquadHostTest
    {
    protected:
        // A defence squad registered under the base (null: the squad for cannons without a base).
        std::shared_ptr<RecordingSquad> defend(Base *base)
        {
            auto squad = std::make_shared<RecordingSquad>("defend");
            // The null key has no base to take a centre from, so that squad gets a fixed position.
            squad->targetPosition = base ? base->centre : Position(1000, 1000);
            General::addSquad(squad);
            // addSquad puts the squad in the general set; this entry is what ties it to the base.
            // Tests need both for cannons to find it.
            General::defendBaseSquads[base] = squad;
            return squad;
        }

        std::shared_ptr<RecordingSquad> wall()
        {
            auto squad = std::make_shared<RecordingSquad>("Defend wall");
            squad->targetPosition = {1000, 1000};
            General::addSquad(squad);
            // Being in the squad set is not enough to receive wall cannons: the registry finds the
            // wall squad through this pointer.
            General::wallSquad = squad;
            return squad;
        }

        Base *ourMain() { return Map::getPlayerBases(BroodwarPtr->self()).main; }

        // A Pylon powering the cannon spots near our main.
        host::HostUnit &pylon() { return game->createBuilding(0, UnitTypes::Protoss_Pylon, {16, 8}); }

        void frame()
        {
            // The game state is refreshed first, so that Pylons just built or killed have changed
            // the cannons' power before the registry looks at it.
            game->refresh();
            General::updateClusters();
        }
    };

    TEST_F(GeneralTest, CannonServesOnlyWhilePowered)
    {
        auto squad = defend(ourMain());
        // The centre of a building two tiles wide and high whose top left tile is (18, 11): 18 x
        // 32 + 32 = 608 and 11 x 32 + 32 = 384.
        auto cannon = mine(UnitTypes::Protoss_Photon_Cannon, {18 * 32 + 32, 11 * 32 + 32});
        frame();
        EXPECT_FALSE(holds(*squad, cannon));
        EXPECT_FALSE(General::unitSquads.contains(cannon));

        host::HostUnit &power = pylon();
        frame();
        EXPECT_TRUE(holds(*squad, cannon));
        EXPECT_EQ(General::unitSquads.at(cannon), squad);

        // Losing power must take the cannon out of both the squad and the map, not just stop it
        // from being assigned again.
        game->killUnit(power);
        frame();
        EXPECT_FALSE(holds(*squad, cannon));
        EXPECT_FALSE(General::unitSquads.contains(cannon));

        pylon();
        frame();
        EXPECT_TRUE(holds(*squad, cannon));

        // A cannon whose game unit is gone is dropped like an unpowered one.
        cannon->gameUnit = nullptr;
        // Called without frame(), so no game refresh comes between clearing the pointer and the
        // registry reading it.
        General::updateClusters();
        EXPECT_FALSE(General::unitSquads.contains(cannon));
    }

    TEST_F(GeneralTest, WallCannonMovesToTheWallSquadOnceOneExists)
    {
        pylon();
        auto base = defend(ourMain());
        auto cannon = mine(UnitTypes::Protoss_Photon_Cannon, {18 * 32 + 32, 11 * 32 + 32});
        ASSERT_EQ(cannon->buildTile, TilePosition(18, 11));
        // The cannon's tile is the second entry, so the match has to search the list. While no
        // wall squad exists, being listed changes nothing and the base keeps the cannon.
        BuildingPlacement::getWall().cannons = {TilePosition(3, 3), TilePosition(18, 11)};
        frame();
        EXPECT_TRUE(holds(*base, cannon));

        auto wallSquad = wall();
        frame();
        EXPECT_FALSE(holds(*base, cannon));
        EXPECT_TRUE(holds(*wallSquad, cannon));
        EXPECT_EQ(General::unitSquads.at(cannon), wallSquad);
        // A further frame with nothing changed shows that the cannon does not swing back to the
        // base.
        frame();
        EXPECT_TRUE(holds(*wallSquad, cannon));

        // The wall squad goes away: the base takes the cannon back on the next frame.
        General::removeSquad(wallSquad);
        // The test's own shared pointer keeps the removed squad alive, so its counter can still be
        // read.
        EXPECT_EQ(wallSquad->disbands, 1);
        EXPECT_EQ(General::wallSquad, nullptr);
        // Removal only releases the cannon. It belongs to no squad until the next frame assigns it
        // again.
        EXPECT_FALSE(General::unitSquads.contains(cannon));
        frame();
        EXPECT_TRUE(holds(*base, cannon));
    }

    TEST_F(GeneralTest, RemovedSquadLeavesNoTraceAndOthersStay)
    {
        pylon();
        auto first = defend(ourMain());
        auto cannon = mine(UnitTypes::Protoss_Photon_Cannon, {18 * 32 + 32, 11 * 32 + 32});
        frame();
        ASSERT_TRUE(holds(*first, cannon));
        Base *target = Map::getPlayerBases(BroodwarPtr->enemy()).main;
        auto attack = std::make_shared<RecordingSquad>("attack");
        General::addSquad(attack);
        // An attack squad under another base, there to show that removal touches only the entries
        // of the squad being removed.
        General::attackBaseSquads[target] = attack;

        General::removeSquad(first);
        EXPECT_EQ(first->disbands, 1);
        EXPECT_FALSE(General::squads.contains(first));
        EXPECT_FALSE(General::defendBaseSquads.contains(ourMain()));
        EXPECT_FALSE(General::unitSquads.contains(cannon));
        EXPECT_EQ(General::attackBaseSquads.at(target), attack);

        // A later squad for the same base picks the cannon up.
        auto second = defend(ourMain());
        frame();
        EXPECT_TRUE(holds(*second, cannon));

        // Every registered squad gets exactly one update. The removed one stays at 0 although the
        // test still holds it.
        General::issueOrders();
        EXPECT_EQ(second->updates, 1);
        EXPECT_EQ(attack->updates, 1);
        EXPECT_EQ(first->updates, 0);

        General::reset();
        EXPECT_TRUE(General::squads.empty());
        EXPECT_TRUE(General::defendBaseSquads.empty());
        EXPECT_TRUE(General::attackBaseSquads.empty());
        EXPECT_TRUE(General::unitSquads.empty());
    }

    TEST_F(GeneralTest, UpdateClustersRefreshesEverySquad)
    {
        auto squad = std::make_shared<RecordingSquad>("attack");
        squad->targetPosition = {1500, 1000};
        auto zealot = mine(UnitTypes::Protoss_Zealot, {1000, 1000});
        squad->addUnit(zealot);
        General::addSquad(squad);
        General::updateClusters();
        // Zealot and target share the same y, so the distance is simply 1500 - 1000 = 500.
        EXPECT_EQ(squad->vanguardClusterDistance, 500);
    }

    // Our main in the left room, a second base of ours in the right room, a corridor between.
    class TwoRoomGeneralTest : public GeneralTest
    {
    protected:
        static constexpr TilePosition outpost{40, 12};

        // The rooms cover tile columns 0 to 27 and 36 to 63, so the corridor is the one link
        // across the columns between them. This keeps the outpost out of our main's area, where a
        // cannon would be assigned without regard to distance.
        host::MapData makeMap() override
        {
            using Side = host::MapBuilder::Side;
            return host::MapBuilder(64, 64)
                .name("Rooms")
                .room(0, 0, 28, 64)
                .room(36, 0, 28, 64)
                .corridor({27, 40}, {36, 40}, 4)
                .startLocation(ourStart)
                .base(ourStart, Side::Left, Side::Top)
                .base(outpost, Side::Top, Side::Right)
                .startLocation(enemyStart)
                .base(enemyStart, Side::Right, Side::Bottom)
                .build();
        }

        Base *outpostBase()
        {
            for (Base *base : Map::bases)
                if (base->depotTile == outpost) return base;
            // Null means the map analysis found no base at the outpost tile, so the caller checks
            // before using it.
            return nullptr;
        }
    };

    TEST_F(TwoRoomGeneralTest, CannonOutsideTheMainJoinsAnOwnedBaseCloserThan320)
    {
        Base *base = outpostBase();
        ASSERT_NE(base, nullptr);
        // Ownership is set by hand, since the rule under test considers only bases that are ours.
        Map::setBaseOwner(base, BroodwarPtr->self(), nullptr);
        game->createBuilding(0, UnitTypes::Protoss_Pylon, {48, 16});
        game->createBuilding(0, UnitTypes::Protoss_Pylon, {42, 22});
        auto outpostSquad = defend(base);
        // The two cannons straddle the limit: 319 pixels from the centre still joins, 320 does
        // not.
        auto near = mine(UnitTypes::Protoss_Photon_Cannon, {base->centre.x + 319, base->centre.y});
        auto far = mine(UnitTypes::Protoss_Photon_Cannon, {base->centre.x, base->centre.y + 320});
        // Confirms power for both, so that the far cannon being left out can only come from its
        // distance.
        ASSERT_TRUE(near->gameUnit->isPowered());
        ASSERT_TRUE(far->gameUnit->isPowered());
        frame();
        EXPECT_TRUE(holds(*outpostSquad, near));
        EXPECT_FALSE(holds(*outpostSquad, far));
        EXPECT_FALSE(General::unitSquads.contains(far));

        // The squad kept under no base takes every cannon without one.
        auto baseless = defend(nullptr);
        // The far cannon is picked up as soon as a squad exists under the null key, while the near
        // one stays with its base.
        frame();
        EXPECT_TRUE(holds(*baseless, far));
        EXPECT_TRUE(holds(*outpostSquad, near));
    }
}
