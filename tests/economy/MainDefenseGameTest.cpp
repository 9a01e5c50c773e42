// The main-base defence squad with its worker pull against the host's Zergling rush.
#include "EconomyGame.h"

#include "combat/EarlyGameDefendMainBaseSquad.h"
#include "combat/General.h"
#include "economy/Workers.h"
#include "shell/Geo.h"
#include "units/MyWorkerImpl.h"
#include "units/ResourceImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>

using namespace BWAPI;

namespace
{
    // Our mineral line faces the enemy's base, so the Zerglings come through it.
    host::MapData rushMap()
    {
        using Side = host::MapBuilder::Side;
        return host::MapBuilder(96, 64)
            .name("Rush")
            .room(0, 0, 96, 64)
            .startLocation(ourDepot)
            .base(ourDepot, Side::Right, Side::Bottom)
            .startLocation({80, 24})
            .base({80, 24}, Side::Right, Side::Top)
            .build();
    }

    host::HostUnit *ourNexus(EconomyGame &g)
    {
        for (const host::HostUnit &u : g.game.units())
            if (u.alive && u.owner == 0 && u.type == UnitTypes::Protoss_Nexus) return &g.game.unit(u.id);
        return nullptr;
    }
}

TEST(MainDefenseGame, ProbesPulledAgainstZerglingsInTheMainGoBackToMining)
{
    // No engine: its own main defence would pull Probes too, and which of two squads of one base
    // takes them first depends on their order in the squad set, which follows their addresses.
    NoStrategyEngine noEngine;
    EconomyGame g(rushMap(), "zerg-rush", Races::Zerg, 3);
    g.run(2);
    // A few Zealots and more Probes hold the main, as an early defence would.
    const Position nexus(ourDepot.x * 32 + 64, ourDepot.y * 32 + 48);
    for (int i = 0; i < 5; ++i) g.game.createUnit(0, UnitTypes::Protoss_Zealot, nexus + Position(-120, -60 + 30 * i));
    for (int i = 0; i < 6; ++i) g.game.createUnit(0, UnitTypes::Protoss_Probe, nexus + Position(100, -30 + 12 * i));
    // The rush's first Zerglings already in the mineral line: whether the rush itself gets past the
    // Zealots depends on its exact timing.
    for (int i = 0; i < 4; ++i) g.game.createUnit(1, UnitTypes::Zerg_Zergling, nexus + Position(110 + 20 * i, 70));
    g.run(1);

    const auto squad = std::make_shared<EarlyGameDefendMainBaseSquad>();
    General::addSquad(squad);
    ASSERT_EQ(General::defendBaseSquads.at(squad->workerDefense->base), squad);
    for (const auto &unit : Units::myUnits)
        if (unit->type == UnitTypes::Protoss_Zealot) squad->addUnit(unit);
    ASSERT_FALSE(squad->clusters.empty());

    // Run until some pulled Probe has attacked a Zergling and every pulled Probe is back mining.
    std::set<std::shared_ptr<MyWorkerImpl>> pulled;
    bool probeAttackedZergling = false;
    const int frames = g.runUntil(
        [&] {
            for (const auto &worker : squad->workerDefense->workers)
            {
                pulled.insert(worker);
                const host::HostUnit &u = g.hostOf(worker);
                if (u.order == Orders::AttackUnit && u.orderTarget && u.orderTarget->type == UnitTypes::Zerg_Zergling) probeAttackedZergling = true;
            }
            if (!probeAttackedZergling || !squad->workerDefense->workers.empty()) return false;
            for (const auto &worker : pulled)
            {
                if (!worker->gameUnit) continue;
                if (Workers::jobOf(worker) != WorkerJob::Minerals || !Workers::patchOf(worker)) return false;
            }
            return true;
        },
        9000);
    ASSERT_GT(frames, 0) << "pulled " << pulled.size() << ", attacked " << probeAttackedZergling;
    EXPECT_FALSE(pulled.empty());

    // Each one heads back to its own patch (the army parked in the mineral line may slow them).
    const auto backAtWork = [&](const std::shared_ptr<MyWorkerImpl> &worker) {
        const host::HostUnit &u = g.hostOf(worker);
        const auto patch = Workers::patchOf(worker);
        const bool mining = u.order == Orders::MoveToMinerals || u.order == Orders::WaitForMinerals || u.order == Orders::MiningMinerals ||
                            u.order == Orders::ReturnMinerals;
        return patch && mining && (u.order == Orders::ReturnMinerals || (u.orderTarget && u.orderTarget->id == patch->id));
    };
    const int back = g.runUntil(
        [&] {
            for (const auto &worker : pulled)
                if (worker->gameUnit && Workers::jobOf(worker) != WorkerJob::Reserved && !backAtWork(worker)) return false;
            return true;
        },
        100);
    EXPECT_GT(back, 0) << "a released Probe is not back on its own patch";
    General::removeSquad(squad);
    EXPECT_TRUE(General::defendBaseSquads.empty());
}

TEST(MainDefenseGame, ProbesFightWorkersHittingTheNexusFromBeyondTheMineralLine)
{
    // No engine: only the squad under test pulls Probes.
    NoStrategyEngine noEngine;
    EconomyGame g(economyMap(), "passive", Races::Terran, 3);
    g.run(2);
    const auto squad = std::make_shared<EarlyGameDefendMainBaseSquad>();
    General::addSquad(squad);

    // Four SCVs hit the Nexus from the side away from its minerals: none of them is in reach of a
    // Probe, and none attacks one.
    host::HostUnit *nexus = ourNexus(g);
    ASSERT_NE(nexus, nullptr);
    std::vector<int> scvs;
    for (int i = 0; i < 4; ++i)
    {
        host::HostUnit &scv = g.game.createUnit(1, UnitTypes::Terran_SCV, nexus->position + Position(70, -40 + 26 * i));
        scvs.push_back(scv.id);
    }
    const auto alive = [&] {
        int n = 0;
        for (const int id : scvs)
            if (g.game.unit(id).alive) ++n;
        return n;
    };
    const auto hitTheNexus = [&] {
        for (const int id : scvs)
        {
            host::HostUnit &scv = g.game.unit(id);
            if (scv.alive && scv.order != Orders::AttackUnit) g.game.unitView(1, scv)->attack(g.game.unitView(1, *nexus));
        }
    };
    // Probes come out at the first blows, not once an SCV strays near them.
    const int pulled = g.runUntil(
        [&] {
            hitTheNexus();
            return !squad->workerDefense->workers.empty();
        },
        120);
    EXPECT_GT(pulled, 0) << "no Probe pulled while the SCVs hit the Nexus";
    const int frames = g.runUntil(
        [&] {
            hitTheNexus();
            return alive() == 0;
        },
        3000);
    EXPECT_GT(frames, 0) << alive() << " SCVs still hit the Nexus";
    EXPECT_TRUE(nexus->alive);
    EXPECT_GT(nexus->shields, 375) << "the Nexus lost half its shields first";
    General::removeSquad(squad);
}

TEST(MainDefenseGame, WorkersHittingAProbeBesideABuildingPullOnlyTheProbesInTheirReach)
{
    NoStrategyEngine noEngine;
    EconomyGame g(economyMap(), "passive", Races::Terran, 3);
    g.run(2);
    const auto squad = std::make_shared<EarlyGameDefendMainBaseSquad>();
    General::addSquad(squad);

    // A Probe beside a Pylon on the far side of the Nexus from the mineral line, and four SCVs
    // that go for that Probe: their blows land next to the Pylon but are not aimed at it.
    host::HostUnit *nexus = ourNexus(g);
    ASSERT_NE(nexus, nullptr);
    const Position pylonAt = nexus->position + Position(200, 0);
    g.game.createUnit(0, UnitTypes::Protoss_Pylon, pylonAt);
    const int lone = g.game.createUnit(0, UnitTypes::Protoss_Probe, pylonAt + Position(0, 30)).id;
    std::vector<int> scvs;
    for (const Position offset : {Position(-36, 24), Position(36, 24), Position(-36, 44), Position(36, 44)})
        scvs.push_back(g.game.createUnit(1, UnitTypes::Terran_SCV, pylonAt + offset).id);
    g.run(1);

    // Every pulled Probe stands within an SCV's reach and the margin of the pull (the positions
    // are a frame apart, so a step of both units more).
    const auto nearestScv = [&](const host::HostUnit &probe) {
        int nearest = INT_MAX;
        for (const int id : scvs)
        {
            const host::HostUnit &scv = g.game.unit(id);
            if (!scv.alive) continue;
            nearest = std::min(nearest, Geo::edgeToEdgeDistance(probe.type, probe.position.x, probe.position.y, scv.type,
                                                                scv.position.x, scv.position.y));
        }
        return nearest;
    };
    bool lonePulled = false;
    std::set<int> farPulled;
    std::string farPulls;
    for (int frame = 0; frame < 48 && g.game.unit(lone).alive; ++frame)
    {
        for (const int id : scvs)
        {
            host::HostUnit &scv = g.game.unit(id);
            if (scv.alive && scv.order != Orders::AttackUnit) g.game.unitView(1, scv)->attack(g.game.unitView(1, g.game.unit(lone)));
        }
        g.run(1);
        for (const auto &worker : squad->workerDefense->workers)
        {
            const host::HostUnit &probe = g.hostOf(worker);
            if (probe.id == lone) lonePulled = true;
            else if (const int d = nearestScv(probe); d > 10 + 48 + 10 && farPulled.insert(probe.id).second)
                farPulls += " Probe " + std::to_string(probe.id) + " at " + std::to_string(d) + " pixels;";
        }
    }
    EXPECT_TRUE(lonePulled) << "the Probe under attack was not pulled";
    EXPECT_TRUE(farPulls.empty()) << "pulled out of every SCV's reach:" << farPulls;
    General::removeSquad(squad);
}
