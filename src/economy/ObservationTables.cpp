// The process-wide observation tables and the lookups play makes in them.
#include "economy/ObservationCoding.h"
#include "economy/WorkerMiningOptimization.h"

#include "units/ResourceImpl.h"

namespace WorkerMiningOptimization
{
    // The full tables hold decoded nodes, the compact ones the encoded bytes of each root under
    // its state. lookUp picks between the two of a pair.
    std::map<TilePosition, ByState<GatherPositionObservations>> gatherObservations;
    std::map<TilePosition, ByState<std::string>> compactGatherObservations;
    std::map<TilePosition, ByState<ReturnPositionObservations>> returnObservations;
    std::map<TilePosition, ByState<std::string>> compactReturnObservations;
    std::map<TilePosition, std::unordered_set<PositionAndVelocity, PositionAndVelocityHash>> tenDistancePositions;
    std::map<TilePosition, ResourceObservations> resourceObservations;
    std::string loadedMapHash;

    namespace
    {
        // The full table when it holds anything, else the compact one decoded into the holder.
        template <class Node, class DecodeNode>
        const Node *lookUp(std::map<TilePosition, ByState<Node>> &full, std::map<TilePosition, ByState<std::string>> &compact,
                           const ResourceImpl &field, const PositionAndVelocity &key, std::shared_ptr<Node> &decodedRoot,
                           DecodeNode decode)
        {
            const TilePosition tile = tileOf(field);
            // The choice is made for the whole table: a tile missing from a non-empty full table
            // is not sought in the compact one. It must come before full[tile], which adds an
            // empty entry for an unknown tile; in an empty table that entry would hide the compact
            // data from the next call on.
            if (!full.empty())
            {
                auto &nodes = full[tile];
                const auto found = nodes.find(key);
                // This pointer leads into the table itself and leaves decodedRoot untouched, so it
                // is valid as long as the table entry is.
                return found == nodes.end() ? nullptr : &found->second;
            }
            auto &encoded = compact[tile];
            const auto found = encoded.find(key);
            if (found == encoded.end()) return nullptr;
            // Each call decodes the root anew; nothing is cached in the tables.
            auto node = std::make_shared<Node>();
            ObservationReader reader(found->second);
            decode(reader, *node);
            // The result lives as long as decodedRoot or a copy of it, such as a cursor's owner.
            // Reusing the holder for another lookup drops its share in the earlier root.
            decodedRoot = std::move(node);
            return decodedRoot.get();
        }
    }

    TilePosition tileOf(const ResourceImpl &field) { return TilePosition::fromTile(field.tile.x, field.tile.y); }

    const GatherPositionObservations *getGatherPositionObservations(const ResourceImpl &field, const PositionAndVelocity &key,
                                                                   std::shared_ptr<GatherPositionObservations> &decodedRoot)
    {
        return lookUp(gatherObservations, compactGatherObservations, field, key, decodedRoot,
                      [](ObservationReader &reader, GatherPositionObservations &node) { readGatherNode(reader, RecordForm::Compact, node); });
    }

    const ReturnPositionObservations *getReturnPositionObservations(const ResourceImpl &field, const PositionAndVelocity &key,
                                                                   std::shared_ptr<ReturnPositionObservations> &decodedRoot)
    {
        return lookUp(returnObservations, compactReturnObservations, field, key, decodedRoot,
                      [](ObservationReader &reader, ReturnPositionObservations &node) { readReturnNode(reader, RecordForm::Compact, node); });
    }

    std::unordered_set<PositionAndVelocity, PositionAndVelocityHash> &getTenDistancePositions(const ResourceImpl &field)
    {
        // An unknown tile gets an empty set, so callers can insert into the result directly.
        return tenDistancePositions[tileOf(field)];
    }

    ResourceObservations &getResourceObservations(const ResourceImpl &field)
    {
        const TilePosition tile = tileOf(field);
        auto [entry, inserted] = resourceObservations.try_emplace(tile);
        // Loaded records got their tile in readResourceFile, so this is needed just for new ones.
        // The returned reference survives later insertions, as std::map does not move its
        // elements.
        if (inserted) entry->second.tile = tile;
        return entry->second;
    }
}
