/*
 * Plays one match to its end or to a frame limit and tallies a score for each player. playMatch
 * takes a baseline of existing units, starts the modules, then repeats a fixed cycle: watcher,
 * module frame callbacks, one game advance, one look for new completions. Completions are
 * collected during play, while losses, kills and gathered resources are read from the final state.
 * Results are gathered before the modules hear how the game ended.
 */
#include "host/Match.h"

#include "host/HostGame.h"

#include <set>
#include <utility>

namespace host
{
    namespace
    {
        // Counts completions as they happen: each unit once per type it completes as.
        class CompletionCounter
        {
        public:
            // Unit ids double as indexes into units(), so the size at construction separates the
            // starting units, which are never counted, from those made later.
            explicit CompletionCounter(const HostGame &game) : firstNewUnit_(game.units().size()), counts_(std::size_t(game.playerCount())) {}

            void observe(const HostGame &game)
            {
                for (std::size_t id = firstNewUnit_; id < game.units().size(); ++id)
                {
                    const HostUnit &u = game.units()[id];
                    if (!u.alive || !u.completed || u.owner < 0 || u.owner >= game.playerCount() || !counts(u.type)) continue;
                    // observe sees the same unit again after each frame, and insert reports false
                    // for a pair already stored. A unit that later completes as another type forms
                    // a new pair and counts once more.
                    if (!counted_.insert({u.id, u.type.getID()}).second) continue;
                    PlayerScore &score = counts_[std::size_t(u.owner)];
                    ++(u.type.isBuilding() ? score.completedBuildings : score.completedUnits);
                }
            }

            std::vector<PlayerScore> scores(const HostGame &game) const
            {
                std::vector<PlayerScore> result = counts_;
                for (int p = 0; p < game.playerCount(); ++p)
                {
                    result[std::size_t(p)].gatheredMinerals = game.player(p).gatheredMinerals;
                    result[std::size_t(p)].gatheredGas = game.player(p).gatheredGas;
                }
                for (const HostUnit &u : game.units())
                {
                    // Dead units are still found in units() with alive cleared, which is what
                    // makes a single pass at the end enough.
                    if (u.alive || u.owner < 0 || u.owner >= game.playerCount()) continue;
                    ++result[std::size_t(u.owner)].lost;
                    const int killer = u.lastAttackingPlayer;
                    // A unit last attacked by its own side, or by nobody, is a loss without a
                    // kill.
                    if (killer >= 0 && killer < game.playerCount() && killer != u.owner) ++result[std::size_t(killer)].killed;
                }
                return result;
            }

        private:
            static bool counts(BWAPI::UnitType type)
            {
                using namespace BWAPI::UnitTypes;
                return type != Zerg_Larva && type != Zerg_Egg && type != Zerg_Lurker_Egg && type != Zerg_Cocoon;
            }

            std::size_t firstNewUnit_;
            std::vector<PlayerScore> counts_;
            std::set<std::pair<int, int>> counted_;
        };
    }

    std::string scoreLine(const std::string &playerName, const PlayerScore &s)
    {
        return "score " + playerName + ": gathered " + std::to_string(s.gatheredMinerals) + " minerals " + std::to_string(s.gatheredGas) +
               " gas, completed " + std::to_string(s.completedUnits) + " units " + std::to_string(s.completedBuildings) +
               " buildings, lost " + std::to_string(s.lost) + ", killed " + std::to_string(s.killed);
    }

    MatchResult playMatch(HostGame &game, ModuleLibrary *module, std::vector<std::unique_ptr<BWAPI::AIModule>> &opponents, int frameLimit,
                          ModuleLibrary *opponentModule, const std::function<void(const HostGame &)> &watch)
    {
        game.refresh();
        // Taken before the modules' start callbacks, so that anything they create counts as new.
        CompletionCounter completions(game);
        if (module) module->startGame(game, 0);
        if (opponentModule) opponentModule->startGame(game, 1);
        for (auto &o : opponents)
            if (o) o->onStart();
        while (!game.isOver() && game.frame() < frameLimit)
        {
            if (watch) watch(game);
            if (module) module->runFrame();
            if (opponentModule) opponentModule->runFrame();
            for (auto &o : opponents)
                if (o) o->onFrame();
            game.advanceFrame();
            completions.observe(game);
        }
        // Reaching the frame limit leaves the game open. It is closed with -1 in place of a player
        // index before the victorious flags are read.
        if (!game.isOver()) game.endGame(-1);
        MatchResult result;
        result.frames = game.frame();
        for (int p = 0; p < game.playerCount(); ++p)
            if (game.player(p).victorious) result.winner = p;
        result.scores = completions.scores(game);
        // The libraries end in the reverse of their starting order, because each endGame puts back
        // the BWAPI::BroodwarPtr that its startGame found.
        if (opponentModule) opponentModule->endGame(game.player(1).victorious);
        if (module) module->endGame(game.player(0).victorious);
        // Slot i plays as player i + 1, and a null entry still holds its place: slot 2 is player 3
        // even if slot 1 is empty.
        for (std::size_t i = 0; i < opponents.size(); ++i)
            if (opponents[i]) opponents[i]->onEnd(game.player(int(i) + 1).victorious);
        return result;
    }
}
