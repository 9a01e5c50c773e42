// Out-of-sight tracking of enemy units: burrowing seen starting, units falling back from our
// attack, leaving their last position, and buildings completing unseen.
#include "units/UnitImpl.h"

#include "combat/General.h"
#include "map/NavGrid.h"
#include "map/PathFinding.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "map/Map.h"
#include "map/Walkability.h"
#include "units/MyUnitImpl.h"
#include "units/Players.h"
#include "units/UnitUtil.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <algorithm>

namespace
{
    using namespace BWAPI;

    bool tileVisible(int x, int y) { return BroodwarPtr->isVisible(x, y); }

    Position enemyCurrentMainCentre()
    {
        const Player enemy = BroodwarPtr->enemy();
        if (!enemy) return Positions::Invalid;
        const Base *main = Map::getPlayerBases(enemy).currentMain;
        return main ? main->centre : Positions::Invalid;
    }

    // A tank still standing there would have fired on one of these.
    bool ownUnitNearSiegedTank(Position tankPosition)
    {
        for (const auto &unit : Units::myUnits)
        {
            const Unit game = unit->gameUnit;
            if (!game || !game->exists()) continue;
            if (!unit->type.isBuilding() && !unit->completed) continue;
            if (game->isLoaded() || unit->type.isFlyer() || game->isLifted() || game->getStasisTimer() != 0) continue;
            if (Geo::edgeToEdgeDistance(unit->type, unit->position.x, unit->position.y, UnitTypes::Terran_Siege_Tank_Siege_Mode,
                                        tankPosition.x, tankPosition.y) <= 320)
                return true;
        }
        return false;
    }
}

void UnitImpl::updateNotVisible()
{
    const bool visible = tileVisible(tileX, tileY);

    // A Spider Mine only leaves its spot to strike, and then it is seen or dies: gone from its
    // visible tile, it has dug in there, out of our sight until detection reaches it.
    const bool mineDugIn = type == UnitTypes::Terran_Vulture_Spider_Mine && presentAtPosition && !burrowed && visible;
    if ((burrowingSeenFrame == currentFrame - 1 && !burrowed && visible) || mineDugIn)
    {
        // It was seen starting to burrow and is gone from a visible tile: it burrowed.
        const bool wasInGrids = inGrids();
        if (wasInGrids) leaveGrids();
        burrowed = true;
        if (mineDugIn) undetected = true;
        if (wasInGrids) enterGrids();
    }

    const bool moved = updateLastPosition();

    std::fill(predictedPositions.begin(), predictedPositions.end(), estimatedPosition);
    predictedThisFrame = true;

    if (!presentAtPosition) return;

    bool left = moved;
    if (!left && visible && positionTileVisible && lastSeenFrame < currentFrame - 1)
    {
        // Its position has been in sight for two updates without it. A burrowed unit stays until
        // our detection covers it.
        if (burrowed && predictedHitPoints >= 1 && Players::get(BroodwarPtr->self()).detection(position.x, position.y) == 0)
            return;
        left = true;
    }
    else if (!left && type == UnitTypes::Terran_Siege_Tank_Siege_Mode && lastSeenFrame < currentFrame - 240)
        left = ownUnitNearSiegedTank(position);

    if (left)
    {
        if (inGrids()) leaveGrids();
        presentAtPosition = false;
    }
    else if (!completed && estimatedCompletionFrame != -1 && estimatedCompletionFrame <= currentFrame)
    {
        completed = true;
        estimatedCompletionFrame = -1;
        if (inGrids()) Players::get(owner).addUnit(type, burrowed, disabled, position.x, position.y);
    }

    positionTileVisible = visible;
}

bool UnitImpl::updateLastPosition()
{
    estimatedPosition = position;
    estimatedPositionValid = presentAtPosition;

    // Asked only of the units it can concern: most out of sight never fell back from our attack.
    auto attackReference = [] {
        std::optional<General::AttackReference> reference = General::attackReference();
        if (reference && !reference->vanguard) reference.reset();
        return reference;
    };

    if (lastSeenFrame == currentFrame - 1)
    {
        if (flying || burrowed || type.isBuilding() || type == UnitTypes::Terran_Siege_Tank_Siege_Mode ||
            !UnitUtil::isCombatUnit(type))
            return false;
        const std::optional<General::AttackReference> reference = attackReference();
        if (!reference) return false;
        const int distance = position.getApproxDistance(reference->vanguard->position);
        if (distance > 640) return false;
        lostVanguardDistance = distance;
        return true;
    }

    if (lostVanguardDistance == 0) return false;
    const std::optional<General::AttackReference> reference = attackReference();
    if (!reference) return false;

    const UnitImpl &vanguard = *reference->vanguard;
    const Position target = reference->target;
    NavGrid *grid = nullptr;
    if (target.isValid() && !tileVisible(target.x / 32, target.y / 32)) grid = PathFinding::getNavGrid(false, target.x, target.y);
    if (!grid)
    {
        const Position main = enemyCurrentMainCentre();
        if (!main.isValid() || tileVisible(main.x / 32, main.y / 32)) return false;
        grid = PathFinding::getNavGrid(false, main.x, main.y);
        if (!grid) return false;
    }

    // The first tile along the way toward the target that we cannot see.
    const int width = BroodwarPtr->mapWidth();
    if (!TilePosition(vanguard.tileX, vanguard.tileY).isValid()) return false;
    const NavGrid::GridNode *node = &grid->nodes[std::size_t(vanguard.tileX + width * vanguard.tileY)];
    while (node->next && tileVisible(node->x, node->y)) node = node->next;
    if (!node->next) return false;

    estimatedPosition = Position(node->x * 32 + 16, node->y * 32 + 16);
    estimatedPositionValid = true;

    const int dx = (node->x - vanguard.tileX) * 32;
    const int dy = (node->y - vanguard.tileY) * 32;
    if (int(Geo::approxDistance(dx, dy)) < lostVanguardDistance)
    {
        const Position stretched = Geo::scaleToLength(lostVanguardDistance, dx, dy);
        if (stretched != Positions::Invalid)
        {
            const int w = width * 32;
            const int h = BroodwarPtr->mapHeight() * 32;
            const Position pushed(std::clamp(vanguard.position.x + stretched.x, 0, w - 1),
                                  std::clamp(vanguard.position.y + stretched.y, 0, h - 1));
            if (Walkability::isWalkable(pushed.x / 32, pushed.y / 32)) estimatedPosition = pushed;
        }
    }
    return true;
}
