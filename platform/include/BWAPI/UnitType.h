/*
 * Identifies every unit type by the game's own number and offers the static facts about it: cost,
 * prerequisites, size, movement, weapons and traits. The enum supplies the numbers, the UnitType
 * class wraps one of them and carries the queries, and the constants at the end give each number a
 * typed name. They must stay in this order, since the class takes its default id from the enum and
 * the constants need the complete class. The queries describe a type, not a living unit, so
 * nothing here reflects current health, position or state.
 */
#pragma once

#include "Type.h"

#include <map>
#include <utility>
#include <vector>

namespace BWAPI
{
    // Forward declarations are enough here because these classes appear only in the declarations
    // of member functions. A caller needs the full definition of a class before it calls a
    // function returning it by value.
    class Race;
    class WeaponType;
    class UpgradeType;
    class TechType;
    class UnitSizeType;

    namespace UnitTypes
    {
        namespace Enum
        {
            // The game's own unit type numbering, 0..233.
            enum Enum
            {
                // The first name in each row of four has its number written out, which pins the
                // row to the game's numbering. Three names follow by counting:
                // Terran_Goliath_Turret is 4, so Terran_SCV is 7. The pins limit a slip to one row
                // but do not report it: a fifth name in a row would compile and silently share its
                // number with the first name of the next row.
                Terran_Marine = 0, Terran_Ghost, Terran_Vulture, Terran_Goliath,
                Terran_Goliath_Turret = 4, Terran_Siege_Tank_Tank_Mode, Terran_Siege_Tank_Tank_Mode_Turret, Terran_SCV,
                Terran_Wraith = 8, Terran_Science_Vessel, Hero_Gui_Montag, Terran_Dropship,
                Terran_Battlecruiser = 12, Terran_Vulture_Spider_Mine, Terran_Nuclear_Missile, Terran_Civilian,
                Hero_Sarah_Kerrigan = 16, Hero_Alan_Schezar, Hero_Alan_Schezar_Turret, Hero_Jim_Raynor_Vulture,
                Hero_Jim_Raynor_Marine = 20, Hero_Tom_Kazansky, Hero_Magellan, Hero_Edmund_Duke_Tank_Mode,
                Hero_Edmund_Duke_Tank_Mode_Turret = 24, Hero_Edmund_Duke_Siege_Mode, Hero_Edmund_Duke_Siege_Mode_Turret, Hero_Arcturus_Mengsk,
                Hero_Hyperion = 28, Hero_Norad_II, Terran_Siege_Tank_Siege_Mode, Terran_Siege_Tank_Siege_Mode_Turret,
                Terran_Firebat = 32, Spell_Scanner_Sweep, Terran_Medic, Zerg_Larva,
                Zerg_Egg = 36, Zerg_Zergling, Zerg_Hydralisk, Zerg_Ultralisk,
                Zerg_Broodling = 40, Zerg_Drone, Zerg_Overlord, Zerg_Mutalisk,
                Zerg_Guardian = 44, Zerg_Queen, Zerg_Defiler, Zerg_Scourge,
                Hero_Torrasque = 48, Hero_Matriarch, Zerg_Infested_Terran, Hero_Infested_Kerrigan,
                Hero_Unclean_One = 52, Hero_Hunter_Killer, Hero_Devouring_One, Hero_Kukulza_Mutalisk,
                Hero_Kukulza_Guardian = 56, Hero_Yggdrasill, Terran_Valkyrie, Zerg_Cocoon,
                Protoss_Corsair = 60, Protoss_Dark_Templar, Zerg_Devourer, Protoss_Dark_Archon,
                Protoss_Probe = 64, Protoss_Zealot, Protoss_Dragoon, Protoss_High_Templar,
                Protoss_Archon = 68, Protoss_Shuttle, Protoss_Scout, Protoss_Arbiter,
                Protoss_Carrier = 72, Protoss_Interceptor, Hero_Dark_Templar, Hero_Zeratul,
                Hero_Tassadar_Zeratul_Archon = 76, Hero_Fenix_Zealot, Hero_Fenix_Dragoon, Hero_Tassadar,
                Hero_Mojo = 80, Hero_Warbringer, Hero_Gantrithor, Protoss_Reaver,
                Protoss_Observer = 84, Protoss_Scarab, Hero_Danimoth, Hero_Aldaris,
                Hero_Artanis = 88, Critter_Rhynadon, Critter_Bengalaas, Special_Cargo_Ship,
                Special_Mercenary_Gunship = 92, Critter_Scantid, Critter_Kakaru, Critter_Ragnasaur,
                Critter_Ursadon = 96, Zerg_Lurker_Egg, Hero_Raszagal, Hero_Samir_Duran,
                Hero_Alexei_Stukov = 100, Special_Map_Revealer, Hero_Gerard_DuGalle, Zerg_Lurker,
                Hero_Infested_Duran = 104, Spell_Disruption_Web, Terran_Command_Center, Terran_Comsat_Station,
                Terran_Nuclear_Silo = 108, Terran_Supply_Depot, Terran_Refinery, Terran_Barracks,
                Terran_Academy = 112, Terran_Factory, Terran_Starport, Terran_Control_Tower,
                Terran_Science_Facility = 116, Terran_Covert_Ops, Terran_Physics_Lab, Unused_Terran1,
                Terran_Machine_Shop = 120, Unused_Terran2, Terran_Engineering_Bay, Terran_Armory,
                Terran_Missile_Turret = 124, Terran_Bunker, Special_Crashed_Norad_II, Special_Ion_Cannon,
                Powerup_Uraj_Crystal = 128, Powerup_Khalis_Crystal, Zerg_Infested_Command_Center, Zerg_Hatchery,
                Zerg_Lair = 132, Zerg_Hive, Zerg_Nydus_Canal, Zerg_Hydralisk_Den,
                Zerg_Defiler_Mound = 136, Zerg_Greater_Spire, Zerg_Queens_Nest, Zerg_Evolution_Chamber,
                Zerg_Ultralisk_Cavern = 140, Zerg_Spire, Zerg_Spawning_Pool, Zerg_Creep_Colony,
                Zerg_Spore_Colony = 144, Unused_Zerg1, Zerg_Sunken_Colony, Special_Overmind_With_Shell,
                Special_Overmind = 148, Zerg_Extractor, Special_Mature_Chrysalis, Special_Cerebrate,
                Special_Cerebrate_Daggoth = 152, Unused_Zerg2, Protoss_Nexus, Protoss_Robotics_Facility,
                Protoss_Pylon = 156, Protoss_Assimilator, Unused_Protoss1, Protoss_Observatory,
                Protoss_Gateway = 160, Unused_Protoss2, Protoss_Photon_Cannon, Protoss_Citadel_of_Adun,
                Protoss_Cybernetics_Core = 164, Protoss_Templar_Archives, Protoss_Forge, Protoss_Stargate,
                Special_Stasis_Cell_Prison = 168, Protoss_Fleet_Beacon, Protoss_Arbiter_Tribunal, Protoss_Robotics_Support_Bay,
                Protoss_Shield_Battery = 172, Special_Khaydarin_Crystal_Form, Special_Protoss_Temple, Special_XelNaga_Temple,
                Resource_Mineral_Field = 176, Resource_Mineral_Field_Type_2, Resource_Mineral_Field_Type_3, Unused_Cave,
                Unused_Cave_In = 180, Unused_Cantina, Unused_Mining_Platform, Unused_Independant_Command_Center,
                Special_Independant_Starport = 184, Unused_Independant_Jump_Gate, Unused_Ruins, Unused_Khaydarin_Crystal_Formation,
                Resource_Vespene_Geyser = 188, Special_Warp_Gate, Special_Psi_Disrupter, Unused_Zerg_Marker,
                Unused_Terran_Marker = 192, Unused_Protoss_Marker, Special_Zerg_Beacon, Special_Terran_Beacon,
                Special_Protoss_Beacon = 196, Special_Zerg_Flag_Beacon, Special_Terran_Flag_Beacon, Special_Protoss_Flag_Beacon,
                Special_Power_Generator = 200, Special_Overmind_Cocoon, Spell_Dark_Swarm, Special_Floor_Missile_Trap,
                Special_Floor_Hatch = 204, Special_Upper_Level_Door, Special_Right_Upper_Level_Door, Special_Pit_Door,
                Special_Right_Pit_Door = 208, Special_Floor_Gun_Trap, Special_Wall_Missile_Trap, Special_Wall_Flame_Trap,
                Special_Right_Wall_Missile_Trap = 212, Special_Right_Wall_Flame_Trap, Special_Start_Location, Powerup_Flag,
                Powerup_Young_Chrysalis = 216, Powerup_Psi_Emitter, Powerup_Data_Disk, Powerup_Khaydarin_Crystal,
                Powerup_Mineral_Cluster_Type_1 = 220, Powerup_Mineral_Cluster_Type_2, Powerup_Protoss_Gas_Orb_Type_1, Powerup_Protoss_Gas_Orb_Type_2,
                Powerup_Zerg_Gas_Sac_Type_1 = 224, Powerup_Zerg_Gas_Sac_Type_2, Powerup_Terran_Gas_Tank_Type_1, Powerup_Terran_Gas_Tank_Type_2,
                // The last six ids are not concrete units. None is 228 because 0 is already
                // Terran_Marine, so a test against zero does not detect a missing type. Unknown is
                // 233 and MAX is therefore 234, the number of ids.
                None = 228, AllUnits, Men, Buildings,
                Factories = 232, Unknown,
                MAX
            };
        }
    }

    // Adds queries but no data members of its own to the base class, so it is cheap to pass by
    // value. Unknown is handed to the base as the second template argument.
    class UnitType : public Type<UnitType, UnitTypes::Enum::Unknown>
    {
    public:
        // Explicit, so an int that happens to be a count or a price cannot pass as a unit type.
        // UnitType() yields None (228), whereas UnitType(0) is a Terran_Marine.
        constexpr explicit UnitType(int id = UnitTypes::Enum::None) : Type(id) {}
        // Static, so a name can be looked up from a bare id without building a UnitType first.
        static const std::string &nameOf(int id);

        Race getRace() const;

        // What makes this type (a builder, a trainer, or the type it morphs from) and how many of it.
        std::pair<UnitType, int> whatBuilds() const;
        // Units that must exist first, by type id order, with their counts.
        const std::map<UnitType, int> &requiredUnits() const;
        // A technology is a separate condition from the units listed by requiredUnits(); both have
        // to be met. A Lurker, for example, depends on researched Lurker Aspect as well as on a
        // building.
        TechType requiredTech() const;
        // Concerns cloaking that has to be switched on, as with a Ghost or a Wraith. Types that
        // are cloaked all the time are covered by hasPermanentCloak().
        TechType cloakingTech() const;
        // Like upgrades() below, this returns a const reference; bind it to a const reference to
        // avoid copying the list.
        const std::vector<TechType> &abilities() const;
        const std::vector<UpgradeType> &upgrades() const;
        UpgradeType armorUpgrade() const;

        int maxHitPoints() const;
        int maxShields() const;
        int maxEnergy() const;
        int armor() const;

        int mineralPrice() const;
        int gasPrice() const;
        int buildTime() const;

        // Supply in half units (a Zealot requires 4, a Pylon provides 16).
        int supplyRequired() const;
        // Uses the same half units as supplyRequired(), so the two can be compared directly: a
        // Pylon's 16 covers four Zealots at 4 each. Divide by two for the figure the game
        // displays, here 8. Half units exist because a single Zergling takes half a supply point,
        // which would not fit an integer otherwise.
        int supplyProvided() const;
        // Transport room, not supply: this is the room a passenger takes up, and spaceProvided()
        // is the room a carrier offers. The two scales must not be mixed with the supply figures
        // above.
        int spaceRequired() const;
        int spaceProvided() const;
        int buildScore() const;
        int destroyScore() const;

        // The size class affects how much damage a hit does, because explosive and concussive
        // damage are scaled by it. It says nothing about pixels or tiles.
        UnitSizeType size() const;
        int tileWidth() const;
        int tileHeight() const;
        // Width comes first, height second. A building with a footprint of 4 by 3 tiles gives {4,
        // 3}, which is 128 by 96 pixels at 32 pixels per tile. That footprint governs placement;
        // the pixel box from width() and height() is a separate measure and can be smaller.
        std::pair<int, int> tileSize() const { return {tileWidth(), tileHeight()}; }
        // Pixel extents of the unit's box around its position.
        int dimensionLeft() const;
        int dimensionUp() const;
        int dimensionRight() const;
        int dimensionDown() const;
        // The extra 1 is the pixel column of the position itself, which neither extent includes.
        // Extents of 8 to the left and 8 to the right give 8 + 1 + 8 = 17 pixels.
        int width() const { return dimensionLeft() + 1 + dimensionRight(); }
        // Counts the centre row in the same way: 9 up and 10 down give 20. The two extents can
        // differ, so the position need not be the middle of the box.
        int height() const { return dimensionUp() + 1 + dimensionDown(); }

        int seekRange() const;
        int sightRange() const;

        // Ground and air weapons are separate because a type may have just one of them: a Zealot
        // can hit ground targets but not flyers. Choose the pair of weapon and hit count by
        // whether the target is in the air.
        WeaponType groundWeapon() const;
        // Hits in one attack, to be combined with the damage of the ground weapon. A Zealot
        // strikes twice for 8, so 16 in all before armor. Armor is taken off each hit, not off the
        // total: against 1 armor the result is 7 + 7 = 14, not 15.
        int maxGroundHits() const;
        WeaponType airWeapon() const;
        int maxAirHits() const;

        // Base top speed in pixels per frame; acceleration in 1/256 pixels per frame per frame;
        // halt distance in pixels (the game keeps 1/256 pixels, rounded here); turn radius = the most the heading
        // turns in one frame, in the game's 256 direction steps.
        double topSpeed() const;
        // Divide by 256 before combining this with topSpeed(), which is in whole pixels. A value
        // of 64 adds 64 / 256 = 0.25 pixels per frame to the speed in each frame, so a top speed
        // of 5 is reached from rest after 20 frames.
        int acceleration() const;
        // Already in pixels, unlike acceleration(), so it must not be divided by 256 again. A game
        // value of 512 appears here as 2.
        int haltDistance() const;
        // An angle per frame, despite the name. With 256 steps to the full circle, a value of 40
        // is 56.25 degrees; a half turn of 128 steps then takes four frames, since three cover
        // only 120.
        int turnRadius() const;

        // From here on come yes-or-no traits of the type. They are not exclusive, so one type can
        // answer yes to several of them, and a chain of else-if tests may hide a second trait that
        // matters.
        bool canProduce() const;
        bool canAttack() const;
        bool canMove() const;
        bool isFlyer() const;
        bool regeneratesHP() const;
        bool isSpellcaster() const;
        bool hasPermanentCloak() const;
        bool isInvincible() const;
        // Organic and mechanical are independent flags rather than opposites. An SCV counts as
        // both, which is why it can be healed by a Medic and also repaired. Do not derive one from
        // the negation of the other.
        bool isOrganic() const;
        bool isMechanical() const;
        bool isRobotic() const;
        bool isDetector() const;
        bool isResourceContainer() const;
        // Prefer this to comparing ids when looking for a base: the depots of the three races have
        // unrelated numbers, and the Zerg one changes type as it morphs from Hatchery to Lair to
        // Hive.
        bool isResourceDepot() const;
        bool isRefinery() const;
        bool isWorker() const;
        // Psi is the power field of a Pylon, creep the ground cover spread by Zerg buildings. Both
        // restrict where a building may be placed, in addition to the room its tiles need.
        bool requiresPsi() const;
        bool requiresCreep() const;
        // True of types such as the Zergling, where one egg hatches a pair. Code that counts units
        // in production has to count such an egg twice, and its supply is that of two units.
        bool isTwoUnitsInOneEgg() const;
        bool isBurrowable() const;
        bool isCloakable() const;
        bool isBuilding() const;
        bool isAddon() const;
        // Tells that the type is able to lift off, not that a particular building is in the air
        // now. The latter is a state of the unit and cannot be read from its type.
        bool isFlyingBuilding() const;
        bool isNeutral() const;
        bool isHero() const;
        bool isPowerup() const;
        bool isBeacon() const;
        bool isFlagBeacon() const;
        bool isSpecialBuilding() const;
        bool isSpell() const;
        bool isCritter() const;
        bool producesCreep() const;
        bool producesLarva() const;
        bool isMineralField() const;
        // The host's side of the relation; isAddon() marks the attached building. A Factory can
        // build an addon, and a Machine Shop is one.
        bool canBuildAddon() const;
    };

    namespace UnitTypes
    {
        // These wrap the enumerators in UnitType, so UnitTypes::Terran_Marine has the class's
        // queries while UnitTypes::Enum::Terran_Marine is a plain number, fit for a case label. As
        // constexpr objects they are initialized at compile time and can be used in static tables
        // elsewhere. Each source file has its own copy, so compare them by value, never by
        // address.
        constexpr UnitType Terran_Marine{Enum::Terran_Marine};
        constexpr UnitType Terran_Ghost{Enum::Terran_Ghost};
        constexpr UnitType Terran_Vulture{Enum::Terran_Vulture};
        constexpr UnitType Terran_Goliath{Enum::Terran_Goliath};
        // A turret has a type of its own beside its body: the Goliath is 3, its turret 4. Counting
        // both would count one Goliath twice.
        constexpr UnitType Terran_Goliath_Turret{Enum::Terran_Goliath_Turret};
        // A tank changes type when it changes mode: 5 in tank mode, 30 in siege mode. Code that
        // looks for tanks must test for both, and facts cached by type become outdated when the
        // mode switches.
        constexpr UnitType Terran_Siege_Tank_Tank_Mode{Enum::Terran_Siege_Tank_Tank_Mode};
        constexpr UnitType Terran_Siege_Tank_Tank_Mode_Turret{Enum::Terran_Siege_Tank_Tank_Mode_Turret};
        constexpr UnitType Terran_SCV{Enum::Terran_SCV};
        constexpr UnitType Terran_Wraith{Enum::Terran_Wraith};
        constexpr UnitType Terran_Science_Vessel{Enum::Terran_Science_Vessel};
        constexpr UnitType Hero_Gui_Montag{Enum::Hero_Gui_Montag};
        constexpr UnitType Terran_Dropship{Enum::Terran_Dropship};
        constexpr UnitType Terran_Battlecruiser{Enum::Terran_Battlecruiser};
        constexpr UnitType Terran_Vulture_Spider_Mine{Enum::Terran_Vulture_Spider_Mine};
        constexpr UnitType Terran_Nuclear_Missile{Enum::Terran_Nuclear_Missile};
        constexpr UnitType Terran_Civilian{Enum::Terran_Civilian};
        // Heroes have ids of their own even where they resemble an ordinary unit. A test for
        // Terran_Ghost (1) does not match Sarah Kerrigan (16).
        constexpr UnitType Hero_Sarah_Kerrigan{Enum::Hero_Sarah_Kerrigan};
        constexpr UnitType Hero_Alan_Schezar{Enum::Hero_Alan_Schezar};
        constexpr UnitType Hero_Alan_Schezar_Turret{Enum::Hero_Alan_Schezar_Turret};
        constexpr UnitType Hero_Jim_Raynor_Vulture{Enum::Hero_Jim_Raynor_Vulture};
        constexpr UnitType Hero_Jim_Raynor_Marine{Enum::Hero_Jim_Raynor_Marine};
        constexpr UnitType Hero_Tom_Kazansky{Enum::Hero_Tom_Kazansky};
        constexpr UnitType Hero_Magellan{Enum::Hero_Magellan};
        constexpr UnitType Hero_Edmund_Duke_Tank_Mode{Enum::Hero_Edmund_Duke_Tank_Mode};
        constexpr UnitType Hero_Edmund_Duke_Tank_Mode_Turret{Enum::Hero_Edmund_Duke_Tank_Mode_Turret};
        constexpr UnitType Hero_Edmund_Duke_Siege_Mode{Enum::Hero_Edmund_Duke_Siege_Mode};
        constexpr UnitType Hero_Edmund_Duke_Siege_Mode_Turret{Enum::Hero_Edmund_Duke_Siege_Mode_Turret};
        constexpr UnitType Hero_Arcturus_Mengsk{Enum::Hero_Arcturus_Mengsk};
        constexpr UnitType Hero_Hyperion{Enum::Hero_Hyperion};
        constexpr UnitType Hero_Norad_II{Enum::Hero_Norad_II};
        constexpr UnitType Terran_Siege_Tank_Siege_Mode{Enum::Terran_Siege_Tank_Siege_Mode};
        constexpr UnitType Terran_Siege_Tank_Siege_Mode_Turret{Enum::Terran_Siege_Tank_Siege_Mode_Turret};
        constexpr UnitType Terran_Firebat{Enum::Terran_Firebat};
        // A spell effect that the game represents as a unit. It sits at 33, between Firebat and
        // Medic, so a range of ids is no substitute for a query such as isSpell() or getRace().
        constexpr UnitType Spell_Scanner_Sweep{Enum::Spell_Scanner_Sweep};
        constexpr UnitType Terran_Medic{Enum::Terran_Medic};
        constexpr UnitType Zerg_Larva{Enum::Zerg_Larva};
        // One of three separate morphing stages. Larvae become a Zerg_Egg (36), Mutalisks a
        // Zerg_Cocoon (59) and Hydralisks a Zerg_Lurker_Egg (97), so a search for units in the
        // making has to cover all three.
        constexpr UnitType Zerg_Egg{Enum::Zerg_Egg};
        constexpr UnitType Zerg_Zergling{Enum::Zerg_Zergling};
        constexpr UnitType Zerg_Hydralisk{Enum::Zerg_Hydralisk};
        constexpr UnitType Zerg_Ultralisk{Enum::Zerg_Ultralisk};
        constexpr UnitType Zerg_Broodling{Enum::Zerg_Broodling};
        constexpr UnitType Zerg_Drone{Enum::Zerg_Drone};
        constexpr UnitType Zerg_Overlord{Enum::Zerg_Overlord};
        constexpr UnitType Zerg_Mutalisk{Enum::Zerg_Mutalisk};
        constexpr UnitType Zerg_Guardian{Enum::Zerg_Guardian};
        constexpr UnitType Zerg_Queen{Enum::Zerg_Queen};
        constexpr UnitType Zerg_Defiler{Enum::Zerg_Defiler};
        constexpr UnitType Zerg_Scourge{Enum::Zerg_Scourge};
        constexpr UnitType Hero_Torrasque{Enum::Hero_Torrasque};
        constexpr UnitType Hero_Matriarch{Enum::Hero_Matriarch};
        constexpr UnitType Zerg_Infested_Terran{Enum::Zerg_Infested_Terran};
        constexpr UnitType Hero_Infested_Kerrigan{Enum::Hero_Infested_Kerrigan};
        constexpr UnitType Hero_Unclean_One{Enum::Hero_Unclean_One};
        constexpr UnitType Hero_Hunter_Killer{Enum::Hero_Hunter_Killer};
        constexpr UnitType Hero_Devouring_One{Enum::Hero_Devouring_One};
        constexpr UnitType Hero_Kukulza_Mutalisk{Enum::Hero_Kukulza_Mutalisk};
        constexpr UnitType Hero_Kukulza_Guardian{Enum::Hero_Kukulza_Guardian};
        constexpr UnitType Hero_Yggdrasill{Enum::Hero_Yggdrasill};
        constexpr UnitType Terran_Valkyrie{Enum::Terran_Valkyrie};
        constexpr UnitType Zerg_Cocoon{Enum::Zerg_Cocoon};
        constexpr UnitType Protoss_Corsair{Enum::Protoss_Corsair};
        constexpr UnitType Protoss_Dark_Templar{Enum::Protoss_Dark_Templar};
        constexpr UnitType Zerg_Devourer{Enum::Zerg_Devourer};
        constexpr UnitType Protoss_Dark_Archon{Enum::Protoss_Dark_Archon};
        constexpr UnitType Protoss_Probe{Enum::Protoss_Probe};
        constexpr UnitType Protoss_Zealot{Enum::Protoss_Zealot};
        constexpr UnitType Protoss_Dragoon{Enum::Protoss_Dragoon};
        constexpr UnitType Protoss_High_Templar{Enum::Protoss_High_Templar};
        constexpr UnitType Protoss_Archon{Enum::Protoss_Archon};
        constexpr UnitType Protoss_Shuttle{Enum::Protoss_Shuttle};
        constexpr UnitType Protoss_Scout{Enum::Protoss_Scout};
        constexpr UnitType Protoss_Arbiter{Enum::Protoss_Arbiter};
        constexpr UnitType Protoss_Carrier{Enum::Protoss_Carrier};
        // Interceptors are built by a Carrier and Scarabs (85) by a Reaver. They are types in
        // their own right and show up beside the units that launch them.
        constexpr UnitType Protoss_Interceptor{Enum::Protoss_Interceptor};
        // Not the same as Protoss_Dark_Templar: this one is 74, the regular unit 61.
        constexpr UnitType Hero_Dark_Templar{Enum::Hero_Dark_Templar};
        constexpr UnitType Hero_Zeratul{Enum::Hero_Zeratul};
        constexpr UnitType Hero_Tassadar_Zeratul_Archon{Enum::Hero_Tassadar_Zeratul_Archon};
        constexpr UnitType Hero_Fenix_Zealot{Enum::Hero_Fenix_Zealot};
        constexpr UnitType Hero_Fenix_Dragoon{Enum::Hero_Fenix_Dragoon};
        constexpr UnitType Hero_Tassadar{Enum::Hero_Tassadar};
        constexpr UnitType Hero_Mojo{Enum::Hero_Mojo};
        constexpr UnitType Hero_Warbringer{Enum::Hero_Warbringer};
        constexpr UnitType Hero_Gantrithor{Enum::Hero_Gantrithor};
        constexpr UnitType Protoss_Reaver{Enum::Protoss_Reaver};
        constexpr UnitType Protoss_Observer{Enum::Protoss_Observer};
        constexpr UnitType Protoss_Scarab{Enum::Protoss_Scarab};
        constexpr UnitType Hero_Danimoth{Enum::Hero_Danimoth};
        constexpr UnitType Hero_Aldaris{Enum::Hero_Aldaris};
        constexpr UnitType Hero_Artanis{Enum::Hero_Artanis};
        // Critter ids are not contiguous. Rhynadon and Bengalaas are 89 and 90, two Special types
        // take 91 and 92, and the other critters run from 93 to 96.
        constexpr UnitType Critter_Rhynadon{Enum::Critter_Rhynadon};
        constexpr UnitType Critter_Bengalaas{Enum::Critter_Bengalaas};
        constexpr UnitType Special_Cargo_Ship{Enum::Special_Cargo_Ship};
        constexpr UnitType Special_Mercenary_Gunship{Enum::Special_Mercenary_Gunship};
        constexpr UnitType Critter_Scantid{Enum::Critter_Scantid};
        constexpr UnitType Critter_Kakaru{Enum::Critter_Kakaru};
        constexpr UnitType Critter_Ragnasaur{Enum::Critter_Ragnasaur};
        constexpr UnitType Critter_Ursadon{Enum::Critter_Ursadon};
        constexpr UnitType Zerg_Lurker_Egg{Enum::Zerg_Lurker_Egg};
        constexpr UnitType Hero_Raszagal{Enum::Hero_Raszagal};
        constexpr UnitType Hero_Samir_Duran{Enum::Hero_Samir_Duran};
        constexpr UnitType Hero_Alexei_Stukov{Enum::Hero_Alexei_Stukov};
        constexpr UnitType Special_Map_Revealer{Enum::Special_Map_Revealer};
        constexpr UnitType Hero_Gerard_DuGalle{Enum::Hero_Gerard_DuGalle};
        // At 103 it lies far from Zerg units such as the Hydralisk at 38, another reason not to
        // deduce the race from the number.
        constexpr UnitType Zerg_Lurker{Enum::Zerg_Lurker};
        constexpr UnitType Hero_Infested_Duran{Enum::Hero_Infested_Duran};
        constexpr UnitType Spell_Disruption_Web{Enum::Spell_Disruption_Web};
        constexpr UnitType Terran_Command_Center{Enum::Terran_Command_Center};
        // Comsat Station and Nuclear Silo are both addons of the Command Center, which can hold
        // one at a time. The Science Facility has a similar choice between Covert Ops and Physics
        // Lab.
        constexpr UnitType Terran_Comsat_Station{Enum::Terran_Comsat_Station};
        constexpr UnitType Terran_Nuclear_Silo{Enum::Terran_Nuclear_Silo};
        constexpr UnitType Terran_Supply_Depot{Enum::Terran_Supply_Depot};
        constexpr UnitType Terran_Refinery{Enum::Terran_Refinery};
        constexpr UnitType Terran_Barracks{Enum::Terran_Barracks};
        constexpr UnitType Terran_Academy{Enum::Terran_Academy};
        constexpr UnitType Terran_Factory{Enum::Terran_Factory};
        constexpr UnitType Terran_Starport{Enum::Terran_Starport};
        constexpr UnitType Terran_Control_Tower{Enum::Terran_Control_Tower};
        constexpr UnitType Terran_Science_Facility{Enum::Terran_Science_Facility};
        constexpr UnitType Terran_Covert_Ops{Enum::Terran_Covert_Ops};
        constexpr UnitType Terran_Physics_Lab{Enum::Terran_Physics_Lab};
        // The Unused entries keep their places so that an id from the game always has a name, and
        // the list of types can run through the numbers without holes.
        constexpr UnitType Unused_Terran1{Enum::Unused_Terran1};
        constexpr UnitType Terran_Machine_Shop{Enum::Terran_Machine_Shop};
        constexpr UnitType Unused_Terran2{Enum::Unused_Terran2};
        constexpr UnitType Terran_Engineering_Bay{Enum::Terran_Engineering_Bay};
        constexpr UnitType Terran_Armory{Enum::Terran_Armory};
        constexpr UnitType Terran_Missile_Turret{Enum::Terran_Missile_Turret};
        constexpr UnitType Terran_Bunker{Enum::Terran_Bunker};
        constexpr UnitType Special_Crashed_Norad_II{Enum::Special_Crashed_Norad_II};
        constexpr UnitType Special_Ion_Cannon{Enum::Special_Ion_Cannon};
        constexpr UnitType Powerup_Uraj_Crystal{Enum::Powerup_Uraj_Crystal};
        constexpr UnitType Powerup_Khalis_Crystal{Enum::Powerup_Khalis_Crystal};
        constexpr UnitType Zerg_Infested_Command_Center{Enum::Zerg_Infested_Command_Center};
        // Hatchery, Lair and Hive (131 to 133) are stages of one building. A Lair no longer
        // compares equal to Zerg_Hatchery, although it still does a Hatchery's work, so a count of
        // bases must include all three.
        constexpr UnitType Zerg_Hatchery{Enum::Zerg_Hatchery};
        constexpr UnitType Zerg_Lair{Enum::Zerg_Lair};
        constexpr UnitType Zerg_Hive{Enum::Zerg_Hive};
        constexpr UnitType Zerg_Nydus_Canal{Enum::Zerg_Nydus_Canal};
        constexpr UnitType Zerg_Hydralisk_Den{Enum::Zerg_Hydralisk_Den};
        constexpr UnitType Zerg_Defiler_Mound{Enum::Zerg_Defiler_Mound};
        // Numbers do not follow the tech order: the Greater Spire is 137, yet it morphs from the
        // Spire at 141.
        constexpr UnitType Zerg_Greater_Spire{Enum::Zerg_Greater_Spire};
        constexpr UnitType Zerg_Queens_Nest{Enum::Zerg_Queens_Nest};
        constexpr UnitType Zerg_Evolution_Chamber{Enum::Zerg_Evolution_Chamber};
        constexpr UnitType Zerg_Ultralisk_Cavern{Enum::Zerg_Ultralisk_Cavern};
        constexpr UnitType Zerg_Spire{Enum::Zerg_Spire};
        constexpr UnitType Zerg_Spawning_Pool{Enum::Zerg_Spawning_Pool};
        // A Creep Colony turns into a Spore Colony (144) or a Sunken Colony (146), and its type
        // changes with it.
        constexpr UnitType Zerg_Creep_Colony{Enum::Zerg_Creep_Colony};
        constexpr UnitType Zerg_Spore_Colony{Enum::Zerg_Spore_Colony};
        constexpr UnitType Unused_Zerg1{Enum::Unused_Zerg1};
        constexpr UnitType Zerg_Sunken_Colony{Enum::Zerg_Sunken_Colony};
        constexpr UnitType Special_Overmind_With_Shell{Enum::Special_Overmind_With_Shell};
        constexpr UnitType Special_Overmind{Enum::Special_Overmind};
        constexpr UnitType Zerg_Extractor{Enum::Zerg_Extractor};
        constexpr UnitType Special_Mature_Chrysalis{Enum::Special_Mature_Chrysalis};
        constexpr UnitType Special_Cerebrate{Enum::Special_Cerebrate};
        constexpr UnitType Special_Cerebrate_Daggoth{Enum::Special_Cerebrate_Daggoth};
        constexpr UnitType Unused_Zerg2{Enum::Unused_Zerg2};
        constexpr UnitType Protoss_Nexus{Enum::Protoss_Nexus};
        constexpr UnitType Protoss_Robotics_Facility{Enum::Protoss_Robotics_Facility};
        constexpr UnitType Protoss_Pylon{Enum::Protoss_Pylon};
        constexpr UnitType Protoss_Assimilator{Enum::Protoss_Assimilator};
        constexpr UnitType Unused_Protoss1{Enum::Unused_Protoss1};
        constexpr UnitType Protoss_Observatory{Enum::Protoss_Observatory};
        constexpr UnitType Protoss_Gateway{Enum::Protoss_Gateway};
        constexpr UnitType Unused_Protoss2{Enum::Unused_Protoss2};
        constexpr UnitType Protoss_Photon_Cannon{Enum::Protoss_Photon_Cannon};
        constexpr UnitType Protoss_Citadel_of_Adun{Enum::Protoss_Citadel_of_Adun};
        constexpr UnitType Protoss_Cybernetics_Core{Enum::Protoss_Cybernetics_Core};
        constexpr UnitType Protoss_Templar_Archives{Enum::Protoss_Templar_Archives};
        constexpr UnitType Protoss_Forge{Enum::Protoss_Forge};
        constexpr UnitType Protoss_Stargate{Enum::Protoss_Stargate};
        constexpr UnitType Special_Stasis_Cell_Prison{Enum::Special_Stasis_Cell_Prison};
        constexpr UnitType Protoss_Fleet_Beacon{Enum::Protoss_Fleet_Beacon};
        constexpr UnitType Protoss_Arbiter_Tribunal{Enum::Protoss_Arbiter_Tribunal};
        constexpr UnitType Protoss_Robotics_Support_Bay{Enum::Protoss_Robotics_Support_Bay};
        constexpr UnitType Protoss_Shield_Battery{Enum::Protoss_Shield_Battery};
        constexpr UnitType Special_Khaydarin_Crystal_Form{Enum::Special_Khaydarin_Crystal_Form};
        constexpr UnitType Special_Protoss_Temple{Enum::Special_Protoss_Temple};
        constexpr UnitType Special_XelNaga_Temple{Enum::Special_XelNaga_Temple};
        // Mineral fields come in three types, 176 to 178. Comparing with the first alone misses
        // the others; isMineralField() is the broader test.
        constexpr UnitType Resource_Mineral_Field{Enum::Resource_Mineral_Field};
        constexpr UnitType Resource_Mineral_Field_Type_2{Enum::Resource_Mineral_Field_Type_2};
        constexpr UnitType Resource_Mineral_Field_Type_3{Enum::Resource_Mineral_Field_Type_3};
        constexpr UnitType Unused_Cave{Enum::Unused_Cave};
        constexpr UnitType Unused_Cave_In{Enum::Unused_Cave_In};
        constexpr UnitType Unused_Cantina{Enum::Unused_Cantina};
        constexpr UnitType Unused_Mining_Platform{Enum::Unused_Mining_Platform};
        // The spelling "Independant" is part of the identifier, and callers have to write it the
        // same way.
        constexpr UnitType Unused_Independant_Command_Center{Enum::Unused_Independant_Command_Center};
        constexpr UnitType Special_Independant_Starport{Enum::Special_Independant_Starport};
        constexpr UnitType Unused_Independant_Jump_Gate{Enum::Unused_Independant_Jump_Gate};
        constexpr UnitType Unused_Ruins{Enum::Unused_Ruins};
        constexpr UnitType Unused_Khaydarin_Crystal_Formation{Enum::Unused_Khaydarin_Crystal_Formation};
        // The bare geyser. Once a refinery is built on it the type is that of the building:
        // Terran_Refinery (110), Zerg_Extractor (149) or Protoss_Assimilator (157).
        constexpr UnitType Resource_Vespene_Geyser{Enum::Resource_Vespene_Geyser};
        constexpr UnitType Special_Warp_Gate{Enum::Special_Warp_Gate};
        constexpr UnitType Special_Psi_Disrupter{Enum::Special_Psi_Disrupter};
        constexpr UnitType Unused_Zerg_Marker{Enum::Unused_Zerg_Marker};
        constexpr UnitType Unused_Terran_Marker{Enum::Unused_Terran_Marker};
        constexpr UnitType Unused_Protoss_Marker{Enum::Unused_Protoss_Marker};
        // Beacons and flag beacons both run Zerg, Terran, Protoss, so each flag beacon is its
        // beacon's id plus 3: the Terran pair is 195 and 198.
        constexpr UnitType Special_Zerg_Beacon{Enum::Special_Zerg_Beacon};
        constexpr UnitType Special_Terran_Beacon{Enum::Special_Terran_Beacon};
        constexpr UnitType Special_Protoss_Beacon{Enum::Special_Protoss_Beacon};
        constexpr UnitType Special_Zerg_Flag_Beacon{Enum::Special_Zerg_Flag_Beacon};
        constexpr UnitType Special_Terran_Flag_Beacon{Enum::Special_Terran_Flag_Beacon};
        constexpr UnitType Special_Protoss_Flag_Beacon{Enum::Special_Protoss_Flag_Beacon};
        constexpr UnitType Special_Power_Generator{Enum::Special_Power_Generator};
        constexpr UnitType Special_Overmind_Cocoon{Enum::Special_Overmind_Cocoon};
        constexpr UnitType Spell_Dark_Swarm{Enum::Spell_Dark_Swarm};
        constexpr UnitType Special_Floor_Missile_Trap{Enum::Special_Floor_Missile_Trap};
        constexpr UnitType Special_Floor_Hatch{Enum::Special_Floor_Hatch};
        // Right-hand doors follow their counterparts directly: 205 and 206, then 207 and 208. The
        // wall traps are paired differently, with the right-hand form two ids later, as in 210 and
        // 212.
        constexpr UnitType Special_Upper_Level_Door{Enum::Special_Upper_Level_Door};
        constexpr UnitType Special_Right_Upper_Level_Door{Enum::Special_Right_Upper_Level_Door};
        constexpr UnitType Special_Pit_Door{Enum::Special_Pit_Door};
        constexpr UnitType Special_Right_Pit_Door{Enum::Special_Right_Pit_Door};
        constexpr UnitType Special_Floor_Gun_Trap{Enum::Special_Floor_Gun_Trap};
        constexpr UnitType Special_Wall_Missile_Trap{Enum::Special_Wall_Missile_Trap};
        constexpr UnitType Special_Wall_Flame_Trap{Enum::Special_Wall_Flame_Trap};
        constexpr UnitType Special_Right_Wall_Missile_Trap{Enum::Special_Right_Wall_Missile_Trap};
        constexpr UnitType Special_Right_Wall_Flame_Trap{Enum::Special_Right_Wall_Flame_Trap};
        // A map marker for where a player begins, not a unit that can be built or fought.
        constexpr UnitType Special_Start_Location{Enum::Special_Start_Location};
        // The powerups from here to the last gas tank fill 215 to 227, but the Uraj and Khalis
        // crystals sit apart at 128 and 129. A range check would therefore miss two.
        constexpr UnitType Powerup_Flag{Enum::Powerup_Flag};
        constexpr UnitType Powerup_Young_Chrysalis{Enum::Powerup_Young_Chrysalis};
        constexpr UnitType Powerup_Psi_Emitter{Enum::Powerup_Psi_Emitter};
        constexpr UnitType Powerup_Data_Disk{Enum::Powerup_Data_Disk};
        constexpr UnitType Powerup_Khaydarin_Crystal{Enum::Powerup_Khaydarin_Crystal};
        constexpr UnitType Powerup_Mineral_Cluster_Type_1{Enum::Powerup_Mineral_Cluster_Type_1};
        constexpr UnitType Powerup_Mineral_Cluster_Type_2{Enum::Powerup_Mineral_Cluster_Type_2};
        constexpr UnitType Powerup_Protoss_Gas_Orb_Type_1{Enum::Powerup_Protoss_Gas_Orb_Type_1};
        constexpr UnitType Powerup_Protoss_Gas_Orb_Type_2{Enum::Powerup_Protoss_Gas_Orb_Type_2};
        constexpr UnitType Powerup_Zerg_Gas_Sac_Type_1{Enum::Powerup_Zerg_Gas_Sac_Type_1};
        constexpr UnitType Powerup_Zerg_Gas_Sac_Type_2{Enum::Powerup_Zerg_Gas_Sac_Type_2};
        constexpr UnitType Powerup_Terran_Gas_Tank_Type_1{Enum::Powerup_Terran_Gas_Tank_Type_1};
        constexpr UnitType Powerup_Terran_Gas_Tank_Type_2{Enum::Powerup_Terran_Gas_Tank_Type_2};
        // What a default-constructed UnitType equals. Compare with this to see whether a type is
        // absent.
        constexpr UnitType None{Enum::None};
        // AllUnits, Men, Buildings and Factories (229 to 232) name groups of units, as used in map
        // triggers. No single unit on the map is of such a type.
        constexpr UnitType AllUnits{Enum::AllUnits};
        constexpr UnitType Men{Enum::Men};
        constexpr UnitType Buildings{Enum::Buildings};
        constexpr UnitType Factories{Enum::Factories};
        constexpr UnitType Unknown{Enum::Unknown};

        // Every unit type in id order, None and Unknown included.
        const std::vector<UnitType> &allUnitTypes();
    }
}
