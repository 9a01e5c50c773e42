/*
 * Defines the callbacks through which a host drives a module: the host holds an AIModule pointer
 * and virtual dispatch reaches the overrides. A module overrides just the events it needs, as no
 * callback is pure.
 */
#pragma once

#include "Forward.h"
#include "Position.h"

#include <string>

namespace BWAPI
{
    // The module's face to the host. Every callback does nothing unless a module overrides it.
    class AIModule
    {
    public:
        AIModule() = default;
        // Virtual, so that deleting a module through an AIModule pointer also runs the derived
        // destructor.
        virtual ~AIModule() = default;

        virtual void onStart() {}
        virtual void onEnd(bool isWinner) { (void)isWinner; }
        virtual void onFrame() {}
        // An override must take the string by value too; a const reference would declare a new
        // function that the host's call doesn't reach.
        virtual void onSendText(std::string text) { (void)text; }
        virtual void onReceiveText(Player player, std::string text) { (void)player; (void)text; }
        virtual void onPlayerLeft(Player player) { (void)player; }
        virtual void onNukeDetect(Position target) { (void)target; }
        virtual void onUnitDiscover(Unit unit) { (void)unit; }
        virtual void onUnitEvade(Unit unit) { (void)unit; }
        virtual void onUnitShow(Unit unit) { (void)unit; }
        virtual void onUnitHide(Unit unit) { (void)unit; }
        virtual void onUnitCreate(Unit unit) { (void)unit; }
        virtual void onUnitDestroy(Unit unit) { (void)unit; }
        virtual void onUnitMorph(Unit unit) { (void)unit; }
        virtual void onUnitRenegade(Unit unit) { (void)unit; }
        virtual void onSaveGame(std::string gameName) { (void)gameName; }
        virtual void onUnitComplete(Unit unit) { (void)unit; }
    };
}
