// The standing support plays beside the main army: base defence, harass while we own the units for
// it, and the scouting of enemy expansions.
#include "strategy/StrategyEngine.h"

#include "combat/UnitCluster.h"
#include "combat/UnitSquad.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "plays/DarkTemplarHarass.h"
#include "plays/DefendBase.h"
#include "plays/Director.h"
#include "plays/MainArmyPlay.h"
#include "plays/ScoutEnemyExpos.h"
#include "plays/ShuttleHarass.h"
#include "shell/FrameCounter.h"
#include "strategy/EnemyValue.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

#include <map>
#include <typeinfo>

using namespace BWAPI;

namespace
{
    // The attacking army is near enough to the base to cover it itself.
    bool armyCovers(MainArmyPlay *main, const Base *base)
    {
        // Compares the exact type, so a subclass of the attack play does not count as covering.
        if (typeid(*main) != typeid(AttackEnemyBase)) return false;
        const auto squad = main->getSquad();
        const auto cluster = squad ? squad->vanguardCluster : nullptr;
        if (!cluster || !cluster->vanguard) return false;
        const Position at = cluster->vanguard->position;
        const int d = PathFinding::getGroundDistance(at.x, at.y, base->centre.x, base->centre.y, UnitTypes::Protoss_Zealot);
        // No ground path (-1) means not covered; otherwise the vanguard must be closer than 1500.
        return d != -1 && d < 1500;
    }

    // Gives the bases that should have a defence play, each with the enemy value there. Without a
    // main army play, or with a defensive one, the map is empty, and the caller then ends every
    // existing defence play.
    std::map<Base *, int> basesToDefend(StrategyEngine::Plays &plays)
    {
        std::map<Base *, int> wanted;
        MainArmyPlay *main = Director::getMainArmyPlay(plays);
        if (!main || main->isDefensive()) return wanted;

        const PlayerBases &ours = Map::getPlayerBases(BroodwarPtr->self());
        const int fiveDragoons = 5 * EnemyValue::fullValue(UnitTypes::Protoss_Dragoon);
        for (Base *base : ours.ownedBases)
        {
            // Before frame 20000 the main and natural are wanted even with no enemy there, unless
            // the army covers them. Later they are judged like other bases: at least three mineral
            // fields, and an enemy worth no more than five Dragoons.
            const bool early = (base == ours.main || base == ours.natural) && currentFrame < 20000;
            if (early)
            {
                if (armyCovers(main, base)) continue;
            }
            else if (base->minerals.size() < 3)
                continue;
            const int value = EnemyValue::atBase(base);
            if (early || value <= fiveDragoons) wanted[base] = value;
        }
        return wanted;
    }

    int ownCount(UnitType type) { return Units::countAll(type); }

    // Keeps one play of the type while we own a matching unit. If no cast succeeds, the loop
    // leaves the pointer null, which is what the insertion below tests.
    template <class Play> void keepWhileOwned(StrategyEngine::Plays &plays, UnitType type)
    {
        Play *existing = nullptr;
        for (const auto &play : plays)
            if ((existing = dynamic_cast<Play *>(play.get()))) break;
        const int n = ownCount(type);
        // The play is only marked complete, not erased from the list here.
        if (existing && n < 1) existing->status.complete = true;
        if (!existing && n >= 1) plays.insert(StrategyEngine::findMainArmyPlay(plays), std::make_shared<Play>());
    }
}

// Matches existing plays against the wanted bases. A match refreshes the enemy value and leaves
// the map, so what remains at the end needs a new play. A second play for the same base finds
// nothing left and is completed.
void StrategyEngine::updateDefendBasePlays(Plays &plays)
{
    std::map<Base *, int> wanted = basesToDefend(plays);
    for (const auto &play : plays)
    {
        auto *defend = dynamic_cast<DefendBase *>(play.get());
        if (!defend) continue;
        const auto it = wanted.find(defend->base);
        if (it == wanted.end())
            defend->status.complete = true;
        else
        {
            defend->enemyValue = it->second;
            wanted.erase(it);
        }
    }
    // Inserted after the loop, since inserting into the vector during it would invalidate its
    // iterators. New plays go to the front of the list.
    for (const auto &[base, value] : wanted) plays.insert(plays.begin(), std::make_shared<DefendBase>(base, value));
}

void StrategyEngine::updateHarassPlays(Plays &plays)
{
    keepWhileOwned<DarkTemplarHarass>(plays, UnitTypes::Protoss_Dark_Templar);
    keepWhileOwned<ShuttleHarass>(plays, UnitTypes::Protoss_Shuttle);
}

// Adds the scouting play at the end of the list once fromFrame is reached, unless one is already
// there, so calling it every frame is fine.
void StrategyEngine::updateScoutExpansionsPlay(Plays &plays, int fromFrame)
{
    if (currentFrame < fromFrame) return;
    for (const auto &play : plays)
        if (dynamic_cast<ScoutEnemyExpos *>(play.get())) return;
    plays.push_back(std::make_shared<ScoutEnemyExpos>());
}
