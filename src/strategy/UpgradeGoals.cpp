// Upgrade and research goals of the engines, and the placing of an upgrade right after a given unit
// of the production order.
#include "strategy/StrategyEngine.h"

#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

using namespace BWAPI;

namespace
{
    // For an upgrade the first level already counts as finished, so callers of this check do not
    // ask for a second one. unitUpgradeGoal makes its own check against the top level.
    bool isFinished(UpgradeOrTechType u)
    {
        const Player self = BroodwarPtr->self();
        return u.isTech() ? self->hasResearched(u.techType) : self->getUpgradeLevel(u.upgradeType) > 0;
    }

    bool isInProgress(UpgradeOrTechType u)
    {
        return u.isTech() ? Units::researchInProgress.count(u.techType) > 0 : Units::upgradesInProgress.count(u.upgradeType) > 0;
    }

    ProductionGoal upgradeGoalOf(UpgradeOrTechType u, int count = 1, int limit = 1)
    {
        return UpgradeProductionGoal{"SE", u, count, limit, 0};
    }

    ProductionGoal unitGoalLike(const UnitProductionGoal &g, int count)
    {
        // Builds the unit alternative of the variant in place. Only the count differs from g, so
        // both parts of a split goal keep the label, producer limit and location.
        return ProductionGoal(std::in_place_type<UnitProductionGoal>, g.label, g.type, count, g.producerLimit, g.location);
    }
}

// Walks the goals list by list, adding up units of the type in `have` until unitCount is covered,
// and puts the upgrade at that point. Nothing is inserted when the upgrade is finished, in
// progress or met earlier in the walk, or when the goals end before the count is reached.
void StrategyEngine::insertUpgradeGoal(PrioritizedProductionGoals &goals, int unitCount, UnitType type,
                                       UpgradeOrTechType upgradeOrTech)
{
    if (isFinished(upgradeOrTech) || isInProgress(upgradeOrTech)) return;
    int have = Units::countAll(type);

    for (auto &[key, list] : goals)
    {
        // Indices: the walk inserts into the vector it walks, and stops right after.
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (const auto *upgrade = std::get_if<UpgradeProductionGoal>(&list[i]))
            {
                if (upgrade->type == upgradeOrTech) return;
                continue;
            }
            const auto g = std::get<UnitProductionGoal>(list[i]);
            if (g.count == -1 && g.type != type) return;  // nothing behind an unlimited goal is ever reached
            // An unlimited goal of the type itself ends the search under a key below 60; from 60
            // on it is handled further down.
            if (g.count == -1 && key < 60) return;
            if (g.type != type) continue;

            const auto at = list.begin() + std::ptrdiff_t(i);
            // The units that exist and those of the goals passed so far are enough, so the upgrade
            // goes ahead of this further goal for the type.
            if (have >= unitCount)
            {
                list.insert(at, upgradeGoalOf(upgradeOrTech));
                return;
            }
            // An unlimited goal stays whole: a finite goal for the missing units and the upgrade
            // go in front of it. With 2 units of 5 wanted the order becomes 3 units, the upgrade,
            // the unlimited goal.
            if (g.count == -1)
            {
                list.insert(at, {unitGoalLike(g, unitCount - have), upgradeGoalOf(upgradeOrTech)});
                return;
            }
            if (have + g.count >= unitCount)
            {
                // The goal is cut where the count is reached. With have 2, unitCount 5 and a goal
                // for 6, the list gets 3 units, the upgrade, then the other 3. A goal for exactly
                // 3 leaves no rest, and no empty third part is added.
                std::vector<ProductionGoal> split{unitGoalLike(g, unitCount - have), upgradeGoalOf(upgradeOrTech)};
                if (have + g.count - unitCount > 0) split.push_back(unitGoalLike(g, have + g.count - unitCount));
                const auto next = list.erase(at);
                list.insert(next, split.begin(), split.end());
                return;
            }
            have += g.count;
        }
    }
}

void StrategyEngine::unitUpgradeGoal(PrioritizedProductionGoals &goals, bool needsCompletedUnit, UpgradeOrTechType upgradeOrTech,
                                     UnitType type, bool needsResearchBuilding)
{
    const Player self = BroodwarPtr->self();
    // Unlike in isFinished, an upgrade with several levels is done only at its last one.
    const bool done = upgradeOrTech.isTech() ? self->hasResearched(upgradeOrTech.techType)
                                             : self->getUpgradeLevel(upgradeOrTech.upgradeType) >= upgradeOrTech.upgradeType.maxRepeats();
    if (done || isInProgress(upgradeOrTech)) return;
    // Without a completed unit, one still being made is enough unless needsCompletedUnit is set.
    if (Units::countCompleted(type) == 0 && (needsCompletedUnit || Units::myIncompleteUnitsByType[type].empty())) return;
    if (needsResearchBuilding)
    {
        const UnitType building =
            upgradeOrTech.isTech() ? upgradeOrTech.techType.whatResearches() : upgradeOrTech.upgradeType.whatUpgrades();
        if (Units::countAll(building) == 0) return;
    }
    goals[80].push_back(upgradeGoalOf(upgradeOrTech));
}

void StrategyEngine::upgradeGoal(PrioritizedProductionGoals &goals, UpgradeOrTechType upgradeOrTech)
{
    if (isFinished(upgradeOrTech) || isInProgress(upgradeOrTech)) return;
    goals[80].push_back(upgradeGoalOf(upgradeOrTech));
}

void StrategyEngine::groundUpgradeGoals(PrioritizedProductionGoals &goals)
{
    const int fighters = Units::countCompleted(UnitTypes::Protoss_Zealot) + Units::countCompleted(UnitTypes::Protoss_Dragoon);
    if (Units::countCompleted(UnitTypes::Protoss_Assimilator) < 2 || fighters < 11) return;

    const Player self = BroodwarPtr->self();
    const UpgradeType weapons = UpgradeTypes::Protoss_Ground_Weapons, armor = UpgradeTypes::Protoss_Ground_Armor;
    const int w = self->getUpgradeLevel(weapons), a = self->getUpgradeLevel(armor);
    const bool weaponsInProgress = Units::upgradesInProgress.count(weapons) > 0;
    const bool armorInProgress = Units::upgradesInProgress.count(armor) > 0;

    // With three Nexuses or more the levels go to 3; two producers once armour has started, else one.
    int maxLevel = 1, limit = 1;
    if (Units::countCompleted(UnitTypes::Protoss_Nexus) >= 3)
    {
        maxLevel = 3;
        if (a > 0 || armorInProgress) limit = 2;
    }

    const auto add = [&](UpgradeType type, int level, int producers) {
        goals[70].push_back(upgradeGoalOf({type, TechTypes::None}, level, producers));
    };
    // The two weapons conditions exclude each other, so weapons are added at most once; they only
    // decide the order. Weapons lead at level 0 or once armour has a level. With weapons 1, armour
    // 0 and maxLevel 3, armour 1 is listed first and weapons 2 after it.
    if ((w == 0 || a > 0) && w < maxLevel && !weaponsInProgress) add(weapons, w + 1, limit);
    if (!armorInProgress && a < maxLevel) add(armor, a + 1, limit);
    if (w > 0 && a == 0 && w < maxLevel && !weaponsInProgress) add(weapons, w + 1, limit);

    // BWAPI counts supply in halves, so 300 is 150 as the game displays it.
    if (self->supplyUsed() > 300 && self->minerals() > 1500 && self->gas() > 1000)
    {
        if (w < 3 && a < 3) limit = 3;
        const UpgradeType shields = UpgradeTypes::Protoss_Plasma_Shields;
        goals[80].push_back(upgradeGoalOf({shields, TechTypes::None}, self->getUpgradeLevel(shields) + 1, limit));
    }
}
