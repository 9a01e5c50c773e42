#include "host/Match.h"

#include "host/HostGame.h"

namespace host
{
    MatchResult playMatch(HostGame &game, ModuleLibrary *module, std::vector<std::unique_ptr<BWAPI::AIModule>> &opponents, int frameLimit,
                          ModuleLibrary *opponentModule, const std::function<void(const HostGame &)> &watch)
    {
        game.refresh();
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
        }
        if (!game.isOver()) game.endGame(-1);
        MatchResult result;
        result.frames = game.frame();
        for (int p = 0; p < game.playerCount(); ++p)
            if (game.player(p).victorious) result.winner = p;
        if (opponentModule) opponentModule->endGame(game.player(1).victorious);
        if (module) module->endGame(game.player(0).victorious);
        for (std::size_t i = 0; i < opponents.size(); ++i)
            if (opponents[i]) opponents[i]->onEnd(game.player(int(i) + 1).victorious);
        return result;
    }
}
