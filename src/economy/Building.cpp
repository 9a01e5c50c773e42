/*
 * Takes one requested building from reserving its site to the build command that places it.
 * issueOrders reserves the tiles, walks the worker over and sends the command, recording on the
 * way the headway that isBuilderStuck reads. The command counters it raises are judged by
 * Builder::update, which ends the building through releaseBuilder and releaseTiles. The frame
 * estimates decide when tiles are reserved and also feed building placement.
 */
#include "economy/Building.h"

#include "economy/Builder.h"
#include "economy/Workers.h"
#include "map/PathFinding.h"
#include "map/TileZones.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/MyWorkerImpl.h"
#include "units/UnitUtil.h"

#include <BWAPI/Error.h>
#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <algorithm>

using namespace BWAPI;

namespace
{
    constexpr int reserveAhead = 120;
    constexpr int buildReach = 24;
    // A walking builder that moves less than this in `stuckFrames` is taken as stuck.
    constexpr int headwayDistance = 16;
    constexpr int stuckFrames = 96;

    // +1 or -1 on the building-reservation layer over the footprint and its one-tile ring.
    void countTiles(const Building &building, int delta)
    {
        const int width = BroodwarPtr->mapWidth(), height = BroodwarPtr->mapHeight();
        auto &layer = TileZones::counters[0];
        for (int x = building.tile.x - 1; x <= building.tile.x + building.type.tileWidth(); ++x)
            for (int y = building.tile.y - 1; y <= building.tile.y + building.type.tileHeight(); ++y)
            {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                const std::size_t index = std::size_t(x + y * width);
                // A count, not a flag: rings of neighbouring buildings overlap, and releasing one
                // must leave the other's share in place.
                if (index < layer.size()) layer[index] = std::int16_t(layer[index] + delta);
            }
        TileZones::changed = true;
    }

    bool lacksResources(Error error) { return error == Errors::Insufficient_Minerals || error == Errors::Insufficient_Gas; }
}

Position Building::centre() const
{
    return Position(tile.x * 32 + type.tileWidth() * 16, tile.y * 32 + type.tileHeight() * 16);
}

int Building::framesUntilStart() const
{
    if (unit && unit->exists()) return 0;
    int travel = 0;
    if (builder)
    {
        const Position c = centre();
        travel = PathFinding::expectedTravelTime(1, 0, builder->position.x, builder->position.y, c.x, c.y, builder->type, 1.4);
    }
    // With 90 frames to walk and a desired start 200 frames away this gives 200; once that start
    // has passed, the walk alone counts.
    return std::max(travel, desiredStartFrame - currentFrame);
}

int Building::framesUntilComplete() const
{
    const int build = UnitUtil::buildTime(type);
    // After linking, the estimate counts down from the link: 100 frames into a 600-frame build it
    // gives 500.
    return build + (startFrame == -1 ? framesUntilStart() : startFrame - currentFrame);
}

bool Building::isBuilderInRange() const
{
    if (unit && unit->exists()) return false;
    if (!builder || !builder->gameUnit) return false;
    const Position c = centre();
    return Geo::edgeToPointDistance(builder->type, builder->position.x, builder->position.y, c.x, c.y) < 32;
}

bool Building::isBuilderStuck() const
{
    return !unit && builder && headwayFrame != -1 && currentFrame - headwayFrame >= stuckFrames;
}

void Building::issueOrders()
{
    if (unit || !builder || !builder->gameUnit) return;

    if (!tilesReserved && framesUntilStart() <= reserveAhead)
    {
        countTiles(*this, +1);
        tilesReserved = true;
    }
    if (builder->gameUnit->isConstructing())
    {
        // The worker is already carrying out a build order; a move would override it, and standing
        // still now must not count as stuck.
        headwayFrame = -1;
        return;
    }

    const Position c = centre();
    const int gap = Geo::edgeToEdgeDistance(builder->type, builder->position.x, builder->position.y, type, c.x, c.y);
    if (gap <= buildReach)
        headwayFrame = -1;
    else if (headwayFrame == -1 || builder->position.getApproxDistance(headwayPosition) > headwayDistance)
    {
        // Headway is measured from this anchor, not from the last frame, so slow steps add up: at
        // 3 pixels a frame the sixth step passes 16 and resets the clock.
        headwayPosition = builder->position;
        headwayFrame = currentFrame;
    }
    // The command goes out early by the latency: with 3 frames remaining and a desired start at
    // 1000, from frame 997.
    if (gap <= buildReach && desiredStartFrame - currentFrame <= BroodwarPtr->getRemainingLatencyFrames())
    {
        if (tile.isValid() && !builder->commandThisFrame && builder->build(type, tile))
        {
            ++buildCommands;
            return;
        }
        // Waiting for minerals or gas is not held against the site, however long it lasts.
        if (!lacksResources(BroodwarPtr->getLastError())) ++failedBuildCommands;
    }
    if (c.isValid()) builder->moveTo(c, false);
}

void Building::releaseBuilder()
{
    if (!builder) return;
    const std::shared_ptr<MyWorkerImpl> worker = builder;
    builder.reset();
    const auto queue = Builder::builderQueues.find(worker);
    if (queue == Builder::builderQueues.end()) return;
    // This drops the queue's reference to the building, so the caller must hold another one.
    std::erase_if(queue->second, [this](const auto &entry) { return entry.get() == this; });
    if (!queue->second.empty()) return;
    Builder::builderQueues.erase(queue);
    Workers::releaseWorker(worker);
}

void Building::releaseTiles()
{
    if (!tilesReserved) return;
    countTiles(*this, -1);
    tilesReserved = false;
}
