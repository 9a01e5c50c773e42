/*
 * Answers questions about unit types from a table indexed by id, which is filled from
 * detail::unitTypeRows on first use and not changed afterwards. Numbers and related types are read
 * from the row through dataOf, yes or no questions test a bit through has, and the list queries
 * return references into the table. These are base values that hold for every player;
 * PlayerInterface applies upgrades on top of some of them. The last part maps a race to its basic
 * units with a switch and does not use the table.
 */
#include "BWAPI/UnitType.h"

#include "BWAPI/Race.h"
#include "BWAPI/TechType.h"
#include "BWAPI/UnitSizeType.h"
#include "BWAPI/UpgradeType.h"
#include "BWAPI/WeaponType.h"
#include "NameTable.h"
#include "UnitTypeData.h"

#include <array>

namespace BWAPI
{
    namespace
    {
        namespace U = UnitTypes::Enum;
        namespace R = Races::Enum;
        using detail::UnitFlag;
        using detail::UnitTypeRow;

        // The unit data indexed by id, with the lists the queries hand out by reference.
        struct UnitData
        {
            // Keeps related types as plain integer ids, which the accessors wrap when asked.
            UnitTypeRow row;
            // Maps each required type to how many of it are needed.
            std::map<UnitType, int> required;
            // Converted once while the table is filled, because abilities returns a reference and
            // needs an object that outlives the call.
            std::vector<TechType> abilities;
            std::vector<UpgradeType> upgrades;
        };

        // The single way to the data. A function-local static is built on first use, so the table
        // is ready even if another static object asks for it during startup.
        const std::array<UnitData, U::MAX> &table()
        {
            // Runs once, under the language's thread-safe initialization. Later calls only read,
            // so they need no lock.
            static const auto data = [] {
                // The braces give every slot a defined initial state, so an id without a row has
                // empty lists instead of leftover memory.
                std::array<UnitData, U::MAX> all{};
                for (const UnitTypeRow &row : detail::unitTypeRows())
                {
                    // The row's own id decides the slot, so the order of the rows does not matter
                    // for lookups. A second row with the same id would overwrite the first row and
                    // append to its lists.
                    UnitData &d = all[std::size_t(row.id)];
                    d.row = row;
                    // Assignment by key means that if a type were listed twice, its last count
                    // would stand.
                    for (auto [type, count] : row.requiredUnits) d.required[UnitType(type)] = count;
                    // The order of the row is kept, and so is any duplicate.
                    for (int tech : row.abilities) d.abilities.push_back(TechType(tech));
                    for (int upgrade : row.upgrades) d.upgrades.push_back(UpgradeType(upgrade));
                }
                return all;
            }();
            return data;
        }

        // The index is not checked, so the id must lie from 0 to below U::MAX. A negative id would
        // turn into a huge index through the cast.
        const UnitTypeRow &dataOf(int id) { return table()[std::size_t(id)].row; }
        // The flags of a type share one integer, and this picks out a bit. The comparison with 0
        // turns the masked value into a plain bool.
        bool has(int id, UnitFlag flag) { return (dataOf(id).flags & flag) != 0; }
    }

    const std::string &UnitType::nameOf(int id)
    {
        // The position of a name is its id: Terran_Marine is 0, Terran_Ghost is 1. The Unused
        // entries must stay, since removing one would shift every name after it. The entries from
        // None to Unknown at the end are not units but special values and groups such as Men and
        // Buildings.
        static const std::array<std::string, UnitTypes::Enum::MAX> names{
            "Terran_Marine", "Terran_Ghost", "Terran_Vulture", "Terran_Goliath", "Terran_Goliath_Turret",
            "Terran_Siege_Tank_Tank_Mode", "Terran_Siege_Tank_Tank_Mode_Turret", "Terran_SCV", "Terran_Wraith",
            "Terran_Science_Vessel", "Hero_Gui_Montag", "Terran_Dropship", "Terran_Battlecruiser",
            "Terran_Vulture_Spider_Mine", "Terran_Nuclear_Missile", "Terran_Civilian", "Hero_Sarah_Kerrigan",
            "Hero_Alan_Schezar", "Hero_Alan_Schezar_Turret", "Hero_Jim_Raynor_Vulture", "Hero_Jim_Raynor_Marine",
            "Hero_Tom_Kazansky", "Hero_Magellan", "Hero_Edmund_Duke_Tank_Mode", "Hero_Edmund_Duke_Tank_Mode_Turret",
            "Hero_Edmund_Duke_Siege_Mode", "Hero_Edmund_Duke_Siege_Mode_Turret", "Hero_Arcturus_Mengsk",
            "Hero_Hyperion", "Hero_Norad_II", "Terran_Siege_Tank_Siege_Mode", "Terran_Siege_Tank_Siege_Mode_Turret",
            "Terran_Firebat", "Spell_Scanner_Sweep", "Terran_Medic", "Zerg_Larva", "Zerg_Egg", "Zerg_Zergling",
            "Zerg_Hydralisk", "Zerg_Ultralisk", "Zerg_Broodling", "Zerg_Drone", "Zerg_Overlord", "Zerg_Mutalisk",
            "Zerg_Guardian", "Zerg_Queen", "Zerg_Defiler", "Zerg_Scourge", "Hero_Torrasque", "Hero_Matriarch",
            "Zerg_Infested_Terran", "Hero_Infested_Kerrigan", "Hero_Unclean_One", "Hero_Hunter_Killer",
            "Hero_Devouring_One", "Hero_Kukulza_Mutalisk", "Hero_Kukulza_Guardian", "Hero_Yggdrasill",
            "Terran_Valkyrie", "Zerg_Cocoon", "Protoss_Corsair", "Protoss_Dark_Templar", "Zerg_Devourer",
            "Protoss_Dark_Archon", "Protoss_Probe", "Protoss_Zealot", "Protoss_Dragoon", "Protoss_High_Templar",
            "Protoss_Archon", "Protoss_Shuttle", "Protoss_Scout", "Protoss_Arbiter", "Protoss_Carrier",
            "Protoss_Interceptor", "Hero_Dark_Templar", "Hero_Zeratul", "Hero_Tassadar_Zeratul_Archon",
            "Hero_Fenix_Zealot", "Hero_Fenix_Dragoon", "Hero_Tassadar", "Hero_Mojo", "Hero_Warbringer",
            "Hero_Gantrithor", "Protoss_Reaver", "Protoss_Observer", "Protoss_Scarab", "Hero_Danimoth",
            "Hero_Aldaris", "Hero_Artanis", "Critter_Rhynadon", "Critter_Bengalaas", "Special_Cargo_Ship",
            "Special_Mercenary_Gunship", "Critter_Scantid", "Critter_Kakaru", "Critter_Ragnasaur", "Critter_Ursadon",
            "Zerg_Lurker_Egg", "Hero_Raszagal", "Hero_Samir_Duran", "Hero_Alexei_Stukov", "Special_Map_Revealer",
            "Hero_Gerard_DuGalle", "Zerg_Lurker", "Hero_Infested_Duran", "Spell_Disruption_Web",
            "Terran_Command_Center", "Terran_Comsat_Station", "Terran_Nuclear_Silo", "Terran_Supply_Depot",
            "Terran_Refinery", "Terran_Barracks", "Terran_Academy", "Terran_Factory", "Terran_Starport",
            "Terran_Control_Tower", "Terran_Science_Facility", "Terran_Covert_Ops", "Terran_Physics_Lab",
            "Unused_Terran1", "Terran_Machine_Shop", "Unused_Terran2", "Terran_Engineering_Bay", "Terran_Armory",
            "Terran_Missile_Turret", "Terran_Bunker", "Special_Crashed_Norad_II", "Special_Ion_Cannon",
            "Powerup_Uraj_Crystal", "Powerup_Khalis_Crystal", "Zerg_Infested_Command_Center", "Zerg_Hatchery",
            "Zerg_Lair", "Zerg_Hive", "Zerg_Nydus_Canal", "Zerg_Hydralisk_Den", "Zerg_Defiler_Mound",
            "Zerg_Greater_Spire", "Zerg_Queens_Nest", "Zerg_Evolution_Chamber", "Zerg_Ultralisk_Cavern",
            "Zerg_Spire", "Zerg_Spawning_Pool", "Zerg_Creep_Colony", "Zerg_Spore_Colony", "Unused_Zerg1",
            "Zerg_Sunken_Colony", "Special_Overmind_With_Shell", "Special_Overmind", "Zerg_Extractor",
            "Special_Mature_Chrysalis", "Special_Cerebrate", "Special_Cerebrate_Daggoth", "Unused_Zerg2",
            "Protoss_Nexus", "Protoss_Robotics_Facility", "Protoss_Pylon", "Protoss_Assimilator", "Unused_Protoss1",
            "Protoss_Observatory", "Protoss_Gateway", "Unused_Protoss2", "Protoss_Photon_Cannon",
            "Protoss_Citadel_of_Adun", "Protoss_Cybernetics_Core", "Protoss_Templar_Archives", "Protoss_Forge",
            "Protoss_Stargate", "Special_Stasis_Cell_Prison", "Protoss_Fleet_Beacon", "Protoss_Arbiter_Tribunal",
            "Protoss_Robotics_Support_Bay", "Protoss_Shield_Battery", "Special_Khaydarin_Crystal_Form",
            "Special_Protoss_Temple", "Special_XelNaga_Temple", "Resource_Mineral_Field",
            "Resource_Mineral_Field_Type_2", "Resource_Mineral_Field_Type_3", "Unused_Cave", "Unused_Cave_In",
            "Unused_Cantina", "Unused_Mining_Platform", "Unused_Independant_Command_Center",
            "Special_Independant_Starport", "Unused_Independant_Jump_Gate", "Unused_Ruins",
            "Unused_Khaydarin_Crystal_Formation", "Resource_Vespene_Geyser", "Special_Warp_Gate",
            "Special_Psi_Disrupter", "Unused_Zerg_Marker", "Unused_Terran_Marker", "Unused_Protoss_Marker",
            "Special_Zerg_Beacon", "Special_Terran_Beacon", "Special_Protoss_Beacon", "Special_Zerg_Flag_Beacon",
            "Special_Terran_Flag_Beacon", "Special_Protoss_Flag_Beacon", "Special_Power_Generator",
            "Special_Overmind_Cocoon", "Spell_Dark_Swarm", "Special_Floor_Missile_Trap", "Special_Floor_Hatch",
            "Special_Upper_Level_Door", "Special_Right_Upper_Level_Door", "Special_Pit_Door",
            "Special_Right_Pit_Door", "Special_Floor_Gun_Trap", "Special_Wall_Missile_Trap",
            "Special_Wall_Flame_Trap", "Special_Right_Wall_Missile_Trap", "Special_Right_Wall_Flame_Trap",
            "Special_Start_Location", "Powerup_Flag", "Powerup_Young_Chrysalis", "Powerup_Psi_Emitter",
            "Powerup_Data_Disk", "Powerup_Khaydarin_Crystal", "Powerup_Mineral_Cluster_Type_1",
            "Powerup_Mineral_Cluster_Type_2", "Powerup_Protoss_Gas_Orb_Type_1", "Powerup_Protoss_Gas_Orb_Type_2",
            "Powerup_Zerg_Gas_Sac_Type_1", "Powerup_Zerg_Gas_Sac_Type_2", "Powerup_Terran_Gas_Tank_Type_1",
            "Powerup_Terran_Gas_Tank_Type_2", "None", "AllUnits", "Men", "Buildings", "Factories", "Unknown"
        };
        return detail::nameAt(names, id);
    }

    // Lists the types that have a row, in the order of the rows. An id known only to the name
    // table does not appear, so the list can be shorter than U::MAX.
    const std::vector<UnitType> &UnitTypes::allUnitTypes()
    {
        static const auto all = [] {
            std::vector<UnitType> types;
            for (const UnitTypeRow &row : detail::unitTypeRows()) types.push_back(UnitType(row.id));
            return types;
        }();
        return all;
    }

    Race UnitType::getRace() const { return Race(dataOf(getID()).race); }

    // Returns the builder along with how many of it are needed. A unit merged from two High
    // Templar, for example, would answer Protoss_High_Templar and 2.
    std::pair<UnitType, int> UnitType::whatBuilds() const
    {
        const auto [builder, count] = dataOf(getID()).whatBuilds;
        return {UnitType(builder), count};
    }

    // A reference into the static table, so callers can keep it or loop over it without a copy.
    // The same goes for abilities and upgrades below.
    const std::map<UnitType, int> &UnitType::requiredUnits() const { return table()[std::size_t(getID())].required; }
    TechType UnitType::requiredTech() const { return TechType(dataOf(getID()).requiredTech); }
    TechType UnitType::cloakingTech() const { return TechType(dataOf(getID()).cloakingTech); }
    const std::vector<TechType> &UnitType::abilities() const { return table()[std::size_t(getID())].abilities; }
    const std::vector<UpgradeType> &UnitType::upgrades() const { return table()[std::size_t(getID())].upgrades; }

    // PlayerInterface::armor uses this to find which level to add, and adds nothing when the
    // answer is None.
    UpgradeType UnitType::armorUpgrade() const { return UpgradeType(dataOf(getID()).armorUpgrade); }

    int UnitType::maxHitPoints() const { return dataOf(getID()).hitPoints; }
    int UnitType::maxShields() const { return dataOf(getID()).shields; }
    // The base amount. PlayerInterface::maxEnergy adds 50 for a player who has the matching
    // upgrade.
    int UnitType::maxEnergy() const { return dataOf(getID()).energy; }
    // Armor before upgrades. Use PlayerInterface::armor for the value a given player's unit has.
    int UnitType::armor() const { return dataOf(getID()).armor; }
    int UnitType::mineralPrice() const { return dataOf(getID()).minerals; }
    int UnitType::gasPrice() const { return dataOf(getID()).gas; }
    int UnitType::buildTime() const { return dataOf(getID()).buildTime; }
    // BWAPI counts supply in halves of what the game displays, so that a Zergling can cost 1 and a
    // Marine 2.
    int UnitType::supplyRequired() const { return dataOf(getID()).supplyRequired; }
    int UnitType::supplyProvided() const { return dataOf(getID()).supplyProvided; }
    int UnitType::spaceRequired() const { return dataOf(getID()).spaceRequired; }
    int UnitType::spaceProvided() const { return dataOf(getID()).spaceProvided; }
    int UnitType::buildScore() const { return dataOf(getID()).buildScore; }
    int UnitType::destroyScore() const { return dataOf(getID()).destroyScore; }
    // DamageType::damageRatio256 takes this size to decide how much explosive or concussive damage
    // gets through.
    UnitSizeType UnitType::size() const { return UnitSizeType(dataOf(getID()).size); }
    // Counted in build tiles of 32 pixels, so a width of 4 covers 128 pixels. The pixel extents
    // below describe the unit's own box, which need not fill its tiles.
    int UnitType::tileWidth() const { return dataOf(getID()).tileWidth; }
    int UnitType::tileHeight() const { return dataOf(getID()).tileHeight; }
    // The four extents are pixels from the unit's centre to each side. The centre pixel belongs to
    // neither side, so 8 to the left and 8 to the right make a box 17 pixels wide.
    int UnitType::dimensionLeft() const { return dataOf(getID()).left; }
    int UnitType::dimensionUp() const { return dataOf(getID()).up; }
    int UnitType::dimensionRight() const { return dataOf(getID()).right; }
    int UnitType::dimensionDown() const { return dataOf(getID()).down; }
    int UnitType::seekRange() const { return dataOf(getID()).seekRange; }
    // In pixels. PlayerInterface::sightRange answers 352 in its place once the type's sight
    // upgrade is researched.
    int UnitType::sightRange() const { return dataOf(getID()).sightRange; }
    // PlayerInterface::weaponDamageCooldown starts from this weapon, so a change here alters the
    // cooldown it reports.
    WeaponType UnitType::groundWeapon() const { return WeaponType(dataOf(getID()).groundWeapon); }
    int UnitType::maxGroundHits() const { return dataOf(getID()).groundHits; }
    WeaponType UnitType::airWeapon() const { return WeaponType(dataOf(getID()).airWeapon); }
    int UnitType::maxAirHits() const { return dataOf(getID()).airHits; }
    // Pixels per frame as a fraction, hence the double. It is the speed without upgrades, and
    // PlayerInterface::topSpeed builds on it.
    double UnitType::topSpeed() const { return dataOf(getID()).topSpeed; }
    int UnitType::acceleration() const { return dataOf(getID()).acceleration; }
    int UnitType::haltDistance() const { return dataOf(getID()).haltDistance; }
    int UnitType::turnRadius() const { return dataOf(getID()).turnRadius; }

    // From here to canBuildAddon, each answer is one bit of the same flags value. The bits are
    // independent: none is worked out from another, so a new type needs every bit that applies to
    // it set in its row.
    bool UnitType::canProduce() const { return has(getID(), detail::CanProduce); }
    bool UnitType::canAttack() const { return has(getID(), detail::CanAttack); }
    bool UnitType::canMove() const { return has(getID(), detail::CanMove); }
    bool UnitType::isFlyer() const { return has(getID(), detail::Flyer); }
    bool UnitType::regeneratesHP() const { return has(getID(), detail::RegeneratesHP); }
    bool UnitType::isSpellcaster() const { return has(getID(), detail::Spellcaster); }
    // Separate from isCloakable, which has its own bit. Code that asks whether a type can ever be
    // cloaked has to check both.
    bool UnitType::hasPermanentCloak() const { return has(getID(), detail::PermanentCloak); }
    bool UnitType::isInvincible() const { return has(getID(), detail::Invincible); }
    // Organic, Mechanical and Robotic do not exclude one another, so a test for one says nothing
    // about the other two.
    bool UnitType::isOrganic() const { return has(getID(), detail::Organic); }
    bool UnitType::isMechanical() const { return has(getID(), detail::Mechanical); }
    bool UnitType::isRobotic() const { return has(getID(), detail::Robotic); }
    bool UnitType::isDetector() const { return has(getID(), detail::Detector); }
    bool UnitType::isResourceContainer() const { return has(getID(), detail::ResourceContainer); }
    // Prefer this to comparing with Race::getResourceDepot, which names a single type per race.
    // For the Zerg that is the Hatchery, so a comparison would miss a Lair or a Hive.
    bool UnitType::isResourceDepot() const { return has(getID(), detail::ResourceDepot); }
    bool UnitType::isRefinery() const { return has(getID(), detail::Refinery); }
    bool UnitType::isWorker() const { return has(getID(), detail::Worker); }
    bool UnitType::requiresPsi() const { return has(getID(), detail::RequiresPsi); }
    bool UnitType::requiresCreep() const { return has(getID(), detail::RequiresCreep); }
    bool UnitType::isTwoUnitsInOneEgg() const { return has(getID(), detail::TwoUnitsInOneEgg); }
    bool UnitType::isBurrowable() const { return has(getID(), detail::Burrowable); }
    bool UnitType::isCloakable() const { return has(getID(), detail::Cloakable); }
    bool UnitType::isBuilding() const { return has(getID(), detail::Building); }
    // Read from its own bit and not combined with isBuilding, so the two can be tested separately.
    bool UnitType::isAddon() const { return has(getID(), detail::Addon); }
    bool UnitType::isFlyingBuilding() const { return has(getID(), detail::FlyingBuilding); }
    bool UnitType::isNeutral() const { return has(getID(), detail::Neutral); }
    bool UnitType::isHero() const { return has(getID(), detail::Hero); }
    bool UnitType::isPowerup() const { return has(getID(), detail::Powerup); }
    // Flag beacons have their own bit in isFlagBeacon, and this call does not look at it.
    bool UnitType::isBeacon() const { return has(getID(), detail::Beacon); }
    bool UnitType::isFlagBeacon() const { return has(getID(), detail::FlagBeacon); }
    bool UnitType::isSpecialBuilding() const { return has(getID(), detail::SpecialBuilding); }
    bool UnitType::isSpell() const { return has(getID(), detail::Spell); }
    bool UnitType::isCritter() const { return has(getID(), detail::Critter); }
    bool UnitType::producesCreep() const { return has(getID(), detail::ProducesCreep); }
    bool UnitType::producesLarva() const { return has(getID(), detail::ProducesLarva); }
    bool UnitType::isMineralField() const { return has(getID(), detail::MineralField); }
    bool UnitType::canBuildAddon() const { return has(getID(), detail::CanBuildAddon); }

    // The races without units of their own answer None; an unknown race answers Unknown.
    namespace
    {
        struct RaceUnits
        {
            // The order matters: unitsOf fills these by position, and as all five are plain ints,
            // swapping two would still compile and give wrong units.
            int worker, depot, refinery, transport, supply;
        };

        // One switch serves the five Race queries below, so supporting another race means adding a
        // single case here.
        RaceUnits unitsOf(int race)
        {
            switch (race)
            {
            // The Overlord appears twice because it is both the transport and the supply provider.
            case R::Zerg: return {U::Zerg_Drone, U::Zerg_Hatchery, U::Zerg_Extractor, U::Zerg_Overlord, U::Zerg_Overlord};
            case R::Terran:
                return {U::Terran_SCV, U::Terran_Command_Center, U::Terran_Refinery, U::Terran_Dropship, U::Terran_Supply_Depot};
            case R::Protoss:
                return {U::Protoss_Probe, U::Protoss_Nexus, U::Protoss_Assimilator, U::Protoss_Shuttle, U::Protoss_Pylon};
            // Keeps an unknown race distinct from one that has no units, so callers can tell the
            // two apart.
            case R::Unknown: return {U::Unknown, U::Unknown, U::Unknown, U::Unknown, U::Unknown};
            default: return {U::None, U::None, U::None, U::None, U::None};
            }
        }
    }

    // Builds the race's whole set of ids and takes one field. That is a handful of integers, so
    // nothing is cached.
    UnitType Race::getWorker() const { return UnitType(unitsOf(getID()).worker); }
    UnitType Race::getResourceDepot() const { return UnitType(unitsOf(getID()).depot); }
    UnitType Race::getRefinery() const { return UnitType(unitsOf(getID()).refinery); }
    UnitType Race::getTransport() const { return UnitType(unitsOf(getID()).transport); }
    // For the Zerg this equals getTransport and is a unit, while Terran and Protoss get a
    // building. Code that places supply on the map should check isBuilding first.
    UnitType Race::getSupplyProvider() const { return UnitType(unitsOf(getID()).supply); }
}
