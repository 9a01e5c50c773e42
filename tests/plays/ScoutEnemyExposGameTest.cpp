// ScoutEnemyExpos in a whole module game: a worker, then an Observer, looks at the bases where the
// enemy would expand, one after another.
#include "PlayGame.h"

#include "economy/Workers.h"
#include "host/MapBuilder.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "plays/ScoutEnemyExpos.h"
#include "shell/FrameCounter.h"
#include "units/MyWorkerImpl.h"

#include <BWAPI/Player.h>

#include <gtest/gtest.h>

#include <set>

using namespace BWAPI;

namespace
{
    // Our main on the left, the enemy's on the right, and four open expansions between them.
    host::MapData expansionsMap()
    {
        using Side = host::MapBuilder::Side;
        return host::MapBuilder(128, 64)
            .name("Expansions")
            .room(0, 0, 128, 64)
            .startLocation(ourDepot)
            .base(ourDepot, Side::Left, Side::Bottom)
            .startLocation({110, 24})
            .base({110, 24}, Side::Right, Side::Top)
            .base({40, 50}, Side::Left, Side::Bottom)
            .base({66, 6}, Side::Right, Side::Top)
            .base({86, 50}, Side::Right, Side::Bottom)
            .base({92, 6}, Side::Left, Side::Top)
            .build();
    }
}

TEST(ScoutEnemyExposGame, AWorkerThenAnObserverVisitTheEnemysLikelyExpansions)
{
    PlayGame g(expansionsMap(), "terran-expand", Races::Terran);
    g.run(3); // past the start's worker split, which places every worker afresh
    const auto scouting = std::make_shared<ScoutEnemyExpos>();
    g.addPlay(scouting);
    g.run(1);
    const PlayerBases &enemy = Map::getPlayerBases(BroodwarPtr->enemy());
    ASSERT_GE(enemy.groundExpansions.size(), 3u);
    ASSERT_NE(scouting->scout, nullptr);
    ASSERT_TRUE(scouting->scout->type.isWorker()) << "no Observer yet: a worker goes";
    const std::set<Base *> candidates(enemy.groundExpansions.begin(), enemy.groundExpansions.end());

    // Each base it was sent to counts once it has been seen after the play began.
    std::set<Base *> visited;
    const int start = currentFrame;
    const auto seen = [&](int count) {
        return [&, count] {
            for (Base *base : candidates)
                if (base->lastScouted > start) visited.insert(base);
            return int(visited.size()) >= count;
        };
    };
    ASSERT_GT(g.runUntil(seen(2), 4000), 0) << "bases seen " << visited.size();
    EXPECT_TRUE(scouting->scout && scouting->scout->type.isWorker());

    // An Observer takes over and the worker goes back to mining.
    const auto worker = std::dynamic_pointer_cast<MyWorkerImpl>(scouting->scout);
    g.game.createUnit(0, UnitTypes::Protoss_Observer, Map::getMyMain()->centre);
    g.run(3);
    ASSERT_NE(scouting->scout, nullptr);
    EXPECT_EQ(scouting->scout->type, UnitTypes::Protoss_Observer);
    EXPECT_NE(Workers::jobOf(worker), WorkerJob::Reserved);
    const int observerStart = currentFrame;
    std::set<Base *> byObserver;
    ASSERT_GT(g.runUntil(
                  [&] {
                      for (Base *base : candidates)
                          if (base->lastScouted > observerStart) byObserver.insert(base);
                      return byObserver.size() >= 2;
                  },
                  6000),
              0)
        << "bases the Observer saw " << byObserver.size();
}
