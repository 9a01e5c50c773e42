#pragma once

// A whole module game for one play: the engine's own plays are taken out, so that the play under
// test and the director's unit assignment run alone with the rest of the module.
#include "EconomyGame.h"

#include "combat/General.h"
#include "plays/Director.h"
#include "plays/PlayItem.h"
#include "units/MyUnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <memory>

class PlayGame : public EconomyGame
{
public:
    // The opponent is silent unless `scripted`: its start units stand and do nothing.
    PlayGame(host::MapData map, const std::string &opponent, BWAPI::Race race, bool scripted = false, std::uint32_t seed = 1)
        : EconomyGame(std::move(map), opponent, race, seed)
    {
        if (!scripted) this->opponent.reset();
        Director::setStrategyEngine(nullptr);
        for (const auto &play : Director::plays)
            if (const auto squad = play->getSquad()) General::removeSquad(squad);
        Director::plays.clear();
        Director::unitToPlay.clear();
    }

    void addPlay(const std::shared_ptr<PlayItem> &play) { Director::plays.push_back(play); }

    // Our unit made at the position, registered by one frame of the module.
    std::shared_ptr<MyUnitImpl> spawn(BWAPI::UnitType type, BWAPI::Position at)
    {
        host::HostUnit &unit = game.createUnit(0, type, at);
        run(1);
        const auto found = Units::unitIdToMyUnit.find(unit.id);
        return found == Units::unitIdToMyUnit.end() ? nullptr : found->second;
    }

    // Hands a unit to the play as the director does.
    static void give(const std::shared_ptr<PlayItem> &play, const std::shared_ptr<MyUnitImpl> &unit)
    {
        if (const auto held = Director::unitToPlay.find(unit); held != Director::unitToPlay.end() && held->second != play)
            held->second->removeUnit(unit);
        Director::unitToPlay[unit] = play;
        play->addUnit(unit);
    }
};
