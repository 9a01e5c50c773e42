/*
 * Sets the cloaked flag of permanently cloaked types and works out which hidden units are
 * detected, first gathering the detectors, then testing each hidden unit against those of other
 * owners.
 */
#include "World.h"

#include <BWAPI/Player.h>

namespace host::dynamics
{
    using namespace BWAPI;

    // A cloaked or burrowed unit is detected while an enemy's completed detector has it within sight.
    void updateDetection(World &world)
    {
        HostGame &game = world.game;
        std::vector<const HostUnit *> detectors;
        for (const HostUnit &d : game.units())
            if (d.alive && d.completed && d.type.isDetector() && d.owner != game.neutralPlayer() && !d.isLoaded()) detectors.push_back(&d);
        for (const HostUnit &cu : game.units())
        {
            // Dark Templar and Observers are always cloaked.
            if (cu.alive && cu.type.hasPermanentCloak() && !cu.cloaked) game.unit(cu.id).cloaked = true;
            if (!cu.alive || !(cu.cloaked || cu.burrowed))
            {
                // Clears a flag left from when the unit was still hidden.
                if (cu.alive && cu.detected) game.unit(cu.id).detected = false;
                continue;
            }
            bool detected = false;
            for (const HostUnit *d : detectors)
            {
                if (d->owner == cu.owner) continue;
                // The range comes from the detector owner's view of itself, so it follows that
                // player's upgrades, not those of the hidden unit's owner.
                const int range = game.playerView(d->owner, d->owner)->sightRange(d->type);
                if (d->position.getApproxDistance(cu.position) <= range)
                {
                    detected = true;
                    break;
                }
            }
            game.unit(cu.id).detected = detected;
        }
    }
}
