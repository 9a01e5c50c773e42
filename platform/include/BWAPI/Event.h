/*
 * Carries one game event as a plain value: a type plus a position, text, unit, player and winner
 * flag, of which a given type uses only some. Events are built from a default one by chained
 * setters, and the static functions do this for the common types. The reader must look at getType
 * first, because unused fields just hold their defaults.
 */
#pragma once

#include "EventType.h"
#include "Forward.h"
#include "Position.h"

#include <string>

namespace BWAPI
{
    // One entry of the frame's event list.
    class Event
    {
    public:
        Event() = default;

        EventType::Enum getType() const { return type; }
        Position getPosition() const { return position; }
        // The reference is good only while this Event lives and its text isn't set again.
        const std::string &getText() const { return text; }
        Unit getUnit() const { return unit; }
        Player getPlayer() const { return player; }
        bool isWinner() const { return winner; }

        // Each setter returns the event itself, which is what lets calls be chained.
        Event &setType(EventType::Enum t) { type = t; return *this; }
        Event &setPosition(Position p) { position = p; return *this; }
        Event &setText(std::string t) { text = std::move(t); return *this; }
        Event &setUnit(Unit u) { unit = u; return *this; }
        Event &setPlayer(Player p) { player = p; return *this; }
        Event &setWinner(bool w) { winner = w; return *this; }

        // The EventType:: prefix is needed: inside the class the bare name PlayerLeft means this
        // function.
        static Event PlayerLeft(Player player) { return Event().setType(EventType::PlayerLeft).setPlayer(player); }
        static Event UnitDiscover(Unit unit) { return Event().setType(EventType::UnitDiscover).setUnit(unit); }
        static Event UnitEvade(Unit unit) { return Event().setType(EventType::UnitEvade).setUnit(unit); }
        static Event UnitShow(Unit unit) { return Event().setType(EventType::UnitShow).setUnit(unit); }
        static Event UnitHide(Unit unit) { return Event().setType(EventType::UnitHide).setUnit(unit); }
        static Event UnitCreate(Unit unit) { return Event().setType(EventType::UnitCreate).setUnit(unit); }
        static Event UnitDestroy(Unit unit) { return Event().setType(EventType::UnitDestroy).setUnit(unit); }
        static Event UnitMorph(Unit unit) { return Event().setType(EventType::UnitMorph).setUnit(unit); }
        static Event UnitRenegade(Unit unit) { return Event().setType(EventType::UnitRenegade).setUnit(unit); }
        static Event UnitComplete(Unit unit) { return Event().setType(EventType::UnitComplete).setUnit(unit); }
        static Event NukeDetect(Position target) { return Event().setType(EventType::NukeDetect).setPosition(target); }
        // isWinner has meaning for this type alone among these functions; the others leave it
        // false.
        static Event MatchEnd(bool isWinner) { return Event().setType(EventType::MatchEnd).setWinner(isWinner); }

    private:
        EventType::Enum type = EventType::None;
        Position position = Positions::None;
        std::string text;
        // The pointers are borrowed: copying an Event copies them, and destroying it leaves their
        // targets alone.
        Unit unit = nullptr;
        Player player = nullptr;
        bool winner = false;
    };
}
