// Own-unit movement: move requests become routes along choke paths and navigation grids, and
// routes become Move commands, re-sent only when the waypoint changes or the last one is old.

#include "units/MyUnitImpl.h"
#include "units/MyWorkerImpl.h"

#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/Walkability.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>
#include <BWEM/Map.h>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace BWAPI;

namespace
{
    // Within this grid cost of its target a unit leaves the grid for the chokes or the target itself.
    constexpr int gridArrivalCost = 90;
    constexpr int gridStepsAhead = 5;
    constexpr int chokeReachedDistance = 100;

    int latency() { return BroodwarPtr->getLatencyFrames(); }
    int remainingLatency() { return BroodwarPtr->getRemainingLatencyFrames(); }
    Position tileCentre(int x, int y) { return Position(x * 32 + 16, y * 32 + 16); }
    WalkPosition walkOf(Position p) { return WalkPosition(p.x / 8, p.y / 8); }

    bool isMineralField(Unit unit)
    {
        if (!unit) return false;
        const UnitType t = unit->getType();
        return t == UnitTypes::Resource_Mineral_Field || t == UnitTypes::Resource_Mineral_Field_Type_2 ||
               t == UnitTypes::Resource_Mineral_Field_Type_3;
    }

    NavGrid::GridNode *stepsAhead(NavGrid::GridNode *node, int steps)
    {
        for (int i = 0; i < steps && node->next; ++i) node = node->next;
        return node;
    }

    bool touches(const BWEM::ChokePoint *cp, const BWEM::Area *area)
    {
        return cp->GetAreas().first == area || cp->GetAreas().second == area;
    }

    bool isAnalysedRamp(const Choke *choke) { return choke && choke->analysed && choke->ramp; }
}

// A command accepted earlier in the frame wins over movement, and the unserved request is then
// dropped by the next update(). Loaded units lose their route.
void MyUnitImpl::issueMoveOrders()
{
    if (commandThisFrame || !gameUnit) return;
    if (gameUnit->isLoaded())
    {
        resetMoveData();
        return;
    }
    // Only a new target starts a new route, so the same moveTo() may be repeated each frame
    // without replanning.
    if (pendingMove && Position(pendingMove->x, pendingMove->y) != moveTarget)
    {
        const MoveCommand request = *pendingMove;
        startMove(request);
        return;
    }
    if (!moveTarget.isValid() || unstick() || stuckCheck()) return;
    // The release ends in exactly this frame. The last command may then be a Stop or a sidestep,
    // which continueMove() would take for a foreign order and drop the route, so the waypoint is
    // sent again first.
    if (unstickUntil == currentFrame)
        move(waypoint);
    else
        continueMove();
}

// The old route goes first, so nothing of it is mixed with the new one. Direct requests, flyers
// and lifted buildings keep an empty choke path and no grid, and updateWaypoint() then sends them
// straight to the target.
void MyUnitImpl::startMove(const MoveCommand &request)
{
    resetMoveData();
    moveTarget = Position(request.x, request.y);
    const bool ground = !type.isFlyer() && !gameUnit->isLifted();
    if (!request.direct && ground)
    {
        const BWEM::CPPath path = PathFinding::getChokePath(position.x, position.y, moveTarget.x, moveTarget.y, type);
        chokePath.assign(path.begin(), path.end());
        selectNavGrid();
    }
    updateWaypoint();
}

// Leaves navGrid and navNode either both set or both null. If the target has no grid of its own,
// the chokes are tried from the far end back, so the usable grid that leads furthest along the
// route wins.
void MyUnitImpl::selectNavGrid()
{
    navGrid = nullptr;
    navNode = nullptr;
    const bool mineralWalking = type.isWorker() && Map::mapSpecificOverride && Map::mapSpecificOverride->hasMineralWalkChokes();
    if (mineralWalking)
    {
        // A worker heads for the first mineral-blocked choke and passes it itself.
        for (const BWEM::ChokePoint *cp : chokePath)
            if (const Choke *choke = Map::chokeOf(cp); choke && choke->blocked)
            {
                navGrid = PathFinding::getNavGrid(false, choke->centre.x, choke->centre.y);
                break;
            }
    }
    else
    {
        navGrid = PathFinding::getNavGrid(false, moveTarget.x, moveTarget.y);
        if (!navGrid)
            for (auto it = chokePath.rbegin(); it != chokePath.rend(); ++it)
            {
                const Choke *choke = Map::chokeOf(*it);
                if (!choke) continue;
                NavGrid *grid = PathFinding::getNavGrid(false, choke->centre.x, choke->centre.y);
                if (!grid) continue;
                const NavGrid::GridNode *node = grid->nodeAt(position.x / 32, position.y / 32);
                // With a lower cost updateWaypoint() would leave the grid again at once.
                if (node && node->next && node->cost >= gridArrivalCost)
                {
                    navGrid = grid;
                    break;
                }
            }
    }
    if (navGrid && position.x >= 0 && position.y >= 0) navNode = navGrid->nodeAt(position.x / 32, position.y / 32);
    if (!navNode) navGrid = nullptr;
}

// Each round either returns or removes a choke, so the loop ends. Sources are asked in order: the
// grid, then the next choke, then the target itself once no choke is left.
void MyUnitImpl::updateWaypoint()
{
    const BWEM::Map &terrain = BWEM::Map::Instance();
    while (true)
    {
        if (navNode && navNode->cost <= gridArrivalCost)
        {
            navGrid = nullptr;
            navNode = nullptr;
            // The unit may stand on ground that belongs to no area, so the nearest one is taken; a
            // target without an area is approached directly.
            const BWEM::Area *ours = terrain.GetNearestArea(walkOf(position));
            const BWEM::Area *theirs = terrain.GetArea(walkOf(moveTarget));
            if (!theirs || ours == theirs)
            {
                chokePath.clear();
                waypoint = moveTarget;
                move(waypoint);
                return;
            }
            dropPassedChokes(ours);
        }
        if (navNode)
        {
            if (navNode->next)
            {
                const NavGrid::GridNode *ahead = stepsAhead(navNode, gridStepsAhead);
                waypoint = tileCentre(ahead->x, ahead->y);
                move(waypoint);
                return;
            }
            dropPassedChokes(terrain.GetNearestArea(walkOf(position)));
        }
        if (chokePath.empty())
        {
            waypoint = moveTarget;
            move(waypoint);
            return;
        }

        const BWEM::ChokePoint *front = chokePath.front();
        // A true result means the override has already dealt with the movement, possibly with a
        // new waypoint, so nothing more may be sent here.
        if (overrideMove(front)) return;
        const Choke *choke = Map::chokeOf(front);
        const WalkPosition middle = front->Pos(BWEM::ChokePoint::middle);
        waypoint = choke ? choke->centre : Position(middle.x * 8 + 4, middle.y * 8 + 4);
        // On an analysed ramp the unit is sent to the high ground tile, which also has to be
        // visible before chokeReached() lets the choke go.
        if (isAnalysedRamp(choke) && choke->highGroundTile.isValid())
            waypoint = tileCentre(choke->highGroundTile.x, choke->highGroundTile.y);
        else
        {
            // The point of the choke nearest to where the unit goes after it.
            Position reference = moveTarget;
            if (chokePath.size() > 1)
            {
                const WalkPosition m = chokePath[1]->Pos(BWEM::ChokePoint::middle);
                reference = Position(m.x * 8 + 4, m.y * 8 + 4);
            }
            unsigned int best = waypoint.getApproxDistance(reference);
            for (const WalkPosition &w : front->Geometry())
            {
                const Position p(w.x * 8 + 4, w.y * 8 + 4);
                if (const unsigned int d = p.getApproxDistance(reference); d < best)
                {
                    best = d;
                    waypoint = p;
                }
            }
        }
        if (!chokeReached())
        {
            move(waypoint);
            return;
        }
        chokePath.pop_front();
    }
}

// Judges by waypoint, so that must have been set for the front choke before.
bool MyUnitImpl::chokeReached() const
{
    if (chokePath.empty() || gameUnit->getDistance(waypoint) >= chokeReachedDistance) return false;
    const Choke *choke = Map::chokeOf(chokePath.front());
    return !isAnalysedRamp(choke) || BroodwarPtr->isVisible(choke->highGroundTile);
}

// Chokes that do not touch the unit's area go first; if none does, the path ends up empty. If the
// next two both touch it, as with A-B and B-C for a unit in B, the first one lies behind and goes
// too.
void MyUnitImpl::dropPassedChokes(const BWEM::Area *area)
{
    while (!chokePath.empty() && !touches(chokePath.front(), area)) chokePath.pop_front();
    if (chokePath.empty()) return;
    if (chokePath.size() >= 2 && touches(chokePath[1], area)) chokePath.pop_front();
    const Choke *choke = Map::chokeOf(chokePath.front());
    // A blocked choke is passed by mineral walking, never by coming near it.
    if (!choke || choke->blocked) return;
    if (gameUnit->getDistance(choke->centre) < chokeReachedDistance &&
        (!isAnalysedRamp(choke) || BroodwarPtr->isVisible(choke->highGroundTile)))
        chokePath.pop_front();
}

void MyUnitImpl::continueMove()
{
    // Asked before the command check, because a mineral walk in progress has a right click as its
    // last command and would otherwise be cut off.
    if (overrideMove(nullptr)) return;

    const UnitCommand last = gameUnit->getLastCommand();
    if (last.getType() == UnitCommandTypes::Right_Click_Unit && isMineralField(last.getTarget()))
    {
        move(waypoint);
        return;
    }
    if (last.getType() != UnitCommandTypes::Move || last.getTargetPosition().getApproxDistance(waypoint) > 3)
    {
        // The unit was given another order: the route is abandoned.
        resetMoveData();
        return;
    }

    if (navGrid)
    {
        navGrid->update();
        const TilePosition tile = getTilePosition();
        // navNode is valid only for the tile the unit stands on. Leaving the grid's reach drops
        // both and falls back to the chokes.
        if (!navNode || navNode->x != tile.x || navNode->y != tile.y)
        {
            navNode = navGrid->nodeAt(tile.x, tile.y);
            if (!navNode) navGrid = nullptr;
            updateWaypoint();
            return;
        }
        if (navNode->next)
        {
            const NavGrid::GridNode *ahead = stepsAhead(navNode, gridStepsAhead);
            // The update may have redirected the grid while the unit stayed on its tile.
            if (tileCentre(ahead->x, ahead->y) != waypoint) updateWaypoint();
            return;
        }
    }

    if (chokeReached())
    {
        chokePath.pop_front();
        updateWaypoint();
        return;
    }

    // With latency 3, a move from frame 100 is renewed from frame 116. It goes through issue()
    // because move() would hold back a repetition still in effect.
    if (lastMoveCommandFrame >= currentFrame - latency() - 12 || commandThisFrame) return;
    if (issue(UnitCommand::move(gameUnit, waypoint))) lastMoveCommandFrame = currentFrame;
}

// Returns true once something was tried, even if the game refused it. A unit that has not moved
// for more than 48 frames gets a Stop, one in a narrow spot a sidestep, and any other the same
// move again.
bool MyUnitImpl::stuckCheck()
{
    if (currentFrame - lastMoveCommandFrame < latency() + 6) return false;
    const UnitCommand last = gameUnit->getLastCommand();
    if (last.getType() != UnitCommandTypes::Move || !last.getTargetPosition().isValid() || last.getTargetPosition() != waypoint)
        return false;
    if (gameUnit->getDistance(waypoint) < 32) return false;
    const Order order = gameUnit->getOrder();
    const bool moving = std::abs(gameUnit->getVelocityX()) > 0.001 || std::abs(gameUnit->getVelocityY()) > 0.001;
    if (moving && order != Orders::Guard && order != Orders::PlayerGuard) return false;

    if (lastMoveFrame < currentFrame - 48)
    {
        issue(UnitCommand::stop(gameUnit));
        unstickUntil = currentFrame + remainingLatency();
        return true;
    }

    const TilePosition tile = getTilePosition();
    auto clearanceAt = [](int x, int y) {
        const std::size_t i = std::size_t(Map::tileIndex(x, y));
        return Map::onMap(x, y) && i < Walkability::clearance.size() ? int(Walkability::clearance[i]) : 0;
    };
    if (clearanceAt(tile.x, tile.y) < 2)
    {
        // Sidestep to the open neighbour tile nearest to where the unit was sent.
        const Position sentTo = last.getTargetPosition();
        static constexpr int near[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
        static constexpr int far[4][2] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}};
        auto pick = [&](const auto &offsets) {
            int bestScore = INT_MAX;
            TilePosition best = TilePositions::Invalid;
            for (const auto &o : offsets)
            {
                const int x = tile.x + o[0], y = tile.y + o[1];
                if (!Map::onMap(x, y) || !Walkability::isWalkable(x, y)) continue;
                int score = int(tileCentre(x, y).getApproxDistance(sentTo));
                // Halving favours roomy tiles: one at distance 200 scores 100 and beats a cramped
                // one at 120. On a tie the earlier offset stays, so straight steps come before
                // diagonal ones.
                if (clearanceAt(x, y) >= 2) score /= 2;
                if (score < bestScore)
                {
                    bestScore = score;
                    best = TilePosition(x, y);
                }
            }
            return best;
        };
        TilePosition best = pick(near);
        if (best == TilePositions::Invalid) best = pick(far);
        if (best != TilePositions::Invalid)
        {
            move(tileCentre(best.x, best.y));
            // The waypoint is unchanged, so issueMoveOrders() resumes the route when this runs
            // out; the extra 4 frames let the unit get some way to the side tile.
            unstickUntil = currentFrame + remainingLatency() + 4;
            return true;
        }
    }

    if (!commandThisFrame && issue(UnitCommand::move(gameUnit, waypoint))) lastMoveCommandFrame = currentFrame;
    unstickUntil = currentFrame + remainingLatency();
    return true;
}

// With a choke, as called from updateWaypoint(), this sets up a mineral walk; with null, as called
// from continueMove(), it carries on one that has a recorded field. True means the caller must
// send nothing more.
bool MyWorkerImpl::overrideMove(const BWEM::ChokePoint *cp)
{
    const BWEM::Map &terrain = BWEM::Map::Instance();
    if (cp)
    {
        const Choke *choke = Map::chokeOf(cp);
        if (!choke || !choke->blocked) return false;
        const auto [first, second] = cp->GetAreas();
        // The far side is the area shared with the next choke, or the target's area at the last
        // choke. If this choke joins A and B and the next one touches A, the walk leads to A.
        const BWEM::Area *destination = second;
        if (chokePath.size() == 1)
            destination = terrain.GetNearestArea(walkOf(moveTarget));
        else if (chokePath.size() > 1 && touches(chokePath[1], first))
            destination = first;
        mineralWalkArea = destination;
        if (destination == first)
        {
            mineralWalkTarget = choke->sideAMineral;
            mineralWalkPosition = choke->sideAPosition;
        }
        else
        {
            mineralWalkTarget = choke->sideBMineral;
            mineralWalkPosition = choke->sideBPosition;
        }
        // Clears the 24-frame wait below so the first click is not held back.
        lastMoveCommandFrame = 0;
    }
    else if (!mineralWalkTarget)
        return false;

    // With a field the walk ends within 32 pixels of it; without one, the unit must be in the
    // destination area and over 100 pixels from the middle of the choke.
    bool passed = false;
    if (mineralWalkTarget)
        passed = gameUnit->getDistance(mineralWalkTarget) < 32;
    else if (!chokePath.empty())
    {
        const WalkPosition m = chokePath.front()->Pos(BWEM::ChokePoint::middle);
        passed = terrain.GetArea(getTilePosition()) == mineralWalkArea && gameUnit->getDistance(Position(m.x * 8, m.y * 8)) > 100;
    }

    if (!passed)
    {
        if (currentFrame - lastMoveCommandFrame < 24) return true;
        if (mineralWalkTarget)
        {
            // An unseen field cannot be clicked, so the unit walks to the recorded position until
            // it comes into view; with neither, the route is given up.
            if (mineralWalkTarget->exists() && mineralWalkTarget->isVisible())
            {
                rightClick(mineralWalkTarget);
                lastMoveCommandFrame = currentFrame;
            }
            else if (mineralWalkPosition.isValid())
                move(mineralWalkPosition);
            else
                resetMoveData();
            return true;
        }
        // No field recorded for this side: any visible field whose path leads through this choke.
        const BWEM::ChokePoint *front = chokePath.empty() ? nullptr : chokePath.front();
        for (Unit u : BroodwarPtr->getStaticNeutralUnits())
        {
            if (!front || !isMineralField(u) || !u->exists() || !u->isVisible()) continue;
            const Position at = u->getInitialPosition();
            const BWEM::CPPath path = PathFinding::getChokePath(position.x, position.y, at.x, at.y, type);
            if (std::find(path.begin(), path.end(), front) == path.end()) continue;
            rightClick(u);
            lastMoveCommandFrame = currentFrame;
            return true;
        }
        resetMoveData();
        return true;
    }

    // The state is cleared before updateWaypoint(), which can start the next walk and fill it
    // again. The grid is chosen anew because the old one led to the choke just passed.
    mineralWalkTarget = nullptr;
    mineralWalkArea = nullptr;
    mineralWalkPosition = Positions::Invalid;
    if (!chokePath.empty()) chokePath.pop_front();
    selectNavGrid();
    updateWaypoint();
    return true;
}
