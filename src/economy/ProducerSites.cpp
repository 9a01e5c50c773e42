/*
 * Gives building items a site and delays them until that site has power. assignLocations walks a
 * set in order and takes sites from shared lists; where power would come too late, it lets
 * choosePylonLocation site a Pylon and adds the slots this Pylon powers to the lists. A taken site
 * leaves its list, so later items cannot pick that entry again. buildTimelines has to run first,
 * since it refills the lists and the mineral timeline that are used here.
 */
#include "economy/Producer.h"

#include <algorithm>
#include <climits>

namespace
{
    constexpr int pylonFrames = 521;
    constexpr int pylonPrice = 100;

    // Frames until the site has power; a site that would never get power counts as never.
    int poweredIn(const BuildLocation &site) { return site.framesUntilPowered < 0 ? INT_MAX : site.framesUntilPowered; }

    // The first entry the type may take: a Robotics Facility needs a site its units can leave.
    std::vector<BuildLocation>::iterator firstEligible(std::vector<BuildLocation> &list, BWAPI::UnitType type)
    {
        if (type != BWAPI::UnitTypes::Protoss_Robotics_Facility) return list.begin();
        // Gives end() when no site has an exit, and the early return does so for an empty list, so
        // callers compare with end() before they dereference.
        return std::find_if(list.begin(), list.end(), [](const BuildLocation &site) { return site.location.hasExit; });
    }

    void takeSite(ProductionItem &item, std::vector<BuildLocation> &list, std::vector<BuildLocation>::iterator entry)
    {
        // Read before the entry is moved from. The erase comes last because it invalidates `entry`
        // and the iterators behind it.
        item.builderFrames = entry->builderFrames;
        // The entry leaves the list: its powered-site lists move rather than being copied.
        item.buildLocation = std::move(*entry);
        list.erase(entry);
    }

    Producer::ItemPtr firstUnsitedPlannedPylon()
    {
        for (const auto &item : Producer::plan)
            if (item->isUnitType(BWAPI::UnitTypes::Protoss_Pylon) && !item->building && !item->hasSite()) return item;
        return nullptr;
    }
}

namespace Producer
{
    // Working copies, indexed by neighbourhood and then by tile width, so that taking a site
    // leaves BuildingPlacement's own lists untouched.
    BuildingPlacement::BuildLocationSet locations;
    std::vector<BuildLocation> geyserLocations;

    BuildingPlacement::Neighbourhood neighbourhoodOf(const ProductionItem &item)
    {
        if (const auto *neighbourhood = std::get_if<BuildingPlacement::Neighbourhood>(&item.location)) return *neighbourhood;
        // An item tied to a base, or to no place at all, draws from the widest choice used here.
        return BuildingPlacement::Neighbourhood::AllMyBases;
    }

    std::vector<BuildLocation> &locationList(BuildingPlacement::Neighbourhood neighbourhood, int width)
    {
        // Returned by reference, so sites taken and slots added show up for later items. Width 2
        // holds the Pylon sites, 3 the medium and 4 the large slots.
        return locations[std::size_t(neighbourhood)][std::size_t(std::clamp(width, 0, 4))];
    }

    // With estimateOnly the item just learns builderFrames and the site stays on offer; otherwise
    // the site is taken. The item stays unchanged if it has a site already or no Pylon site is
    // left.
    void choosePylonLocation(const ItemPtr &item, bool estimateOnly, int widthFilter)
    {
        if (item->hasSite()) return;
        const auto neighbourhood = neighbourhoodOf(*item);
        auto &pylonSites = locationList(neighbourhood, 2);
        if (pylonSites.empty()) return;

        // Keep at least two medium and two large powered slots on offer.
        const int shortMedium = std::max(0, 2 - int(locationList(neighbourhood, 3).size()));
        const int shortLarge = std::max(0, 2 - int(locationList(neighbourhood, 4).size()));
        auto best = pylonSites.end();
        int bestScore = INT_MAX;
        for (auto it = pylonSites.begin(); it != pylonSites.end(); ++it)
        {
            if (widthFilter == 3 && it->poweredMedium.empty()) continue;
            if (widthFilter == 4 && it->poweredLarge.empty()) continue;
            // Counts the slots still short once this Pylon stands. With one medium and two large
            // slots on offer, just one medium is short, so a site that powers a medium slot scores
            // 0 and ends the search. On equal scores the earlier site wins.
            const int score = std::max(0, shortMedium - int(it->poweredMedium.size())) +
                              std::max(0, shortLarge - int(it->poweredLarge.size()));
            if (score < bestScore)
            {
                best = it;
                bestScore = score;
                if (score == 0) break;
            }
        }
        // If the width filter rejects every site, the first one is used all the same.
        if (best == pylonSites.end()) best = pylonSites.begin();

        item->builderFrames = best->builderFrames;
        if (!estimateOnly) takeSite(*item, pylonSites, best);
    }

    void assignLocations(ItemSet &set)
    {
        for (auto it = set.begin(); it != set.end(); ++it)
        {
            const ItemPtr &item = *it;
            if (item->building || item->hasSite() || !std::holds_alternative<BWAPI::UnitType>(item->type)) continue;
            const BWAPI::UnitType type = item->unitType();
            if (type == BWAPI::UnitTypes::Protoss_Pylon)
            {
                // Pylon sites are taken only when the Pylon is issued.
                choosePylonLocation(item, true, 0);
                continue;
            }
            if (!type.isBuilding() || !type.requiresPsi()) continue;

            const auto neighbourhood = neighbourhoodOf(*item);
            auto &list = locationList(neighbourhood, type.tileWidth());
            auto entry = firstEligible(list, type);
            // INT_MAX covers both no eligible site and a site without power in prospect, so both
            // lead to the Pylon branch below.
            const int powered = entry == list.end() ? INT_MAX : poweredIn(*entry);

            if (powered <= item->start)
            {
                if (type == BWAPI::UnitTypes::Protoss_Stargate)
                {
                    // Among sites powered as soon, the one nearest the builders.
                    for (auto other = std::next(entry); other != list.end() && poweredIn(*other) <= poweredIn(*entry); ++other)
                        if (other->builderFrames < entry->builderFrames) entry = other;
                }
                takeSite(*item, list, entry);
                continue;
            }

            // Power comes too late: plan a Pylon whose slots come in time, or use the planned one.
            bool needPylon = true;
            ItemPtr pylon = firstUnsitedPlannedPylon();
            if (!pylon)
            {
                // The offered site gets power before a Pylon started now could complete. `pylon`
                // stays null here, which is why the steps below test needPylon before they touch
                // it.
                if (powered < pylonFrames)
                    needPylon = false;
                else
                {
                    // Timed to complete as the item starts: an item at 800 puts the Pylon at 279.
                    // An item at 300 leaves too little time, so the Pylon starts at 0.
                    pylon = std::make_shared<ProductionItem>(BWAPI::UnitType(BWAPI::UnitTypes::Protoss_Pylon),
                                                             std::max(0, item->start - pylonFrames), item->location,
                                                             nullptr, false);
                    set.insert(pylon);
                }
            }
            if (needPylon && pylon->completion > item->start && pylon->start > 0)
            {
                // Walks back from the planned start while the bank holds the price of a Pylon.
                // With the item at 1000 and the Pylon at 800 the walk may go down to 479; if
                // minerals are short at 599, the Pylon moves to 600.
                const int lowest = std::max(0, item->start - pylonFrames);
                int i = std::min(pylon->start, horizon) - 1;
                while (i >= lowest && mineralTimeline[i] >= pylonPrice) --i;
                // A bank that is short at the first step leaves the Pylon where it is, also when
                // it starts beyond the horizon.
                const int candidate = i + 1 >= std::min(pylon->start, horizon) ? pylon->start : i + 1;
                if (candidate + pylonFrames >= powered)
                    needPylon = false; // the offered site is powered no later
                else
                    shiftItem(pylon, candidate - pylon->start);
            }
            if (needPylon)
            {
                // The site is fixed now because the slots it powers must be known. The item's
                // width steers the choice towards a Pylon that powers a slot of that size.
                choosePylonLocation(pylon, false, type.tileWidth());
                auto &medium = locationList(neighbourhood, 3);
                auto &large = locationList(neighbourhood, 4);
                for (BuildLocation slot : pylon->buildLocation.poweredMedium)
                {
                    // The slot is usable only once this Pylon completes. `slot` is a copy, so the
                    // Pylon's own list keeps its values.
                    slot.framesUntilPowered = pylon->completion;
                    medium.push_back(slot);
                }
                for (BuildLocation slot : pylon->buildLocation.poweredLarge)
                {
                    slot.framesUntilPowered = pylon->completion;
                    large.push_back(slot);
                }
                std::stable_sort(medium.begin(), medium.end(), BuildingPlacement::compareBuildLocations);
                std::stable_sort(large.begin(), large.end(), BuildingPlacement::compareBuildLocations);
            }

            // Looked up again, since the added slots and the sorting may have changed the list
            // that `entry` points into.
            entry = firstEligible(list, type);
            if (entry == list.end()) return;
            // Read before takeSite erases the entry. Power at 700 for an item starting at 600
            // gives 100, and this item and those behind it move by that much. A site without power
            // in prospect adds no wait.
            const int wait = poweredIn(*entry) == INT_MAX ? 0 : entry->framesUntilPowered - item->start;
            takeSite(*item, list, entry);
            if (wait >= 1)
                for (auto later = it; later != set.end(); ++later) (*later)->moveBy(wait);
        }
    }
}
