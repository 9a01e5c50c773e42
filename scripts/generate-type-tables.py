#!/usr/bin/env python3
"""Writes the static type tables of platform/src/generated/ from the host interface's type table.

    scripts/generate-type-tables.py [../shared/reference/type-data.tsv]

The table (tab-separated `kind id field value`, one row per field) is the host interface's own
static data. The type names and ids are read from our headers (platform/include/BWAPI/*.h), so a
name or id that differs from the table stops the script before anything is written. The generated
sources are committed: the build never needs the table.
"""
import os
import re
import sys
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HEADERS = os.path.join(ROOT, "platform", "include", "BWAPI")
OUT = os.path.join(ROOT, "platform", "src", "generated")

# kind letter of the table -> (header, enum namespace, alias used in the generated code)
ENUMS = {
    "U": ("UnitType.h", "UnitTypes", "U"),
    "W": ("WeaponType.h", "WeaponTypes", "W"),
    "G": ("UpgradeType.h", "UpgradeTypes", "G"),
    "T": ("TechType.h", "TechTypes", "T"),
    "R": ("Race.h", "Races", "R"),
    "S": ("UnitSizeType.h", "UnitSizeTypes", "S"),
    "D": ("DamageType.h", "DamageTypes", "D"),
    "E": ("ExplosionType.h", "ExplosionTypes", "E"),
    "O": ("Order.h", "Orders", "O"),
}


def read_enum(header):
    """The `enum Enum` of a header as {id: identifier}."""
    text = open(os.path.join(HEADERS, header)).read()
    text = re.sub(r"//[^\n]*", "", text)
    body = re.search(r"enum Enum\s*\{(.*?)\}", text, re.S).group(1)
    ids, next_id = {}, 0
    for token in (t.strip() for t in body.split(",")):
        if not token:
            continue
        name, _, value = (part.strip() for part in token.partition("="))
        if name == "MAX":
            break
        if value:
            next_id = int(value)
        ids[next_id] = name
        next_id += 1
    return ids


def read_table(path):
    table = defaultdict(lambda: defaultdict(dict))
    with open(path) as f:
        header = f.readline().rstrip("\n").split("\t")
        if header != ["kind", "id", "field", "value"]:
            sys.exit(f"{path}: unexpected header {header}")
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            kind, id_, field, value = (line.split("\t") + [""])[:4]
            table[kind][int(id_)][field] = value
    return table


class Names:
    """Maps the table's lower-case names to our enum identifiers, checking ids and names agree."""

    def __init__(self, table):
        self.enums = {kind: read_enum(h) for kind, (h, _, _) in ENUMS.items()}
        self.by_name = {}
        errors = []
        for kind, types in table.items():
            ours = self.enums[kind]
            for id_, fields in types.items():
                name = fields.get("name", "")
                if ours.get(id_, "").lower() != name:
                    errors.append(f"{kind} {id_}: table '{name}', ours '{ours.get(id_)}'")
            self.by_name[kind] = {ours[i].lower(): ours[i] for i in types if i in ours}
        if errors:
            sys.exit("ids or names differ from our headers:\n" + "\n".join(errors))

    def ref(self, kind, name):
        alias = ENUMS[kind][2]
        if name not in self.by_name[kind]:
            sys.exit(f"unknown {kind} name '{name}'")
        return f"{alias}::{self.by_name[kind][name]}"

    def id_of(self, kind, name):
        ident = self.by_name[kind][name]
        return next(i for i, n in self.enums[kind].items() if n == ident)


# A column of a generated row: the table field, our member, how the value is written, its default.
# Kinds: int, speed, ref:<kind>, refs:<kind> (a set, written in id order), counted, counts.
class Col:
    def __init__(self, field, member, kind="int", default=None):
        self.field, self.member, self.kind = field, member, kind
        self.default = default if default is not None else {"int": "0", "speed": "0.0000"}.get(kind, "none")


def flags_member(fields, flag_names, member):
    set_flags = [flag for field, flag in flag_names if fields.get(field) == "1"]
    return f".{member} = {' | '.join(set_flags)}" if set_flags else None


def value_of(col, raw, names):
    kind = col.kind
    if kind == "int":
        return raw
    if kind == "speed":
        return repr(float(raw))
    if kind.startswith("ref:"):
        return names.ref(kind[4:], raw)
    if kind.startswith("refs:"):
        k = kind[5:]
        items = sorted(raw.split(","), key=lambda n: names.id_of(k, n))
        return "{" + ", ".join(names.ref(k, n) for n in items) + "}"
    if kind in ("counted", "counts"):
        pairs = []
        for item in raw.split(","):
            name, _, count = item.rpartition("x")
            pairs.append(f"{{{names.ref('U', name)}, {count}}}")
        return pairs[0] if kind == "counted" else "{" + ", ".join(pairs) + "}"
    raise ValueError(kind)


def row_text(kind, id_, fields, groups, names, flag_group=None, check=None):
    """One row as designated initialisers, one line per group, defaults left out."""
    alias = ENUMS[kind][2]
    lines = [[f".id = {alias}::{names.enums[kind][id_]}"]]
    for group in groups:
        items = []
        for col in group:
            raw = fields.get(col.field)
            if raw is None:
                sys.exit(f"{kind} {id_}: no field {col.field}")
            if raw == col.default:
                continue
            items.append(f".{col.member} = {value_of(col, raw, names)}")
        if items:
            lines.append(items)
    if flag_group:
        item = flags_member(fields, *flag_group)
        if item:
            lines.append([item])
    if check:
        check(kind, id_, fields)
    out = ["            {"]
    for items in lines:
        line = ""
        for item in items:
            piece = item + ","
            if line and len(line) + 1 + len(piece) > WIDTH:
                out.append(line)
                line = ""
            if not line and 16 + len(piece) > WIDTH:
                out.extend(wrapped_list(item))
                continue
            line = (line + " " + piece) if line else " " * 16 + piece
        if line:
            out.append(line)
    out.append("            },")
    return "\n".join(out)


WIDTH = 116


def top_level(body, separator):
    """Splits at the separators outside braces."""
    parts, depth, current = [], 0, ""
    i = 0
    while i < len(body):
        c = body[i]
        depth += (c == "{") - (c == "}")
        if depth == 0 and body.startswith(separator, i):
            parts.append(current.strip())
            current = ""
            i += len(separator)
            continue
        current += c
        i += 1
    parts.append(current.strip())
    return parts


def wrapped_list(item):
    """An item too long for one line: a brace list's elements, or a flag set's bits, over several lines."""
    head, _, value = item.partition(" = ")
    if value.startswith("{"):
        first, elements, last = head + " = {", top_level(value[1:-1], ","), "},"
        pieces = [e + "," for e in elements]
    else:
        first, elements, last = head + " =", top_level(value, "|"), None
        pieces = [e + " |" for e in elements[:-1]] + [elements[-1] + ","]
    out, line = [" " * 16 + first], ""
    for piece in pieces:
        if line and len(line) + 1 + len(piece) > WIDTH:
            out.append(line)
            line = ""
        line = (line + " " + piece) if line else " " * 20 + piece
    out.append(line)
    if last:
        out.append(" " * 16 + last)
    return out


UNIT_GROUPS = [
    [Col("race", "race", "ref:R"), Col("whatBuilds", "whatBuilds", "counted", "nonex0"),
     Col("x.requiredUnits", "requiredUnits", "counts", ""), Col("requiredTech", "requiredTech", "ref:T"),
     Col("x.cloakingTech", "cloakingTech", "ref:T")],
    [Col("x.abilities", "abilities", "refs:T", ""), Col("x.upgrades", "upgrades", "refs:G", ""),
     Col("x.armorUpgrade", "armorUpgrade", "ref:G")],
    [Col("maxHitPoints", "hitPoints"), Col("maxShields", "shields"), Col("x.maxEnergy", "energy"),
     Col("armor", "armor"), Col("mineralPrice", "minerals"), Col("gasPrice", "gas"), Col("buildTime", "buildTime")],
    [Col("supplyRequired", "supplyRequired"), Col("supplyProvided", "supplyProvided"),
     Col("spaceRequired", "spaceRequired"), Col("spaceProvided", "spaceProvided"),
     Col("x.buildScore", "buildScore"), Col("x.destroyScore", "destroyScore")],
    [Col("size", "size", "ref:S"), Col("tileWidth", "tileWidth"), Col("tileHeight", "tileHeight"),
     Col("dimensionLeft", "left"), Col("dimensionUp", "up"), Col("dimensionRight", "right"),
     Col("dimensionDown", "down"), Col("seekRange", "seekRange"), Col("sightRange", "sightRange")],
    [Col("groundWeapon", "groundWeapon", "ref:W"), Col("maxGroundHits", "groundHits"),
     Col("airWeapon", "airWeapon", "ref:W"), Col("maxAirHits", "airHits")],
    [Col("topSpeed", "topSpeed", "speed"), Col("acceleration", "acceleration"),
     Col("haltDistance", "haltDistance"), Col("turnRadius", "turnRadius")],
]

UNIT_FLAGS = [
    ("canProduce", "CanProduce"), ("canAttack", "CanAttack"), ("canMove", "CanMove"), ("isFlyer", "Flyer"),
    ("regeneratesHP", "RegeneratesHP"), ("isSpellcaster", "Spellcaster"),
    ("x.hasPermanentCloak", "PermanentCloak"), ("x.isInvincible", "Invincible"), ("isOrganic", "Organic"),
    ("isMechanical", "Mechanical"), ("isRobotic", "Robotic"), ("isDetector", "Detector"),
    ("x.isResourceContainer", "ResourceContainer"), ("isResourceDepot", "ResourceDepot"),
    ("isRefinery", "Refinery"), ("isWorker", "Worker"), ("requiresPsi", "RequiresPsi"),
    ("requiresCreep", "RequiresCreep"), ("x.isTwoUnitsInOneEgg", "TwoUnitsInOneEgg"),
    ("isBurrowable", "Burrowable"), ("isCloakable", "Cloakable"), ("isBuilding", "Building"),
    ("isAddon", "Addon"), ("x.isFlyingBuilding", "FlyingBuilding"), ("x.isNeutral", "Neutral"),
    ("isHero", "Hero"), ("x.isPowerup", "Powerup"), ("x.isBeacon", "Beacon"), ("isFlagBeacon", "FlagBeacon"),
    ("isSpecialBuilding", "SpecialBuilding"), ("x.isSpell", "Spell"), ("x.isCritter", "Critter"),
    ("producesCreep", "ProducesCreep"), ("x.producesLarva", "ProducesLarva"),
    ("x.isMineralField", "MineralField"), ("x.canBuildAddon", "CanBuildAddon"),
]

WEAPON_GROUPS = [
    [Col("x.whatUses", "user", "ref:U"), Col("x.getTech", "tech", "ref:T"),
     Col("upgradeType", "upgrade", "ref:G")],
    [Col("damageAmount", "damage"), Col("damageBonus", "bonus"), Col("damageCooldown", "cooldown"),
     Col("damageFactor", "factor"), Col("damageType", "damageType", "ref:D"),
     Col("explosionType", "explosion", "ref:E")],
    [Col("minRange", "minRange"), Col("maxRange", "maxRange"), Col("innerSplashRadius", "innerSplash"),
     Col("medianSplashRadius", "medianSplash"), Col("outerSplashRadius", "outerSplash")],
]

WEAPON_FLAGS = [
    ("targetsAir", "TargetsAir"), ("targetsGround", "TargetsGround"), ("x.targetsMechanical", "TargetsMechanical"),
    ("x.targetsOrganic", "TargetsOrganic"), ("x.targetsNonBuilding", "TargetsNonBuilding"),
    ("x.targetsNonRobotic", "TargetsNonRobotic"), ("x.targetsTerrain", "TargetsTerrain"),
    ("x.targetsOrgOrMech", "TargetsOrgOrMech"), ("x.targetsOwn", "TargetsOwn"),
]

UPGRADE_GROUPS = [
    [Col("x.race", "race", "ref:R"), Col("whatUpgrades", "upgrader", "ref:U"), Col("maxRepeats", "maxRepeats")],
    [Col("mineralPrice", "minerals"), Col("mineralPriceFactor", "mineralFactor"), Col("gasPrice", "gas"),
     Col("gasPriceFactor", "gasFactor"), Col("upgradeTime", "time"), Col("upgradeTimeFactor", "timeFactor")],
    [Col("x.whatsRequired1", "required1", "ref:U"), Col("x.whatsRequired2", "required2", "ref:U"),
     Col("x.whatsRequired3", "required3", "ref:U")],
    [Col("x.whatUses", "users", "refs:U", "")],
]

TECH_GROUPS = [
    [Col("x.race", "race", "ref:R"), Col("whatResearches", "researcher", "ref:U"),
     Col("x.requiredUnit", "requiredUnit", "ref:U")],
    [Col("mineralPrice", "minerals"), Col("gasPrice", "gas"), Col("researchTime", "time"),
     Col("energyCost", "energy")],
    [Col("x.getWeapon", "weapon", "ref:W"), Col("x.getOrder", "order", "ref:O")],
    [Col("x.whatUses", "users", "refs:U", "")],
]

TECH_FLAGS = [("x.targetsUnit", "OnUnit"), ("x.targetsPosition", "OnPosition")]


def check_unit(kind, id_, f):
    # Our width and height are derived from the box; the table must agree with that.
    for extent, a, b in (("x.width", "dimensionLeft", "dimensionRight"), ("x.height", "dimensionUp", "dimensionDown")):
        if int(f[extent]) != int(f[a]) + 1 + int(f[b]):
            sys.exit(f"U {id_}: {extent} is not the box's extent")


def check_upgrade(kind, id_, f):
    # Our per-level prices and times are base + (level - 1) x factor.
    for base, factor, per_level in (("mineralPrice", "mineralPriceFactor", "x.mineralPrice"),
                                    ("gasPrice", "gasPriceFactor", "x.gasPrice"),
                                    ("upgradeTime", "upgradeTimeFactor", "x.upgradeTime")):
        for level in (1, 2, 3):
            if int(f[f"{per_level}{level}"]) != int(f[base]) + (level - 1) * int(f[factor]):
                sys.exit(f"G {id_}: {per_level}{level} does not follow base + (level - 1) x factor")


PREAMBLE = """\
// Generated by scripts/generate-type-tables.py from the host interface's static type table.
// Do not edit by hand: change the script or regenerate from the table.
#include "{header}"

namespace BWAPI::detail
{{
    namespace
    {{
{aliases}
    }}

    const std::vector<{row}> &{function}()
    {{
        static const std::vector<{row}> rows = {{
"""

POSTAMBLE = """\
        };
        return rows;
    }
}
"""


def write_table(filename, header, row, function, kind, rows, uses):
    aliases = "\n".join(f"        namespace {ENUMS[k][2]} = {ENUMS[k][1]}::Enum;" for k in uses)
    text = PREAMBLE.format(header=header, row=row, function=function, aliases=aliases) + "\n".join(rows) + "\n" + POSTAMBLE
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, filename), "w") as f:
        f.write(text)


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "..", "shared", "reference", "type-data.tsv")
    table = read_table(path)
    names = Names(table)

    def rows(kind, groups, flags=None, check=None):
        return [row_text(kind, i, table[kind][i], groups, names, flags, check) for i in sorted(table[kind])]

    write_table("UnitTypeRows.cpp", "UnitTypeData.h", "UnitTypeRow", "unitTypeRows", "U",
                rows("U", UNIT_GROUPS, (UNIT_FLAGS, "flags"), check_unit), "URSWGT")
    write_table("WeaponTypeRows.cpp", "WeaponTypeData.h", "WeaponTypeRow", "weaponTypeRows", "W",
                rows("W", WEAPON_GROUPS, (WEAPON_FLAGS, "targets")), "WUTGDE")
    write_table("UpgradeTypeRows.cpp", "UpgradeTypeData.h", "UpgradeTypeRow", "upgradeTypeRows", "G",
                rows("G", UPGRADE_GROUPS, None, check_upgrade), "GRU")
    write_table("TechTypeRows.cpp", "TechTypeData.h", "TechTypeRow", "techTypeRows", "T",
                rows("T", TECH_GROUPS, (TECH_FLAGS, "targeting")), "TRUWO")


if __name__ == "__main__":
    main()
