/*
 * Declares per-map classes that replace only the MapSpecificOverride methods in which their map
 * differs; what they leave out falls back to the base class. None of them has fields of its own.
 * Start-location rows go through applyStartLocationFixes, which looks up bases and chokes near the
 * given pixels, so the tables hold coordinates and no pointers. Maps that must not get a wall
 * answer with noWall.
 */
#pragma once

#include "map/MapSpecificOverride.h"

#include <initializer_list>

// The supported tournament maps, one class each.

// Start-location corrections by main tile: the natural near a position (Invalid keeps the
// computed one), the natural choke near a position, and optionally the main choke too.
struct StartLocationFix
{
    // Compared for equality with the main's depot tile; one tile of difference means no match.
    BWAPI::TilePosition main;
    BWAPI::Position natural;
    // Pixels, like the natural, but with no value that keeps the computed choke.
    BWAPI::Position choke;
};
// The first row whose main tile matches is applied and the rest are ignored; a location without a
// main, or with no matching row, stays unchanged.
void applyStartLocationFixes(StartLocation &location, std::initializer_list<StartLocationFix> fixes, bool alsoMainChoke);
// Appends a base at the depot tile with the resources registered at the listed tiles, unless a
// base already stands there.
void addBaseFromData(std::vector<Base *> &bases, BWAPI::TilePosition depot, std::initializer_list<BWAPI::TilePosition> mineralTiles,
                     std::initializer_list<BWAPI::TilePosition> geyserTiles);
// A present layout with nothing in it: the map gets no wall.
inline WallLayout noWall() { return WallLayout{}; }

class Fortress : public MapSpecificOverride
{
public:
    bool hasMineralWalkChokes() const override { return true; }
    void initializeChokes(std::map<const BWEM::ChokePoint *, Choke *> &chokes) override;
};

class Alchemist : public MapSpecificOverride
{
public:
    void adjustMainAreas(std::set<const BWEM::Area *> &areas) override;
    void onEnemyMainFound() override;
    bool hasBackdoorNatural() const override { return true; }
};

class Outsider : public MapSpecificOverride
{
public:
    void adjustMainAreas(std::set<const BWEM::Area *> &areas) override;
    void addUnreachableAreas(std::set<const BWEM::Area *> &areas) override;
    void adjustBases(std::vector<Base *> &bases) override;
};

class Destination : public MapSpecificOverride
{
public:
    // Unlike nullopt, which MatchPoint returns for starts it does not cover, this is a layout for
    // every start tile, only an empty one.
    std::optional<WallLayout> getWallLayout(int, int) const override { return noWall(); }
};

class MatchPoint : public MapSpecificOverride
{
public:
    std::optional<WallLayout> getWallLayout(int tileX, int tileY) const override;
};

class Arcadia : public MapSpecificOverride
{
public:
    void adjustBases(std::vector<Base *> &bases) override;
    void adjustStartLocation(StartLocation &location) override;
    Base *getNatural(Base *main) const override;
};

class Colosseum : public MapSpecificOverride
{
public:
    bool hasBackdoorNatural() const override { return true; }
    std::optional<WallLayout> getWallLayout(int tileX, int tileY) const override;
    void adjustBases(std::vector<Base *> &bases) override;
    void adjustStartLocation(StartLocation &location) override;
    // The main stands in as its own natural, so a null main gives null.
    Base *getNatural(Base *main) const override { return main; }
};

class CrossingField : public MapSpecificOverride
{
public:
    bool hasBackdoorNatural() const override { return true; }
    std::optional<WallLayout> getWallLayout(int, int) const override { return noWall(); }
    void adjustStartLocation(StartLocation &location) override;
};

class GodsGarden : public MapSpecificOverride
{
public:
    bool hasBackdoorNatural() const override { return true; }
    std::optional<WallLayout> getWallLayout(int, int) const override { return noWall(); }
    void adjustStartLocation(StartLocation &location) override;
};

class JudgmentDay : public MapSpecificOverride
{
public:
    void adjustStartLocation(StartLocation &location) override;
    // Takes any base as main, so it can answer for other starts than the location being adjusted.
    Base *getNatural(Base *main) const override;
};

class Katrina : public MapSpecificOverride
{
public:
    bool hasBackdoorNatural() const override { return true; }
    std::optional<WallLayout> getWallLayout(int, int) const override { return noWall(); }
    void adjustStartLocation(StartLocation &location) override;
};

class Roadkill : public MapSpecificOverride
{
public:
    std::array<BWAPI::Position, 4> getInitialWorkerPositions(int tileX, int tileY) const override;
};

class NeoSylphid : public MapSpecificOverride
{
public:
    std::array<BWAPI::Position, 4> getInitialWorkerPositions(int tileX, int tileY) const override;
};
