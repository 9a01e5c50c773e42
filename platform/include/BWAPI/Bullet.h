/*
 * Declares the read-only view of a bullet that a host implements and a module reads through the
 * Bullet pointer; there are no setters.
 */
#pragma once

#include "BulletType.h"
#include "Forward.h"
#include "Position.h"

namespace BWAPI
{
    // One bullet or spell effect in flight, as the viewing player sees it.
    class BulletInterface
    {
    public:
        virtual ~BulletInterface() = default;

        virtual int getID() const = 0;
        virtual bool exists() const = 0;
        virtual Player getPlayer() const = 0;
        virtual BulletType getType() const = 0;
        virtual Unit getSource() const = 0;
        virtual Position getPosition() const = 0;
        virtual double getAngle() const = 0;
        virtual double getVelocityX() const = 0;
        virtual double getVelocityY() const = 0;
        virtual Unit getTarget() const = 0;
        virtual Position getTargetPosition() const = 0;
        virtual int getRemoveTimer() const = 0;
        // A class that overrides just one of these two overloads hides the other for calls made
        // through that class's own type.
        virtual bool isVisible() const = 0;
        virtual bool isVisible(Player player) const = 0;
    };
}
