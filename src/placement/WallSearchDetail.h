#pragma once

#include "placement/WallFinder.h"

#include <BWAPI/Position.h>
#include <BWAPI/UnitType.h>

#include <set>
#include <vector>

// The wall search's terrain model and its steps, shared by the search's source files and its tests.
namespace WallFinder
{
    inline const BWAPI::TilePosition noTile{1000, 1000};
    inline const BWAPI::Position noPosition{32000, 32000};

    // A Forge-Gateway pair and the gap it leaves; a gap middle of (32000, 32000) marks a rejected pair.
    struct Candidate
    {
        BWAPI::TilePosition forge;
        BWAPI::TilePosition gateway;
        int gapScore = 0;
        BWAPI::Position gapCenter = noPosition;
        BWAPI::Position gapEnd1 = noPosition;   // on the first piece
        BWAPI::Position gapEnd2 = noPosition;   // on the second piece

        bool rejected() const { return gapCenter == noPosition; }
        // The pair as a layout without Pylon, cannons or tile sets.
        WallLayout toLayout() const;
    };

    // A Pylon near the natural's depot and the two cannons at the mineral line it would power.
    struct NaturalOption
    {
        BWAPI::TilePosition pylon;
        std::set<BWAPI::TilePosition> cannons;
        int score = 0;
    };
    // Smallest score first.
    extern std::vector<NaturalOption> naturalOptions;

    // The six sets found around the two ends of the natural's choke.
    struct ChokeEndCandidates
    {
        std::set<BWAPI::WalkPosition> edgeCells1, edgeCells2;
        std::set<BWAPI::TilePosition> forges1, forges2;
        std::set<BWAPI::TilePosition> gateways1, gateways2;
    };

    bool isTileFree(BWAPI::TilePosition tile);
    bool canPlace(BWAPI::UnitType type, BWAPI::TilePosition tile);
    void place(BWAPI::TilePosition tile, int width, int height);
    void unplace(BWAPI::TilePosition tile, int width, int height);
    // Tiles of the reference path from the tile ((1000, 1000): from pathStart) to pathTarget; 0 when none.
    int pathLength(BWAPI::TilePosition tile = noTile);
    // Whether the reference path from pathStart is open and at most maxLength tiles long: the answer
    // pathLength() would give, without searching on once the path is known to be longer.
    bool pathOpenWithin(int maxLength);
    bool isWalkFree(BWAPI::WalkPosition walk);

    // The type's footprint joins the placed tiles while the object lives; only tiles it added leave again.
    class TemporaryPlacement
    {
    public:
        TemporaryPlacement(BWAPI::TilePosition tile, int width, int height);
        TemporaryPlacement(BWAPI::UnitType type, BWAPI::TilePosition tile);
        ~TemporaryPlacement();
        TemporaryPlacement(const TemporaryPlacement &) = delete;
        TemporaryPlacement &operator=(const TemporaryPlacement &) = delete;

    private:
        std::vector<BWAPI::TilePosition> added;
    };

    // Obstacle boundary cells of the tile at walk resolution.
    void addWalkEdgeCells(BWAPI::TilePosition tile, std::set<BWAPI::WalkPosition> &out);
    // Placements of a Forge or Gateway that sit flush against blocked ground at the tile.
    void addPlacementsAgainstObstacles(BWAPI::UnitType type, BWAPI::TilePosition tile, std::set<BWAPI::TilePosition> &out);
    ChokeEndCandidates computeChokeEndCandidates();
    // Walk tiles on the border of the type's true pixel extent at the tile.
    std::vector<BWAPI::WalkPosition> outlineCells(BWAPI::UnitType type, BWAPI::TilePosition tile);
    // Appends the pair's record unless the pair is in the list already; null far cells: the Gateway's outline.
    void evaluatePair(std::vector<Candidate> &pairs, BWAPI::TilePosition forge, BWAPI::TilePosition gateway,
                      const std::set<BWAPI::WalkPosition> *farEdgeCells);
    // Every kept pair (gap 64 to 143 pixels), in search order.
    std::vector<Candidate> computePairs(const ChokeEndCandidates &ends);

    // Geometry of a pair.
    BWAPI::Position forgeCentre(BWAPI::TilePosition forge);
    BWAPI::Position gatewayCentre(BWAPI::TilePosition gateway);
    bool adjacent(BWAPI::TilePosition forge, BWAPI::TilePosition gateway);
    // Whether the point lies on the natural's side of the line (a point on the line counts with the
    // non-negative side).
    bool onNaturalSide(BWAPI::Position point, BWAPI::Position from, BWAPI::Position to);
    bool onNaturalSideOfWall(const WallLayout &layout, BWAPI::Position point);
    // Distance from the natural's centre to the midpoint of the two building centres.
    double reach(const WallLayout &layout);
    // The ranking weight of a pair; smaller is better.
    double pairWeight(const Candidate &pair);

    using PylonRule = BWAPI::TilePosition (*)(const WallLayout &, int);
    BWAPI::TilePosition pylonFromOptions(const WallLayout &layout, int base);
    BWAPI::TilePosition pylonAnywhere(const WallLayout &layout, int base);
    BWAPI::TilePosition gatewayExit(const WallLayout &layout, BWAPI::UnitType type, BWAPI::TilePosition tile);
    BWAPI::TilePosition nextCannon(const WallLayout &layout, int base, const std::set<BWAPI::TilePosition> &preferred);
}
