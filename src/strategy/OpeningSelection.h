#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

// Picks the opening an engine plays at game start: a tier-0 override of the "strategies" folder that
// names this opponent, else a choice among the matchup's candidates weighted by the past games
// against this opponent.
namespace OpeningSelection
{
    // The matchup's candidate openings ("PvP", "PvZ", "PvU"), in tie-break order; empty for others.
    const std::vector<std::string> &candidateOpenings(const std::string &matchup);
    // The history-weighted choice among the matchup's candidates.
    std::string selectOpening(const std::string &matchup);
    // The history-weighted choice; "" only without candidates.
    std::string chooseOpening(const std::vector<std::string> &candidates, double decay);
    // The opening of the first definition naming this opponent in "tier0_vs", or "".
    std::string tier0Opening(const std::string &matchup);

    bool isLegal(const nlohmann::json &definition);
    std::string recordLabel(const nlohmann::json &definition, const std::string &fallback);
    bool arrayContains(const nlohmann::json &value, const std::string &text);

    // Whether the natural wall has its pylon, forge and gateway tiles; tests stand in for the map.
    extern std::function<bool()> naturalWallIsComplete;
}
