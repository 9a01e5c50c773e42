/*
 * Chooses an opening by narrowing a candidate list with the results of past games against this
 * opponent, then taking the first rule that yields a name. Filters drop openings that recently
 * failed, but never empty the list. After them come the winner of the newest game, the best proven
 * overall record, an opening untried in the chosen context, an unbeaten one, and finally a score
 * that balances win rate against lack of trials. Separately, strategy definitions can name an
 * opening for a given opponent, subject to their legality rules. The history and the current map
 * come from Opponent, so its initialize must run first.
 */
#include "strategy/OpeningSelection.h"

#include "placement/BuildingPlacement.h"
#include "shell/Config.h"
#include "strategy/Opponent.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace OpeningSelection
{
    // Tests only that the layout has valid tiles, not that any of the buildings stands.
    std::function<bool()> naturalWallIsComplete = [] {
        const WallLayout &wall = BuildingPlacement::getWall();
        return wall.pylon.isValid() && wall.forge.isValid() && wall.gateway.isValid();
    };

    namespace
    {
        // With no games the rate is 0, which looks like a run of losses, so callers check games()
        // before they trust the rate.
        struct Record
        {
            int wins = 0;
            int losses = 0;
            int games() const { return wins + losses; }
            double rate() const { return games() == 0 ? 0.0 : double(wins) / double(games()); }
            void add(bool won) { ++(won ? wins : losses); }
        };

        // Keeps weighted sums for the score beside plain counts for the unbeaten test, since a
        // weight alone cannot tell how many games it came from.
        struct ContextEntry
        {
            double weight = 0.0;
            double winWeight = 0.0;
            int wins = 0;
            int losses = 0;
        };

        // Totals per opening within one group of games. A win of weight 2 and a loss of weight 1
        // give weight 3, winWeight 2, one win and one loss.
        struct Context
        {
            std::map<std::string, ContextEntry> entries;
            double totalWeight = 0.0;
            void add(const Opponent::PastGameSummary &game, double w)
            {
                ContextEntry &entry = entries[game.myStrategy];
                entry.weight += w;
                totalWeight += w;
                if (game.won)
                {
                    entry.winWeight += w;
                    ++entry.wins;
                }
                else
                    ++entry.losses;
            }
        };

        using Summaries = std::vector<Opponent::PastGameSummary>;
        using Names = std::vector<std::string>;

        // False when either side is empty, so a game with no recorded enemy strategies never
        // matches.
        bool showsAny(const std::vector<std::string> &strategies, const std::set<std::string> &recent)
        {
            for (const auto &s : strategies)
                if (recent.count(s)) return true;
            return false;
        }

        // Keeps the candidates `keep` accepts; when none would stay, the list stays as it was.
        template <typename Keep> Names filterOrKeep(const Names &candidates, Keep keep)
        {
            Names kept;
            for (const auto &c : candidates)
                if (keep(c)) kept.push_back(c);
            return kept.empty() ? candidates : kept;
        }

        std::string currentMapHash()
        {
            // Reads the hash that Opponent::initialize stored in the record of the current game,
            // and gives an empty string if it is missing or not a string.
            const auto hash = Opponent::gameRecord.find("mapHash");
            return hash != Opponent::gameRecord.end() && hash->is_string() ? hash->get<std::string>() : "";
        }

        // Rush games, normal games or all: whichever the newest games point to.
        const Context &chosenContext(const Summaries &games, double decay, Context contexts[3])
        {
            // Fills all three contexts: 0 for all games, 1 for rushes, 2 for the rest. The result
            // refers into the caller's array, which must outlive it. Games with no known wasRush
            // are left out entirely.
            int n = 0, rushes = 0;
            for (const auto &game : games)
            {
                if (!game.wasRush) continue;
                const double w = std::exp(-decay) * (game.sameMap ? 2.0 : 1.0);
                contexts[0].add(game, w);
                contexts[*game.wasRush ? 1 : 2].add(game, w);
                // The list runs newest first, so only the six newest games with a known wasRush
                // decide which context is used.
                if (n < 6)
                {
                    ++n;
                    if (*game.wasRush) ++rushes;
                }
            }
            // Of six games, four rushes pick the rush context (8 > 6) and one picks the normal one
            // (3 < 6), while two or three settle nothing and use all games. A context with a total
            // weight below 1.5 is too thin and also falls back to all.
            if (n >= 3 && 2 * rushes > n && contexts[1].totalWeight >= 1.5) return contexts[1];
            if (n >= 3 && 3 * rushes < n && contexts[2].totalWeight >= 1.5) return contexts[2];
            return contexts[0];
        }
    }

    const std::vector<std::string> &candidateOpenings(const std::string &matchup)
    {
        static const std::map<std::string, Names> table = {
            {"PvP", {"EarlyGameDefense", "TwoGateDT", "ForgeExpandDT", "OneGateCoreNoZealot"}},
            {"PvZ", {"FFEDragoons", "SairSpeedlot", "EarlyGameDefense"}},
            {"PvU", {"ForgeFastExpand", "TwoGateZealots"}},
        };
        // The function returns a reference, so the empty answer needs static storage just like the
        // table.
        static const Names none;
        const auto found = table.find(matchup);
        return found == table.end() ? none : found->second;
    }

    std::string selectOpening(const std::string &matchup) { return chooseOpening(candidateOpenings(matchup), 0.05); }

    std::string chooseOpening(const std::vector<std::string> &candidates, double decay)
    {
        if (candidates.empty()) return "";
        const Summaries games = Opponent::pastGameSummaries();
        const std::set<std::string> recent = Opponent::recentEnemyStrategies();

        std::map<std::string, Record> versusRecent, overall;
        // Pools the results of each opening over games in which the enemy showed at least one of
        // its recent strategies.
        for (const auto &game : games)
            if (showsAny(game.enemyStrategies, recent)) versusRecent[game.myStrategy].add(game.won);

        std::set<std::string> seenWinning;
        std::map<std::string, int> lossStreak;
        std::map<std::string, std::vector<std::string>> lastLossEnemies;
        // Counts each opening's losses since its latest win. Newest first, loss, loss, win, loss
        // gives a streak of 2, because the win stops the count. The enemy strategies kept are
        // those of the newest loss.
        for (const auto &game : games)
        {
            if (!seenWinning.count(game.myStrategy))
            {
                if (game.won)
                    seenWinning.insert(game.myStrategy);
                else if (++lossStreak[game.myStrategy] == 1)
                    lastLossEnemies[game.myStrategy] = game.enemyStrategies;
            }
            overall[game.myStrategy].add(game.won);
        }
        const std::optional<std::string> lastWinner =
            !games.empty() && games.front().won ? std::optional(games.front().myStrategy) : std::nullopt;

        // No open loss passes and two or more fail. A single loss passes unless the enemy
        // strategies of that game are still recent. In that case the opening needs at least two
        // games against recent strategies with half of them won.
        Names list = filterOrKeep(candidates, [&](const std::string &c) {
            const int streak = lossStreak.count(c) ? lossStreak[c] : 0;
            if (streak == 0) return true;
            if (streak >= 2) return false;
            if (!showsAny(lastLossEnemies[c], recent)) return true;
            const Record &vr = versusRecent[c];
            return vr.games() > 1 && vr.rate() >= 0.5;
        });

        // One win in three games (0.33) is dropped, two in five (0.4) stay, and fewer than two
        // games are too few to judge.
        list = filterOrKeep(list, [&](const std::string &c) {
            const Record &vr = versusRecent[c];
            return vr.games() < 2 || vr.rate() >= 0.4;
        });

        // Judges each recent enemy strategy by itself. Three wins against one and two losses
        // against another pool to 0.6 and pass the filter above, but the winless pair removes the
        // opening here.
        if (Config::settings.opponentResponse)
        {
            std::map<std::pair<std::string, std::string>, Record> pairs;
            for (const auto &game : games)
                for (const auto &enemy : game.enemyStrategies) pairs[{game.myStrategy, enemy}].add(game.won);
            list = filterOrKeep(list, [&](const std::string &c) {
                for (const auto &name : recent)
                {
                    const auto pair = pairs.find({c, name});
                    if (pair != pairs.end() && pair->second.games() >= 2 && pair->second.wins == 0) return false;
                }
                return true;
            });
        }

        // The last winner is repeated only if it survived the filters.
        for (const auto &c : list)
            if (lastWinner && c == *lastWinner) return c;

        const std::string *proven = nullptr;
        // Starting at 0.5 with -1 wins lets a record of exactly one half qualify through the tie
        // branch. Between 3-1 and 6-2, both 0.75, the 6-2 record wins. A full tie keeps the
        // earlier candidate.
        double bestRate = 0.5;
        int bestWins = -1;
        for (const auto &c : list)
        {
            const Record &r = overall[c];
            if (r.games() < 2 || r.rate() < 0.5) continue;
            if (r.rate() > bestRate || (r.rate() == bestRate && r.wins > bestWins))
            {
                proven = &c;
                bestRate = r.rate();
                bestWins = r.wins;
            }
        }
        if (proven) return *proven;

        Context contexts[3];
        const Context &context = chosenContext(games, decay, contexts);

        // Besides trying what the context has not seen, this ensures that every candidate left has
        // an entry, so the at() calls below cannot throw.
        for (const auto &c : list)
            if (!context.entries.count(c)) return c;
        for (const auto &c : list)
        {
            const ContextEntry &e = context.entries.at(c);
            // This can still apply after the overall test failed: two wins in rush games and three
            // losses in others make 0.4 overall, yet the opening is unbeaten in the rush context.
            if (e.losses == 0 && e.wins >= 2) return c;
        }

        // The floor of 2 keeps the logarithm positive, so the bonus for rarely played openings
        // never vanishes.
        const double confidence = 0.5 * std::log(std::max(2.0, context.totalWeight));
        const std::string *best = nullptr;
        double bestScore = 0.0;
        for (const auto &c : list)
        {
            const ContextEntry &e = context.entries.at(c);
            const double m = std::max(0.5, e.weight);
            // Weighted win rate plus a bonus that shrinks with weight. With a total weight of 8,
            // confidence is about 1.04. Weight 4 with winWeight 1 scores 0.25 + 0.51 = 0.76, while
            // weight 1 without a win scores 1.02 and is tried first.
            const double score = e.winWeight / m + std::sqrt(confidence / m);
            if (!best || score > bestScore)
            {
                best = &c;
                bestScore = score;
            }
        }
        // The list cannot be empty here, since candidates was not and filterOrKeep never returns
        // an empty list for a filled one, so best is set.
        return *best;
    }

    // Elements that are not strings are skipped, because get<std::string>() throws on them.
    bool arrayContains(const nlohmann::json &value, const std::string &text)
    {
        if (!value.is_array()) return false;
        for (const auto &element : value)
            if (element.is_string() && element.get<std::string>() == text) return true;
        return false;
    }

    // The fallback also covers a definition that is not an object and a label that is not a
    // string.
    std::string recordLabel(const nlohmann::json &definition, const std::string &fallback)
    {
        const auto label = definition.is_object() ? definition.find("record_label") : definition.end();
        return definition.is_object() && label != definition.end() && label->is_string() ? label->get<std::string>()
                                                                                         : fallback;
    }

    // Rules only forbid: a rule that is missing or has the wrong type restricts nothing. One
    // failed rule is enough to make the definition illegal.
    bool isLegal(const nlohmann::json &definition)
    {
        if (!definition.is_object()) return true;
        const auto legality = definition.find("legality");
        if (legality == definition.end() || !legality->is_object()) return true;

        const auto wall = legality->find("requires_wall");
        if (wall != legality->end() && wall->is_boolean() && wall->get<bool>() && !naturalWallIsComplete()) return false;

        const auto maps = legality->find("maps_blacklist");
        if (maps != legality->end() && arrayContains(*maps, currentMapHash())) return false;

        const auto versus = legality->find("blacklist_vs");
        if (versus != legality->end() && versus->is_array() && !versus->empty())
        {
            const std::set<std::string> recent = Opponent::recentEnemyStrategies();
            for (const auto &name : *versus)
                if (name.is_string() && recent.count(name.get<std::string>())) return false;
        }
        return true;
    }

    // The first definition in order that passes every test wins. One without a string
    // legacy_opening is skipped even if it has a record_label, and an illegal one lets a later
    // definition take its place.
    std::string tier0Opening(const std::string &matchup)
    {
        if (!Config::settings.newOpeningSelection) return "";
        const std::string &opponent = Opponent::getName();
        if (!Config::strategies.is_array()) return "";
        for (const auto &definition : Config::strategies)
        {
            if (!definition.is_object()) continue;
            const auto m = definition.find("matchup");
            const auto legacy = definition.find("legacy_opening");
            const auto versus = definition.find("tier0_vs");
            if (m == definition.end() || !m->is_string() || m->get<std::string>() != matchup) continue;
            if (legacy == definition.end() || !legacy->is_string()) continue;
            if (!isLegal(definition)) continue;
            if (versus == definition.end() || !arrayContains(*versus, opponent)) continue;
            return recordLabel(definition, legacy->get<std::string>());
        }
        return "";
    }
}
