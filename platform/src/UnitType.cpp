#include "BWAPI/UnitType.h"

#include "BWAPI/Race.h"
#include "BWAPI/TechType.h"
#include "BWAPI/UnitSizeType.h"
#include "BWAPI/UpgradeType.h"
#include "BWAPI/WeaponType.h"
#include "NameTable.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

namespace BWAPI
{
    namespace
    {
        namespace U = UnitTypes::Enum;
        namespace W = WeaponTypes::Enum;
        namespace G = UpgradeTypes::Enum;
        namespace T = TechTypes::Enum;
        namespace R = Races::Enum;
        namespace S = UnitSizeTypes::Enum;

        enum Flag : std::uint64_t
        {
            CanProduce = 1ull << 0,
            CanAttack = 1ull << 1,
            CanMove = 1ull << 2,
            Flyer = 1ull << 3,
            RegeneratesHP = 1ull << 4,
            Spellcaster = 1ull << 5,
            PermanentCloak = 1ull << 6,
            Invincible = 1ull << 7,
            Organic = 1ull << 8,
            Mechanical = 1ull << 9,
            Robotic = 1ull << 10,
            Detector = 1ull << 11,
            ResourceContainer = 1ull << 12,
            ResourceDepot = 1ull << 13,
            Refinery = 1ull << 14,
            Worker = 1ull << 15,
            RequiresPsi = 1ull << 16,
            RequiresCreep = 1ull << 17,
            TwoUnitsInOneEgg = 1ull << 18,
            Burrowable = 1ull << 19,
            Cloakable = 1ull << 20,
            Building = 1ull << 21,
            Addon = 1ull << 22,
            FlyingBuilding = 1ull << 23,
            Neutral = 1ull << 24,
            Hero = 1ull << 25,
            Powerup = 1ull << 26,
            Beacon = 1ull << 27,
            FlagBeacon = 1ull << 28,
            SpecialBuilding = 1ull << 29,
            Spell = 1ull << 30,
            Critter = 1ull << 31,
            ProducesCreep = 1ull << 32,
            ProducesLarva = 1ull << 33,
            MineralField = 1ull << 34,
            CanBuildAddon = 1ull << 35,
        };

        // Units that never ride a transport (flyers, buildings, eggs) take the game's "no room" value.
        constexpr int NotLoadable = 255;

        struct UnitData
        {
            int race = R::None;
            int builder = U::None;
            int builderCount = 0;
            std::map<UnitType, int> required;
            int requiredTech = T::None;
            int cloakingTech = T::None;
            int armorUpgrade = G::None;
            int hitPoints = 0;
            int shields = 0;
            int energy = 0;
            int armor = 0;
            int minerals = 0;
            int gas = 0;
            int buildTime = 0;
            int supplyRequired = 0;
            int supplyProvided = 0;
            int spaceRequired = NotLoadable;
            int spaceProvided = 0;
            int buildScore = 0;
            int destroyScore = 0;
            int size = S::None;
            int tileWidth = 0;
            int tileHeight = 0;
            int left = 0;
            int up = 0;
            int right = 0;
            int down = 0;
            int seekRange = 0;
            int sightRange = 0;
            int groundWeapon = W::None;
            int groundHits = 0;
            int airWeapon = W::None;
            int airHits = 0;
            double topSpeed = 0.0;
            int acceleration = 0;
            int haltDistance = 0;
            int turnRadius = 0;
            std::uint64_t flags = 0;
        };

        using Table = std::array<UnitData, U::MAX>;

        // Fills one entry of the table; every setter returns the builder so an entry reads as one line per aspect.
        class Def
        {
        public:
            Def(Table &table, int id, int race) : d(table[std::size_t(id)]) { d.race = race; }

            Def &from(int builder, int count = 1)
            {
                d.builder = builder;
                d.builderCount = count;
                return *this;
            }
            // Required units, the builder included as the game lists it.
            Def &needs(std::initializer_list<int> types)
            {
                for (int t : types) d.required[UnitType(t)] = 1;
                return *this;
            }
            Def &needs(int type, int count)
            {
                d.required[UnitType(type)] = count;
                return *this;
            }
            Def &tech(int t)
            {
                d.requiredTech = t;
                return *this;
            }
            Def &cloak(int t)
            {
                d.cloakingTech = t;
                d.flags |= Cloakable;
                return *this;
            }
            Def &armorUp(int upgrade)
            {
                d.armorUpgrade = upgrade;
                return *this;
            }
            Def &life(int hitPoints, int shields, int armor)
            {
                d.hitPoints = hitPoints;
                d.shields = shields;
                d.armor = armor;
                return *this;
            }
            Def &energy(int e)
            {
                d.energy = e;
                return *this;
            }
            Def &cost(int minerals, int gas, int frames)
            {
                d.minerals = minerals;
                d.gas = gas;
                d.buildTime = frames;
                return *this;
            }
            Def &supply(int required, int provided = 0)
            {
                d.supplyRequired = required;
                d.supplyProvided = provided;
                return *this;
            }
            Def &space(int required, int provided = 0)
            {
                d.spaceRequired = required;
                d.spaceProvided = provided;
                return *this;
            }
            Def &score(int build, int destroy)
            {
                d.buildScore = build;
                d.destroyScore = destroy;
                return *this;
            }
            // A unit's box; its tile size is the number of tiles the box spans.
            Def &body(int size, int left, int up, int right, int down)
            {
                d.size = size;
                setBox(left, up, right, down);
                d.tileWidth = std::max(1, (left + 1 + right + 31) / 32);
                d.tileHeight = std::max(1, (up + 1 + down + 31) / 32);
                return *this;
            }
            Def &tiles(int width, int height)
            {
                d.tileWidth = width;
                d.tileHeight = height;
                return *this;
            }
            Def &building(int tileWidth, int tileHeight, int left, int up, int right, int down)
            {
                d.size = S::Large;
                setBox(left, up, right, down);
                d.tileWidth = tileWidth;
                d.tileHeight = tileHeight;
                d.flags |= Building;
                return *this;
            }
            // Sight and target acquisition ranges, given in tiles.
            Def &sight(int tiles, int seekTiles = 0)
            {
                d.sightRange = tiles * 32;
                d.seekRange = seekTiles * 32;
                return *this;
            }
            Def &ground(int weapon, int hits = 1)
            {
                d.groundWeapon = weapon;
                d.groundHits = hits;
                d.flags |= CanAttack;
                return *this;
            }
            Def &air(int weapon, int hits = 1)
            {
                d.airWeapon = weapon;
                d.airHits = hits;
                d.flags |= CanAttack;
                return *this;
            }
            // Halt distance in pixels (the game keeps 1/256 pixels); turn radius in the game's direction steps.
            Def &speed(double top, int acceleration, int haltPixels, int turnRadius)
            {
                d.topSpeed = top;
                d.acceleration = acceleration;
                d.haltDistance = haltPixels;
                d.turnRadius = turnRadius;
                return *this;
            }
            Def &moves(double top, int acceleration, int haltPixels, int turnRadius)
            {
                d.flags |= CanMove;
                return speed(top, acceleration, haltPixels, turnRadius);
            }
            Def &is(std::uint64_t flags)
            {
                d.flags |= flags;
                return *this;
            }
            Def &isNot(std::uint64_t flags)
            {
                d.flags &= ~flags;
                return *this;
            }

        private:
            void setBox(int left, int up, int right, int down)
            {
                d.left = left;
                d.up = up;
                d.right = right;
                d.down = down;
            }

            UnitData &d;
        };

        Def terran(Table &t, int id) { return Def(t, id, R::Terran); }
        Def zerg(Table &t, int id) { return Def(t, id, R::Zerg).is(RegeneratesHP); }
        Def protoss(Table &t, int id) { return Def(t, id, R::Protoss); }
        Def neutral(Table &t, int id) { return Def(t, id, R::None).is(Neutral); }

        // A hero starts as a copy of the unit it is modelled on; it is never built and its owner needs nothing.
        Def hero(Table &t, int id, int base)
        {
            t[std::size_t(id)] = t[std::size_t(base)];
            UnitData &d = t[std::size_t(id)];
            d.builder = U::None;
            d.builderCount = 0;
            d.required.clear();
            d.requiredTech = T::None;
            return Def(t, id, d.race).is(Hero);
        }

        // A turret riding on its vehicle: it carries the weapons and is never built or hit on its own.
        Def turret(Table &t, int id, int vehicle)
        {
            const UnitData &v = t[std::size_t(vehicle)];
            Def def(t, id, v.race);
            def.cost(1, 1, 1).body(v.size, 1, 1, 1, 1).sight(v.sightRange / 32, v.seekRange / 32).is(Mechanical);
            if (v.groundWeapon != W::None) def.ground(v.groundWeapon, v.groundHits);
            if (v.airWeapon != W::None) def.air(v.airWeapon, v.airHits);
            if (v.flags & Hero) def.is(Hero);
            return def;
        }

        void addTerran(Table &t)
        {
            // Infantry
            terran(t, U::Terran_Marine).from(U::Terran_Barracks).needs({U::Terran_Barracks})
                .life(40, 0, 0).cost(50, 0, 360).supply(2).space(1).score(50, 100)
                .body(S::Small, 8, 9, 8, 10).sight(7, 4).ground(W::Gauss_Rifle).air(W::Gauss_Rifle)
                .moves(4.0, 1, 0, 40).armorUp(G::Terran_Infantry_Armor).is(Organic);
            terran(t, U::Terran_Firebat).from(U::Terran_Barracks).needs({U::Terran_Barracks, U::Terran_Academy})
                .life(50, 0, 1).cost(50, 25, 360).supply(2).space(1).score(100, 200)
                .body(S::Small, 11, 7, 11, 14).sight(7, 3).ground(W::Flame_Thrower)
                .moves(4.0, 1, 0, 40).armorUp(G::Terran_Infantry_Armor).is(Organic);
            terran(t, U::Terran_Medic).from(U::Terran_Barracks).needs({U::Terran_Barracks, U::Terran_Academy})
                .life(60, 0, 1).energy(200).cost(50, 25, 450).supply(2).space(1).score(125, 250)
                .body(S::Small, 8, 9, 8, 10).sight(9)
                .moves(4.0, 1, 0, 40).armorUp(G::Terran_Infantry_Armor).is(Organic | Spellcaster);
            terran(t, U::Terran_Ghost).from(U::Terran_Barracks)
                .needs({U::Terran_Barracks, U::Terran_Academy, U::Terran_Covert_Ops})
                .life(45, 0, 0).energy(200).cost(25, 75, 750).supply(2).space(1).score(175, 350)
                .body(S::Small, 7, 10, 7, 11).sight(9, 7).ground(W::C_10_Canister_Rifle).air(W::C_10_Canister_Rifle)
                .moves(4.0, 1, 0, 40).armorUp(G::Terran_Infantry_Armor).cloak(T::Personnel_Cloaking)
                .is(Organic | Spellcaster);
            terran(t, U::Terran_SCV).from(U::Terran_Command_Center).needs({U::Terran_Command_Center})
                .life(60, 0, 0).cost(50, 0, 300).supply(2).space(1).score(50, 100)
                .body(S::Small, 11, 11, 11, 11).sight(7, 1).ground(W::Fusion_Cutter)
                .moves(4.92, 67, 48, 40).armorUp(G::Terran_Infantry_Armor).is(Worker | Organic | Mechanical);
            terran(t, U::Terran_Civilian).life(40, 0, 0).cost(0, 0, 1).supply(0).space(1).score(0, 10)
                .body(S::Small, 8, 9, 8, 10).sight(7).moves(4.0, 1, 0, 40).armorUp(G::Terran_Infantry_Armor)
                .is(Organic);

            // Vehicles
            terran(t, U::Terran_Vulture).from(U::Terran_Factory).needs({U::Terran_Factory})
                .life(80, 0, 0).cost(75, 0, 450).supply(4).space(2).score(75, 150)
                .body(S::Medium, 16, 16, 15, 15).sight(8, 5).ground(W::Fragmentation_Grenade)
                .moves(6.4, 100, 57, 40).armorUp(G::Terran_Vehicle_Plating).is(Mechanical);
            terran(t, U::Terran_Vulture_Spider_Mine).from(U::Terran_Vulture).needs({U::Terran_Vulture})
                .tech(T::Spider_Mines).life(20, 0, 0).cost(1, 0, 1).supply(0).score(0, 25)
                .body(S::Small, 7, 7, 7, 7).sight(3, 3).ground(W::Spider_Mines)
                .moves(16.0, 1, 0, 127).is(Mechanical | PermanentCloak);
            terran(t, U::Terran_Siege_Tank_Tank_Mode).from(U::Terran_Factory)
                .needs({U::Terran_Factory, U::Terran_Machine_Shop})
                .life(150, 0, 1).cost(150, 100, 750).supply(4).space(4).score(350, 700)
                .body(S::Large, 16, 16, 15, 15).sight(10, 8).ground(W::Arclite_Cannon)
                .moves(4.0, 1, 0, 13).armorUp(G::Terran_Vehicle_Plating).is(Mechanical);
            // Sieged tanks come from the factory like any tank; the mode itself needs the research.
            terran(t, U::Terran_Siege_Tank_Siege_Mode).from(U::Terran_Factory)
                .needs({U::Terran_Factory, U::Terran_Machine_Shop}).tech(T::Tank_Siege_Mode)
                .life(150, 0, 1).cost(150, 100, 750).supply(4).space(4).score(350, 700)
                .body(S::Large, 16, 16, 15, 15).sight(10, 12).ground(W::Arclite_Shock_Cannon)
                .armorUp(G::Terran_Vehicle_Plating).is(Mechanical);
            terran(t, U::Terran_Goliath).from(U::Terran_Factory).needs({U::Terran_Factory, U::Terran_Armory})
                .life(125, 0, 1).cost(100, 50, 600).supply(4).space(2).score(200, 400)
                .body(S::Large, 16, 16, 15, 15).sight(8, 6).ground(W::Twin_Autocannons).air(W::Hellfire_Missile_Pack)
                .moves(4.57, 1, 0, 17).armorUp(G::Terran_Vehicle_Plating).is(Mechanical);
            turret(t, U::Terran_Goliath_Turret, U::Terran_Goliath);
            turret(t, U::Terran_Siege_Tank_Tank_Mode_Turret, U::Terran_Siege_Tank_Tank_Mode);
            turret(t, U::Terran_Siege_Tank_Siege_Mode_Turret, U::Terran_Siege_Tank_Siege_Mode);

            // Ships
            terran(t, U::Terran_Wraith).from(U::Terran_Starport).needs({U::Terran_Starport})
                .life(120, 0, 0).energy(200).cost(150, 100, 900).supply(4).score(400, 800)
                .body(S::Large, 19, 15, 18, 14).sight(7, 5).ground(W::Burst_Lasers).air(W::Gemini_Missiles)
                .moves(6.67, 67, 85, 40).armorUp(G::Terran_Ship_Plating).cloak(T::Cloaking_Field)
                .is(Flyer | Mechanical | Spellcaster);
            terran(t, U::Terran_Dropship).from(U::Terran_Starport).needs({U::Terran_Starport, U::Terran_Control_Tower})
                .life(150, 0, 1).cost(100, 100, 750).supply(4).space(NotLoadable, 8).score(300, 600)
                .body(S::Large, 24, 16, 24, 20).sight(8)
                .moves(5.47, 17, 147, 20).armorUp(G::Terran_Ship_Plating).is(Flyer | Mechanical);
            terran(t, U::Terran_Science_Vessel).from(U::Terran_Starport)
                .needs({U::Terran_Starport, U::Terran_Control_Tower, U::Terran_Science_Facility})
                .life(200, 0, 1).energy(200).cost(100, 225, 1200).supply(4).score(625, 1250)
                .body(S::Large, 32, 33, 32, 16).sight(10)
                .moves(5.0, 50, 20, 40).armorUp(G::Terran_Ship_Plating).is(Flyer | Mechanical | Detector | Spellcaster);
            terran(t, U::Terran_Battlecruiser).from(U::Terran_Starport)
                .needs({U::Terran_Starport, U::Terran_Control_Tower, U::Terran_Physics_Lab})
                .life(500, 0, 3).energy(200).cost(400, 300, 2000).supply(12).score(1200, 2400)
                .body(S::Large, 37, 29, 37, 29).sight(11, 6).ground(W::ATS_Laser_Battery).air(W::ATA_Laser_Battery)
                .moves(2.5, 27, 30, 20).armorUp(G::Terran_Ship_Plating).is(Flyer | Mechanical | Spellcaster);
            terran(t, U::Terran_Valkyrie).from(U::Terran_Starport)
                .needs({U::Terran_Starport, U::Terran_Control_Tower, U::Terran_Armory})
                .life(200, 0, 2).cost(250, 125, 750).supply(6).score(400, 800)
                .body(S::Large, 24, 16, 24, 20).sight(8, 6).air(W::Halo_Rockets, 4)
                .moves(6.66, 65, 86, 30).armorUp(G::Terran_Ship_Plating).is(Flyer | Mechanical);
            terran(t, U::Terran_Nuclear_Missile).from(U::Terran_Nuclear_Silo).needs({U::Terran_Nuclear_Silo})
                .life(100, 0, 0).cost(200, 200, 1500).supply(16).score(0, 0)
                .body(S::Independent, 7, 14, 7, 14).sight(3)
                .moves(33.33, 33, 4, 127).is(Flyer | Mechanical);

            // Buildings: every one is put up by an SCV, which the game lists among the requirements.
            const std::uint64_t structure = Mechanical;
            terran(t, U::Terran_Command_Center).from(U::Terran_SCV).needs({U::Terran_SCV})
                .life(1500, 0, 1).cost(400, 0, 1800).supply(0, 20).score(400, 1200)
                .building(4, 3, 58, 41, 58, 41).sight(10).speed(0.83, 27, 3, 20)
                .is(structure | ResourceDepot | CanProduce | FlyingBuilding | CanBuildAddon);
            terran(t, U::Terran_Supply_Depot).from(U::Terran_SCV).needs({U::Terran_SCV})
                .life(500, 0, 1).cost(100, 0, 600).supply(0, 16).score(50, 150)
                .building(3, 2, 38, 22, 38, 26).sight(8).is(structure);
            terran(t, U::Terran_Refinery).from(U::Terran_SCV).needs({U::Terran_SCV})
                .life(750, 0, 1).cost(100, 0, 600).score(50, 150)
                .building(4, 2, 56, 32, 56, 31).sight(8).is(structure | Refinery | ResourceContainer);
            terran(t, U::Terran_Barracks).from(U::Terran_SCV).needs({U::Terran_SCV, U::Terran_Command_Center})
                .life(1000, 0, 1).cost(150, 0, 1200).score(75, 225)
                .building(4, 3, 48, 40, 56, 32).sight(8).speed(0.83, 27, 3, 20)
                .is(structure | CanProduce | FlyingBuilding);
            terran(t, U::Terran_Engineering_Bay).from(U::Terran_SCV).needs({U::Terran_SCV, U::Terran_Command_Center})
                .life(850, 0, 1).cost(125, 0, 900).score(65, 195)
                .building(4, 3, 48, 32, 48, 28).sight(8).speed(0.83, 27, 3, 20).is(structure | FlyingBuilding);
            terran(t, U::Terran_Academy).from(U::Terran_SCV).needs({U::Terran_SCV, U::Terran_Barracks})
                .life(600, 0, 1).cost(150, 0, 1200).score(100, 300)
                .building(3, 2, 40, 32, 44, 24).sight(8).is(structure);
            terran(t, U::Terran_Bunker).from(U::Terran_SCV).needs({U::Terran_SCV, U::Terran_Barracks})
                .life(350, 0, 1).cost(100, 0, 450).space(NotLoadable, 4).score(50, 150)
                .building(3, 2, 32, 24, 32, 16).sight(10).is(structure);
            terran(t, U::Terran_Missile_Turret).from(U::Terran_SCV).needs({U::Terran_SCV, U::Terran_Engineering_Bay})
                .life(200, 0, 0).cost(75, 0, 450).score(50, 150)
                .building(2, 2, 16, 32, 16, 16).sight(11, 7).air(W::Longbolt_Missile).is(structure | Detector);
            terran(t, U::Terran_Factory).from(U::Terran_SCV).needs({U::Terran_SCV, U::Terran_Barracks})
                .life(1250, 0, 1).cost(200, 100, 1200).score(200, 600)
                .building(4, 3, 56, 40, 56, 40).sight(8).speed(0.83, 27, 3, 20)
                .is(structure | CanProduce | FlyingBuilding | CanBuildAddon);
            terran(t, U::Terran_Armory).from(U::Terran_SCV).needs({U::Terran_SCV, U::Terran_Factory})
                .life(750, 0, 1).cost(100, 50, 1200).score(100, 300)
                .building(3, 2, 48, 32, 47, 22).sight(8).is(structure);
            terran(t, U::Terran_Starport).from(U::Terran_SCV).needs({U::Terran_SCV, U::Terran_Factory})
                .life(1300, 0, 1).cost(150, 100, 1050).score(200, 600)
                .building(4, 3, 48, 40, 48, 38).sight(10).speed(0.83, 27, 3, 20)
                .is(structure | CanProduce | FlyingBuilding | CanBuildAddon);
            terran(t, U::Terran_Science_Facility).from(U::Terran_SCV).needs({U::Terran_SCV, U::Terran_Starport})
                .life(850, 0, 1).cost(100, 150, 900).score(275, 825)
                .building(4, 3, 48, 38, 48, 38).sight(10).speed(0.83, 27, 3, 20)
                .is(structure | FlyingBuilding | CanBuildAddon);

            // Add-ons: built by their parent building; the box reaches left into the parent.
            const std::uint64_t addon = structure | Addon;
            terran(t, U::Terran_Comsat_Station).from(U::Terran_Command_Center)
                .needs({U::Terran_Command_Center, U::Terran_Academy})
                .life(500, 0, 1).energy(200).cost(50, 50, 600).score(75, 225)
                .building(2, 2, 37, 16, 31, 25).sight(10).is(addon);
            terran(t, U::Terran_Nuclear_Silo).from(U::Terran_Command_Center)
                .needs({U::Terran_Command_Center, U::Terran_Covert_Ops})
                .life(600, 0, 1).cost(100, 100, 600).score(150, 450)
                .building(2, 2, 37, 16, 31, 25).sight(8).is(addon | CanProduce);
            terran(t, U::Terran_Machine_Shop).from(U::Terran_Factory).needs({U::Terran_Factory})
                .life(750, 0, 1).cost(50, 50, 600).score(75, 225)
                .building(2, 2, 39, 24, 31, 24).sight(8).is(addon);
            terran(t, U::Terran_Control_Tower).from(U::Terran_Starport).needs({U::Terran_Starport})
                .life(500, 0, 1).cost(50, 50, 600).score(75, 225)
                .building(2, 2, 47, 24, 28, 22).sight(8).is(addon);
            terran(t, U::Terran_Covert_Ops).from(U::Terran_Science_Facility).needs({U::Terran_Science_Facility})
                .life(750, 0, 1).cost(50, 50, 600).score(75, 225)
                .building(2, 2, 47, 22, 28, 22).sight(8).is(addon);
            terran(t, U::Terran_Physics_Lab).from(U::Terran_Science_Facility).needs({U::Terran_Science_Facility})
                .life(600, 0, 1).cost(50, 50, 600).score(75, 225)
                .building(2, 2, 47, 24, 28, 22).sight(8).is(addon);

            terran(t, U::Spell_Scanner_Sweep).tech(T::Scanner_Sweep).body(S::Independent, 13, 13, 13, 17)
                .sight(10).is(Spell | Invincible | Detector);
        }

        void addZerg(Table &t)
        {
            // Larva, eggs and cocoons: morph stages, bought for a token price of 1.
            zerg(t, U::Zerg_Larva).from(U::Zerg_Hatchery).needs({U::Zerg_Hatchery})
                .life(25, 0, 10).cost(1, 1, 1).score(0, 10)
                .body(S::Small, 8, 8, 7, 7).sight(4).speed(1.0, 1, 0, 20).is(Organic);
            zerg(t, U::Zerg_Egg).from(U::Zerg_Larva).needs({U::Zerg_Larva})
                .life(200, 0, 10).cost(1, 1, 1).score(0, 10)
                .body(S::Medium, 16, 16, 15, 15).sight(4).is(Organic);
            zerg(t, U::Zerg_Cocoon).from(U::Zerg_Mutalisk).needs({U::Zerg_Mutalisk})
                .life(200, 0, 10).cost(1, 1, 1).score(0, 10)
                .body(S::Large, 16, 16, 15, 15).sight(4).is(Organic | Flyer);
            zerg(t, U::Zerg_Lurker_Egg).from(U::Zerg_Hydralisk).needs({U::Zerg_Hydralisk})
                .life(200, 0, 10).cost(1, 1, 1).score(0, 10)
                .body(S::Medium, 16, 16, 15, 15).sight(4).is(Organic);

            // Ground units
            zerg(t, U::Zerg_Drone).from(U::Zerg_Larva).needs({U::Zerg_Larva})
                .life(40, 0, 0).cost(50, 0, 300).supply(2).space(1).score(50, 100)
                .body(S::Small, 11, 11, 11, 11).sight(7, 1).ground(W::Spines)
                .moves(4.92, 67, 48, 40).armorUp(G::Zerg_Carapace).is(Worker | Organic | Burrowable);
            // The price is that of the egg, which hatches two; each of the two takes one half supply.
            zerg(t, U::Zerg_Zergling).from(U::Zerg_Larva).needs({U::Zerg_Larva, U::Zerg_Spawning_Pool})
                .life(35, 0, 0).cost(50, 0, 420).supply(1).space(1).score(25, 50)
                .body(S::Small, 8, 4, 7, 11).sight(5, 3).ground(W::Claws)
                .moves(5.57, 1, 0, 27).armorUp(G::Zerg_Carapace).is(Organic | Burrowable | TwoUnitsInOneEgg);
            zerg(t, U::Zerg_Hydralisk).from(U::Zerg_Larva).needs({U::Zerg_Larva, U::Zerg_Hydralisk_Den})
                .life(80, 0, 0).cost(75, 25, 420).supply(2).space(2).score(125, 350)
                .body(S::Medium, 10, 10, 10, 12).sight(6, 4).ground(W::Needle_Spines).air(W::Needle_Spines)
                .moves(3.66, 1, 0, 27).armorUp(G::Zerg_Carapace).is(Organic | Burrowable);
            zerg(t, U::Zerg_Lurker).from(U::Zerg_Hydralisk).needs({U::Zerg_Hydralisk}).tech(T::Lurker_Aspect)
                .life(125, 0, 1).cost(50, 100, 600).supply(4).space(4).score(550, 1100)
                .body(S::Large, 15, 15, 16, 16).sight(8, 6).ground(W::Subterranean_Spines)
                .moves(5.82, 1, 0, 40).armorUp(G::Zerg_Carapace).is(Organic | Burrowable);
            zerg(t, U::Zerg_Ultralisk).from(U::Zerg_Larva).needs({U::Zerg_Larva, U::Zerg_Ultralisk_Cavern})
                .life(400, 0, 1).cost(200, 200, 900).supply(8).space(4).score(650, 1300)
                .body(S::Large, 19, 16, 18, 15).sight(7, 3).ground(W::Kaiser_Blades)
                .moves(5.12, 1, 0, 40).armorUp(G::Zerg_Carapace).is(Organic);
            zerg(t, U::Zerg_Defiler).from(U::Zerg_Larva).needs({U::Zerg_Larva, U::Zerg_Defiler_Mound})
                .life(80, 0, 1).energy(200).cost(50, 150, 750).supply(4).space(2).score(225, 450)
                .body(S::Medium, 13, 12, 13, 12).sight(10)
                .moves(4.0, 1, 0, 27).armorUp(G::Zerg_Carapace).is(Organic | Burrowable | Spellcaster);
            zerg(t, U::Zerg_Broodling).from(U::Zerg_Queen).needs({U::Zerg_Queen}).tech(T::Spawn_Broodlings)
                .life(30, 0, 0).cost(1, 1, 1).space(1).score(0, 25)
                .body(S::Small, 9, 9, 9, 9).sight(5, 3).ground(W::Toxic_Spores)
                .moves(6.0, 1, 0, 27).armorUp(G::Zerg_Carapace).is(Organic);
            zerg(t, U::Zerg_Infested_Terran).from(U::Zerg_Infested_Command_Center)
                .needs({U::Zerg_Infested_Command_Center})
                .life(60, 0, 0).cost(100, 50, 600).supply(2).space(1).score(200, 400)
                .body(S::Small, 8, 9, 8, 10).sight(5, 3).ground(W::Suicide_Infested_Terran)
                .moves(5.82, 1, 0, 40).armorUp(G::Zerg_Carapace).is(Organic | Burrowable);

            // Flyers
            zerg(t, U::Zerg_Overlord).from(U::Zerg_Larva).needs({U::Zerg_Larva})
                .life(200, 0, 0).cost(100, 0, 600).supply(0, 16).space(NotLoadable, 8).score(100, 200)
                .body(S::Large, 25, 25, 24, 24).sight(11)
                .moves(0.83, 27, 3, 20).armorUp(G::Zerg_Flyer_Carapace).is(Organic | Flyer | Detector);
            zerg(t, U::Zerg_Mutalisk).from(U::Zerg_Larva).needs({U::Zerg_Larva, U::Zerg_Spire})
                .life(120, 0, 0).cost(100, 100, 600).supply(4).score(300, 600)
                .body(S::Small, 22, 22, 21, 21).sight(7, 3).ground(W::Glave_Wurm).air(W::Glave_Wurm)
                .moves(6.67, 67, 85, 40).armorUp(G::Zerg_Flyer_Carapace).is(Organic | Flyer);
            zerg(t, U::Zerg_Scourge).from(U::Zerg_Larva).needs({U::Zerg_Larva, U::Zerg_Spire})
                .life(25, 0, 0).cost(25, 75, 450).supply(1).score(100, 200)
                .body(S::Small, 12, 12, 11, 11).sight(5, 5).air(W::Suicide_Scourge)
                .moves(6.67, 107, 53, 40).armorUp(G::Zerg_Flyer_Carapace).is(Organic | Flyer | TwoUnitsInOneEgg);
            zerg(t, U::Zerg_Queen).from(U::Zerg_Larva).needs({U::Zerg_Larva, U::Zerg_Queens_Nest})
                .life(120, 0, 0).energy(200).cost(100, 100, 750).supply(4).score(400, 800)
                .body(S::Medium, 24, 24, 23, 23).sight(10)
                .moves(6.67, 67, 85, 40).armorUp(G::Zerg_Flyer_Carapace).is(Organic | Flyer | Spellcaster);
            zerg(t, U::Zerg_Guardian).from(U::Zerg_Mutalisk).needs({U::Zerg_Mutalisk, U::Zerg_Greater_Spire})
                .life(150, 0, 2).cost(50, 100, 600).supply(4).score(550, 1100)
                .body(S::Large, 22, 22, 21, 21).sight(11, 8).ground(W::Acid_Spore)
                .moves(2.5, 27, 30, 20).armorUp(G::Zerg_Flyer_Carapace).is(Organic | Flyer);
            zerg(t, U::Zerg_Devourer).from(U::Zerg_Mutalisk).needs({U::Zerg_Mutalisk, U::Zerg_Greater_Spire})
                .life(250, 0, 2).cost(150, 50, 600).supply(4).score(550, 1100)
                .body(S::Large, 22, 22, 21, 21).sight(10, 6).air(W::Corrosive_Acid)
                .moves(5.0, 48, 67, 30).armorUp(G::Zerg_Flyer_Carapace).is(Organic | Flyer);

            // Buildings: a Drone turns into each one, except the morphs of an existing building.
            const std::uint64_t onCreep = Organic | RequiresCreep;
            const std::uint64_t depot = Organic | ResourceDepot | CanProduce | ProducesLarva | ProducesCreep;
            zerg(t, U::Zerg_Hatchery).from(U::Zerg_Drone).needs({U::Zerg_Drone})
                .life(1250, 0, 1).cost(300, 0, 1800).supply(0, 2).score(300, 900)
                .building(4, 3, 49, 32, 49, 32).sight(9).is(depot);
            zerg(t, U::Zerg_Lair).from(U::Zerg_Hatchery).needs({U::Zerg_Hatchery, U::Zerg_Spawning_Pool})
                .life(1800, 0, 1).cost(150, 100, 1500).supply(0, 2).score(550, 1650)
                .building(4, 3, 49, 32, 49, 32).sight(10).is(depot);
            zerg(t, U::Zerg_Hive).from(U::Zerg_Lair).needs({U::Zerg_Lair, U::Zerg_Queens_Nest})
                .life(2500, 0, 1).cost(200, 150, 1800).supply(0, 2).score(900, 2700)
                .building(4, 3, 49, 32, 49, 32).sight(11).is(depot);
            zerg(t, U::Zerg_Extractor).from(U::Zerg_Drone).needs({U::Zerg_Drone})
                .life(750, 0, 1).cost(50, 0, 600).score(25, 75)
                .building(4, 2, 64, 32, 63, 31).sight(7).is(Organic | Refinery | ResourceContainer);
            zerg(t, U::Zerg_Creep_Colony).from(U::Zerg_Drone).needs({U::Zerg_Drone})
                .life(400, 0, 0).cost(75, 0, 300).score(40, 120)
                .building(2, 2, 24, 24, 23, 23).sight(10).is(onCreep | ProducesCreep);
            zerg(t, U::Zerg_Sunken_Colony).from(U::Zerg_Creep_Colony).needs({U::Zerg_Creep_Colony, U::Zerg_Spawning_Pool})
                .life(300, 0, 2).cost(50, 0, 300).score(240, 720)
                .building(2, 2, 24, 24, 23, 23).sight(10, 7).ground(W::Subterranean_Tentacle)
                .is(onCreep | ProducesCreep);
            zerg(t, U::Zerg_Spore_Colony).from(U::Zerg_Creep_Colony)
                .needs({U::Zerg_Creep_Colony, U::Zerg_Evolution_Chamber})
                .life(400, 0, 0).cost(50, 0, 300).score(200, 600)
                .building(2, 2, 24, 24, 23, 23).sight(10, 7).air(W::Seeker_Spores)
                .is(onCreep | ProducesCreep | Detector);
            zerg(t, U::Zerg_Spawning_Pool).from(U::Zerg_Drone).needs({U::Zerg_Drone, U::Zerg_Hatchery})
                .life(750, 0, 1).cost(200, 0, 1200).score(75, 225)
                .building(3, 2, 36, 28, 40, 18).sight(8).is(onCreep);
            zerg(t, U::Zerg_Evolution_Chamber).from(U::Zerg_Drone).needs({U::Zerg_Drone, U::Zerg_Hatchery})
                .life(750, 0, 1).cost(75, 0, 600).score(40, 120)
                .building(3, 2, 44, 32, 32, 20).sight(8).is(onCreep);
            zerg(t, U::Zerg_Hydralisk_Den).from(U::Zerg_Drone).needs({U::Zerg_Drone, U::Zerg_Spawning_Pool})
                .life(850, 0, 1).cost(100, 50, 600).score(100, 300)
                .building(3, 2, 40, 32, 40, 24).sight(8).is(onCreep);
            zerg(t, U::Zerg_Spire).from(U::Zerg_Drone).needs({U::Zerg_Drone, U::Zerg_Lair})
                .life(600, 0, 1).cost(200, 150, 1800).score(250, 750)
                .building(2, 2, 28, 32, 28, 24).sight(7).is(onCreep);
            zerg(t, U::Zerg_Greater_Spire).from(U::Zerg_Spire).needs({U::Zerg_Spire, U::Zerg_Hive})
                .life(1000, 0, 1).cost(100, 150, 1800).score(400, 1200)
                .building(2, 2, 28, 32, 28, 24).sight(7).is(onCreep);
            zerg(t, U::Zerg_Queens_Nest).from(U::Zerg_Drone).needs({U::Zerg_Drone, U::Zerg_Lair})
                .life(850, 0, 1).cost(150, 100, 900).score(175, 525)
                .building(3, 2, 38, 28, 32, 28).sight(8).is(onCreep);
            zerg(t, U::Zerg_Nydus_Canal).from(U::Zerg_Drone).needs({U::Zerg_Drone, U::Zerg_Hive})
                .life(250, 0, 1).cost(150, 0, 600).score(75, 225)
                .building(2, 2, 32, 32, 31, 31).sight(8).is(onCreep);
            zerg(t, U::Zerg_Ultralisk_Cavern).from(U::Zerg_Drone).needs({U::Zerg_Drone, U::Zerg_Hive})
                .life(600, 0, 1).cost(150, 200, 1200).score(275, 825)
                .building(3, 2, 40, 32, 32, 31).sight(8).is(onCreep);
            zerg(t, U::Zerg_Defiler_Mound).from(U::Zerg_Drone).needs({U::Zerg_Drone, U::Zerg_Hive})
                .life(850, 0, 1).cost(100, 100, 900).score(225, 675)
                .building(4, 2, 48, 32, 48, 4).sight(8).is(onCreep);
            // Taken over from a Terran, never built: it has no builder.
            zerg(t, U::Zerg_Infested_Command_Center)
                .life(1500, 0, 1).cost(1, 1, 1800).score(300, 900)
                .building(4, 3, 58, 41, 58, 41).sight(10).speed(0.83, 27, 3, 20)
                .is(Organic | CanProduce | FlyingBuilding);

            zerg(t, U::Spell_Dark_Swarm).tech(T::Dark_Swarm).body(S::Independent, 80, 80, 79, 79)
                .isNot(RegeneratesHP).is(Spell | Invincible);
        }

        void addProtoss(Table &t)
        {
            // Ground units
            protoss(t, U::Protoss_Probe).from(U::Protoss_Nexus).needs({U::Protoss_Nexus})
                .life(20, 20, 0).cost(50, 0, 300).supply(2).space(1).score(50, 100)
                .body(S::Small, 11, 11, 11, 11).sight(8, 1).ground(W::Particle_Beam)
                .moves(4.92, 67, 48, 40).armorUp(G::Protoss_Ground_Armor).is(Worker | Mechanical | Robotic);
            protoss(t, U::Protoss_Zealot).from(U::Protoss_Gateway).needs({U::Protoss_Gateway})
                .life(100, 60, 1).cost(100, 0, 600).supply(4).space(2).score(100, 200)
                .body(S::Small, 11, 5, 11, 13).sight(7, 3).ground(W::Psi_Blades, 2)
                .moves(4.0, 1, 0, 40).armorUp(G::Protoss_Ground_Armor).is(Organic);
            protoss(t, U::Protoss_Dragoon).from(U::Protoss_Gateway).needs({U::Protoss_Gateway, U::Protoss_Cybernetics_Core})
                .life(100, 80, 1).cost(125, 50, 750).supply(4).space(4).score(250, 500)
                .body(S::Large, 15, 15, 16, 16).sight(8, 4).ground(W::Phase_Disruptor).air(W::Phase_Disruptor)
                .moves(5.0, 1, 0, 40).armorUp(G::Protoss_Ground_Armor).is(Mechanical);
            protoss(t, U::Protoss_High_Templar).from(U::Protoss_Gateway)
                .needs({U::Protoss_Gateway, U::Protoss_Templar_Archives})
                .life(40, 40, 0).energy(200).cost(50, 150, 750).supply(4).space(2).score(350, 700)
                .body(S::Small, 12, 10, 11, 13).sight(7)
                .moves(3.2, 27, 49, 40).armorUp(G::Protoss_Ground_Armor).is(Organic | Spellcaster);
            protoss(t, U::Protoss_Dark_Templar).from(U::Protoss_Gateway)
                .needs({U::Protoss_Gateway, U::Protoss_Templar_Archives})
                .life(80, 40, 1).cost(125, 100, 750).supply(4).space(2).score(325, 650)
                .body(S::Small, 12, 6, 11, 19).sight(7, 3).ground(W::Warp_Blades)
                .moves(4.92, 1, 0, 40).armorUp(G::Protoss_Ground_Armor).is(Organic | PermanentCloak);
            // Archons merge from two templar, which is why the builder count is 2.
            protoss(t, U::Protoss_Archon).from(U::Protoss_High_Templar, 2).needs(U::Protoss_High_Templar, 2)
                .life(10, 350, 0).cost(0, 0, 300).supply(8).space(4).score(700, 1400)
                .body(S::Large, 16, 16, 15, 15).sight(8, 3).ground(W::Psionic_Shockwave).air(W::Psionic_Shockwave)
                .moves(4.92, 160, 20, 40).armorUp(G::Protoss_Ground_Armor);
            protoss(t, U::Protoss_Dark_Archon).from(U::Protoss_Dark_Templar, 2).needs(U::Protoss_Dark_Templar, 2)
                .life(25, 200, 1).energy(200).cost(0, 0, 300).supply(8).space(4).score(650, 1300)
                .body(S::Large, 16, 16, 15, 15).sight(10)
                .moves(4.92, 160, 20, 40).armorUp(G::Protoss_Ground_Armor).is(Spellcaster);
            // The Reaver fights through its Scarabs; it carries no weapon of its own.
            protoss(t, U::Protoss_Reaver).from(U::Protoss_Robotics_Facility)
                .needs({U::Protoss_Robotics_Facility, U::Protoss_Robotics_Support_Bay})
                .life(100, 80, 0).cost(200, 100, 1050).supply(8).space(4).score(400, 800)
                .body(S::Large, 16, 16, 15, 15).sight(10, 8)
                .moves(1.78, 1, 0, 20).armorUp(G::Protoss_Ground_Armor)
                .is(Mechanical | Robotic | CanProduce | CanAttack);
            protoss(t, U::Protoss_Scarab).from(U::Protoss_Reaver).needs({U::Protoss_Reaver})
                .life(20, 10, 0).cost(15, 0, 105).score(0, 0)
                .body(S::Small, 2, 2, 2, 2).sight(5).ground(W::Scarab)
                .moves(16.0, 1, 0, 27).is(Mechanical | Invincible);

            // Flyers
            protoss(t, U::Protoss_Shuttle).from(U::Protoss_Robotics_Facility).needs({U::Protoss_Robotics_Facility})
                .life(80, 60, 1).cost(200, 0, 900).supply(4).space(NotLoadable, 8).score(200, 400)
                .body(S::Large, 20, 16, 19, 15).sight(8)
                .moves(4.43, 17, 147, 20).armorUp(G::Protoss_Air_Armor).is(Flyer | Mechanical | Robotic);
            protoss(t, U::Protoss_Observer).from(U::Protoss_Robotics_Facility)
                .needs({U::Protoss_Robotics_Facility, U::Protoss_Observatory})
                .life(40, 20, 0).cost(25, 75, 600).supply(2).score(225, 450)
                .body(S::Small, 16, 16, 15, 15).sight(9)
                .moves(3.33, 27, 53, 20).armorUp(G::Protoss_Air_Armor)
                .is(Flyer | Mechanical | Robotic | Detector | PermanentCloak);
            protoss(t, U::Protoss_Scout).from(U::Protoss_Stargate).needs({U::Protoss_Stargate})
                .life(150, 100, 0).cost(275, 125, 1200).supply(6).score(650, 1300)
                .body(S::Large, 18, 16, 17, 15).sight(8, 4).ground(W::Dual_Photon_Blasters).air(W::Anti_Matter_Missiles)
                .moves(5.0, 48, 67, 30).armorUp(G::Protoss_Air_Armor).is(Flyer | Mechanical);
            protoss(t, U::Protoss_Corsair).from(U::Protoss_Stargate).needs({U::Protoss_Stargate})
                .life(100, 80, 1).energy(200).cost(150, 100, 600).supply(4).score(350, 700)
                .body(S::Medium, 18, 16, 17, 15).sight(9, 5).air(W::Neutron_Flare)
                .moves(6.67, 67, 131, 30).armorUp(G::Protoss_Air_Armor).is(Flyer | Mechanical | Spellcaster);
            // The Carrier fights through its Interceptors and trains them itself.
            protoss(t, U::Protoss_Carrier).from(U::Protoss_Stargate).needs({U::Protoss_Stargate, U::Protoss_Fleet_Beacon})
                .life(300, 150, 4).cost(350, 250, 2100).supply(12).score(950, 1900)
                .body(S::Large, 32, 32, 31, 31).sight(11, 8)
                .moves(3.33, 27, 53, 20).armorUp(G::Protoss_Air_Armor).is(Flyer | Mechanical | CanProduce | CanAttack);
            protoss(t, U::Protoss_Interceptor).from(U::Protoss_Carrier).needs({U::Protoss_Carrier})
                .life(40, 40, 0).cost(25, 0, 300).score(30, 60)
                .body(S::Small, 8, 8, 7, 7).sight(6, 4).ground(W::Pulse_Cannon).air(W::Pulse_Cannon)
                .moves(13.33, 427, 53, 40).armorUp(G::Protoss_Air_Armor).is(Flyer | Mechanical);
            protoss(t, U::Protoss_Arbiter).from(U::Protoss_Stargate).needs({U::Protoss_Stargate, U::Protoss_Arbiter_Tribunal})
                .life(200, 150, 1).energy(200).cost(100, 350, 2400).supply(8).score(1025, 2050)
                .body(S::Large, 22, 22, 21, 21).sight(9, 5).ground(W::Phase_Disruptor_Cannon).air(W::Phase_Disruptor_Cannon)
                .moves(5.0, 33, 97, 20).armorUp(G::Protoss_Air_Armor).is(Flyer | Mechanical | Spellcaster);

            // Buildings: a Probe warps in each one; all but the Nexus, Pylon and Assimilator need power.
            const std::uint64_t powered = RequiresPsi;
            protoss(t, U::Protoss_Nexus).from(U::Protoss_Probe).needs({U::Protoss_Probe})
                .life(750, 750, 1).cost(400, 0, 1800).supply(0, 18).score(400, 1200)
                .building(4, 3, 56, 39, 56, 39).sight(11).is(ResourceDepot | CanProduce);
            protoss(t, U::Protoss_Pylon).from(U::Protoss_Probe).needs({U::Protoss_Probe})
                .life(300, 300, 0).cost(100, 0, 450).supply(0, 16).score(50, 150)
                .building(2, 2, 16, 12, 15, 11).sight(8);
            protoss(t, U::Protoss_Assimilator).from(U::Protoss_Probe).needs({U::Protoss_Probe})
                .life(450, 450, 1).cost(100, 0, 600).score(50, 150)
                .building(4, 2, 48, 32, 48, 24).sight(10).is(Refinery | ResourceContainer);
            protoss(t, U::Protoss_Gateway).from(U::Protoss_Probe).needs({U::Protoss_Probe, U::Protoss_Nexus})
                .life(500, 500, 1).cost(150, 0, 900).score(75, 225)
                .building(4, 3, 48, 32, 48, 40).sight(10).is(powered | CanProduce);
            protoss(t, U::Protoss_Forge).from(U::Protoss_Probe).needs({U::Protoss_Probe, U::Protoss_Nexus})
                .life(550, 550, 1).cost(150, 0, 600).score(100, 300)
                .building(3, 2, 36, 24, 36, 20).sight(10).is(powered);
            protoss(t, U::Protoss_Photon_Cannon).from(U::Protoss_Probe).needs({U::Protoss_Probe, U::Protoss_Forge})
                .life(100, 100, 0).cost(150, 0, 750).score(100, 300)
                .building(2, 2, 20, 16, 20, 16).sight(11, 7).ground(W::STS_Photon_Cannon).air(W::STA_Photon_Cannon)
                .is(powered | Detector);
            protoss(t, U::Protoss_Shield_Battery).from(U::Protoss_Probe).needs({U::Protoss_Probe, U::Protoss_Gateway})
                .life(200, 200, 1).energy(200).cost(100, 0, 450).score(50, 150)
                .building(2, 2, 16, 16, 16, 16).sight(10).is(powered);
            protoss(t, U::Protoss_Cybernetics_Core).from(U::Protoss_Probe).needs({U::Protoss_Probe, U::Protoss_Gateway})
                .life(500, 500, 1).cost(200, 0, 900).score(100, 300)
                .building(3, 2, 40, 24, 40, 24).sight(10).is(powered);
            protoss(t, U::Protoss_Robotics_Facility).from(U::Protoss_Probe)
                .needs({U::Protoss_Probe, U::Protoss_Cybernetics_Core})
                .life(500, 500, 1).cost(200, 200, 1200).score(300, 900)
                .building(3, 2, 36, 16, 40, 20).sight(10).is(powered | CanProduce);
            protoss(t, U::Protoss_Stargate).from(U::Protoss_Probe).needs({U::Protoss_Probe, U::Protoss_Cybernetics_Core})
                .life(600, 600, 1).cost(150, 150, 1050).score(300, 900)
                .building(4, 3, 48, 40, 48, 32).sight(10).is(powered | CanProduce);
            protoss(t, U::Protoss_Citadel_of_Adun).from(U::Protoss_Probe)
                .needs({U::Protoss_Probe, U::Protoss_Cybernetics_Core})
                .life(450, 450, 1).cost(150, 100, 900).score(200, 600)
                .building(3, 2, 24, 24, 40, 24).sight(10).is(powered);
            protoss(t, U::Protoss_Robotics_Support_Bay).from(U::Protoss_Probe)
                .needs({U::Protoss_Probe, U::Protoss_Robotics_Facility})
                .life(450, 450, 1).cost(150, 100, 450).score(125, 375)
                .building(3, 2, 32, 32, 32, 20).sight(10).is(powered);
            protoss(t, U::Protoss_Observatory).from(U::Protoss_Probe).needs({U::Protoss_Probe, U::Protoss_Robotics_Facility})
                .life(250, 250, 1).cost(50, 100, 450).score(175, 525)
                .building(3, 2, 44, 16, 44, 28).sight(10).is(powered);
            protoss(t, U::Protoss_Templar_Archives).from(U::Protoss_Probe)
                .needs({U::Protoss_Probe, U::Protoss_Citadel_of_Adun})
                .life(500, 500, 1).cost(150, 200, 900).score(275, 825)
                .building(3, 2, 32, 24, 32, 24).sight(10).is(powered);
            protoss(t, U::Protoss_Fleet_Beacon).from(U::Protoss_Probe).needs({U::Protoss_Probe, U::Protoss_Stargate})
                .life(500, 500, 1).cost(300, 200, 900).score(350, 1050)
                .building(3, 2, 40, 32, 47, 24).sight(10).is(powered);
            protoss(t, U::Protoss_Arbiter_Tribunal).from(U::Protoss_Probe)
                .needs({U::Protoss_Probe, U::Protoss_Stargate, U::Protoss_Templar_Archives})
                .life(500, 500, 1).cost(200, 150, 900).score(450, 1350)
                .building(3, 2, 44, 28, 44, 28).sight(10).is(powered);

            protoss(t, U::Spell_Disruption_Web).tech(T::Disruption_Web).body(S::Independent, 60, 40, 59, 39)
                .is(Spell | Invincible);
        }

        // Campaign heroes: the unit they are modelled on, with their own life and weapons.
        void addHeroes(Table &t)
        {
            hero(t, U::Hero_Jim_Raynor_Marine, U::Terran_Marine).life(200, 0, 3)
                .ground(W::Gauss_Rifle_Jim_Raynor).air(W::Gauss_Rifle_Jim_Raynor);
            hero(t, U::Hero_Gui_Montag, U::Terran_Firebat).life(160, 0, 3).ground(W::Flame_Thrower_Gui_Montag);
            hero(t, U::Hero_Sarah_Kerrigan, U::Terran_Ghost).life(250, 0, 3).energy(250).sight(11, 7)
                .ground(W::C_10_Canister_Rifle_Sarah_Kerrigan).air(W::C_10_Canister_Rifle_Sarah_Kerrigan);
            hero(t, U::Hero_Samir_Duran, U::Terran_Ghost).life(200, 0, 2).energy(250).sight(11, 7)
                .ground(W::C_10_Canister_Rifle_Samir_Duran).air(W::C_10_Canister_Rifle_Samir_Duran);
            hero(t, U::Hero_Alexei_Stukov, U::Terran_Ghost).life(250, 0, 3).energy(250).sight(11, 7)
                .ground(W::C_10_Canister_Rifle_Alexei_Stukov).air(W::C_10_Canister_Rifle_Alexei_Stukov);
            hero(t, U::Hero_Jim_Raynor_Vulture, U::Terran_Vulture).life(300, 0, 3)
                .ground(W::Fragmentation_Grenade_Jim_Raynor);
            hero(t, U::Hero_Alan_Schezar, U::Terran_Goliath).life(300, 0, 3)
                .ground(W::Twin_Autocannons_Alan_Schezar).air(W::Hellfire_Missile_Pack_Alan_Schezar);
            turret(t, U::Hero_Alan_Schezar_Turret, U::Hero_Alan_Schezar);
            hero(t, U::Hero_Edmund_Duke_Tank_Mode, U::Terran_Siege_Tank_Tank_Mode).life(400, 0, 3)
                .ground(W::Arclite_Cannon_Edmund_Duke);
            turret(t, U::Hero_Edmund_Duke_Tank_Mode_Turret, U::Hero_Edmund_Duke_Tank_Mode);
            hero(t, U::Hero_Edmund_Duke_Siege_Mode, U::Terran_Siege_Tank_Siege_Mode).life(400, 0, 3)
                .tech(T::Tank_Siege_Mode).ground(W::Arclite_Shock_Cannon_Edmund_Duke);
            turret(t, U::Hero_Edmund_Duke_Siege_Mode_Turret, U::Hero_Edmund_Duke_Siege_Mode);
            hero(t, U::Hero_Tom_Kazansky, U::Terran_Wraith).life(500, 0, 4).energy(250)
                .ground(W::Burst_Lasers_Tom_Kazansky).air(W::Gemini_Missiles_Tom_Kazansky);
            hero(t, U::Hero_Magellan, U::Terran_Science_Vessel).life(800, 0, 4).energy(250);
            hero(t, U::Hero_Arcturus_Mengsk, U::Terran_Battlecruiser).life(1000, 0, 4).energy(250)
                .ground(W::ATS_Laser_Battery_Hero).air(W::ATA_Laser_Battery_Hero);
            hero(t, U::Hero_Hyperion, U::Terran_Battlecruiser).life(850, 0, 4).energy(250)
                .ground(W::ATS_Laser_Battery_Hyperion).air(W::ATA_Laser_Battery_Hyperion);
            hero(t, U::Hero_Norad_II, U::Terran_Battlecruiser).life(700, 0, 4).energy(250)
                .ground(W::ATS_Laser_Battery_Hero).air(W::ATA_Laser_Battery_Hero);
            hero(t, U::Hero_Gerard_DuGalle, U::Terran_Battlecruiser).life(700, 0, 4).energy(250)
                .ground(W::ATS_Laser_Battery_Hero).air(W::ATA_Laser_Battery_Hero);

            hero(t, U::Hero_Devouring_One, U::Zerg_Zergling).life(120, 0, 3).ground(W::Claws_Devouring_One)
                .isNot(TwoUnitsInOneEgg);
            hero(t, U::Hero_Hunter_Killer, U::Zerg_Hydralisk).life(160, 0, 2)
                .ground(W::Needle_Spines_Hunter_Killer).air(W::Needle_Spines_Hunter_Killer);
            hero(t, U::Hero_Torrasque, U::Zerg_Ultralisk).life(2000, 0, 4).ground(W::Kaiser_Blades_Torrasque);
            hero(t, U::Hero_Unclean_One, U::Zerg_Defiler).life(250, 0, 3).energy(250);
            hero(t, U::Hero_Infested_Kerrigan, U::Zerg_Infested_Terran).life(400, 0, 2).energy(250).sight(9, 3)
                .ground(W::Claws_Infested_Kerrigan).cloak(T::Personnel_Cloaking).is(Spellcaster);
            hero(t, U::Hero_Infested_Duran, U::Zerg_Infested_Terran).life(300, 0, 3).energy(250).sight(11, 7)
                .ground(W::C_10_Canister_Rifle_Infested_Duran).air(W::C_10_Canister_Rifle_Infested_Duran)
                .cloak(T::Personnel_Cloaking).is(Spellcaster);
            hero(t, U::Hero_Kukulza_Mutalisk, U::Zerg_Mutalisk).life(300, 0, 3)
                .ground(W::Glave_Wurm_Kukulza).air(W::Glave_Wurm_Kukulza);
            hero(t, U::Hero_Kukulza_Guardian, U::Zerg_Guardian).life(400, 0, 4).ground(W::Acid_Spore_Kukulza);
            hero(t, U::Hero_Matriarch, U::Zerg_Queen).life(300, 0, 3).energy(250);
            hero(t, U::Hero_Yggdrasill, U::Zerg_Overlord).life(1000, 0, 4);

            hero(t, U::Hero_Fenix_Zealot, U::Protoss_Zealot).life(240, 240, 2).ground(W::Psi_Blades_Fenix, 2);
            hero(t, U::Hero_Fenix_Dragoon, U::Protoss_Dragoon).life(240, 240, 3)
                .ground(W::Phase_Disruptor_Fenix).air(W::Phase_Disruptor_Fenix);
            hero(t, U::Hero_Tassadar, U::Protoss_High_Templar).life(80, 300, 2).energy(250).ground(W::Psi_Assault);
            hero(t, U::Hero_Aldaris, U::Protoss_High_Templar).life(80, 300, 2).energy(250);
            hero(t, U::Hero_Dark_Templar, U::Protoss_Dark_Templar).life(40, 80, 0).ground(W::Warp_Blades_Hero);
            hero(t, U::Hero_Zeratul, U::Protoss_Dark_Templar).life(60, 400, 0).ground(W::Warp_Blades_Zeratul);
            hero(t, U::Hero_Tassadar_Zeratul_Archon, U::Protoss_Archon).life(100, 800, 3)
                .ground(W::Psionic_Shockwave_TZ_Archon).air(W::Psionic_Shockwave_TZ_Archon);
            hero(t, U::Hero_Warbringer, U::Protoss_Reaver).life(200, 400, 3);
            hero(t, U::Hero_Mojo, U::Protoss_Scout).life(400, 400, 3)
                .ground(W::Dual_Photon_Blasters_Mojo).air(W::Anti_Matter_Missiles_Mojo);
            hero(t, U::Hero_Artanis, U::Protoss_Scout).life(250, 250, 3)
                .ground(W::Dual_Photon_Blasters_Artanis).air(W::Anti_Matter_Missiles_Artanis);
            hero(t, U::Hero_Raszagal, U::Protoss_Corsair).life(100, 500, 0).energy(250);
            hero(t, U::Hero_Gantrithor, U::Protoss_Carrier).life(800, 500, 4);
            hero(t, U::Hero_Danimoth, U::Protoss_Arbiter).life(600, 500, 3).energy(250)
                .ground(W::Phase_Disruptor_Cannon_Danimoth).air(W::Phase_Disruptor_Cannon_Danimoth);
        }

        // Resources, critters, map buildings, beacons, powerups and the unused ids.
        void addNeutral(Table &t)
        {
            for (int id : {U::Resource_Mineral_Field, U::Resource_Mineral_Field_Type_2, U::Resource_Mineral_Field_Type_3})
            {
                neutral(t, id).life(100000, 0, 0).cost(1, 1, 1).building(2, 1, 32, 16, 31, 15).sight(9)
                    .is(ResourceContainer | MineralField | Invincible);
            }
            neutral(t, U::Resource_Vespene_Geyser).life(100000, 0, 0).cost(1, 1, 1).building(4, 2, 64, 32, 63, 31)
                .sight(9).is(ResourceContainer | Invincible);

            // Critters wander about; only the Kakaru flies.
            for (int id : {U::Critter_Rhynadon, U::Critter_Bengalaas, U::Critter_Scantid, U::Critter_Kakaru,
                           U::Critter_Ragnasaur, U::Critter_Ursadon})
            {
                Def critter = neutral(t, id).life(60, 0, 0).body(S::Small, 16, 16, 15, 15).sight(7).is(Critter | Organic);
                if (id == U::Critter_Kakaru) critter.moves(5.0, 48, 67, 30).is(Flyer);
                else critter.moves(4.0, 1, 0, 27);
            }

            // Map buildings: nobody builds them, and they block the ground until destroyed.
            const std::uint64_t mapBuilding = SpecialBuilding;
            auto special = [&](int id, int race, int hitPoints, int tw, int th, int left, int up, int right, int down) {
                return Def(t, id, race).is(Neutral | mapBuilding).life(hitPoints, 0, 1).building(tw, th, left, up, right, down).sight(10);
            };
            special(U::Special_Crashed_Norad_II, R::Terran, 700, 3, 2, 48, 32, 47, 31).is(Mechanical);
            special(U::Special_Ion_Cannon, R::Terran, 2000, 3, 2, 48, 32, 47, 31).is(Mechanical);
            special(U::Special_Psi_Disrupter, R::Terran, 2000, 5, 3, 80, 38, 69, 47).is(Mechanical);
            special(U::Special_Power_Generator, R::Terran, 800, 4, 3, 56, 28, 63, 43).is(Mechanical);
            special(U::Special_Independant_Starport, R::Terran, 1300, 4, 3, 48, 40, 48, 38).is(Mechanical);
            special(U::Special_Overmind_With_Shell, R::Zerg, 5000, 5, 3, 80, 32, 79, 40).is(Organic);
            special(U::Special_Overmind, R::Zerg, 2500, 5, 3, 80, 32, 79, 40).is(Organic);
            special(U::Special_Overmind_Cocoon, R::Zerg, 2500, 3, 2, 48, 32, 47, 31).is(Organic);
            special(U::Special_Mature_Chrysalis, R::Zerg, 250, 2, 2, 32, 32, 31, 31).is(Organic);
            special(U::Special_Cerebrate, R::Zerg, 1500, 3, 2, 40, 32, 32, 31).is(Organic);
            special(U::Special_Cerebrate_Daggoth, R::Zerg, 1500, 3, 2, 40, 32, 32, 31).is(Organic);
            special(U::Special_Stasis_Cell_Prison, R::Protoss, 2000, 4, 3, 64, 48, 63, 47);
            special(U::Special_Khaydarin_Crystal_Form, R::Protoss, 100000, 4, 3, 64, 48, 63, 47).is(Invincible);
            special(U::Special_Protoss_Temple, R::Protoss, 1500, 7, 3, 112, 48, 111, 47);
            special(U::Special_Warp_Gate, R::Protoss, 700, 3, 2, 48, 32, 47, 31);
            special(U::Special_XelNaga_Temple, R::None, 5000, 5, 4, 80, 64, 79, 63);

            // Floor and wall traps fire from hiding; the doors only open and close.
            const std::uint64_t trap = PermanentCloak;
            special(U::Special_Floor_Missile_Trap, R::None, 50, 2, 2, 32, 32, 31, 31).is(trap).sight(10, 5)
                .ground(W::Hellfire_Missile_Pack_Floor_Trap);
            special(U::Special_Floor_Gun_Trap, R::None, 50, 2, 2, 32, 32, 31, 31).is(trap).sight(10, 5)
                .ground(W::Twin_Autocannons_Floor_Trap);
            special(U::Special_Wall_Missile_Trap, R::None, 50, 2, 2, 32, 32, 31, 31).is(trap).sight(10, 5)
                .ground(W::Hellfire_Missile_Pack_Wall_Trap);
            special(U::Special_Right_Wall_Missile_Trap, R::None, 50, 2, 2, 32, 32, 31, 31).is(trap).sight(10, 5)
                .ground(W::Hellfire_Missile_Pack_Wall_Trap);
            special(U::Special_Wall_Flame_Trap, R::None, 50, 2, 2, 32, 32, 31, 31).is(trap).sight(10, 2)
                .ground(W::Flame_Thrower_Wall_Trap);
            special(U::Special_Right_Wall_Flame_Trap, R::None, 50, 2, 2, 32, 32, 31, 31).is(trap).sight(10, 2)
                .ground(W::Flame_Thrower_Wall_Trap);
            for (int id : {U::Special_Floor_Hatch, U::Special_Upper_Level_Door, U::Special_Right_Upper_Level_Door,
                           U::Special_Pit_Door, U::Special_Right_Pit_Door})
            {
                special(id, R::None, 700, 4, 3, 64, 48, 63, 47).is(Invincible);
            }

            const int beaconRaces[] = {R::Zerg, R::Terran, R::Protoss};
            for (int i = 0; i < 3; ++i)
            {
                special(U::Special_Zerg_Beacon + i, beaconRaces[i], 100000, 3, 2, 48, 32, 47, 31).is(Beacon | Invincible);
                special(U::Special_Zerg_Flag_Beacon + i, beaconRaces[i], 100000, 3, 2, 48, 32, 47, 31)
                    .is(Beacon | FlagBeacon | Invincible);
            }

            // The start location marks where a resource depot will stand, so it takes a depot's footprint.
            neutral(t, U::Special_Start_Location).body(S::Independent, 58, 41, 58, 41).tiles(4, 3).is(Invincible);
            neutral(t, U::Special_Map_Revealer).body(S::Independent, 13, 13, 13, 17).sight(10).is(Invincible);

            terran(t, U::Special_Cargo_Ship).life(125, 0, 1).body(S::Large, 24, 16, 24, 20).sight(8)
                .moves(5.47, 17, 147, 20).is(Flyer | Mechanical);
            terran(t, U::Special_Mercenary_Gunship).life(125, 0, 1).body(S::Large, 24, 16, 24, 20).sight(8)
                .moves(5.47, 17, 147, 20).is(Flyer | Mechanical);

            for (int id : {U::Powerup_Uraj_Crystal, U::Powerup_Khalis_Crystal, U::Powerup_Flag, U::Powerup_Young_Chrysalis,
                           U::Powerup_Psi_Emitter, U::Powerup_Data_Disk, U::Powerup_Khaydarin_Crystal,
                           U::Powerup_Mineral_Cluster_Type_1, U::Powerup_Mineral_Cluster_Type_2,
                           U::Powerup_Protoss_Gas_Orb_Type_1, U::Powerup_Protoss_Gas_Orb_Type_2,
                           U::Powerup_Zerg_Gas_Sac_Type_1, U::Powerup_Zerg_Gas_Sac_Type_2,
                           U::Powerup_Terran_Gas_Tank_Type_1, U::Powerup_Terran_Gas_Tank_Type_2})
            {
                neutral(t, id).life(800, 0, 0).body(S::Independent, 8, 8, 7, 7).sight(7).is(Powerup | Invincible);
            }

            // Ids the game reserves without using them keep only their race.
            Def(t, U::Unused_Terran1, R::Terran);
            Def(t, U::Unused_Terran2, R::Terran);
            Def(t, U::Unused_Zerg1, R::Zerg);
            Def(t, U::Unused_Zerg2, R::Zerg);
            Def(t, U::Unused_Protoss1, R::Protoss);
            Def(t, U::Unused_Protoss2, R::Protoss);
            Def(t, U::Unknown, R::Unknown);
        }

        const Table &table()
        {
            static const Table data = [] {
                Table t{};
                addTerran(t);
                addZerg(t);
                addProtoss(t);
                addHeroes(t);
                addNeutral(t);
                return t;
            }();
            return data;
        }

        const UnitData &dataOf(int id) { return table()[std::size_t(id)]; }
        bool has(int id, Flag flag) { return (dataOf(id).flags & flag) != 0; }
    }

    const std::string &UnitType::nameOf(int id)
    {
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

    const std::vector<UnitType> &UnitTypes::allUnitTypes()
    {
        static const auto all = detail::allOf<UnitType>(Enum::MAX);
        return all;
    }

    Race UnitType::getRace() const { return Race(dataOf(getID()).race); }

    std::pair<UnitType, int> UnitType::whatBuilds() const
    {
        const UnitData &d = dataOf(getID());
        return {UnitType(d.builder), d.builderCount};
    }

    const std::map<UnitType, int> &UnitType::requiredUnits() const { return dataOf(getID()).required; }
    TechType UnitType::requiredTech() const { return TechType(dataOf(getID()).requiredTech); }
    TechType UnitType::cloakingTech() const { return TechType(dataOf(getID()).cloakingTech); }

    // Abilities and upgrades are read from the tech and upgrade data, so the tables never disagree.
    const std::vector<TechType> &UnitType::abilities() const
    {
        static const auto lists = [] {
            std::array<std::vector<TechType>, UnitTypes::Enum::MAX> byUnit;
            for (TechType tech : TechTypes::allTechTypes())
            {
                if (!tech.isValid()) continue;
                for (UnitType user : tech.whatUses()) byUnit[std::size_t(user.getID())].push_back(tech);
            }
            return byUnit;
        }();
        return lists[std::size_t(getID())];
    }

    const std::vector<UpgradeType> &UnitType::upgrades() const
    {
        static const auto lists = [] {
            std::array<std::vector<UpgradeType>, UnitTypes::Enum::MAX> byUnit;
            for (UpgradeType upgrade : UpgradeTypes::allUpgradeTypes())
            {
                if (!upgrade.isValid()) continue;
                for (UnitType user : upgrade.whatUses()) byUnit[std::size_t(user.getID())].push_back(upgrade);
            }
            return byUnit;
        }();
        return lists[std::size_t(getID())];
    }

    UpgradeType UnitType::armorUpgrade() const { return UpgradeType(dataOf(getID()).armorUpgrade); }

    int UnitType::maxHitPoints() const { return dataOf(getID()).hitPoints; }
    int UnitType::maxShields() const { return dataOf(getID()).shields; }
    int UnitType::maxEnergy() const { return dataOf(getID()).energy; }
    int UnitType::armor() const { return dataOf(getID()).armor; }
    int UnitType::mineralPrice() const { return dataOf(getID()).minerals; }
    int UnitType::gasPrice() const { return dataOf(getID()).gas; }
    int UnitType::buildTime() const { return dataOf(getID()).buildTime; }
    int UnitType::supplyRequired() const { return dataOf(getID()).supplyRequired; }
    int UnitType::supplyProvided() const { return dataOf(getID()).supplyProvided; }
    int UnitType::spaceRequired() const { return dataOf(getID()).spaceRequired; }
    int UnitType::spaceProvided() const { return dataOf(getID()).spaceProvided; }
    int UnitType::buildScore() const { return dataOf(getID()).buildScore; }
    int UnitType::destroyScore() const { return dataOf(getID()).destroyScore; }
    UnitSizeType UnitType::size() const { return UnitSizeType(dataOf(getID()).size); }
    int UnitType::tileWidth() const { return dataOf(getID()).tileWidth; }
    int UnitType::tileHeight() const { return dataOf(getID()).tileHeight; }
    int UnitType::dimensionLeft() const { return dataOf(getID()).left; }
    int UnitType::dimensionUp() const { return dataOf(getID()).up; }
    int UnitType::dimensionRight() const { return dataOf(getID()).right; }
    int UnitType::dimensionDown() const { return dataOf(getID()).down; }
    int UnitType::seekRange() const { return dataOf(getID()).seekRange; }
    int UnitType::sightRange() const { return dataOf(getID()).sightRange; }
    WeaponType UnitType::groundWeapon() const { return WeaponType(dataOf(getID()).groundWeapon); }
    int UnitType::maxGroundHits() const { return dataOf(getID()).groundHits; }
    WeaponType UnitType::airWeapon() const { return WeaponType(dataOf(getID()).airWeapon); }
    int UnitType::maxAirHits() const { return dataOf(getID()).airHits; }
    double UnitType::topSpeed() const { return dataOf(getID()).topSpeed; }
    int UnitType::acceleration() const { return dataOf(getID()).acceleration; }
    int UnitType::haltDistance() const { return dataOf(getID()).haltDistance; }
    int UnitType::turnRadius() const { return dataOf(getID()).turnRadius; }

    bool UnitType::canProduce() const { return has(getID(), CanProduce); }
    bool UnitType::canAttack() const { return has(getID(), CanAttack); }
    bool UnitType::canMove() const { return has(getID(), CanMove); }
    bool UnitType::isFlyer() const { return has(getID(), Flyer); }
    bool UnitType::regeneratesHP() const { return has(getID(), RegeneratesHP); }
    bool UnitType::isSpellcaster() const { return has(getID(), Spellcaster); }
    bool UnitType::hasPermanentCloak() const { return has(getID(), PermanentCloak); }
    bool UnitType::isInvincible() const { return has(getID(), Invincible); }
    bool UnitType::isOrganic() const { return has(getID(), Organic); }
    bool UnitType::isMechanical() const { return has(getID(), Mechanical); }
    bool UnitType::isRobotic() const { return has(getID(), Robotic); }
    bool UnitType::isDetector() const { return has(getID(), Detector); }
    bool UnitType::isResourceContainer() const { return has(getID(), ResourceContainer); }
    bool UnitType::isResourceDepot() const { return has(getID(), ResourceDepot); }
    bool UnitType::isRefinery() const { return has(getID(), Refinery); }
    bool UnitType::isWorker() const { return has(getID(), Worker); }
    bool UnitType::requiresPsi() const { return has(getID(), RequiresPsi); }
    bool UnitType::requiresCreep() const { return has(getID(), RequiresCreep); }
    bool UnitType::isTwoUnitsInOneEgg() const { return has(getID(), TwoUnitsInOneEgg); }
    bool UnitType::isBurrowable() const { return has(getID(), Burrowable); }
    bool UnitType::isCloakable() const { return has(getID(), Cloakable); }
    bool UnitType::isBuilding() const { return has(getID(), Building); }
    bool UnitType::isAddon() const { return has(getID(), Addon); }
    bool UnitType::isFlyingBuilding() const { return has(getID(), FlyingBuilding); }
    bool UnitType::isNeutral() const { return has(getID(), Neutral); }
    bool UnitType::isHero() const { return has(getID(), Hero); }
    bool UnitType::isPowerup() const { return has(getID(), Powerup); }
    bool UnitType::isBeacon() const { return has(getID(), Beacon); }
    bool UnitType::isFlagBeacon() const { return has(getID(), FlagBeacon); }
    bool UnitType::isSpecialBuilding() const { return has(getID(), SpecialBuilding); }
    bool UnitType::isSpell() const { return has(getID(), Spell); }
    bool UnitType::isCritter() const { return has(getID(), Critter); }
    bool UnitType::producesCreep() const { return has(getID(), ProducesCreep); }
    bool UnitType::producesLarva() const { return has(getID(), ProducesLarva); }
    bool UnitType::isMineralField() const { return has(getID(), MineralField); }
    bool UnitType::canBuildAddon() const { return has(getID(), CanBuildAddon); }

    // The races without units of their own answer None; an unknown race answers Unknown.
    namespace
    {
        struct RaceUnits
        {
            int worker, depot, refinery, transport, supply;
        };

        RaceUnits unitsOf(int race)
        {
            switch (race)
            {
            case R::Zerg: return {U::Zerg_Drone, U::Zerg_Hatchery, U::Zerg_Extractor, U::Zerg_Overlord, U::Zerg_Overlord};
            case R::Terran:
                return {U::Terran_SCV, U::Terran_Command_Center, U::Terran_Refinery, U::Terran_Dropship, U::Terran_Supply_Depot};
            case R::Protoss:
                return {U::Protoss_Probe, U::Protoss_Nexus, U::Protoss_Assimilator, U::Protoss_Shuttle, U::Protoss_Pylon};
            case R::Unknown: return {U::Unknown, U::Unknown, U::Unknown, U::Unknown, U::Unknown};
            default: return {U::None, U::None, U::None, U::None, U::None};
            }
        }
    }

    UnitType Race::getWorker() const { return UnitType(unitsOf(getID()).worker); }
    UnitType Race::getResourceDepot() const { return UnitType(unitsOf(getID()).depot); }
    UnitType Race::getRefinery() const { return UnitType(unitsOf(getID()).refinery); }
    UnitType Race::getTransport() const { return UnitType(unitsOf(getID()).transport); }
    UnitType Race::getSupplyProvider() const { return UnitType(unitsOf(getID()).supply); }
}
