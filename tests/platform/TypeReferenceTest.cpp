// Compares our static type data with the host interface's own table (../shared/reference/type-data.tsv),
// field for field at the same ids. Every differing field is one failure line.
#include "BWAPI/DamageType.h"
#include "BWAPI/ExplosionType.h"
#include "BWAPI/Order.h"
#include "BWAPI/Race.h"
#include "BWAPI/TechType.h"
#include "BWAPI/UnitSizeType.h"
#include "BWAPI/UnitType.h"
#include "BWAPI/UpgradeType.h"
#include "BWAPI/WeaponType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace BWAPI;

namespace
{
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // kind -> id -> field -> value
    using Table = std::map<char, std::map<int, std::map<std::string, std::string>>>;

    // KESTRIMBARD_SHARED_REFERENCE is a macro that must expand to something a path can be built
    // from, so the build has to define it. Both tests check that this file exists before they call
    // readReference().
    const std::filesystem::path referenceFile = std::filesystem::path(KESTRIMBARD_SHARED_REFERENCE) / "type-data.tsv";

    // Reads tab-separated rows of kind, id, field and value into the nested map. A row "U", "7",
    // "armor", "0" becomes table['U'][7]["armor"] = "0". Values stay text, so the tests compare
    // spellings and not numbers. A file that can't be opened gives an empty table, not an error.
    // The id cell must start with a number, because std::stoi throws otherwise.
    Table readReference()
    {
        Table table;
        std::ifstream in(referenceFile);
        std::string line;
        // The first line is dropped without being looked at, so the table must keep its header or
        // its first data row would be lost.
        std::getline(in, line);  // header
        while (std::getline(in, line))
        {
            // Blank lines are passed over silently; without this they would be reported as
            // unreadable below.
            if (line.empty()) continue;
            std::vector<std::string> cells;
            std::stringstream row(line);
            std::string cell;
            while (std::getline(row, cell, '\t')) cells.push_back(cell);
            // std::getline yields no last cell when a row ends in a tab, so a row with an empty
            // value arrives as three cells. The empty fourth cell added here equals what set()
            // returns for an empty container.
            if (cells.size() == 3) cells.emplace_back();  // an empty set
            // The kind must be a single character because it becomes the char key of the table.
            // ADD_FAILURE doesn't stop the test, so the remaining rows are still read and
            // compared.
            if (cells.size() != 4 || cells[0].size() != 1)
            {
                ADD_FAILURE() << "unreadable reference line: " << line;
                continue;
            }
            // operator[] creates the kind and id levels on first use. If the same kind, id and
            // field occur twice, the later row replaces the earlier one.
            table[cells[0][0]][std::stoi(cells[1])][cells[2]] = cells[3];
        }
        return table;
    }

    // The table's spelling of a name: lower case, '_' for spaces.
    template<class T>
    std::string name(const T &type)
    {
        std::string s = type.getName();
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF, which a plain char may hold. "Siege Mode" becomes "siege_mode".
        for (char &c : s) c = c == ' ' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }

    // Booleans are compared as text, so the table has to write them as 1 and 0.
    std::string flag(bool b) { return b ? "1" : "0"; }
    std::string num(int n) { return std::to_string(n); }

    // Fixes the text at four decimals, so 4 becomes "4.0000". Differences that vanish in that
    // rounding don't count as a mismatch.
    std::string speed(double v)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.4f", v);
        return buf;
    }

    // A set: its names sorted and joined by ','.
    template<class Container>
    std::string set(const Container &types)
    {
        std::vector<std::string> names;
        for (const auto &t : types) names.push_back(name(t));
        // Sorting by the converted name makes the result independent of the container's own order,
        // so the table must list its sets in the same byte order. No names at all give an empty
        // string.
        std::sort(names.begin(), names.end());
        std::string out;
        for (const std::string &n : names) out += (out.empty() ? "" : ",") + n;
        return out;
    }

    // Joins name and count with an "x" and no space: a type named "Larva" with count 1 gives
    // "larvax1".
    std::string counted(UnitType type, int count) { return name(type) + "x" + num(count); }

    // Each key must match the table's field column exactly, including any "x." prefix. A table
    // field with no entry here is reported as a failure, while an entry here that the table lacks
    // is simply never compared.
    Fields unitFields(UnitType u)
    {
        std::string required;
        // Entries keep the order in which requiredUnits() yields them; unlike set(), nothing is
        // sorted by name here. A unit without requirements leaves the string empty.
        for (const auto &[type, count] : u.requiredUnits()) required += (required.empty() ? "" : ",") + counted(type, count);
        // The order of the entries has no effect, since the comparing test copies them into a map
        // by key. topSpeed goes through speed() for its fixed decimals, and whatBuilds is a pair
        // of type and count, so it is spelled by counted().
        return {
            {"acceleration", num(u.acceleration())},
            {"airWeapon", name(u.airWeapon())},
            {"armor", num(u.armor())},
            {"buildTime", num(u.buildTime())},
            {"canAttack", flag(u.canAttack())},
            {"canMove", flag(u.canMove())},
            {"canProduce", flag(u.canProduce())},
            {"dimensionDown", num(u.dimensionDown())},
            {"dimensionLeft", num(u.dimensionLeft())},
            {"dimensionRight", num(u.dimensionRight())},
            {"dimensionUp", num(u.dimensionUp())},
            {"gasPrice", num(u.gasPrice())},
            {"groundWeapon", name(u.groundWeapon())},
            {"haltDistance", num(u.haltDistance())},
            {"isAddon", flag(u.isAddon())},
            {"isBuilding", flag(u.isBuilding())},
            {"isBurrowable", flag(u.isBurrowable())},
            {"isCloakable", flag(u.isCloakable())},
            {"isDetector", flag(u.isDetector())},
            {"isFlagBeacon", flag(u.isFlagBeacon())},
            {"isFlyer", flag(u.isFlyer())},
            {"isHero", flag(u.isHero())},
            {"isMechanical", flag(u.isMechanical())},
            {"isOrganic", flag(u.isOrganic())},
            {"isRefinery", flag(u.isRefinery())},
            {"isResourceDepot", flag(u.isResourceDepot())},
            {"isRobotic", flag(u.isRobotic())},
            {"isSpecialBuilding", flag(u.isSpecialBuilding())},
            {"isSpellcaster", flag(u.isSpellcaster())},
            {"isWorker", flag(u.isWorker())},
            {"maxAirHits", num(u.maxAirHits())},
            {"maxGroundHits", num(u.maxGroundHits())},
            {"maxHitPoints", num(u.maxHitPoints())},
            {"maxShields", num(u.maxShields())},
            {"mineralPrice", num(u.mineralPrice())},
            {"name", name(u)},
            {"producesCreep", flag(u.producesCreep())},
            {"race", name(u.getRace())},
            {"regeneratesHP", flag(u.regeneratesHP())},
            {"requiredTech", name(u.requiredTech())},
            {"requiresCreep", flag(u.requiresCreep())},
            {"requiresPsi", flag(u.requiresPsi())},
            {"seekRange", num(u.seekRange())},
            {"sightRange", num(u.sightRange())},
            {"size", name(u.size())},
            {"spaceProvided", num(u.spaceProvided())},
            {"spaceRequired", num(u.spaceRequired())},
            {"supplyProvided", num(u.supplyProvided())},
            {"supplyRequired", num(u.supplyRequired())},
            {"tileHeight", num(u.tileHeight())},
            {"tileWidth", num(u.tileWidth())},
            {"topSpeed", speed(u.topSpeed())},
            {"turnRadius", num(u.turnRadius())},
            {"whatBuilds", counted(u.whatBuilds().first, u.whatBuilds().second)},
            {"x.abilities", set(u.abilities())},
            {"x.armorUpgrade", name(u.armorUpgrade())},
            {"x.buildScore", num(u.buildScore())},
            {"x.canBuildAddon", flag(u.canBuildAddon())},
            {"x.cloakingTech", name(u.cloakingTech())},
            {"x.destroyScore", num(u.destroyScore())},
            {"x.hasPermanentCloak", flag(u.hasPermanentCloak())},
            {"x.height", num(u.height())},
            {"x.isBeacon", flag(u.isBeacon())},
            {"x.isCritter", flag(u.isCritter())},
            {"x.isFlyingBuilding", flag(u.isFlyingBuilding())},
            {"x.isInvincible", flag(u.isInvincible())},
            {"x.isMineralField", flag(u.isMineralField())},
            {"x.isNeutral", flag(u.isNeutral())},
            {"x.isPowerup", flag(u.isPowerup())},
            {"x.isResourceContainer", flag(u.isResourceContainer())},
            {"x.isSpell", flag(u.isSpell())},
            {"x.isTwoUnitsInOneEgg", flag(u.isTwoUnitsInOneEgg())},
            {"x.maxEnergy", num(u.maxEnergy())},
            {"x.producesLarva", flag(u.producesLarva())},
            {"x.requiredUnits", required},
            {"x.upgrades", set(u.upgrades())},
            {"x.width", num(u.width())},
        };
    }

    // Related types such as the damage type, the upgrade or the user are compared by converted
    // name, not by id. whatUses gives a single type here, whereas for upgrades and techs it is a
    // set.
    Fields weaponFields(WeaponType w)
    {
        return {
            {"damageAmount", num(w.damageAmount())},
            {"damageBonus", num(w.damageBonus())},
            {"damageCooldown", num(w.damageCooldown())},
            {"damageFactor", num(w.damageFactor())},
            {"damageType", name(w.damageType())},
            {"explosionType", name(w.explosionType())},
            {"innerSplashRadius", num(w.innerSplashRadius())},
            {"maxRange", num(w.maxRange())},
            {"medianSplashRadius", num(w.medianSplashRadius())},
            {"minRange", num(w.minRange())},
            {"name", name(w)},
            {"outerSplashRadius", num(w.outerSplashRadius())},
            {"targetsAir", flag(w.targetsAir())},
            {"targetsGround", flag(w.targetsGround())},
            {"upgradeType", name(w.upgradeType())},
            {"x.getTech", name(w.getTech())},
            {"x.targetsMechanical", flag(w.targetsMechanical())},
            {"x.targetsNonBuilding", flag(w.targetsNonBuilding())},
            {"x.targetsNonRobotic", flag(w.targetsNonRobotic())},
            {"x.targetsOrgOrMech", flag(w.targetsOrgOrMech())},
            {"x.targetsOrganic", flag(w.targetsOrganic())},
            {"x.targetsOwn", flag(w.targetsOwn())},
            {"x.targetsTerrain", flag(w.targetsTerrain())},
            {"x.whatUses", name(w.whatUses())},
        };
    }

    Fields upgradeFields(UpgradeType g)
    {
        Fields f = {
            {"gasPrice", num(g.gasPrice())},
            {"gasPriceFactor", num(g.gasPriceFactor())},
            {"maxRepeats", num(g.maxRepeats())},
            {"mineralPrice", num(g.mineralPrice())},
            {"mineralPriceFactor", num(g.mineralPriceFactor())},
            {"name", name(g)},
            {"upgradeTime", num(g.upgradeTime())},
            {"upgradeTimeFactor", num(g.upgradeTimeFactor())},
            {"whatUpgrades", name(g.whatUpgrades())},
            {"x.race", name(g.getRace())},
            {"x.whatUses", set(g.whatUses())},
        };
        // Levels 1 to 3 are queried for every upgrade, whatever its maxRepeats. The level is
        // appended to the key, giving "x.gasPrice1" up to "x.whatsRequired3": twelve entries on
        // top of the eleven above.
        for (int level = 1; level <= 3; ++level)
        {
            const std::string l = num(level);
            f.emplace_back("x.gasPrice" + l, num(g.gasPrice(level)));
            f.emplace_back("x.mineralPrice" + l, num(g.mineralPrice(level)));
            f.emplace_back("x.upgradeTime" + l, num(g.upgradeTime(level)));
            f.emplace_back("x.whatsRequired" + l, name(g.whatsRequired(level)));
        }
        return f;
    }

    Fields techFields(TechType t)
    {
        return {
            {"energyCost", num(t.energyCost())},
            {"gasPrice", num(t.gasPrice())},
            {"mineralPrice", num(t.mineralPrice())},
            {"name", name(t)},
            {"researchTime", num(t.researchTime())},
            {"whatResearches", name(t.whatResearches())},
            {"x.getOrder", name(t.getOrder())},
            {"x.getWeapon", name(t.getWeapon())},
            {"x.race", name(t.getRace())},
            {"x.requiredUnit", name(t.requiredUnit())},
            {"x.targetsPosition", flag(t.targetsPosition())},
            {"x.targetsUnit", flag(t.targetsUnit())},
            {"x.whatUses", set(t.whatUses())},
        };
    }

    Fields raceFields(Race r)
    {
        // For other races the name is the only entry, so a table row such as "x.worker" for one of
        // them would be reported as a missing query.
        Fields f = {{"name", name(r)}};
        // Only the three playable races have units of their own.
        if (r == Races::Zerg || r == Races::Terran || r == Races::Protoss)
        {
            f.emplace_back("x.refinery", name(r.getRefinery()));
            f.emplace_back("x.resourceDepot", name(r.getResourceDepot()));
            f.emplace_back("x.supplyProvider", name(r.getSupplyProvider()));
            f.emplace_back("x.transport", name(r.getTransport()));
            f.emplace_back("x.worker", name(r.getWorker()));
        }
        return f;
    }

    // Turns a kind letter and a raw id from the table into our values for that type. The letters
    // must stay in step with those in ourIds(), because both tests take them from the same column.
    Fields fieldsOf(char kind, int id)
    {
        switch (kind)
        {
        case 'U': return unitFields(UnitType(id));
        case 'W': return weaponFields(WeaponType(id));
        case 'G': return upgradeFields(UpgradeType(id));
        case 'T': return techFields(TechType(id));
        case 'R': return raceFields(Race(id));
        // For this kind and the next three only the name is compared; any further field in the
        // table would fail as having no query.
        case 'S': return {{"name", name(UnitSizeType(id))}};
        case 'D': return {{"name", name(DamageType(id))}};
        case 'E': return {{"name", name(ExplosionType(id))}};
        case 'O': return {{"name", name(Order(id))}};
        // An unknown kind yields no fields, so each of its table rows becomes a failure instead of
        // being passed over.
        default: return {};
        }
    }

    // Collects the ids into a std::set, which drops duplicates and keeps them ascending. The
    // set_difference calls in the second test rely on that order.
    template<class T>
    std::set<int> idsOf(const std::vector<T> &all)
    {
        std::set<int> ids;
        for (const T &t : all) ids.insert(t.getID());
        return ids;
    }

    std::set<int> ourIds(char kind)
    {
        switch (kind)
        {
        case 'U': return idsOf(UnitTypes::allUnitTypes());
        case 'W': return idsOf(WeaponTypes::allWeaponTypes());
        case 'G': return idsOf(UpgradeTypes::allUpgradeTypes());
        case 'T': return idsOf(TechTypes::allTechTypes());
        case 'R': return idsOf(Races::allRaces());
        case 'S': return idsOf(UnitSizeTypes::allUnitSizeTypes());
        case 'D': return idsOf(DamageTypes::allDamageTypes());
        case 'E': return idsOf(ExplosionTypes::allExplosionTypes());
        case 'O': return idsOf(Orders::allOrders());
        // An unknown kind gives an empty set, so all its table ids show up as lacking.
        default: return {};
        }
    }

    // Joins the ids with spaces in ascending order for a failure message: {3, 7, 12} gives "3 7
    // 12".
    std::string listed(const std::set<int> &ids)
    {
        std::string out;
        for (int id : ids) out += (out.empty() ? "" : " ") + num(id);
        return out;
    }
}

TEST(TypeReferenceTest, EveryFieldAgreesWithTheHostTable)
{
    // Without the table the test is reported as skipped, not failed.
    if (!std::filesystem::exists(referenceFile)) GTEST_SKIP() << "no reference table at " << referenceFile;
    const Table reference = readReference();
    // With an empty table the loops below would run zero times and the test would pass without
    // comparing anything, so it stops here.
    ASSERT_FALSE(reference.empty());

    int compared = 0;
    int differing = 0;
    // The table drives the comparison: only kinds, ids and fields it contains are looked at. Types
    // that we have and it lacks are the business of the second test.
    for (const auto &[kind, types] : reference)
        for (const auto &[id, fields] : types)
        {
            std::map<std::string, std::string> ours;
            // Moving the list into a map allows lookup by field name; if a key were listed twice,
            // the last value would win.
            for (auto &[field, value] : fieldsOf(kind, id)) ours[field] = value;
            // Used only to make the messages readable, and taken from the table. An id without a
            // "name" row shows as "?".
            const std::string typeName = fields.count("name") ? fields.at("name") : "?";
            for (const auto &[field, value] : fields)
            {
                // Fields without a query of ours count as compared too, and they also count as
                // differing.
                ++compared;
                const auto it = ours.find(field);
                if (it == ours.end())
                {
                    ++differing;
                    ADD_FAILURE() << kind << " " << id << " " << typeName << " " << field << ": no such query of ours";
                }
                else if (it->second != value)
                {
                    // The match is exact text, so "4.0" in the table would differ from our
                    // "4.0000". The failure is non-fatal, which lets one run show every
                    // difference.
                    ++differing;
                    ADD_FAILURE() << kind << " " << id << " " << typeName << " " << field << ": ours '" << it->second
                                  << "', reference '" << value << "'";
                }
            }
        }
    // Each difference has already failed on its own; this adds the total beside the number of
    // fields compared.
    EXPECT_EQ(differing, 0) << "of " << compared << " fields";
}

// Checks the lists themselves, which the field test can't do because it builds types straight from
// the table's ids. Only kinds that occur in the table are checked.
TEST(TypeReferenceTest, AllTypeListsHoldExactlyTheNamedIds)
{
    if (!std::filesystem::exists(referenceFile)) GTEST_SKIP() << "no reference table at " << referenceFile;
    const Table reference = readReference();
    for (const auto &[kind, types] : reference)
    {
        std::set<int> expected;
        // An id is expected as soon as it has at least one row, whichever field that row holds.
        for (const auto &entry : types) expected.insert(entry.first);
        const std::set<int> ours = ourIds(kind);
        std::set<int> missing, extra;
        // Both inputs must be sorted, which std::set guarantees. With expected {0, 1, 2} and ours
        // {1, 2, 5}, missing becomes {0} and the reversed call below puts 5 into extra.
        std::set_difference(expected.begin(), expected.end(), ours.begin(), ours.end(), std::inserter(missing, missing.end()));
        std::set_difference(ours.begin(), ours.end(), expected.begin(), expected.end(), std::inserter(extra, extra.end()));
        // EXPECT rather than ASSERT, so that both directions and the remaining kinds are still
        // reported after a mismatch.
        EXPECT_TRUE(missing.empty()) << kind << " list lacks ids " << listed(missing);
        EXPECT_TRUE(extra.empty()) << kind << " list holds unnamed ids " << listed(extra);
    }
}
