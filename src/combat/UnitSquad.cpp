/*
 * Divides a squad into clusters that act as groups and support sets that are handled apart from
 * them. Units outside the support sets join the nearest accepting cluster, and unitClusters
 * remembers which one, so a move between clusters has to change both the member set and the map.
 * updateClusters refreshes, merges and splits the clusters and picks the leading one, while update
 * gives each cluster and support set its turn to act. The merge and split tests read values
 * computed by updatePositions, so that refresh has to come first.
 */
#include "combat/UnitSquad.h"

#include "shell/Config.h"
#include "shell/Geo.h"
#include "units/MyUnitImpl.h"
#include "units/UnitImpl.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace
{
    int approxDistance(BWAPI::Position a, BWAPI::Position b) { return int(Geo::approxDistance(a.x - b.x, a.y - b.y)); }

    bool isFighter(BWAPI::UnitType type)
    {
        using namespace BWAPI::UnitTypes;
        // Carriers, bunkers and reavers have no weapon of their own in BWAPI, since interceptors,
        // occupants and scarabs do the damage, so the weapon test alone would miss them.
        return type.groundWeapon() != BWAPI::WeaponTypes::None || type.airWeapon() != BWAPI::WeaponTypes::None ||
               type == Protoss_Carrier || type == Terran_Bunker || type == Protoss_Reaver ||
               type == Terran_Science_Vessel;
    }

    constexpr int sustainedAttackWindow = 72;

    // An unknown or unreachable distance (-1) ranks behind every known one.
    long long rankOf(int distance) { return distance < 0 ? (long long)INT_MAX + 1 : distance; }
}

UnitSquad::UnitSquad(std::string label) : label(std::move(label)) {}

std::set<std::shared_ptr<MyUnitImpl>> *UnitSquad::supportSetOf(const MyUnitImpl &unit)
{
    // Detector buildings fall through to the clusters, so a photon cannon is an ordinary cluster
    // member.
    if (unit.type.isDetector() && !unit.type.isBuilding()) return &detectors;
    if (unit.type == BWAPI::UnitTypes::Protoss_Arbiter) return &arbiters;
    if (unit.type == BWAPI::UnitTypes::Protoss_High_Templar && Config::settings.stormCast.enabled) return &highTemplar;
    return nullptr;
}

bool UnitSquad::shouldAddToCluster(const std::shared_ptr<MyUnitImpl> &unit, const UnitCluster &cluster, int distance)
{
    // The caller passes the distance to the vanguard, not to the centre: a cluster of radius 40
    // takes units up to 520 pixels from its leader.
    return distance - cluster.radius <= 480;
}

bool UnitSquad::shouldCombineClusters(const UnitCluster &a, const UnitCluster &b)
{
    const int d = approxDistance(a.center, b.center);
    if (d - a.radius - b.radius <= 480) return true;
    // Lets two stretched-out columns join when they are about equally far along the way. With 20
    // units each, both line radii are 320, so centres 1100 apart leave 460 and pass, provided the
    // percentages differ by less than 0.05.
    return d - a.lineRadius - b.lineRadius <= 480 && std::abs(a.percentToEnemyMain - b.percentToEnemyMain) < 0.05;
}

bool UnitSquad::shouldRemoveFromCluster(const std::shared_ptr<MyUnitImpl> &unit, const UnitCluster &cluster)
{
    const int d = approxDistance(unit->position, cluster.center);
    // The limit is wider than the 480 used for joining, which keeps units near the edge from
    // switching back and forth.
    if (d - cluster.radius <= 600) return false;
    const int own = unit->targetDistanceScratch;
    const int lead = cluster.vanguard ? cluster.vanguard->targetDistanceScratch : -1;
    // A unit trailing or leading in a long column may stay if its distance to the target is within
    // 480 of the vanguard's. A distance of -1 on either side rules this out, as the difference
    // would mean nothing.
    if (own != -1 && lead != -1 && d - cluster.lineRadius <= 600 && std::abs(own - lead) <= 480) return false;
    return true;
}

std::shared_ptr<UnitCluster> UnitSquad::createCluster(const std::shared_ptr<MyUnitImpl> &unit)
{
    return std::make_shared<UnitCluster>(unit);
}

void UnitSquad::addUnit(const std::shared_ptr<MyUnitImpl> &unit)
{
    if (auto *support = supportSetOf(*unit)) support->insert(unit);
    else addUnitToCluster(unit);
}

void UnitSquad::removeUnit(const std::shared_ptr<MyUnitImpl> &unit)
{
    if (auto *support = supportSetOf(*unit))
    {
        support->erase(unit);
        return;
    }
    const auto entry = unitClusters.find(unit);
    if (entry == unitClusters.end()) return;
    // Held by value, because erasing the map entry destroys the pointer stored in it.
    const std::shared_ptr<UnitCluster> cluster = entry->second;
    unitClusters.erase(entry);
    const auto member = cluster->units.find(unit);
    // The member may be gone already, since updatePositions drops units without a game unit from
    // the cluster while the map entry stays.
    if (member != cluster->units.end()) cluster->removeUnit(member, targetPosition.x, targetPosition.y);
    if (cluster->units.empty()) clusters.erase(cluster);
}

void UnitSquad::addUnitToCluster(const std::shared_ptr<MyUnitImpl> &unit)
{
    int best = INT_MAX;
    std::shared_ptr<UnitCluster> choice;
    for (const auto &cluster : clusters)
    {
        if (!cluster->vanguard) continue;
        const int d = approxDistance(unit->position, cluster->vanguard->position);
        // Nearness alone is not enough: a closer cluster that refuses the unit must not hide a
        // farther one that accepts it.
        if (d < best && shouldAddToCluster(unit, *cluster, d))
        {
            choice = cluster;
            best = d;
        }
    }
    if (choice)
    {
        choice->addUnit(unit);
        unitClusters[unit] = choice;
        return;
    }
    auto created = createCluster(unit);
    clusters.insert(created);
    unitClusters[unit] = created;
}

void UnitSquad::updateClusters()
{
    // Without a valid target there is nothing to measure against, so the clusters stay as they
    // were.
    if (!targetPosition.isValid()) return;

    for (auto *support : {&detectors, &arbiters, &highTemplar})
        std::erase_if(*support, [](const std::shared_ptr<MyUnitImpl> &unit) { return !unit->gameUnit; });

    for (auto it = clusters.begin(); it != clusters.end();)
    {
        (*it)->updatePositions(targetPosition.x, targetPosition.y);
        if ((*it)->units.empty()) it = clusters.erase(it);
        else ++it;
    }

    // Merging runs before splitting, so the split test sees the combined centre and radius. The
    // leader is picked last, from the clusters that remain.
    mergeClusters();
    splitClusters();
    pickVanguardCluster();
}

void UnitSquad::mergeClusters()
{
    for (auto outer = clusters.begin(); outer != clusters.end();)
    {
        bool outerAbsorbed = false;
        for (auto inner = std::next(outer); inner != clusters.end();)
        {
            if (!shouldCombineClusters(**outer, **inner))
            {
                ++inner;
                continue;
            }
            // The cluster closer to the target absorbs the other, keeping its vanguard in front; a
            // tie goes to the inner one. With outer at 900 and inner at 700, inner absorbs.
            const bool innerAbsorbs = rankOf((*inner)->vanguardDistToTarget) <= rankOf((*outer)->vanguardDistToTarget);
            const auto absorber = innerAbsorbs ? inner : outer;
            const auto absorbed = innerAbsorbs ? outer : inner;
            (*absorber)->absorbCluster(**absorbed);
            // Has to happen before the erase below, which may destroy the absorbed cluster and its
            // member set.
            for (const auto &unit : (*absorbed)->units) unitClusters[unit] = *absorber;
            if (innerAbsorbs)
            {
                // The inner cluster sorts after the outer one, so the walk still reaches it and
                // compares its enlarged form with those behind it.
                outer = clusters.erase(outer);
                outerAbsorbed = true;
                break;
            }
            inner = clusters.erase(inner);
        }
        if (!outerAbsorbed) ++outer;
    }
}

void UnitSquad::splitClusters()
{
    // Clusters made while re-placing units are inserted into the set being walked; iterators of a
    // std::set stay valid across insertion, so the walk carries on over whatever sorts after it.
    for (auto clusterIt = clusters.begin(); clusterIt != clusters.end(); ++clusterIt)
    {
        const std::shared_ptr<UnitCluster> cluster = *clusterIt;
        for (auto it = cluster->units.begin(); it != cluster->units.end();)
        {
            const std::shared_ptr<MyUnitImpl> unit = *it;
            if (!shouldRemoveFromCluster(unit, *cluster))
            {
                ++it;
                continue;
            }
            // The iterator moves past the unit before it is placed again. Should the unit land
            // back in this same cluster, it sorts before `it` and is not visited twice.
            it = cluster->removeUnit(it, targetPosition.x, targetPosition.y);
            unitClusters.erase(unit);
            addUnitToCluster(unit);
        }
    }
}

void UnitSquad::pickVanguardCluster()
{
    vanguardCluster.reset();
    vanguardClusterDistance = INT_MAX;
    for (const auto &cluster : clusters)
    {
        cluster->isVanguardCluster = false;
        // The first cluster is taken whatever its distance, so a leader exists even if all
        // distances are -1. Ties keep the earlier cluster.
        if (!vanguardCluster || rankOf(cluster->vanguardDistToTarget) < rankOf(vanguardClusterDistance))
        {
            vanguardCluster = cluster;
            vanguardClusterDistance = cluster->vanguardDistToTarget;
        }
    }
    if (vanguardCluster) vanguardCluster->isVanguardCluster = true;
}

void UnitSquad::update()
{
    // recordEngagedEnemies only inserts, so enemies from earlier passes would otherwise stay.
    engagedEnemies.clear();
    for (const auto &cluster : clusters) execute(*cluster);
    executeDetectors();
    executeArbiters();
    executeHighTemplar();
}

std::vector<std::shared_ptr<MyUnitImpl>> UnitSquad::getUnits() const
{
    std::vector<std::shared_ptr<MyUnitImpl>> result;
    result.reserve(detectors.size() + arbiters.size() + highTemplar.size() + unitClusters.size());
    for (const auto *support : {&detectors, &arbiters, &highTemplar}) result.insert(result.end(), support->begin(), support->end());
    // Support units have no entry in this map, so nobody is listed twice.
    for (const auto &[unit, cluster] : unitClusters) result.push_back(unit);
    return result;
}

std::set<std::shared_ptr<MyUnitImpl>> UnitSquad::getUnitSet() const
{
    const auto units = getUnits();
    return {units.begin(), units.end()};
}

std::map<BWAPI::UnitType, int> UnitSquad::countByType(const std::set<std::shared_ptr<MyUnitImpl>> &units)
{
    std::map<BWAPI::UnitType, int> counts;
    for (const auto &unit : units) ++counts[unit->type];
    return counts;
}

void UnitSquad::recordEngagedEnemies(const std::set<std::shared_ptr<UnitImpl>> &enemies)
{
    for (const auto &enemy : enemies)
        if (!enemy->disabled && isFighter(enemy->type) && enemy->canBeInvisible()) engagedEnemies.insert(enemy);
}

bool UnitSquad::hasSustainedAttack() const
{
    // One cluster that is moving or regrouping is enough to deny it. With no clusters the loop
    // passes and the missing vanguard cluster decides.
    for (const auto &cluster : clusters)
        if (cluster->activity != UnitCluster::Activity::Attacking) return false;
    if (!vanguardCluster || vanguardCluster->recentSimResults.size() < std::size_t(sustainedAttackWindow)) return false;
    int attack = 0, other = 0;
    countRecentSimDecisions(vanguardCluster->recentSimResults, attack, other, sustainedAttackWindow);
    // The whole window has to agree: 71 attack decisions and one other return false. As
    // addSimResult empties the history after a gap, its entries cover consecutive frames.
    return attack == sustainedAttackWindow;
}
