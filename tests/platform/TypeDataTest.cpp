/*
 * Pins the library's static game data: ids, names, prices, times, ranges, damage and the links
 * between weapons, upgrades, techs and units. Tables of chosen rows check exact values, while
 * loops over the full type lists check that linked types agree with each other, which can catch a
 * bad entry that no table names. The player tests then combine this data with state:
 * UpgradedPlayer supplies upgrade levels, and the calculations it inherits from PlayerInterface
 * turn them into range, speed, sight, energy, cooldown, armour and damage.
 */
#include "BWAPI/BulletType.h"
#include "BWAPI/DamageType.h"
#include "BWAPI/Error.h"
#include "BWAPI/Order.h"
#include "BWAPI/Player.h"
#include "BWAPI/Race.h"
#include "BWAPI/TechType.h"
#include "BWAPI/UnitType.h"
#include "BWAPI/UpgradeType.h"
#include "BWAPI/WeaponType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace BWAPI;

namespace
{
    // Filters the loops over full type lists. Entries of any other race, including Races::None on
    // unused slots, fall outside the rules those loops check.
    bool isPlayable(Race race)
    {
        return race == Races::Protoss || race == Races::Terran || race == Races::Zerg;
    }

    // Works for any container with begin and end whose items compare with ==. The search is
    // linear, so it does not rely on the list being sorted.
    bool contains(const auto &list, const auto &item)
    {
        return std::find(list.begin(), list.end(), item) != list.end();
    }

    // The list of all types of a kind: in id order, ending with None and Unknown, every name different.
    // The game leaves some id slots unused; the list skips them.
    template<class T>
    void expectUniqueNonEmptyNames(const std::vector<T> &all, int count)
    {
        // The second-last element is read below, so a shorter list has to stop the helper here.
        // ASSERT returns from this helper alone; the calling test carries on with its next list.
        ASSERT_GE(all.size(), 2u);
        EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
        // The count is one past the highest id, so Unknown sits at count - 1. It is not the length
        // of the list, which is shorter wherever id slots are skipped.
        EXPECT_EQ(all.back().getID(), count - 1);
        EXPECT_EQ(all.back().getName(), "Unknown");
        EXPECT_EQ(all[all.size() - 2].getName(), "None");
        std::set<std::string> seen;
        for (const T &t : all)
        {
            EXPECT_FALSE(t.getName().empty()) << t.getID();
            // Inserting into a set reports false in second when the name is already there, so the
            // failure appears at the later of two types that share a name.
            EXPECT_TRUE(seen.insert(t.getName()).second) << "duplicate name " << t.getName();
        }
        // Ids outside the table read as Unknown.
        EXPECT_EQ(T(count + 5).getName(), "Unknown");
        // The lower side matters as much as the upper: a negative id used directly as an index
        // would read in front of the table.
        EXPECT_EQ(T(-1).getName(), "Unknown");
    }

    // A player whose upgrade levels and research the test sets.
    class UpgradedPlayer : public PlayerInterface
    {
    public:
        // Filled directly by the tests. An upgrade that is absent counts as level 0, so a new
        // player has no upgrades at all.
        std::map<UpgradeType, int> levels;
        std::set<TechType> researched;

        int getID() const override { return 0; }
        std::string getName() const override { return "upgraded"; }
        Unitset getUnits() const override { return {}; }
        // The race is fixed, yet the tests ask this player about Terran and Zerg units too. The
        // inherited calculations are therefore expected to follow the levels and not the player's
        // race.
        Race getRace() const override { return Races::Protoss; }
        bool isNeutral() const override { return false; }
        bool isAlly(Player) const override { return false; }
        bool isEnemy(Player) const override { return false; }
        TilePosition getStartLocation() const override { return TilePositions::None; }
        bool isVictorious() const override { return false; }
        bool isDefeated() const override { return false; }
        bool leftGame() const override { return false; }
        int minerals() const override { return 0; }
        int gas() const override { return 0; }
        int gatheredMinerals() const override { return 0; }
        int gatheredGas() const override { return 0; }
        int supplyTotal(Race) const override { return 0; }
        int supplyUsed(Race) const override { return 0; }
        int getUpgradeLevel(UpgradeType upgrade) const override
        {
            // Uses find because operator[] would insert a missing key, which a const method cannot
            // do.
            const auto it = levels.find(upgrade);
            return it == levels.end() ? 0 : it->second;
        }
        // Gives the type's own limit. The levels map is not checked against it, so a test has to
        // choose sensible levels itself.
        int getMaxUpgradeLevel(UpgradeType upgrade) const override { return upgrade.maxRepeats(); }
        bool hasResearched(TechType tech) const override { return researched.count(tech) > 0; }
        bool isResearching(TechType) const override { return false; }
        bool isUpgrading(UpgradeType) const override { return false; }
    };
}

TEST(TypeDataTest, FixedIds)
{
    // The values convert implicitly to int, which lets one table hold orders, errors, techs,
    // upgrades, weapons and bullets side by side. The text is needed because a failed comparison
    // would otherwise print two bare numbers.
    struct Case
    {
        int actual;
        int expected;
        const char *what;
    };
    const Case cases[] = {
        {Orders::Guard, 2, "Guard"},
        {Orders::PlayerGuard, 3, "PlayerGuard"},
        {Orders::AttackUnit, 10, "AttackUnit"},
        {Orders::Harvest1, 79, "Harvest1"},
        {Orders::MoveToGas, 81, "MoveToGas"},
        {Orders::WaitForGas, 82, "WaitForGas"},
        {Orders::HarvestGas, 83, "HarvestGas"},
        {Orders::ReturnGas, 84, "ReturnGas"},
        {Orders::MoveToMinerals, 85, "MoveToMinerals"},
        {Orders::WaitForMinerals, 86, "WaitForMinerals"},
        {Orders::MiningMinerals, 87, "MiningMinerals"},
        {Orders::ReturnMinerals, 90, "ReturnMinerals"},
        {Orders::ResetCollision, 150, "ResetCollision"},
        {Orders::HarassMove, 158, "HarassMove"},
        {Orders::AIPatrol, 159, "AIPatrol"},
        {Orders::GuardPost, 160, "GuardPost"},
        {Orders::Fatal, 188, "Fatal"},
        {Orders::None, 189, "Order None"},
        {Orders::Unknown, 190, "Order Unknown"},
        {Errors::Insufficient_Minerals, 11, "Insufficient_Minerals"},
        {Errors::Insufficient_Gas, 12, "Insufficient_Gas"},
        {TechTypes::None, 44, "Tech None"},
        {TechTypes::Nuclear_Strike, 45, "Nuclear_Strike"},
        {TechTypes::Unknown, 46, "Tech Unknown"},
        {UpgradeTypes::None, 61, "Upgrade None"},
        {UpgradeTypes::Unknown, 62, "Upgrade Unknown"},
        {WeaponTypes::Gauss_Rifle, 0, "Gauss_Rifle"},
        {WeaponTypes::None, 130, "Weapon None"},
        {WeaponTypes::Unknown, 131, "Weapon Unknown"},
        {BulletTypes::Melee, 0, "Melee"},
        {BulletTypes::None, 209, "Bullet None"},
        {BulletTypes::Unknown, 210, "Bullet Unknown"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;

    // Nuclear_Strike sits between None and Unknown and is a valid tech.
    EXPECT_TRUE(TechTypes::Nuclear_Strike.isValid());
    // Looking up by raw id has to reach the same entry as the named constant.
    EXPECT_EQ(TechType(45).getName(), "Nuclear_Strike");
    EXPECT_FALSE(TechTypes::Unknown.isValid());
    // Id 47 is one past the last tech, 46, and collapses to Unknown, so the two compare equal
    // instead of 47 surviving as a separate value.
    EXPECT_EQ(TechType(47), TechTypes::Unknown);
}

TEST(TypeDataTest, NamesAreTheCodeNames)
{
    EXPECT_EQ(Orders::MiningMinerals.getName(), "MiningMinerals");
    EXPECT_EQ(Orders::CastStasisField.getName(), "CastStasisField");
    EXPECT_EQ(WeaponTypes::STS_Photon_Cannon.getName(), "STS_Photon_Cannon");
    EXPECT_EQ(UpgradeTypes::Singularity_Charge.getName(), "Singularity_Charge");
    EXPECT_EQ(TechTypes::Psionic_Storm.getName(), "Psionic_Storm");
    EXPECT_EQ(BulletTypes::STA_STS_Cannon_Overlay.getName(), "STA_STS_Cannon_Overlay");
    EXPECT_EQ(BulletTypes::Gauss_Rifle_Hit.getName(), "Gauss_Rifle_Hit");

    // MAX comes from the same enum as the ids, so the helper also ties the length of the id range
    // to the position of Unknown.
    expectUniqueNonEmptyNames(WeaponTypes::allWeaponTypes(), WeaponTypes::Enum::MAX);
    expectUniqueNonEmptyNames(UpgradeTypes::allUpgradeTypes(), UpgradeTypes::Enum::MAX);
    expectUniqueNonEmptyNames(Orders::allOrders(), Orders::Enum::MAX);
    expectUniqueNonEmptyNames(BulletTypes::allBulletTypes(), BulletTypes::Enum::MAX);

    // Techs end None, Nuclear_Strike, Unknown.
    const auto &techs = TechTypes::allTechTypes();
    // Techs cannot go through the helper above, which expects None directly before Unknown. Three
    // entries are required first because the checks below index back from the end by up to three.
    ASSERT_GE(techs.size(), 3u);
    EXPECT_EQ(techs[techs.size() - 2], TechTypes::Nuclear_Strike);
    EXPECT_EQ(techs[techs.size() - 3], TechTypes::None);
    EXPECT_EQ(techs.back(), TechTypes::Unknown);
    std::set<std::string> seen;
    for (TechType t : techs) EXPECT_TRUE(seen.insert(t.getName()).second) << t.getName();

    // Unused id slots are not listed.
    for (int unused : {14, 44, 63, 129}) EXPECT_FALSE(contains(WeaponTypes::allWeaponTypes(), WeaponType(unused))) << unused;
    for (int unused : {18, 45, 59}) EXPECT_FALSE(contains(UpgradeTypes::allUpgradeTypes(), UpgradeType(unused))) << unused;
    for (int unused : {26, 33, 43}) EXPECT_FALSE(contains(techs, TechType(unused))) << unused;
}

TEST(TypeDataTest, ValuesTheModuleReliesOn)
{
    // Ranges are in pixels, so 224 is seven build tiles of 32 and 128 is four.
    EXPECT_EQ(WeaponTypes::STS_Photon_Cannon.maxRange(), 224);
    EXPECT_EQ(WeaponTypes::Gauss_Rifle.maxRange(), 128);
    EXPECT_EQ(WeaponTypes::Psi_Blades.maxRange(), 15);
    EXPECT_EQ(UnitTypes::Zerg_Hydralisk.groundWeapon(), WeaponTypes::Needle_Spines);
    EXPECT_EQ(UnitTypes::Zerg_Hydralisk.groundWeapon().maxRange(), 128);

    // A Zealot strikes twice for 8 normal damage; the game keeps 8 with factor 1 and two hits on the unit.
    EXPECT_EQ(UnitTypes::Protoss_Zealot.groundWeapon(), WeaponTypes::Psi_Blades);
    EXPECT_EQ(UnitTypes::Protoss_Zealot.maxGroundHits(), 2);
    EXPECT_EQ(WeaponTypes::Psi_Blades.damageAmount(), 8);
    EXPECT_EQ(WeaponTypes::Psi_Blades.damageFactor(), 1);
    EXPECT_EQ(WeaponTypes::Psi_Blades.damageType(), DamageTypes::Normal);

    UpgradedPlayer player;
    // The same player is asked before and after the level is set. The upgrade adds 32 pixels, one
    // build tile, to the rifle's 128, and the change must show at once because the level is read
    // on every call.
    EXPECT_EQ(player.weaponMaxRange(WeaponTypes::Gauss_Rifle), 128);
    player.levels[UpgradeTypes::U_238_Shells] = 1;
    EXPECT_EQ(player.weaponMaxRange(WeaponTypes::Gauss_Rifle), 160);
}

TEST(TypeDataTest, WeaponSpotValues)
{
    // One row per weapon. Bonus is the damage added per upgrade level and factor multiplies the
    // total, so Halo_Rockets with 6, 1, 2 deals 2 x 6 = 12 at level 0 and 2 x (6 + 1) = 14 at
    // level 1. Cooldown is in frames and the ranges are in pixels.
    struct Case
    {
        WeaponType weapon;
        int damage, bonus, factor, cooldown, minRange, maxRange;
        DamageType type;
        bool air, ground;
        UpgradeType upgrade;
    };
    using namespace WeaponTypes;
    namespace D = DamageTypes;
    namespace G = UpgradeTypes;
    // Units that fire differently at air and ground have a separate weapon for each, such as the
    // ATS and ATA batteries, whose rows differ only in the target flags. Arclite_Shock_Cannon is
    // the one row with a minimum range: it cannot hit anything closer than 64 pixels.
    const Case cases[] = {
        {Gauss_Rifle, 6, 1, 1, 15, 0, 128, D::Normal, true, true, G::Terran_Infantry_Weapons},
        {C_10_Canister_Rifle, 10, 1, 1, 22, 0, 224, D::Concussive, true, true, G::Terran_Infantry_Weapons},
        {Flame_Thrower, 8, 1, 1, 22, 0, 32, D::Concussive, false, true, G::Terran_Infantry_Weapons},
        {Fragmentation_Grenade, 20, 2, 1, 30, 0, 160, D::Concussive, false, true, G::Terran_Vehicle_Weapons},
        {Twin_Autocannons, 12, 1, 1, 22, 0, 192, D::Normal, false, true, G::Terran_Vehicle_Weapons},
        {Hellfire_Missile_Pack, 10, 2, 2, 22, 0, 160, D::Explosive, true, false, G::Terran_Vehicle_Weapons},
        {Arclite_Cannon, 30, 3, 1, 37, 0, 224, D::Explosive, false, true, G::Terran_Vehicle_Weapons},
        {Arclite_Shock_Cannon, 70, 5, 1, 75, 64, 384, D::Explosive, false, true, G::Terran_Vehicle_Weapons},
        {Gemini_Missiles, 20, 2, 1, 22, 0, 160, D::Explosive, true, false, G::Terran_Ship_Weapons},
        {Burst_Lasers, 8, 1, 1, 30, 0, 160, D::Normal, false, true, G::Terran_Ship_Weapons},
        {ATS_Laser_Battery, 25, 3, 1, 30, 0, 192, D::Normal, false, true, G::Terran_Ship_Weapons},
        {ATA_Laser_Battery, 25, 3, 1, 30, 0, 192, D::Normal, true, false, G::Terran_Ship_Weapons},
        {Halo_Rockets, 6, 1, 2, 64, 0, 192, D::Explosive, true, false, G::Terran_Ship_Weapons},
        // Weapons no upgrade improves name the game's unused upgrade slot 60.
        {Longbolt_Missile, 20, 0, 1, 15, 0, 224, D::Explosive, true, false, G::Upgrade_60},
        {Claws, 5, 1, 1, 8, 0, 15, D::Normal, false, true, G::Zerg_Melee_Attacks},
        {Needle_Spines, 10, 1, 1, 15, 0, 128, D::Explosive, true, true, G::Zerg_Missile_Attacks},
        {Kaiser_Blades, 20, 3, 1, 15, 0, 25, D::Normal, false, true, G::Zerg_Melee_Attacks},
        {Subterranean_Spines, 20, 2, 1, 37, 0, 192, D::Normal, false, true, G::Zerg_Missile_Attacks},
        {Glave_Wurm, 9, 1, 1, 30, 0, 96, D::Normal, true, true, G::Zerg_Flyer_Attacks},
        {Acid_Spore, 20, 2, 1, 30, 0, 256, D::Normal, false, true, G::Zerg_Flyer_Attacks},
        {Seeker_Spores, 15, 0, 1, 15, 0, 224, D::Normal, true, false, G::Upgrade_60},
        {Subterranean_Tentacle, 40, 0, 1, 32, 0, 224, D::Explosive, false, true, G::Upgrade_60},
        {Psi_Blades, 8, 1, 1, 22, 0, 15, D::Normal, false, true, G::Protoss_Ground_Weapons},
        {Phase_Disruptor, 20, 2, 1, 30, 0, 128, D::Explosive, true, true, G::Protoss_Ground_Weapons},
        {Warp_Blades, 40, 3, 1, 30, 0, 15, D::Normal, false, true, G::Protoss_Ground_Weapons},
        {Psionic_Shockwave, 30, 3, 1, 20, 0, 64, D::Normal, true, true, G::Protoss_Ground_Weapons},
        {STS_Photon_Cannon, 20, 0, 1, 22, 0, 224, D::Normal, false, true, G::Upgrade_60},
        {STA_Photon_Cannon, 20, 0, 1, 22, 0, 224, D::Normal, true, false, G::Upgrade_60},
        {Dual_Photon_Blasters, 8, 1, 1, 30, 0, 128, D::Normal, false, true, G::Protoss_Air_Weapons},
        {Anti_Matter_Missiles, 14, 1, 2, 22, 0, 128, D::Explosive, true, false, G::Protoss_Air_Weapons},
        {Neutron_Flare, 5, 1, 1, 8, 0, 160, D::Explosive, true, false, G::Protoss_Air_Weapons},
        {Pulse_Cannon, 6, 1, 1, 1, 0, 128, D::Normal, true, true, G::Protoss_Air_Weapons},
        {Scarab, 100, 25, 1, 1, 0, 128, D::Normal, false, true, G::Scarab_Damage},
    };
    for (const Case &c : cases)
    {
        // Adds the weapon's name to every failure in this iteration; without it the message would
        // not say which row was wrong.
        SCOPED_TRACE(c.weapon.getName());
        EXPECT_EQ(c.weapon.damageAmount(), c.damage);
        EXPECT_EQ(c.weapon.damageBonus(), c.bonus);
        EXPECT_EQ(c.weapon.damageFactor(), c.factor);
        EXPECT_EQ(c.weapon.damageCooldown(), c.cooldown);
        EXPECT_EQ(c.weapon.minRange(), c.minRange);
        EXPECT_EQ(c.weapon.maxRange(), c.maxRange);
        EXPECT_EQ(c.weapon.damageType(), c.type);
        EXPECT_EQ(c.weapon.targetsAir(), c.air);
        EXPECT_EQ(c.weapon.targetsGround(), c.ground);
        EXPECT_EQ(c.weapon.upgradeType(), c.upgrade);
    }

    // Radii in pixels, growing or equal from inner to outer. Three equal values mean a single
    // zone, as for Psionic_Storm at 48, and three zeros mean the weapon hits its target alone, as
    // for Psi_Blades.
    struct Splash
    {
        WeaponType weapon;
        int inner, median, outer;
    };
    const Splash splashes[] = {
        {Arclite_Shock_Cannon, 10, 25, 40}, {Spider_Mines, 50, 75, 100}, {Psionic_Storm, 48, 48, 48},
        {Subterranean_Spines, 20, 20, 20},  {Flame_Thrower, 15, 20, 25}, {Psionic_Shockwave, 3, 15, 30},
        {Scarab, 20, 40, 60},               {Psi_Blades, 0, 0, 0},       {Phase_Disruptor, 0, 0, 0},
    };
    for (const Splash &s : splashes)
    {
        SCOPED_TRACE(s.weapon.getName());
        EXPECT_EQ(s.weapon.innerSplashRadius(), s.inner);
        EXPECT_EQ(s.weapon.medianSplashRadius(), s.median);
        EXPECT_EQ(s.weapon.outerSplashRadius(), s.outer);
    }

    // The two placeholder types must answer with neutral values, so callers can ask a unit's
    // missing weapon for its damage or range without testing for it first.
    EXPECT_EQ(WeaponTypes::None.damageAmount(), 0);
    EXPECT_EQ(WeaponTypes::None.whatUses(), UnitTypes::None);
    EXPECT_EQ(WeaponTypes::Unknown.maxRange(), 0);
}

TEST(TypeDataTest, WeaponsAgreeWithTheirUnitsAndTechs)
{
    for (WeaponType weapon : WeaponTypes::allWeaponTypes())
    {
        // Weapons without a user are skipped along with the placeholders, since the rules below
        // describe weapons that something in the game really fires.
        const UnitType user = weapon.whatUses();
        if (user == UnitTypes::None || !weapon.isValid()) continue;
        SCOPED_TRACE(weapon.getName());
        EXPECT_TRUE(weapon.targetsAir() || weapon.targetsGround());
        EXPECT_GT(weapon.maxRange(), 0);
        EXPECT_GE(weapon.damageFactor(), 1);
        EXPECT_NE(weapon.damageType(), DamageTypes::None);

        const TechType tech = weapon.getTech();
        if (tech != TechTypes::None)
        {
            // A spell's weapon and its tech point at each other.
            EXPECT_EQ(tech.getWeapon(), weapon);
            // Most spell weapons belong to a tech and are not a unit's regular weapon, so they
            // leave the loop here. Spider_Mines goes on: it has a tech but must also be the ground
            // or air weapon of the unit that uses it.
            if (tech != TechTypes::Spider_Mines) continue;
        }
        EXPECT_TRUE(user.groundWeapon() == weapon || user.airWeapon() == weapon) << "used by " << user.getName();

        // A regular unit's weapon is upgraded by its own race's upgrade (traps borrow the Terran ones).
        const UpgradeType upgrade = weapon.upgradeType();
        // The race comparison needs a real upgrade on one side and an ordinary unit of a playable
        // race on the other. None and the unused slot 60 have no race to match, and heroes are
        // left out.
        if (upgrade != UpgradeTypes::None && upgrade != UpgradeTypes::Upgrade_60 && !user.isHero() && isPlayable(user.getRace()))
        {
            EXPECT_EQ(weapon.upgradeType().getRace(), user.getRace());
        }
    }

    // The other way round: every weapon a unit of the three races carries names that unit or a sibling type.
    for (UnitType unit : UnitTypes::allUnitTypes())
    {
        if (!isPlayable(unit.getRace())) continue;
        // Both slots are visited, so a weapon that serves for ground and air is simply checked
        // twice.
        for (WeaponType weapon : {unit.groundWeapon(), unit.airWeapon()})
        {
            // An empty slot is normal for a unit that cannot attack that kind of target.
            if (weapon == WeaponTypes::None) continue;
            EXPECT_NE(weapon, WeaponTypes::Unknown) << unit.getName();
            // Only the presence of a user is required, not equality with this unit, because a
            // weapon names one user while several unit types may carry it.
            EXPECT_NE(weapon.whatUses(), UnitTypes::None) << unit.getName() << " " << weapon.getName();
        }
    }
}

TEST(TypeDataTest, UpgradesOfThePlayableRaces)
{
    for (UpgradeType upgrade : UpgradeTypes::allUpgradeTypes())
    {
        // Also drops None, Unknown and the unused slots, which have no building or price to check.
        if (!isPlayable(upgrade.getRace())) continue;
        SCOPED_TRACE(upgrade.getName());
        const UnitType upgrader = upgrade.whatUpgrades();
        EXPECT_TRUE(upgrader.isBuilding()) << upgrader.getName();
        EXPECT_EQ(upgrader.getRace(), upgrade.getRace());
        EXPECT_GE(upgrade.maxRepeats(), 1);
        // Levels count from 1, and maxRepeats is itself the last valid level. An upgrade with a
        // limit of 3 is checked at 1, 2 and 3.
        for (int level = 1; level <= upgrade.maxRepeats(); ++level)
        {
            EXPECT_GT(upgrade.mineralPrice(level), 0);
            EXPECT_GT(upgrade.gasPrice(level), 0);
            EXPECT_GT(upgrade.upgradeTime(level), 0);
            const UnitType required = upgrade.whatsRequired(level);
            // No requirement is a valid answer and is common at level 1; Protoss_Ground_Weapons,
            // for example, needs an extra building from level 2 on.
            if (required != UnitTypes::None)
            {
                EXPECT_TRUE(required.isBuilding()) << required.getName();
                EXPECT_EQ(required.getRace(), upgrade.getRace());
            }
        }
        EXPECT_FALSE(upgrade.whatUses().empty());
        for (UnitType user : upgrade.whatUses())
        {
            // Heroes may be listed under an upgrade without sharing its race, so they are exempt.
            // The braces keep the if/else hidden inside the macro apart from this if.
            if (!user.isHero() && isPlayable(user.getRace())) { EXPECT_EQ(user.getRace(), upgrade.getRace()) << user.getName(); }
        }
    }

    // A mobile unit's armour upgrade lists that unit. Buildings and a few others name the unused slot 60;
    // turrets and Scarabs ride on their carrier and are not listed.
    for (UnitType unit : UnitTypes::allUnitTypes())
    {
        const UpgradeType armour = unit.armorUpgrade();
        if (armour == UpgradeTypes::None || armour == UpgradeTypes::Upgrade_60 || !isPlayable(unit.getRace())) continue;
        // Leaves out what the rule does not cover: anything that cannot move, which takes in
        // buildings and turrets, and the Scarab, which has to be named because it does move.
        if (!unit.canMove() || unit == UnitTypes::Protoss_Scarab) continue;
        const auto &users = armour.whatUses();
        EXPECT_NE(std::find(users.begin(), users.end(), unit), users.end()) << unit.getName();
    }

    // The per-race list must keep id order and hold no foreign entries. The names that follow are
    // a sample that has to be present, not the complete list, so adding an upgrade does not break
    // the test.
    const auto &protoss = UpgradeTypes::upgradesOfRace(Races::Protoss);
    EXPECT_TRUE(std::is_sorted(protoss.begin(), protoss.end()));
    for (UpgradeType upgrade : protoss) EXPECT_EQ(upgrade.getRace(), Races::Protoss) << upgrade.getName();
    for (UpgradeType expected : {UpgradeTypes::Protoss_Ground_Weapons, UpgradeTypes::Singularity_Charge,
                                 UpgradeTypes::Leg_Enhancements, UpgradeTypes::Carrier_Capacity,
                                 UpgradeTypes::Khaydarin_Core, UpgradeTypes::Argus_Talisman})
        EXPECT_NE(std::find(protoss.begin(), protoss.end(), expected), protoss.end()) << expected.getName();
    // A race that owns no upgrades gives an empty list, not an error.
    EXPECT_TRUE(UpgradeTypes::upgradesOfRace(Races::Random).empty());
}

TEST(TypeDataTest, UpgradeSpotValues)
{
    // Each of minerals, gas and time is a base for level 1 followed by the amount every further
    // level adds. An upgrade with a single level has 0 in all three factor columns, as
    // Singularity_Charge shows.
    struct Case
    {
        UpgradeType upgrade;
        Race race;
        int minerals, mineralFactor, gas, gasFactor, time, timeFactor, repeats;
        UnitType upgrader;
    };
    using namespace UpgradeTypes;
    namespace U = UnitTypes;
    const Case cases[] = {
        {Protoss_Ground_Weapons, Races::Protoss, 100, 50, 100, 50, 4000, 480, 3, U::Protoss_Forge},
        {Protoss_Ground_Armor, Races::Protoss, 100, 75, 100, 75, 4000, 480, 3, U::Protoss_Forge},
        {Protoss_Plasma_Shields, Races::Protoss, 200, 100, 200, 100, 4000, 480, 3, U::Protoss_Forge},
        {Protoss_Air_Weapons, Races::Protoss, 100, 75, 100, 75, 4000, 480, 3, U::Protoss_Cybernetics_Core},
        {Singularity_Charge, Races::Protoss, 150, 0, 150, 0, 2500, 0, 1, U::Protoss_Cybernetics_Core},
        {Leg_Enhancements, Races::Protoss, 150, 0, 150, 0, 2000, 0, 1, U::Protoss_Citadel_of_Adun},
        {Carrier_Capacity, Races::Protoss, 100, 0, 100, 0, 1500, 0, 1, U::Protoss_Fleet_Beacon},
        {Khaydarin_Amulet, Races::Protoss, 150, 0, 150, 0, 2500, 0, 1, U::Protoss_Templar_Archives},
        {Terran_Infantry_Weapons, Races::Terran, 100, 75, 100, 75, 4000, 480, 3, U::Terran_Engineering_Bay},
        {Terran_Ship_Weapons, Races::Terran, 100, 50, 100, 50, 4000, 480, 3, U::Terran_Armory},
        {U_238_Shells, Races::Terran, 150, 0, 150, 0, 1500, 0, 1, U::Terran_Academy},
        {Ion_Thrusters, Races::Terran, 100, 0, 100, 0, 1500, 0, 1, U::Terran_Machine_Shop},
        {Zerg_Carapace, Races::Zerg, 150, 75, 150, 75, 4000, 480, 3, U::Zerg_Evolution_Chamber},
        {Zerg_Melee_Attacks, Races::Zerg, 100, 50, 100, 50, 4000, 480, 3, U::Zerg_Evolution_Chamber},
        {Metabolic_Boost, Races::Zerg, 100, 0, 100, 0, 1500, 0, 1, U::Zerg_Spawning_Pool},
        {Adrenal_Glands, Races::Zerg, 200, 0, 200, 0, 1500, 0, 1, U::Zerg_Spawning_Pool},
        {Ventral_Sacs, Races::Zerg, 200, 0, 200, 0, 2400, 0, 1, U::Zerg_Lair},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.upgrade.getName());
        EXPECT_EQ(c.upgrade.getRace(), c.race);
        // Called without a level, the price and time getters give the level 1 figures, which is
        // why they are compared with the base columns.
        EXPECT_EQ(c.upgrade.mineralPrice(), c.minerals);
        EXPECT_EQ(c.upgrade.mineralPriceFactor(), c.mineralFactor);
        EXPECT_EQ(c.upgrade.gasPrice(), c.gas);
        EXPECT_EQ(c.upgrade.gasPriceFactor(), c.gasFactor);
        EXPECT_EQ(c.upgrade.upgradeTime(), c.time);
        EXPECT_EQ(c.upgrade.upgradeTimeFactor(), c.timeFactor);
        EXPECT_EQ(c.upgrade.maxRepeats(), c.repeats);
        EXPECT_EQ(c.upgrade.whatUpgrades(), c.upgrader);
    }

    // Later levels cost base + (level - 1) x factor and need the tier building.
    EXPECT_EQ(Protoss_Ground_Weapons.mineralPrice(3), 200);
    // The base is 100 with a factor of 50, so level 2 costs 100 + 50 = 150 and level 3 costs 100 +
    // 2 x 50 = 200.
    EXPECT_EQ(Protoss_Ground_Weapons.gasPrice(2), 150);
    // Time follows the same rule: 4000 + 2 x 480 = 4960 frames.
    EXPECT_EQ(Protoss_Ground_Weapons.upgradeTime(3), 4960);
    EXPECT_EQ(Protoss_Ground_Weapons.whatsRequired(1), U::None);
    // The required building can stay the same for levels 2 and 3, as here, or move up with the
    // level, as Zerg_Carapace does from Lair to Hive.
    EXPECT_EQ(Protoss_Ground_Weapons.whatsRequired(2), U::Protoss_Templar_Archives);
    EXPECT_EQ(Protoss_Ground_Weapons.whatsRequired(3), U::Protoss_Templar_Archives);
    EXPECT_EQ(Protoss_Air_Weapons.whatsRequired(2), U::Protoss_Fleet_Beacon);
    EXPECT_EQ(Protoss_Plasma_Shields.whatsRequired(2), U::Protoss_Cybernetics_Core);
    EXPECT_EQ(Zerg_Carapace.whatsRequired(2), U::Zerg_Lair);
    EXPECT_EQ(Zerg_Carapace.whatsRequired(3), U::Zerg_Hive);
    // A requirement can apply to the first level too, so level 1 must not be treated as free of
    // one.
    EXPECT_EQ(Adrenal_Glands.whatsRequired(1), U::Zerg_Hive);
    EXPECT_EQ(Singularity_Charge.whatsRequired(1), U::None);
    // Levels outside 1 to 3 answer None instead of repeating the nearest level's building, so None
    // alone does not prove that a level exists.
    EXPECT_EQ(Protoss_Ground_Weapons.whatsRequired(4), U::None);
    EXPECT_EQ(Protoss_Ground_Weapons.whatsRequired(0), U::None);

    const auto &groundWeaponUsers = Protoss_Ground_Weapons.whatUses();
    for (UnitType unit : {U::Protoss_Zealot, U::Protoss_Dragoon, U::Protoss_Archon, U::Protoss_Dark_Templar})
        EXPECT_NE(std::find(groundWeaponUsers.begin(), groundWeaponUsers.end(), unit), groundWeaponUsers.end())
            << unit.getName();
    // Compares the whole list, so an extra user would fail as well as a missing one; the loop
    // above only asks that its four units are present.
    EXPECT_EQ(Singularity_Charge.whatUses(), std::vector<UnitType>{U::Protoss_Dragoon});
}

TEST(TypeDataTest, TechsOfThePlayableRaces)
{
    for (TechType tech : TechTypes::allTechTypes())
    {
        // Nuclear_Strike passes this filter as a Terran tech even though its id lies after None.
        if (!isPlayable(tech.getRace())) continue;
        SCOPED_TRACE(tech.getName());
        const UnitType researcher = tech.whatResearches();
        // A tech without a researcher is allowed at this point; which techs may lack one is
        // settled by the price check below.
        if (researcher != UnitTypes::None) { EXPECT_EQ(researcher.getRace(), tech.getRace()) << researcher.getName(); }
        EXPECT_FALSE(tech.whatUses().empty());
        for (UnitType user : tech.whatUses())
        {
            if (!user.isHero()) { EXPECT_EQ(user.getRace(), tech.getRace()) << user.getName(); }
        }

        // A mineral price of 0 is the sign of a tech that needs no research. The branch then
        // demands that the other fields agree, so a tech with half its costs filled in fails on
        // either side.
        const bool byDefault = tech.mineralPrice() == 0;
        if (byDefault)
        {
            // Known from the start: nothing researches it and nothing is paid.
            EXPECT_EQ(tech.gasPrice(), 0);
            EXPECT_EQ(tech.researchTime(), 0);
            EXPECT_EQ(researcher, UnitTypes::None);
        }
        else
        {
            // Feedback has a price yet the game names no researcher for it.
            if (tech != TechTypes::Feedback) { EXPECT_TRUE(researcher.isBuilding()) << researcher.getName(); }
            EXPECT_GT(tech.gasPrice(), 0);
            EXPECT_GT(tech.researchTime(), 0);
        }
        // Checks the link from the tech's side, while the weapon test starts from the weapon. Both
        // are needed, since a tech could name a weapon that points elsewhere. Techs without a
        // weapon have nothing to compare.
        if (tech.getWeapon() != WeaponTypes::None) { EXPECT_EQ(tech.getWeapon().getTech(), tech); }
    }
    // Unused slots can be built from their raw ids, so they must still answer: no race, and an
    // empty user list that a loop can walk.
    for (TechType unused : {TechType(26), TechType(33), TechType(40)})
    {
        EXPECT_EQ(unused.getRace(), Races::None);
        EXPECT_TRUE(unused.whatUses().empty());
    }
}

TEST(TypeDataTest, TechSpotValues)
{
    // The two target flags are independent. Both are set for Psionic_Storm, one for Hallucination,
    // and neither for Stim_Packs, which needs no target. The energy column is the cost of one use,
    // unlike the price columns, which are paid once for research.
    struct Case
    {
        TechType tech;
        int minerals, gas, time, energy;
        UnitType researcher;
        bool onUnit, onPosition;
        Order order;
    };
    using namespace TechTypes;
    namespace U = UnitTypes;
    // An order of None does not follow from the flags alone: Archon_Warp targets a unit and still
    // has no order here. Scanner_Sweep shows the other split, with no research cost but 50 energy
    // for each use.
    const Case cases[] = {
        {Psionic_Storm, 200, 200, 1800, 75, U::Protoss_Templar_Archives, true, true, Orders::CastPsionicStorm},
        {Hallucination, 150, 150, 1200, 100, U::Protoss_Templar_Archives, true, false, Orders::CastHallucination},
        {Stasis_Field, 150, 150, 1500, 100, U::Protoss_Arbiter_Tribunal, true, true, Orders::CastStasisField},
        {Recall, 150, 150, 1800, 150, U::Protoss_Arbiter_Tribunal, true, true, Orders::CastRecall},
        {Disruption_Web, 200, 200, 1200, 125, U::Protoss_Fleet_Beacon, true, true, Orders::CastDisruptionWeb},
        {Archon_Warp, 0, 0, 0, 0, U::None, true, false, Orders::None},
        {Stim_Packs, 100, 100, 1200, 0, U::Terran_Academy, false, false, Orders::None},
        {Tank_Siege_Mode, 150, 150, 1200, 0, U::Terran_Machine_Shop, false, false, Orders::None},
        {Spider_Mines, 100, 100, 1200, 0, U::Terran_Machine_Shop, false, true, Orders::PlaceMine},
        {Yamato_Gun, 100, 100, 1800, 150, U::Terran_Physics_Lab, true, false, Orders::FireYamatoGun},
        {Scanner_Sweep, 0, 0, 0, 50, U::None, true, true, Orders::CastScannerSweep},
        {Burrowing, 100, 100, 1200, 0, U::Zerg_Hatchery, false, false, Orders::None},
        {Lurker_Aspect, 200, 200, 1800, 0, U::Zerg_Hydralisk_Den, false, false, Orders::None},
        {Plague, 200, 200, 1500, 150, U::Zerg_Defiler_Mound, true, true, Orders::CastPlague},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.tech.getName());
        EXPECT_EQ(c.tech.mineralPrice(), c.minerals);
        EXPECT_EQ(c.tech.gasPrice(), c.gas);
        EXPECT_EQ(c.tech.researchTime(), c.time);
        EXPECT_EQ(c.tech.energyCost(), c.energy);
        EXPECT_EQ(c.tech.whatResearches(), c.researcher);
        EXPECT_EQ(c.tech.targetsUnit(), c.onUnit);
        EXPECT_EQ(c.tech.targetsPosition(), c.onPosition);
        EXPECT_EQ(c.tech.getOrder(), c.order);
    }
    // This is a requirement on top of the building that does the research: Lurker_Aspect is
    // researched at the Hydralisk Den but also needs a Lair.
    EXPECT_EQ(Lurker_Aspect.requiredUnit(), U::Zerg_Lair);
    EXPECT_EQ(Psionic_Storm.requiredUnit(), U::None);
    EXPECT_EQ(Psionic_Storm.getWeapon(), WeaponTypes::Psionic_Storm);
    // The tech and the weapon share a name but are different types, so the weapon side has to be
    // qualified.
    EXPECT_EQ(Nuclear_Strike.getWeapon(), WeaponTypes::Nuclear_Strike);
    EXPECT_EQ(Nuclear_Strike.getRace(), Races::Terran);
    EXPECT_EQ(TechTypes::None.whatResearches(), U::None);
}

TEST(TypeDataTest, PlayerValuesFollowUpgrades)
{
    namespace U = UnitTypes;
    namespace W = WeaponTypes;
    // Starts with an empty level map, and the same object is upgraded further down, so the checks
    // before and after differ only in the levels.
    UpgradedPlayer player;

    // Without upgrades every value is the type's own.
    for (UnitType unit : {U::Protoss_Zealot, U::Protoss_Scout, U::Zerg_Overlord, U::Terran_Ghost})
    {
        EXPECT_DOUBLE_EQ(player.topSpeed(unit), unit.topSpeed()) << unit.getName();
        EXPECT_EQ(player.sightRange(unit), unit.sightRange()) << unit.getName();
        EXPECT_EQ(player.maxEnergy(unit), unit.maxEnergy()) << unit.getName();
        EXPECT_EQ(player.armor(unit), unit.armor()) << unit.getName();
    }
    // These three have range upgrades, which makes them the weapons where a bonus applied at level
    // 0 would show.
    for (WeaponType weapon : {W::Phase_Disruptor, W::Needle_Spines, W::Hellfire_Missile_Pack})
        EXPECT_EQ(player.weaponMaxRange(weapon), weapon.maxRange()) << weapon.getName();

    // All upgrades are set together on purpose: each result below must react to its own upgrades
    // and ignore the rest. The temporary map lives until the loop ends, and its order does not
    // matter because every key is written once.
    for (const auto &[upgrade, level] : std::map<UpgradeType, int>{
             {UpgradeTypes::Singularity_Charge, 1}, {UpgradeTypes::U_238_Shells, 1},
             {UpgradeTypes::Grooved_Spines, 1}, {UpgradeTypes::Charon_Boosters, 1},
             {UpgradeTypes::Leg_Enhancements, 1}, {UpgradeTypes::Metabolic_Boost, 1},
             {UpgradeTypes::Muscular_Augments, 1}, {UpgradeTypes::Pneumatized_Carapace, 1},
             {UpgradeTypes::Gravitic_Thrusters, 1}, {UpgradeTypes::Sensor_Array, 1},
             {UpgradeTypes::Ocular_Implants, 1}, {UpgradeTypes::Antennae, 1}, {UpgradeTypes::Apial_Sensors, 1},
             {UpgradeTypes::Khaydarin_Amulet, 1}, {UpgradeTypes::Adrenal_Glands, 1},
             {UpgradeTypes::Chitinous_Plating, 1}, {UpgradeTypes::Protoss_Ground_Armor, 2},
             {UpgradeTypes::Zerg_Carapace, 1}, {UpgradeTypes::Protoss_Ground_Weapons, 3},
             {UpgradeTypes::Terran_Infantry_Weapons, 1}})
        player.levels[upgrade] = level;

    // The bonus differs by weapon: 128 + 64 = 192 here, 128 + 32 = 160 for the two that follow,
    // and 160 + 96 = 256 for Hellfire_Missile_Pack.
    EXPECT_EQ(player.weaponMaxRange(W::Phase_Disruptor), 192);
    EXPECT_EQ(player.weaponMaxRange(W::Gauss_Rifle), 160);
    EXPECT_EQ(player.weaponMaxRange(W::Needle_Spines), 160);
    EXPECT_EQ(player.weaponMaxRange(W::Hellfire_Missile_Pack), 256);
    EXPECT_EQ(player.weaponMaxRange(W::STS_Photon_Cannon), 224);
    // The hero's version of the weapon does not gain from Singularity_Charge, so the bonus is tied
    // to the exact weapon type and not to similar ones.
    EXPECT_EQ(player.weaponMaxRange(W::Phase_Disruptor_Fenix), W::Phase_Disruptor_Fenix.maxRange());

    // These three speed upgrades multiply the unit's own speed by 1.5, so the expected value is
    // derived from the type and holds even if the base figure is corrected.
    EXPECT_DOUBLE_EQ(player.topSpeed(U::Protoss_Zealot), U::Protoss_Zealot.topSpeed() * 1.5);
    EXPECT_DOUBLE_EQ(player.topSpeed(U::Zerg_Zergling), U::Zerg_Zergling.topSpeed() * 1.5);
    EXPECT_DOUBLE_EQ(player.topSpeed(U::Zerg_Hydralisk), U::Zerg_Hydralisk.topSpeed() * 1.5);
    // The slow Overlord is lifted to the floor of an upgraded speed; the Scout gets a fixed bonus.
    EXPECT_DOUBLE_EQ(player.topSpeed(U::Zerg_Overlord), 853.0 / 256.0);
    // Speeds are written in 256ths of a pixel per frame: 427 / 256 is about 1.67 added, and the
    // Overlord's floor of 853 / 256 is about 3.33.
    EXPECT_DOUBLE_EQ(player.topSpeed(U::Protoss_Scout), U::Protoss_Scout.topSpeed() + 427.0 / 256.0);
    // No speed upgrade belongs to the Dragoon, so its value must stay exact with all the others
    // active.
    EXPECT_DOUBLE_EQ(player.topSpeed(U::Protoss_Dragoon), U::Protoss_Dragoon.topSpeed());

    // With its sight upgrade each of the four reaches the same fixed 352 pixels, eleven build
    // tiles, whatever its base sight was.
    for (UnitType unit : {U::Protoss_Observer, U::Terran_Ghost, U::Zerg_Overlord, U::Protoss_Scout})
        EXPECT_EQ(player.sightRange(unit), 352) << unit.getName();
    EXPECT_EQ(player.sightRange(U::Protoss_Dragoon), U::Protoss_Dragoon.sightRange());

    // The energy upgrade adds a flat 50, and only to its own caster: the Arbiter stays at its base
    // although it is Protoss too.
    EXPECT_EQ(player.maxEnergy(U::Protoss_High_Templar), U::Protoss_High_Templar.maxEnergy() + 50);
    EXPECT_EQ(player.maxEnergy(U::Protoss_Arbiter), U::Protoss_Arbiter.maxEnergy());

    // Adrenal Glands halves the Zergling's cooldown, never below 5 frames.
    EXPECT_EQ(U::Zerg_Zergling.groundWeapon().damageCooldown(), 8);
    // Half of 8 would be 4, so the lower limit decides the result.
    EXPECT_EQ(player.weaponDamageCooldown(U::Zerg_Zergling), 5);
    EXPECT_EQ(player.weaponDamageCooldown(U::Protoss_Zealot), 22);
    // A Carrier has no weapon of its own, and the answer is 0 rather than a lookup failure.
    // Callers that divide by a cooldown have to handle this value.
    EXPECT_EQ(player.weaponDamageCooldown(U::Protoss_Carrier), 0);

    // Armour grows by one per level, so level 2 adds 2.
    EXPECT_EQ(player.armor(U::Protoss_Zealot), U::Protoss_Zealot.armor() + 2);
    // Two upgrades stack here: 1 for the carapace level and a fixed 2 for Chitinous_Plating. The
    // hero version below gets both, while the Zergling gets only the carapace point.
    EXPECT_EQ(player.armor(U::Zerg_Ultralisk), U::Zerg_Ultralisk.armor() + 1 + 2);
    EXPECT_EQ(player.armor(U::Hero_Torrasque), U::Hero_Torrasque.armor() + 1 + 2);
    EXPECT_EQ(player.armor(U::Zerg_Zergling), U::Zerg_Zergling.armor() + 1);
    // The ground armour upgrade is active at level 2 but does not reach buildings.
    EXPECT_EQ(player.armor(U::Protoss_Photon_Cannon), U::Protoss_Photon_Cannon.armor());

    // Damage: factor x (amount + bonus x level).
    EXPECT_EQ(player.damage(W::Psi_Blades), 11);
    // Level 3 adds three times the bonus: 20 + 2 x 3 = 26 here and 8 + 1 x 3 = 11 for the blades.
    // Flame_Thrower is at level 1 and gives 8 + 1 = 9.
    EXPECT_EQ(player.damage(W::Phase_Disruptor), 26);
    EXPECT_EQ(player.damage(W::Flame_Thrower), 9);
    // Its bonus is 0 and its upgrade is the unused slot, so other weapon levels leave it at 20.
    EXPECT_EQ(player.damage(W::STS_Photon_Cannon), 20);
    EXPECT_EQ(player.damage(W::None), 0);

    // A second player with no levels shows the base damage; reusing the first would mix in its
    // upgrades.
    UpgradedPlayer plain;
    // The damage is for one hit, so the caller multiplies by the number of hits: 8 x 2 = 16 for a
    // full Zealot attack.
    EXPECT_EQ(plain.damage(W::Psi_Blades) * U::Protoss_Zealot.maxGroundHits(), 16);
    // Here the doubling is already inside the result, because it comes from the weapon's factor: 2
    // x 14 = 28. Multiplying by the factor again would count it twice.
    EXPECT_EQ(plain.damage(W::Anti_Matter_Missiles), 28);
}
