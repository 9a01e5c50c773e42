/*
 * Flattens a goal map into lines of text, so that a test can compare the whole map with one vector
 * of strings, and offers a short way to add unit goals to such a map.
 */
#pragma once

// A goal map written one goal a line, "key label type count/limit", for comparing with hand-computed maps.
#include "plays/ProductionGoal.h"

#include <string>
#include <vector>

inline std::vector<std::string> goalMapText(const PrioritizedProductionGoals &goals)
{
    std::vector<std::string> lines;
    // Lines come out in the map's key order and, under one key, in list order, so a comparison
    // checks the order of goals too.
    for (const auto &[key, list] : goals)
        for (const auto &goal : list)
        {
            std::string line = std::to_string(key) + " ";
            if (const auto *unit = std::get_if<UnitProductionGoal>(&goal))
                line += unit->label + " " + unit->type.getName() + " " + std::to_string(unit->count) + "/" +
                        std::to_string(unit->producerLimit);
            else
            {
                // Throws if the goal is of neither kind, so a new kind of goal needs its own
                // branch.
                const auto &upgrade = std::get<UpgradeProductionGoal>(goal);
                const std::string name = upgrade.type.isTech() ? upgrade.type.techType.getName() : upgrade.type.upgradeType.getName();
                line += upgrade.label + " " + name + " " + std::to_string(upgrade.count) + "/" + std::to_string(upgrade.producerLimit);
            }
            lines.push_back(line);
        }
    return lines;
}

inline void addUnitGoal(PrioritizedProductionGoals &goals, int key, const std::string &label, BWAPI::UnitType type, int count,
                        int limit)
{
    // Indexing creates the list on the first goal for a key; later goals are appended.
    goals[key].emplace_back(std::in_place_type<UnitProductionGoal>, label, type, count, limit);
}
