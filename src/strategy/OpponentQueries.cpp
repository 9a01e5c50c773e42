// What the opponent's past games tell the engines and the opening choice. Old records may hold
// anything; every query checks the types it reads and passes over what does not fit.
#include "strategy/Opponent.h"

#include <algorithm>
#include <limits>

namespace Opponent
{
    namespace
    {
        // Null stands for both a record that is no object and a missing key. The pointer leads
        // into the record itself, so it must not outlive it.
        const nlohmann::json *member(const nlohmann::json &record, const std::string &key)
        {
            if (!record.is_object()) return nullptr;
            const auto found = record.find(key);
            return found == record.end() ? nullptr : &*found;
        }

        std::optional<bool> wonFlag(const nlohmann::json &record)
        {
            const nlohmann::json *won = member(record, "won");
            // Only a real boolean counts; a 1 or a "true" gives no outcome, and the callers then
            // leave the game out.
            if (!won || !won->is_boolean()) return std::nullopt;
            return won->get<bool>();
        }

        // An integer value that fits an int.
        std::optional<long long> integerValue(const nlohmann::json *value)
        {
            if (!value || !value->is_number_integer()) return std::nullopt;
            if (value->is_number_unsigned())
            {
                const auto v = value->get<unsigned long long>();
                // The limit is checked while the value is still unsigned, since a huge one could
                // turn negative in the conversion.
                if (v > (unsigned long long)std::numeric_limits<int>::max()) return std::nullopt;
                return (long long)v;
            }
            return value->get<long long>();
        }

        std::string currentMapHash()
        {
            const nlohmann::json *hash = member(gameRecord, "mapHash");
            return hash && hash->is_string() ? hash->get<std::string>() : "";
        }
    }

    double winRate(double fallback)
    {
        int wins = 0, losses = 0;
        // Only the newest 200 records are looked at: with 250 in the history, counting starts at
        // index 50. Records without an outcome take up a place in that window but add to neither
        // count.
        const std::size_t first = history.size() > 200 ? history.size() - 200 : 0;
        for (std::size_t i = first; i < history.size(); ++i)
            if (const auto won = wonFlag(history[i])) ++(*won ? wins : losses);
        // Three wins and one loss give 0.75; with no decided game the fallback also avoids
        // dividing by zero.
        return wins + losses == 0 ? fallback : double(wins) / double(wins + losses);
    }

    int minValueInRecentGames(const std::string &key, int fallback, int maxGames, int minGames)
    {
        if (int(history.size()) < minGames) return fallback;
        // Starting from the largest int means that this is also the result when the visited games
        // hold the key but no number under it.
        long long minimum = 2147483647;
        int visited = 0;
        for (auto record = history.rbegin(); record != history.rend() && visited < maxGames; ++record)
        {
            const nlohmann::json *value = member(*record, key);
            // The walk goes from the newest game back and stops at the first record without the
            // key. With minGames 3, a gap after two games gives the fallback, and a gap after
            // three gives the minimum of those three.
            if (!value) return visited < minGames ? fallback : int(minimum);
            // A value that is not a number still counts as a visited game, though it cannot lower
            // the minimum.
            ++visited;
            if (value->is_number())
            {
                const double v = value->get<double>();
                // Compared as a double first, so a value too large for an int is never converted.
                // Fractions are cut off, 7200.9 becoming 7200, and the result is held at the
                // smallest int.
                if (v < double(minimum)) minimum = std::max<long long>((long long)v, std::numeric_limits<int>::min());
            }
        }
        return int(minimum);
    }

    std::set<std::string> recentEnemyStrategies()
    {
        std::set<std::string> strategies;
        int taken = 0;
        for (auto record = history.rbegin(); record != history.rend() && taken < 4; ++record)
        {
            const nlohmann::json *list = member(*record, "enemyStrategy");
            // Records without a list do not use up one of the four places; an empty list does.
            if (!list || !list->is_array()) continue;
            ++taken;
            for (const auto &element : *list)
                if (element.is_array() && element.size() >= 2 && element.back().is_string() &&
                    element.back().get<std::string>() != "Unknown")
                    strategies.insert(element.back().get<std::string>());
        }
        return strategies;
    }

    std::string initialStrategyName(const std::string &key, const nlohmann::json &record)
    {
        const nlohmann::json *list = member(record, key);
        if (!list || !list->is_array() || list->empty()) return "";
        const nlohmann::json &first = (*list)[0];
        if (!first.is_array() || first.size() < 2 || !first[1].is_string()) return "";
        // The pair must date from frame 0: [[0,"A"],[4000,"B"]] gives "A", while [[24,"A"]] gives
        // "".
        const auto frame = integerValue(&first[0]);
        return frame && *frame == 0 ? first[1].get<std::string>() : "";
    }

    std::vector<PastGameSummary> pastGameSummaries()
    {
        const std::string mapHash = currentMapHash();
        std::vector<PastGameSummary> summaries;
        // Summaries come out newest first, the reverse of the history's order.
        for (auto record = history.rbegin(); record != history.rend(); ++record)
        {
            const auto won = wonFlag(*record);
            std::string opening = initialStrategyName("myStrategy", *record);
            if (!won || opening.empty()) continue;

            PastGameSummary summary{std::move(opening), *won, false, std::nullopt, {}};
            const nlohmann::json *hash = member(*record, "mapHash");
            summary.sameMap = hash && hash->is_string() && hash->get<std::string>() == mapHash;
            const auto attack = integerValue(member(*record, "enemyFirstAttackFrame"));
            // An attack at 9000 makes wasRush true and one at 11500 makes it false. A missing or
            // negative frame, or the largest int, leaves it empty.
            if (attack && *attack >= 0 && *attack <= 2147483646) summary.wasRush = *attack < 11500;
            // Unlike the set in recentEnemyStrategies(), this list keeps repeats and their order.
            const nlohmann::json *enemy = member(*record, "enemyStrategy");
            if (enemy && enemy->is_array())
                for (const auto &element : *enemy)
                    if (element.is_array() && element.size() >= 2 && element.back().is_string() &&
                        element.back().get<std::string>() != "Unknown")
                        summary.enemyStrategies.push_back(element.back().get<std::string>());
            summaries.push_back(std::move(summary));
        }
        return summaries;
    }

    nlohmann::json openingSummary(const std::vector<nlohmann::json> &records)
    {
        nlohmann::json summary = nlohmann::json::object();
        for (const auto &record : records)
        {
            const auto won = wonFlag(record);
            const std::string opening = initialStrategyName("myStrategy", record);
            if (!won || opening.empty()) continue;
            // The pair has to exist before the increment, because get<int>() on a null entry would
            // throw. Two wins and a loss with "A" end as {"A":[2,1]}.
            if (!summary.contains(opening)) summary[opening] = nlohmann::json::array({0, 0});
            summary[opening][*won ? 0 : 1] = summary[opening][*won ? 0 : 1].get<int>() + 1;
        }
        return summary;
    }
}
