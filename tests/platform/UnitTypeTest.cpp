/*
 * Checks the unit type data of BWAPI in two ways: tables of expected values compared row by row,
 * and sweeps over U::allUnitTypes() that test rules relating one property to another. The sweeps
 * use the small predicates in the unnamed namespace to drop types a rule does not cover, such as
 * heroes or tank turrets. The tests keep no state between them and can run in any order; what they
 * share is those helpers and two constant sets built on first use. The last test differs in
 * reading its input from map folders on disk, and it is skipped when that directory is absent.
 */
#include "BWAPI/Race.h"
#include "BWAPI/TechType.h"
#include "BWAPI/UnitSizeType.h"
#include "BWAPI/UnitType.h"
#include "BWAPI/UpgradeType.h"
#include "BWAPI/WeaponType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using namespace BWAPI;
namespace U = UnitTypes;

namespace
{
    // Random, Other, None and Unknown are also Race values, so the three real races are named one
    // by one. The sweeps rely on this to keep neutral and placeholder types out of rules about
    // builders and weapons.
    bool isPlayable(Race race)
    {
        return race == Races::Protoss || race == Races::Terran || race == Races::Zerg;
    }

    // Turrets are the upper halves of tanks and walkers, held as unit types of their own. Nobody
    // builds them, they share weapons with other types, and the box test asks no minimum tile size
    // of them, so three sweeps leave them out through this function.
    bool isTurret(UnitType type)
    {
        // Built once, on the first call, and never changed afterwards; the sweeps call this for
        // nearly every type, so building the set each time would be waste.
        static const std::set<UnitType> turrets{
            U::Terran_Goliath_Turret,           U::Terran_Siege_Tank_Tank_Mode_Turret,
            U::Terran_Siege_Tank_Siege_Mode_Turret, U::Hero_Alan_Schezar_Turret,
            U::Hero_Edmund_Duke_Tank_Mode_Turret,   U::Hero_Edmund_Duke_Siege_Mode_Turret};
        return turrets.count(type) > 0;
    }

    // The types a player of the three races makes (trains, builds, morphs or spawns).
    bool isMadeByAPlayer(UnitType type)
    {
        // Cheap rejections by category come first. What gets through still includes a few types
        // that belong to a race but have no builder, and the list below names those.
        if (!isPlayable(type.getRace()) || type.isHero() || type.isSpell() || type.isSpecialBuilding() || isTurret(type))
            return false;
        // The mine, the broodling and the infested centre have no builder: HowTypesAreMade expects
        // {None, 0} for them. Without this list the builder sweep would report "no builder" for
        // such types. A new type that is spawned, laid or captured belongs here too.
        static const std::set<UnitType> neverMade{U::Terran_Civilian, U::Zerg_Infested_Command_Center,
                                                  U::Special_Cargo_Ship, U::Special_Mercenary_Gunship,
                                                  U::Terran_Vulture_Spider_Mine, U::Zerg_Broodling};
        // The hit point condition drops entries that have a race but no body to make.
        return neverMade.count(type) == 0 && type.maxHitPoints() > 0;
    }

    // A linear search that needs just begin(), end() and ==, so the same helper serves lists of
    // upgrades, techs and unit types. It ignores order and extra elements; where those matter, the
    // tests compare whole containers instead.
    bool contains(const auto &list, const auto &item)
    {
        return std::find(list.begin(), list.end(), item) != list.end();
    }
}

// Fixed numbers that other code may depend on. A failure here means the data changed, not that two
// tables disagree.
TEST(UnitTypeTest, ValuesTheDesignStates)
{
    // Ids run from 0 to 233 without gaps, so the count is one more than the id of Unknown, the
    // last entry.
    EXPECT_EQ(int(U::allUnitTypes().size()), 234);
    EXPECT_EQ(U::Resource_Mineral_Field.getID(), 176);
    EXPECT_EQ(U::Resource_Mineral_Field_Type_2.getID(), 177);
    EXPECT_EQ(U::Resource_Mineral_Field_Type_3.getID(), 178);
    EXPECT_EQ(U::Resource_Vespene_Geyser.getID(), 188);
    EXPECT_EQ(U::None.getID(), 228);
    EXPECT_EQ(U::Unknown.getID(), 233);

    // Supply is counted in halves so that a Zergling can cost a whole number: 4 here is the 2
    // supply a player sees for a Zealot, and the Pylon's 16 is shown as 8.
    EXPECT_EQ(U::Protoss_Zealot.supplyRequired(), 4);
    EXPECT_EQ(U::Protoss_Probe.supplyRequired(), 2);
    EXPECT_EQ(U::Protoss_Pylon.supplyProvided(), 16);
    EXPECT_EQ(U::Protoss_Carrier.supplyRequired(), 12);
    // The price of one egg, which hatches two Zerglings; the flag on the next line tells callers
    // that the 50 minerals pay for the pair.
    EXPECT_EQ(U::Zerg_Zergling.mineralPrice(), 50);
    EXPECT_TRUE(U::Zerg_Zergling.isTwoUnitsInOneEgg());
    EXPECT_EQ(U::Protoss_Interceptor.mineralPrice(), 25);
    EXPECT_EQ(U::Terran_Marine.mineralPrice(), 50);
    EXPECT_EQ(U::Protoss_Photon_Cannon.mineralPrice(), 150);
    EXPECT_EQ(U::Protoss_Corsair.turnRadius(), 30);
    // Halt distances are kept in 1/256 pixel: the Corsair stops within 67 pixels, the Observer 53, the Probe 48.
    EXPECT_EQ(U::Protoss_Corsair.haltDistance(), 17067);
    EXPECT_EQ(U::Protoss_Observer.haltDistance(), 13474);
    EXPECT_EQ(U::Protoss_Probe.haltDistance(), 12227);
    // Adding 128, half of 256, before the integer division rounds to the nearest pixel instead of
    // down: (12227 + 128) / 256 = 48, and 48 + 16 = 64.
    EXPECT_EQ((U::Protoss_Probe.haltDistance() + 128) / 256 + 16, 64);
    EXPECT_EQ(U::Protoss_Dragoon.width(), 32);
    EXPECT_EQ(U::Protoss_Dragoon.height(), 32);

    // Width and height are in build tiles of 32 pixels, not pixels, so a Nexus of 4 by 3 covers
    // 128 by 96 pixels.
    struct Footprint
    {
        UnitType type;
        int width, height;
    };
    const Footprint footprints[] = {
        {U::Protoss_Nexus, 4, 3},         {U::Protoss_Pylon, 2, 2},
        {U::Protoss_Shield_Battery, 3, 2},
        {U::Protoss_Forge, 3, 2},         {U::Protoss_Gateway, 4, 3},
        {U::Protoss_Photon_Cannon, 2, 2}, {U::Resource_Mineral_Field, 2, 1},
        {U::Resource_Mineral_Field_Type_2, 2, 1}, {U::Resource_Mineral_Field_Type_3, 2, 1},
        {U::Resource_Vespene_Geyser, 4, 2},
    };
    for (const Footprint &f : footprints)
    {
        // All rows fail on this same source line, so the name is streamed to show which type was
        // wrong.
        EXPECT_EQ(f.type.tileSize(), std::make_pair(f.width, f.height)) << f.type.getName();
    }
}

// Looks at ids and names from both sides: the sweep proves the list is consistent in itself, and
// the table pins chosen constants so that a shifted but consistent list still fails.
TEST(UnitTypeTest, NamesAndIds)
{
    const auto &all = U::allUnitTypes();
    std::set<std::string> names;
    for (int id = 0; id < int(all.size()); ++id)
    {
        // A type's position in the list must equal its id; code may then use an id as an index.
        // The cast avoids mixing a signed id with an unsigned index.
        EXPECT_EQ(all[std::size_t(id)].getID(), id);
        const std::string &name = all[std::size_t(id)].getName();
        EXPECT_FALSE(name.empty()) << id;
        // insert() returns a pair whose second member is false when the name was already present,
        // so a repeated name fails at its second appearance and the message shows it.
        EXPECT_TRUE(names.insert(name).second) << "duplicate " << name;
    }

    struct Case
    {
        UnitType type;
        int id;
        const char *name;
    };
    // The rows are spread over the id range and include the ends of groups, such as critters at 89
    // and 96, so an entry inserted or lost anywhere between two rows shifts a later id and is
    // noticed. The critter ids matter again in NeutralsOfTheRealMaps.
    const Case cases[] = {
        {U::Terran_Marine, 0, "Terran_Marine"},
        {U::Spell_Scanner_Sweep, 33, "Spell_Scanner_Sweep"},
        {U::Zerg_Larva, 35, "Zerg_Larva"},
        {U::Hero_Torrasque, 48, "Hero_Torrasque"},
        {U::Protoss_Probe, 64, "Protoss_Probe"},
        {U::Protoss_Zealot, 65, "Protoss_Zealot"},
        {U::Protoss_Scarab, 85, "Protoss_Scarab"},
        {U::Critter_Rhynadon, 89, "Critter_Rhynadon"},
        {U::Critter_Ursadon, 96, "Critter_Ursadon"},
        {U::Zerg_Lurker_Egg, 97, "Zerg_Lurker_Egg"},
        {U::Zerg_Lurker, 103, "Zerg_Lurker"},
        {U::Terran_Command_Center, 106, "Terran_Command_Center"},
        {U::Zerg_Hatchery, 131, "Zerg_Hatchery"},
        {U::Protoss_Nexus, 154, "Protoss_Nexus"},
        {U::Protoss_Pylon, 156, "Protoss_Pylon"},
        {U::Special_Protoss_Temple, 174, "Special_Protoss_Temple"},
        {U::Special_Psi_Disrupter, 190, "Special_Psi_Disrupter"},
        {U::Special_Power_Generator, 200, "Special_Power_Generator"},
        {U::Spell_Dark_Swarm, 202, "Spell_Dark_Swarm"},
        {U::Powerup_Terran_Gas_Tank_Type_2, 227, "Powerup_Terran_Gas_Tank_Type_2"},
        {U::AllUnits, 229, "AllUnits"},
        {U::Factories, 232, "Factories"},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(c.type.getID(), c.id) << c.name;
        // getName() yields a std::string, so this compares the characters with the literal, not
        // two pointers.
        EXPECT_EQ(c.type.getName(), c.name);
    }

    // A default-constructed type is None (228), not id 0, which is the Marine. An unset variable
    // therefore cannot pass for a real unit.
    EXPECT_EQ(UnitType(), U::None);
    // Any id outside the list becomes Unknown instead of being stored as given. The cases are one
    // below the range, the first value past its end (234), and one far beyond.
    EXPECT_EQ(UnitType(-1), U::Unknown);
    EXPECT_EQ(UnitType(234), U::Unknown);
    EXPECT_EQ(UnitType(500).getName(), "Unknown");
    // The map test depends on this: a bad id read from a file turns into Unknown, and isValid()
    // then rejects it.
    EXPECT_FALSE(U::Unknown.isValid());
}

// A dozen common types of each race, with the values every player knows.
TEST(UnitTypeTest, SpotValues)
{
    // Rows are filled by position, so the field order must match the columns. Frames are game
    // frames of build time, supply is in halves, sight is in pixels and speed in pixels per frame.
    struct Case
    {
        UnitType type;
        int hp, shields, armor, minerals, gas, frames, supply;
        UnitSizeType size;
        int sight;
        double speed;
    };
    namespace Z = UnitSizeTypes;
    // Reading one row: a Zealot has 100 hit points, 60 shields, 1 armour, costs 100 minerals and
    // no gas, takes 600 frames and 4 half-supplies, is Small, sees 224 pixels (7 tiles) and moves
    // 4.0 pixels a frame. The Archon's price is zero because two Templar merge into it, and
    // buildings have zero supply cost and speed.
    const Case cases[] = {
        {U::Protoss_Probe, 20, 20, 0, 50, 0, 300, 2, Z::Small, 256, 4.92},
        {U::Protoss_Zealot, 100, 60, 1, 100, 0, 600, 4, Z::Small, 224, 4.0},
        {U::Protoss_Dragoon, 100, 80, 1, 125, 50, 750, 4, Z::Large, 256, 5.0},
        {U::Protoss_High_Templar, 40, 40, 0, 50, 150, 750, 4, Z::Small, 224, 3.2},
        {U::Protoss_Dark_Templar, 80, 40, 1, 125, 100, 750, 4, Z::Small, 224, 4.92},
        {U::Protoss_Archon, 10, 350, 0, 0, 0, 300, 8, Z::Large, 256, 4.92},
        {U::Protoss_Reaver, 100, 80, 0, 200, 100, 1050, 8, Z::Large, 320, 1.78},
        {U::Protoss_Shuttle, 80, 60, 1, 200, 0, 900, 4, Z::Large, 256, 4.43},
        {U::Protoss_Observer, 40, 20, 0, 25, 75, 600, 2, Z::Small, 288, 3.33},
        {U::Protoss_Corsair, 100, 80, 1, 150, 100, 600, 4, Z::Medium, 288, 6.67},
        {U::Protoss_Carrier, 300, 150, 4, 350, 250, 2100, 12, Z::Large, 352, 3.33},
        {U::Protoss_Arbiter, 200, 150, 1, 100, 350, 2400, 8, Z::Large, 288, 5.0},
        {U::Protoss_Nexus, 750, 750, 1, 400, 0, 1800, 0, Z::Large, 352, 0.0},
        {U::Protoss_Pylon, 300, 300, 0, 100, 0, 450, 0, Z::Large, 256, 0.0},
        {U::Protoss_Gateway, 500, 500, 1, 150, 0, 900, 0, Z::Large, 320, 0.0},
        {U::Protoss_Photon_Cannon, 100, 100, 0, 150, 0, 750, 0, Z::Large, 352, 0.0},

        {U::Terran_SCV, 60, 0, 0, 50, 0, 300, 2, Z::Small, 224, 4.92},
        {U::Terran_Marine, 40, 0, 0, 50, 0, 360, 2, Z::Small, 224, 4.0},
        {U::Terran_Firebat, 50, 0, 1, 50, 25, 360, 2, Z::Small, 224, 4.0},
        {U::Terran_Medic, 60, 0, 1, 50, 25, 450, 2, Z::Small, 288, 4.0},
        {U::Terran_Ghost, 45, 0, 0, 25, 75, 750, 2, Z::Small, 288, 4.0},
        {U::Terran_Vulture, 80, 0, 0, 75, 0, 450, 4, Z::Medium, 256, 6.4},
        {U::Terran_Siege_Tank_Tank_Mode, 150, 0, 1, 150, 100, 750, 4, Z::Large, 320, 4.0},
        {U::Terran_Goliath, 125, 0, 1, 100, 50, 600, 4, Z::Large, 256, 4.57},
        {U::Terran_Wraith, 120, 0, 0, 150, 100, 900, 4, Z::Large, 224, 6.67},
        {U::Terran_Dropship, 150, 0, 1, 100, 100, 750, 4, Z::Large, 256, 5.47},
        {U::Terran_Science_Vessel, 200, 0, 1, 100, 225, 1200, 4, Z::Large, 320, 5.0},
        {U::Terran_Battlecruiser, 500, 0, 3, 400, 300, 2000, 12, Z::Large, 352, 2.5},
        {U::Terran_Valkyrie, 200, 0, 2, 250, 125, 750, 6, Z::Large, 256, 6.6},
        {U::Terran_Bunker, 350, 0, 1, 100, 0, 450, 0, Z::Large, 320, 0.0},
        {U::Terran_Missile_Turret, 200, 0, 0, 75, 0, 450, 0, Z::Large, 352, 0.0},

        {U::Zerg_Drone, 40, 0, 0, 50, 0, 300, 2, Z::Small, 224, 4.92},
        {U::Zerg_Zergling, 35, 0, 0, 50, 0, 420, 1, Z::Small, 160, 5.49},
        {U::Zerg_Hydralisk, 80, 0, 0, 75, 25, 420, 2, Z::Medium, 192, 3.66},
        {U::Zerg_Lurker, 125, 0, 1, 50, 100, 600, 4, Z::Medium, 256, 5.82},
        {U::Zerg_Ultralisk, 400, 0, 1, 200, 200, 900, 8, Z::Large, 224, 5.12},
        {U::Zerg_Defiler, 80, 0, 1, 50, 150, 750, 4, Z::Medium, 320, 4.0},
        {U::Zerg_Overlord, 200, 0, 0, 100, 0, 600, 0, Z::Large, 288, 0.83},
        {U::Zerg_Mutalisk, 120, 0, 0, 100, 100, 600, 4, Z::Small, 224, 6.67},
        {U::Zerg_Scourge, 25, 0, 0, 25, 75, 450, 1, Z::Small, 160, 6.67},
        {U::Zerg_Guardian, 150, 0, 2, 50, 100, 600, 4, Z::Large, 352, 2.5},
        {U::Zerg_Devourer, 250, 0, 2, 150, 50, 600, 4, Z::Large, 320, 5.0},
        {U::Zerg_Queen, 120, 0, 0, 100, 100, 750, 4, Z::Medium, 320, 6.67},
        {U::Zerg_Hatchery, 1250, 0, 1, 300, 0, 1800, 0, Z::Large, 288, 0.0},
        {U::Zerg_Sunken_Colony, 300, 0, 2, 50, 0, 300, 0, Z::Large, 320, 0.0},
        {U::Zerg_Spore_Colony, 400, 0, 0, 50, 0, 300, 0, Z::Large, 320, 0.0},
    };
    for (const Case &c : cases)
    {
        // The trace adds the type's name to every failure until the end of this loop pass, which
        // saves streaming it into each of the ten checks below.
        SCOPED_TRACE(c.type.getName());
        EXPECT_EQ(c.type.maxHitPoints(), c.hp);
        EXPECT_EQ(c.type.maxShields(), c.shields);
        EXPECT_EQ(c.type.armor(), c.armor);
        EXPECT_EQ(c.type.mineralPrice(), c.minerals);
        EXPECT_EQ(c.type.gasPrice(), c.gas);
        EXPECT_EQ(c.type.buildTime(), c.frames);
        EXPECT_EQ(c.type.supplyRequired(), c.supply);
        EXPECT_EQ(c.type.size(), c.size);
        EXPECT_EQ(c.type.sightRange(), c.sight);
        // Allows a difference of a few units in the last place of a double. A speed kept as a
        // float would fail: 4.92 rounded to float is already too far from the double 4.92.
        EXPECT_DOUBLE_EQ(c.type.topSpeed(), c.speed);
    }

    struct Provider
    {
        UnitType type;
        int supply;
    };
    // Again in halves: the Nexus gives 18, shown as 9. Lair and Hive repeat the Hatchery's 2
    // because a morph keeps the supply and does not add to it, and the Gateway stands for
    // buildings that give none.
    const Provider providers[] = {{U::Protoss_Nexus, 18}, {U::Terran_Command_Center, 20}, {U::Terran_Supply_Depot, 16},
                                  {U::Zerg_Hatchery, 2},  {U::Zerg_Lair, 2},            {U::Zerg_Hive, 2},
                                  {U::Zerg_Overlord, 16}, {U::Protoss_Gateway, 0}};
    for (const Provider &p : providers) EXPECT_EQ(p.type.supplyProvided(), p.supply) << p.type.getName();

    // Provided and required space use the same unit, so dividing them gives the load: a Shuttle
    // with 8 carries two Reavers at 4 or four Zealots at 2, and a Bunker with 4 holds four
    // Marines.
    EXPECT_EQ(U::Terran_Dropship.spaceProvided(), 8);
    EXPECT_EQ(U::Protoss_Shuttle.spaceProvided(), 8);
    EXPECT_EQ(U::Zerg_Overlord.spaceProvided(), 8);
    EXPECT_EQ(U::Terran_Bunker.spaceProvided(), 4);
    EXPECT_EQ(U::Protoss_Reaver.spaceRequired(), 4);
    EXPECT_EQ(U::Protoss_Zealot.spaceRequired(), 2);
    EXPECT_EQ(U::Terran_Marine.spaceRequired(), 1);
    // The largest transport here offers 8, so any larger requirement keeps a flyer out. The exact
    // number is left open because just the comparison matters.
    EXPECT_GT(U::Protoss_Corsair.spaceRequired(), 8) << "flyers never fit a transport";
    // The hero must have values of its own and not those of the ordinary Ultralisk, whose armour
    // is 1 in the table above.
    EXPECT_EQ(U::Hero_Torrasque.armor(), 4);
    EXPECT_EQ(U::Hero_Torrasque.groundWeapon(), WeaponTypes::Kaiser_Blades_Torrasque);
}

// Covers the three answers to how a type comes about: who makes it, which tech it needs, and which
// units must exist first.
TEST(UnitTypeTest, HowTypesAreMade)
{
    // The count says how many builders go into one product, not how many units come out. An Archon
    // takes 2 High Templar, while a Zergling has count 1 although its egg yields two.
    struct Case
    {
        UnitType type, builder;
        int count;
    };
    // Morphs name the unit that starts the change, not the stage in between: the Lurker's builder
    // is the Hydralisk, and so is its egg's.
    const Case cases[] = {
        {U::Protoss_Zealot, U::Protoss_Gateway, 1},      {U::Protoss_Archon, U::Protoss_High_Templar, 2},
        {U::Protoss_Dark_Archon, U::Protoss_Dark_Templar, 2}, {U::Protoss_Nexus, U::Protoss_Probe, 1},
        {U::Protoss_Interceptor, U::Protoss_Carrier, 1}, {U::Protoss_Scarab, U::Protoss_Reaver, 1},
        {U::Zerg_Zergling, U::Zerg_Larva, 1},           {U::Zerg_Scourge, U::Zerg_Larva, 1},
        {U::Zerg_Lurker, U::Zerg_Hydralisk, 1},         {U::Zerg_Lurker_Egg, U::Zerg_Hydralisk, 1},
        {U::Zerg_Guardian, U::Zerg_Mutalisk, 1},        {U::Zerg_Egg, U::Zerg_Larva, 1},
        {U::Zerg_Lair, U::Zerg_Hatchery, 1},            {U::Zerg_Hive, U::Zerg_Lair, 1},
        {U::Zerg_Sunken_Colony, U::Zerg_Creep_Colony, 1}, {U::Zerg_Greater_Spire, U::Zerg_Spire, 1},
        {U::Zerg_Hatchery, U::Zerg_Drone, 1},           {U::Terran_Machine_Shop, U::Terran_Factory, 1},
        {U::Terran_Comsat_Station, U::Terran_Command_Center, 1}, {U::Terran_Nuclear_Missile, U::Terran_Nuclear_Silo, 1},
        // Nobody builds these: the map places them, a Queen takes them over, or a unit lays or spawns them.
        {U::Terran_Vulture_Spider_Mine, U::None, 0},    {U::Zerg_Broodling, U::None, 0},
        {U::Zerg_Infested_Command_Center, U::None, 0},  {U::Special_Protoss_Temple, U::None, 0},
        {U::Resource_Mineral_Field, U::None, 0},        {U::Resource_Vespene_Geyser, U::None, 0},
        {U::Hero_Torrasque, U::None, 0},                {U::None, U::None, 0},
    };
    for (const Case &c : cases)
    {
        // Builder and count are compared as one pair, so the "nobody" case has to be exactly
        // {None, 0}.
        EXPECT_EQ(c.type.whatBuilds(), std::make_pair(c.builder, c.count)) << c.type.getName();
    }

    EXPECT_EQ(U::Zerg_Lurker.requiredTech(), TechTypes::Lurker_Aspect);
    // The game ties the mine and the sieged tank to no tech; the abilities that make them are the techs.
    EXPECT_EQ(U::Terran_Vulture_Spider_Mine.requiredTech(), TechTypes::None);
    // Code that wants to know whether siege mode is available must look at the ability, since
    // asking the sieged tank gives None.
    EXPECT_EQ(U::Terran_Siege_Tank_Siege_Mode.requiredTech(), TechTypes::None);
    EXPECT_TRUE(contains(U::Terran_Vulture.abilities(), TechTypes::Spider_Mines));
    EXPECT_EQ(U::Protoss_Zealot.requiredTech(), TechTypes::None);
    // A cloaking tech exists for units that switch their cloak on. The Dark Templar below answers
    // None because its cloak is permanent, as the hasPermanentCloak row in Flags states.
    EXPECT_EQ(U::Terran_Ghost.cloakingTech(), TechTypes::Personnel_Cloaking);
    EXPECT_EQ(U::Terran_Wraith.cloakingTech(), TechTypes::Cloaking_Field);
    EXPECT_EQ(U::Protoss_Dark_Templar.cloakingTech(), TechTypes::None);

    // The requirements include the builder itself with its count, so merging two Templar appears
    // as a requirement of 2. The whole map is compared, and an extra entry fails as surely as a
    // missing one.
    const std::map<UnitType, int> archonNeeds{{U::Protoss_High_Templar, 2}};
    EXPECT_EQ(U::Protoss_Archon.requiredUnits(), archonNeeds);
    const std::map<UnitType, int> arbiterNeeds{
        {U::Protoss_Stargate, 1}, {U::Protoss_Arbiter_Tribunal, 1}};
    EXPECT_EQ(U::Protoss_Arbiter.requiredUnits(), arbiterNeeds);
    // The Probe is listed as the builder beside the two buildings. No Pylon appears, although this
    // building needs psi power: that need is expressed by requiresPsi(), so a caller has to ask
    // both.
    const std::map<UnitType, int> tribunalNeeds{
        {U::Protoss_Probe, 1}, {U::Protoss_Stargate, 1}, {U::Protoss_Templar_Archives, 1}};
    EXPECT_EQ(U::Protoss_Arbiter_Tribunal.requiredUnits(), tribunalNeeds);
    EXPECT_TRUE(U::Resource_Mineral_Field.requiredUnits().empty());
}

// Every type a player makes comes from a builder of its own race, listed among its requirements.
TEST(UnitTypeTest, EveryMadeTypeHasABuilderAndATime)
{
    // Counts the types that pass the filter; the last line of the test uses it to prove that the
    // loop did real work.
    int checked = 0;
    for (UnitType type : U::allUnitTypes())
    {
        if (!isMadeByAPlayer(type)) continue;
        ++checked;
        SCOPED_TRACE(type.getName());
        const auto [builder, count] = type.whatBuilds();
        // Recorded as a failure without leaving the test, so one run lists every type that lacks a
        // builder. The checks further down would be meaningless for None, hence the continue.
        if (builder == U::None)
        {
            ADD_FAILURE() << "no builder";
            continue;
        }
        EXPECT_EQ(builder.getRace(), type.getRace());
        // The two merged Archons are the exceptions to one builder per product. A further merged
        // type would have to be added here.
        EXPECT_EQ(count, (type == U::Protoss_Archon || type == U::Protoss_Dark_Archon) ? 2 : 1);
        EXPECT_GT(type.buildTime(), 0);
        // Merged types cost nothing beyond the units they consume, so a price is demanded just
        // where a single builder does the work. Minerals and gas are summed because either one
        // alone is enough.
        if (count == 1) { EXPECT_GT(type.mineralPrice() + type.gasPrice(), 0); }

        const auto &required = type.requiredUnits();
        // The iterator may be read only after it has been compared with end(). A missing builder
        // is reported and the loop carries on, while a present one must be required in the same
        // number that whatBuilds() gives: 2 for an Archon, 1 for a Zealot.
        const auto found = required.find(builder);
        if (found == required.end()) { ADD_FAILURE() << "builder " << builder.getName() << " not required"; }
        else { EXPECT_EQ(found->second, count); }
        // A zero count would be an entry that requires nothing, and a need from another race could
        // not be met by this race's own production.
        for (const auto &[need, n] : required)
        {
            EXPECT_EQ(need.getRace(), type.getRace()) << need.getName();
            EXPECT_GE(n, 1);
        }

        // A building comes from the race's worker unless it grows out of another building (morphs, add-ons).
        if (type.isBuilding() && !builder.isBuilding()) { EXPECT_EQ(builder, type.getRace().getWorker()); }
        // One direction only: an add-on's parent must be able to build add-ons, as the Factory
        // does for the Machine Shop.
        if (type.isAddon()) { EXPECT_TRUE(builder.canBuildAddon()) << builder.getName(); }
    }
    // If isMadeByAPlayer() began to reject everything, the loop above would pass without checking
    // a thing. The lower bound turns that into a failure and leaves room for small changes of the
    // filter.
    EXPECT_GT(checked, 90) << "the filter lost the playable types";
}

// Compares two measures of size: the footprint in tiles, used for placement, and the box in pixels
// around the unit's centre.
TEST(UnitTypeTest, BoxesMatchFootprints)
{
    for (UnitType type : U::allUnitTypes())
    {
        SCOPED_TRACE(type.getName());
        // Tiles become pixels here so that both measures can be compared directly; a 2-tile Pylon
        // gives 64.
        const int tileW = type.tileWidth() * 32;
        const int tileH = type.tileHeight() * 32;
        // Mineral fields and geysers count as buildings too, so this branch covers them along with
        // what players build.
        if (type.isBuilding())
        {
            // Centred on the footprint; an add-on's box reaches left into its parent by up to half a tile.
            EXPECT_GT(tileW, 0);
            EXPECT_GT(tileH, 0);
            // The left and upper limits are one pixel larger than the right and lower ones because
            // the centre pixel also takes up space. For a Pylon 64 pixels wide the limits are 32
            // and 31, and 32 + 1 + 31 = 64.
            EXPECT_LE(type.dimensionLeft(), tileW / 2 + (type.isAddon() ? 16 : 0));
            EXPECT_LE(type.dimensionRight(), tileW / 2 - 1);
            EXPECT_LE(type.dimensionUp(), tileH / 2);
            EXPECT_LE(type.dimensionDown(), tileH / 2 - 1);
            // The box must span at least a third of the footprint, which catches boxes that are
            // empty or in the wrong unit. At 64 pixels the least width that passes is 22, since 22
            // * 3 = 66 while 21 * 3 = 63. Multiplying avoids the rounding of an integer division.
            EXPECT_GE(type.width() * 3, tileW);
            EXPECT_GE(type.height() * 3, tileH);
        }
        else if (type.maxHitPoints() > 0 && !isTurret(type))
        {
            // A unit's tile size is the game's own, not always the tiles its box spans (a Wraith is one tile).
            EXPECT_GE(type.tileWidth(), 1);
            EXPECT_GE(type.tileHeight(), 1);
            // Adding 31 before dividing rounds up to whole tiles: a 32-pixel Dragoon gives 63 / 32
            // = 1, and a width of 33 would give 2. The tile width may be smaller than this but not
            // larger.
            EXPECT_LE(type.tileWidth(), (type.width() + 31) / 32);
            EXPECT_NE(type.size(), UnitSizeTypes::None);
        }
    }

    // The grouping types have no body at all.
    for (UnitType special : {U::None, U::AllUnits, U::Men, U::Buildings, U::Factories, U::Unknown})
    {
        SCOPED_TRACE(special.getName());
        // Code that adds up sizes or looks for bodies can pass these types through without a
        // special case, because each measure is zero.
        EXPECT_EQ(special.tileSize(), std::make_pair(0, 0));
        EXPECT_EQ(special.dimensionLeft() + special.dimensionUp() + special.dimensionRight() + special.dimensionDown(), 0);
        EXPECT_EQ(special.maxHitPoints(), 0);
        EXPECT_FALSE(special.isBuilding());
    }
    // None and Unknown stay distinct in their race as well, and isPlayable() refuses both.
    EXPECT_EQ(U::Unknown.getRace(), Races::Unknown);
    EXPECT_EQ(U::None.getRace(), Races::None);

    struct Tiles
    {
        UnitType type;
        int width, height;
    };
    // The Ultralisk and the Dragoon stand beside the flyers as ground units for comparison, one of
    // two tiles and one of a single tile.
    const Tiles flyers[] = {{U::Terran_Wraith, 1, 1},          {U::Protoss_Corsair, 1, 1},
                            {U::Terran_Science_Vessel, 2, 2},  {U::Terran_Battlecruiser, 2, 2},
                            {U::Zerg_Ultralisk, 2, 2},         {U::Protoss_Dragoon, 1, 1}};
    for (const Tiles &t : flyers) EXPECT_EQ(t.type.tileSize(), std::make_pair(t.width, t.height)) << t.type.getName();
    // The box is much smaller than the footprint: 32 + 1 + 32 = 65 pixels across a 96-pixel site.
    // Units can walk through the gap that remains at the sides.
    EXPECT_EQ(U::Protoss_Shield_Battery.dimensionLeft(), 32);
    EXPECT_EQ(U::Protoss_Shield_Battery.dimensionUp(), 16);
    EXPECT_EQ(U::Protoss_Shield_Battery.dimensionRight(), 32);
    EXPECT_EQ(U::Protoss_Shield_Battery.dimensionDown(), 16);
    // The Pylon's box is not symmetric: it reaches 12 pixels up but 20 down. Code that halves the
    // height to find the edges would be 4 pixels off.
    EXPECT_EQ(U::Protoss_Pylon.dimensionLeft(), 16);
    EXPECT_EQ(U::Protoss_Pylon.dimensionUp(), 12);
    EXPECT_EQ(U::Protoss_Pylon.dimensionRight(), 16);
    EXPECT_EQ(U::Protoss_Pylon.dimensionDown(), 20);
}

// Sweeps over the links between a unit and its weapons in both directions, then pins the special
// cases that the general rules leave out.
TEST(UnitTypeTest, WeaponsBelongToTheirUnits)
{
    for (UnitType type : U::allUnitTypes())
    {
        if (type == U::Unknown) continue;  // Unknown answers Unknown weapons
        SCOPED_TRACE(type.getName());
        const WeaponType ground = type.groundWeapon();
        const WeaponType air = type.airWeapon();
        // For a real type, having no weapon is expressed as None. Unknown would mean that the
        // lookup itself failed.
        EXPECT_NE(ground, WeaponTypes::Unknown);
        EXPECT_NE(air, WeaponTypes::Unknown);
        // Weapon and hit count must agree both ways: a weapon without hits would deal no damage,
        // and hits without a weapon would have nothing to deal it with.
        EXPECT_EQ(ground != WeaponTypes::None, type.maxGroundHits() > 0);
        EXPECT_EQ(air != WeaponTypes::None, type.maxAirHits() > 0);
        // The independent laser batteries are the game's unfinished leftovers: armed, yet they can hit nothing.
        const bool unfinished = ground == WeaponTypes::Platform_Laser_Battery || ground == WeaponTypes::Independant_Laser_Battery;
        // Armed implies able to attack, but the reverse is not demanded, because launchers attack
        // without a weapon of their own, as checked after the loop.
        if ((ground != WeaponTypes::None || air != WeaponTypes::None) && !unfinished) { EXPECT_TRUE(type.canAttack()); }
        if (ground != WeaponTypes::None && !unfinished) { EXPECT_TRUE(ground.targetsGround()) << ground.getName(); }
        if (air != WeaponTypes::None) { EXPECT_TRUE(air.targetsAir()) << air.getName(); }

        // A regular unit's weapon names that unit as its user (heroes and turrets share theirs).
        if (!isPlayable(type.getRace()) || type.isHero() || isTurret(type)) continue;
        // A unit may use one weapon against both targets; it is then checked twice, which does no
        // harm.
        for (WeaponType weapon : {ground, air})
        {
            if (weapon != WeaponTypes::None) { EXPECT_EQ(weapon.whatUses(), type) << weapon.getName(); }
        }
    }

    // The Carrier and the Reaver attack through what they launch, so they can attack without a weapon.
    for (UnitType launcher : {U::Protoss_Carrier, U::Protoss_Reaver})
    {
        EXPECT_TRUE(launcher.canAttack()) << launcher.getName();
        // What they launch has to be produced first, so canProduce() is true for them as it is for
        // a factory, in line with the builders given in HowTypesAreMade.
        EXPECT_TRUE(launcher.canProduce()) << launcher.getName();
        EXPECT_EQ(launcher.groundWeapon(), WeaponTypes::None) << launcher.getName();
    }
    // The number of hits in one attack, to be multiplied into damage: a Zealot strikes twice, so
    // armour is subtracted twice as well.
    EXPECT_EQ(U::Protoss_Zealot.maxGroundHits(), 2);
    EXPECT_EQ(U::Protoss_Dragoon.maxGroundHits(), 1);
    EXPECT_EQ(U::Terran_Valkyrie.maxAirHits(), 4);
    // The weapon sits on the launched unit. To judge a Carrier's or Reaver's damage, code has to
    // look here and not at the launcher.
    EXPECT_EQ(U::Protoss_Interceptor.airWeapon(), WeaponTypes::Pulse_Cannon);
    EXPECT_EQ(U::Protoss_Scarab.groundWeapon(), WeaponTypes::Scarab);
    // Casting spells does not count as attacking, and a Bunker's fire comes from the Marines
    // inside it.
    EXPECT_FALSE(U::Protoss_High_Templar.canAttack());
    EXPECT_FALSE(U::Terran_Bunker.canAttack());
}

TEST(UnitTypeTest, Flags)
{
    using Test = bool (UnitType::*)() const;
    // Each row holds a pointer to one member function, with types that must answer true and types
    // that must answer false. A new flag needs just a new row, as long as it is a const function
    // without arguments that returns bool.
    struct Case
    {
        const char *flag;
        Test test;
        std::vector<UnitType> yes, no;
    };
    // The "no" lists favour near misses over obvious ones: a Comsat Station reveals through its
    // scan and is no detector, a Hatchery makes creep but needs none, and an infested Command
    // Center takes no resources. Some flags overlap on purpose, as the SCV is both organic and
    // mechanical.
    const Case cases[] = {
        {"isWorker", &UnitType::isWorker, {U::Protoss_Probe, U::Terran_SCV, U::Zerg_Drone}, {U::Zerg_Larva, U::Terran_Marine}},
        {"isResourceDepot", &UnitType::isResourceDepot,
         {U::Protoss_Nexus, U::Terran_Command_Center, U::Zerg_Hatchery, U::Zerg_Lair, U::Zerg_Hive},
         {U::Zerg_Infested_Command_Center, U::Protoss_Pylon}},
        {"isRefinery", &UnitType::isRefinery, {U::Protoss_Assimilator, U::Terran_Refinery, U::Zerg_Extractor},
         {U::Resource_Vespene_Geyser}},
        {"isResourceContainer", &UnitType::isResourceContainer,
         {U::Resource_Mineral_Field, U::Resource_Mineral_Field_Type_3, U::Resource_Vespene_Geyser, U::Protoss_Assimilator},
         {U::Protoss_Nexus}},
        {"isMineralField", &UnitType::isMineralField,
         {U::Resource_Mineral_Field, U::Resource_Mineral_Field_Type_2, U::Resource_Mineral_Field_Type_3},
         {U::Resource_Vespene_Geyser, U::Powerup_Mineral_Cluster_Type_1}},
        {"isDetector", &UnitType::isDetector,
         {U::Protoss_Observer, U::Protoss_Photon_Cannon, U::Terran_Missile_Turret, U::Terran_Science_Vessel,
          U::Zerg_Overlord, U::Zerg_Spore_Colony},
         {U::Terran_Comsat_Station, U::Zerg_Sunken_Colony}},
        {"isTwoUnitsInOneEgg", &UnitType::isTwoUnitsInOneEgg, {U::Zerg_Zergling, U::Zerg_Scourge},
         {U::Zerg_Hydralisk, U::Zerg_Mutalisk}},
        {"isFlyer", &UnitType::isFlyer,
         {U::Protoss_Corsair, U::Protoss_Interceptor, U::Zerg_Overlord, U::Zerg_Cocoon, U::Terran_Dropship},
         {U::Zerg_Lurker, U::Terran_Command_Center}},
        {"isFlyingBuilding", &UnitType::isFlyingBuilding,
         {U::Terran_Command_Center, U::Terran_Barracks, U::Terran_Engineering_Bay, U::Terran_Science_Facility},
         {U::Terran_Supply_Depot, U::Terran_Academy, U::Protoss_Nexus}},
        {"isAddon", &UnitType::isAddon, {U::Terran_Comsat_Station, U::Terran_Machine_Shop, U::Terran_Physics_Lab},
         {U::Terran_Factory}},
        {"canBuildAddon", &UnitType::canBuildAddon,
         {U::Terran_Command_Center, U::Terran_Factory, U::Terran_Starport, U::Terran_Science_Facility},
         {U::Terran_Barracks}},
        {"requiresPsi", &UnitType::requiresPsi,
         {U::Protoss_Gateway, U::Protoss_Forge, U::Protoss_Photon_Cannon, U::Protoss_Arbiter_Tribunal},
         {U::Protoss_Nexus, U::Protoss_Pylon, U::Protoss_Assimilator, U::Protoss_Zealot}},
        {"requiresCreep", &UnitType::requiresCreep, {U::Zerg_Spawning_Pool, U::Zerg_Creep_Colony, U::Zerg_Spire},
         {U::Zerg_Hatchery, U::Zerg_Extractor}},
        {"producesLarva", &UnitType::producesLarva, {U::Zerg_Hatchery, U::Zerg_Lair, U::Zerg_Hive}, {U::Zerg_Creep_Colony}},
        {"producesCreep", &UnitType::producesCreep, {U::Zerg_Hatchery, U::Zerg_Creep_Colony, U::Zerg_Sunken_Colony},
         {U::Zerg_Spawning_Pool}},
        {"hasPermanentCloak", &UnitType::hasPermanentCloak,
         {U::Protoss_Dark_Templar, U::Protoss_Observer, U::Hero_Zeratul},
         {U::Zerg_Lurker, U::Terran_Ghost, U::Protoss_Arbiter, U::Terran_Vulture_Spider_Mine}},
        {"isCloakable", &UnitType::isCloakable,
         {U::Terran_Ghost, U::Terran_Wraith, U::Hero_Sarah_Kerrigan, U::Hero_Tom_Kazansky, U::Hero_Infested_Duran},
         {U::Protoss_Dark_Templar}},
        {"isBurrowable", &UnitType::isBurrowable,
         {U::Zerg_Drone, U::Zerg_Zergling, U::Zerg_Hydralisk, U::Zerg_Lurker, U::Zerg_Defiler, U::Zerg_Infested_Terran},
         {U::Zerg_Ultralisk, U::Zerg_Overlord}},
        {"isOrganic", &UnitType::isOrganic,
         {U::Protoss_Zealot, U::Protoss_High_Templar, U::Terran_Marine, U::Terran_SCV, U::Zerg_Overlord, U::Critter_Kakaru},
         {U::Protoss_Dragoon, U::Protoss_Archon, U::Protoss_Probe, U::Terran_Vulture}},
        {"isMechanical", &UnitType::isMechanical,
         {U::Protoss_Dragoon, U::Protoss_Probe, U::Terran_SCV, U::Terran_Vulture, U::Terran_Bunker},
         {U::Protoss_Zealot, U::Zerg_Mutalisk}},
        {"isRobotic", &UnitType::isRobotic, {U::Protoss_Probe, U::Protoss_Reaver, U::Protoss_Observer, U::Protoss_Shuttle},
         {U::Protoss_Dragoon, U::Terran_Siege_Tank_Tank_Mode}},
        {"isSpellcaster", &UnitType::isSpellcaster,
         {U::Protoss_High_Templar, U::Protoss_Dark_Archon, U::Protoss_Arbiter, U::Zerg_Queen, U::Zerg_Defiler,
          U::Terran_Medic, U::Terran_Science_Vessel},
         {U::Protoss_Zealot, U::Protoss_Carrier}},
        {"regeneratesHP", &UnitType::regeneratesHP, {U::Zerg_Zergling, U::Zerg_Hatchery, U::Zerg_Larva},
         {U::Protoss_Zealot, U::Terran_Marine}},
        {"canProduce", &UnitType::canProduce,
         {U::Protoss_Gateway, U::Protoss_Nexus, U::Protoss_Carrier, U::Terran_Barracks, U::Zerg_Hatchery},
         {U::Protoss_Forge, U::Protoss_Probe}},
        {"canMove", &UnitType::canMove, {U::Protoss_Probe, U::Protoss_Corsair, U::Critter_Rhynadon},
         {U::Terran_Siege_Tank_Siege_Mode, U::Zerg_Egg, U::Terran_Command_Center, U::Protoss_Pylon}},
        {"isBuilding", &UnitType::isBuilding,
         {U::Protoss_Pylon, U::Terran_Comsat_Station, U::Resource_Mineral_Field, U::Special_Power_Generator},
         {U::Zerg_Egg, U::Critter_Ursadon, U::Spell_Dark_Swarm}},
        {"isSpecialBuilding", &UnitType::isSpecialBuilding,
         {U::Special_Protoss_Temple, U::Special_Psi_Disrupter, U::Special_Power_Generator},
         {U::Protoss_Nexus, U::Terran_Bunker}},
        {"isCritter", &UnitType::isCritter, {U::Critter_Rhynadon, U::Critter_Kakaru}, {U::Zerg_Larva}},
        {"isNeutral", &UnitType::isNeutral,
         {U::Resource_Mineral_Field, U::Critter_Scantid, U::Resource_Vespene_Geyser},
         {U::Protoss_Zealot}},
        {"isSpell", &UnitType::isSpell, {U::Spell_Scanner_Sweep, U::Spell_Dark_Swarm, U::Spell_Disruption_Web},
         {U::Protoss_High_Templar}},
        {"isInvincible", &UnitType::isInvincible,
         {U::Resource_Mineral_Field, U::Resource_Vespene_Geyser, U::Spell_Dark_Swarm, U::Protoss_Scarab},
         {U::Protoss_Interceptor, U::Special_Power_Generator}},
        {"isHero", &UnitType::isHero, {U::Hero_Torrasque, U::Hero_Zeratul, U::Hero_Gerard_DuGalle}, {U::Zerg_Ultralisk}},
        {"isBeacon", &UnitType::isBeacon, {U::Special_Protoss_Beacon, U::Special_Zerg_Beacon}, {U::Protoss_Pylon, U::Special_Zerg_Flag_Beacon}},
        {"isFlagBeacon", &UnitType::isFlagBeacon, {U::Special_Terran_Flag_Beacon}, {U::Special_Terran_Beacon}},
        {"isPowerup", &UnitType::isPowerup, {U::Powerup_Flag, U::Powerup_Data_Disk}, {U::Resource_Mineral_Field}},
    };
    for (const Case &c : cases)
    {
        // The inner parentheses are required, because a call binds tighter than the .* operator;
        // without them the compiler would try to call c.test by itself.
        for (UnitType type : c.yes) EXPECT_TRUE((type.*c.test)()) << c.flag << " " << type.getName();
        for (UnitType type : c.no) EXPECT_FALSE((type.*c.test)()) << c.flag << " " << type.getName();
    }

    // Every flag answers false for None and Unknown.
    for (const Case &c : cases)
    {
        // Callers may thus ask about a missing or unrecognised type without checking for it first;
        // it will simply belong to no category.
        EXPECT_FALSE((U::None.*c.test)()) << c.flag;
        EXPECT_FALSE((U::Unknown.*c.test)()) << c.flag;
    }
}

// Compares what a unit lists as its upgrades and abilities with single lookups such as
// armorUpgrade() and with the users that each tech names.
TEST(UnitTypeTest, AbilitiesAndUpgradesAgreeWithTheirTables)
{
    const auto &zealot = U::Protoss_Zealot.upgrades();
    for (UpgradeType upgrade : {UpgradeTypes::Protoss_Ground_Weapons, UpgradeTypes::Protoss_Ground_Armor,
                                UpgradeTypes::Protoss_Plasma_Shields, UpgradeTypes::Leg_Enhancements})
        EXPECT_TRUE(contains(zealot, upgrade)) << upgrade.getName();
    // The Dragoon's range upgrade, which guards against a list that hands every Protoss ground
    // upgrade to each ground unit.
    EXPECT_FALSE(contains(zealot, UpgradeTypes::Singularity_Charge));
    EXPECT_EQ(U::Protoss_Zealot.armorUpgrade(), UpgradeTypes::Protoss_Ground_Armor);
    EXPECT_EQ(U::Protoss_Corsair.armorUpgrade(), UpgradeTypes::Protoss_Air_Armor);
    EXPECT_EQ(U::Zerg_Ultralisk.armorUpgrade(), UpgradeTypes::Zerg_Carapace);
    EXPECT_EQ(U::Terran_Goliath.armorUpgrade(), UpgradeTypes::Terran_Vehicle_Plating);
    // Buildings name the game's unused upgrade slot 60 as their armour upgrade.
    EXPECT_EQ(U::Protoss_Nexus.armorUpgrade(), UpgradeTypes::Upgrade_60);
    // Types without armour to improve answer None, which must not be confused with the placeholder
    // slot that buildings name.
    EXPECT_EQ(U::None.armorUpgrade(), UpgradeTypes::None);
    // Compared as a whole vector, so order, extra entries and repeats count here, unlike in the
    // checks that go through contains().
    const std::vector<UpgradeType> carrier{UpgradeTypes::Protoss_Air_Armor, UpgradeTypes::Protoss_Air_Weapons,
                                           UpgradeTypes::Protoss_Plasma_Shields, UpgradeTypes::Carrier_Capacity};
    EXPECT_EQ(U::Protoss_Carrier.upgrades(), carrier);
    EXPECT_TRUE(contains(U::Protoss_Nexus.upgrades(), UpgradeTypes::Protoss_Plasma_Shields));

    EXPECT_TRUE(contains(U::Protoss_High_Templar.abilities(), TechTypes::Psionic_Storm));
    EXPECT_TRUE(contains(U::Terran_Marine.abilities(), TechTypes::Stim_Packs));
    EXPECT_TRUE(contains(U::Zerg_Queen.abilities(), TechTypes::Ensnare));
    // Having no abilities gives an empty list and not a list holding None, so loops over it, like
    // the one below, need no extra test. The same holds for None and Unknown.
    EXPECT_TRUE(U::Protoss_Zealot.abilities().empty());
    EXPECT_TRUE(U::None.abilities().empty());
    EXPECT_TRUE(U::Unknown.upgrades().empty());

    // Each listed ability names the unit among its users. Upgrades do not always: the game lists the
    // turrets' and buildings' upgrades on the unit only.
    for (UnitType type : U::allUnitTypes())
    {
        // A unit without abilities passes this inner loop at once. The name in the message is the
        // unit's, which is the side whose list is being walked.
        for (TechType tech : type.abilities()) EXPECT_TRUE(contains(tech.whatUses(), type)) << type.getName();
    }
}

// Checks the way back from a race to its basic units, first by value and then by what those units
// are able to do.
TEST(UnitTypeTest, RaceUnits)
{
    struct Case
    {
        Race race;
        UnitType worker, depot, refinery, transport, supply;
    };
    // The Overlord fills two columns, being both transport and supply source. Random and Other
    // answer None, since no fixed unit fits them, while Unknown answers Unknown, so a failed race
    // lookup stays recognisable.
    const Case cases[] = {
        {Races::Protoss, U::Protoss_Probe, U::Protoss_Nexus, U::Protoss_Assimilator, U::Protoss_Shuttle, U::Protoss_Pylon},
        {Races::Terran, U::Terran_SCV, U::Terran_Command_Center, U::Terran_Refinery, U::Terran_Dropship,
         U::Terran_Supply_Depot},
        {Races::Zerg, U::Zerg_Drone, U::Zerg_Hatchery, U::Zerg_Extractor, U::Zerg_Overlord, U::Zerg_Overlord},
        {Races::Random, U::None, U::None, U::None, U::None, U::None},
        {Races::Other, U::None, U::None, U::None, U::None, U::None},
        {Races::None, U::None, U::None, U::None, U::None, U::None},
        {Races::Unknown, U::Unknown, U::Unknown, U::Unknown, U::Unknown, U::Unknown},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.race.getName());
        EXPECT_EQ(c.race.getWorker(), c.worker);
        EXPECT_EQ(c.race.getResourceDepot(), c.depot);
        // Two names for the same answer; they are both tested against the one expected depot so
        // that they cannot drift apart.
        EXPECT_EQ(c.race.getCenter(), c.depot);
        EXPECT_EQ(c.race.getRefinery(), c.refinery);
        EXPECT_EQ(c.race.getTransport(), c.transport);
        EXPECT_EQ(c.race.getSupplyProvider(), c.supply);
    }
    // Limited to the three real races, because the others answer None or Unknown, for which each
    // of these flags is false and each amount would be zero.
    for (Race race : {Races::Protoss, Races::Terran, Races::Zerg})
    {
        EXPECT_TRUE(race.getWorker().isWorker());
        EXPECT_TRUE(race.getResourceDepot().isResourceDepot());
        EXPECT_TRUE(race.getRefinery().isRefinery());
        EXPECT_GT(race.getSupplyProvider().supplyProvided(), 0);
        EXPECT_GT(race.getTransport().spaceProvided(), 0);
    }
}

// The neutral units the real maps place: their ids, footprints and kinds must agree with the type data.
TEST(UnitTypeTest, NeutralsOfTheRealMaps)
{
    // The directory comes from a macro that the build has to define as a string or path.
    const std::filesystem::path maps{KESTRIMBARD_SHARED_MAPS};
    // Has to come before the iteration, since directory_iterator throws when the directory does
    // not exist. Skipping leaves the test and marks it as skipped, not as passed or failed.
    if (!std::filesystem::is_directory(maps)) GTEST_SKIP() << "no maps at " << maps;

    int seen = 0;
    for (const auto &entry : std::filesystem::directory_iterator(maps))
    {
        // An entry without this file, or one that is not a folder, leaves the stream in a failed
        // state; getline() then returns false at once and the entry adds nothing.
        std::ifstream in(entry.path() / "neutrals.txt");
        std::string line;
        while (std::getline(in, line))
        {
            std::istringstream fields(line);
            int id = 0, resources = 0, x = 0, y = 0, width = 0, height = 0;
            // A line counts only if it starts with six integers; headings and blank or short lines
            // are passed over, and anything after the sixth number is ignored. For example "176
            // 1500 64 32 2 1" gives a mineral field with id 176, 1500 resources, position 64, 32
            // and a footprint of 2 by 1.
            if (!(fields >> id >> resources >> x >> y >> width >> height)) continue;
            ++seen;
            const UnitType type(id);
            // Names the map folder and repeats the raw line, so a failure can be traced to its
            // place in the input.
            SCOPED_TRACE(entry.path().filename().string() + ": " + line);
            // Fatal, unlike the other checks: an id outside the list ends the whole test, and the
            // remaining lines and maps are not read.
            ASSERT_TRUE(type.isValid());
            EXPECT_EQ(type.tileSize(), std::make_pair(width, height));
            // Sorts each neutral into one of three kinds: resource, critter or static building.
            // Refineries are resource containers as well, but a player's building is not expected
            // among neutrals and fails the check for mineral field or geyser below.
            if (type.isResourceContainer())
            {
                EXPECT_TRUE(type.isNeutral());
                // Empty mineral fields serve as walls, so the amount says nothing about the kind.
                EXPECT_TRUE(type.isMineralField() || type == U::Resource_Vespene_Geyser);
            }
            else if (id >= 89 && id <= 96)
            {
                // The range 89 to 96 runs from the Rhynadon to the Ursadon, the two ends pinned in
                // NamesAndIds. Testing by id first makes isCritter() a real check; had it chosen
                // the branch, it could not fail here.
                EXPECT_TRUE(type.isNeutral());
                EXPECT_TRUE(type.isCritter());
                EXPECT_TRUE(type.canMove());
            }
            else
            {
                // A static building: placed by the map, blocking the ground.
                EXPECT_TRUE(type.isBuilding());
                EXPECT_TRUE(type.isSpecialBuilding());
                // No player can put such a building back, and it can be destroyed, as the next
                // line requires. A path it blocks may therefore open during a game and stay open.
                EXPECT_EQ(type.whatBuilds().first, U::None);
                EXPECT_FALSE(type.isInvincible());
            }
        }
    }
    // A directory that exists but holds no readable neutrals would let the loops pass without a
    // single check, so at least one parsed line is demanded.
    EXPECT_GT(seen, 0);
}
