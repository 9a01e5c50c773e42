#include "BWAPI/TechType.h"

#include "BWAPI/Order.h"
#include "BWAPI/Race.h"
#include "BWAPI/UnitType.h"
#include "BWAPI/WeaponType.h"
#include "NameTable.h"

#include <initializer_list>

namespace BWAPI
{
    namespace
    {
        namespace T = TechTypes::Enum;
        namespace U = UnitTypes::Enum;
        namespace W = WeaponTypes::Enum;
        namespace O = Orders::Enum;
        namespace R = Races::Enum;

        enum Targeting : unsigned
        {
            NoTarget = 0,
            OnUnit = 1u << 0,
            OnPosition = 1u << 1,
            OnBoth = OnUnit | OnPosition,
        };

        struct TechData
        {
            int race = R::None;
            int minerals = 0;
            int gas = 0;
            int time = 0;
            int energy = 0;
            int researcher = U::None;
            int weapon = W::None;
            unsigned targeting = NoTarget;
            std::vector<int> users;
            int order = O::None;
            int requiredUnit = U::None;
        };

        struct Row
        {
            int id;
            TechData data;
        };

        // A tech researched at a building for minerals and gas (the same amount of each).
        TechData researched(int race, int price, int time, int energy, int researcher, int weapon, unsigned targeting,
                            std::vector<int> users, int order, int requiredUnit = U::None)
        {
            return {race, price, price, time, energy, researcher, weapon, targeting, std::move(users), order, requiredUnit};
        }

        // A tech its users have from the start; the game names the caster itself as the researcher.
        TechData innate(int race, int energy, int caster, int weapon, unsigned targeting, std::vector<int> users,
                        int order)
        {
            return {race, 0, 0, 0, energy, caster, weapon, targeting, std::move(users), order, U::None};
        }

        const std::array<TechData, T::MAX> &table()
        {
            static const std::array<TechData, T::MAX> data = [] {
                const std::initializer_list<Row> rows = {
                    // Terran
                    {T::Stim_Packs, researched(R::Terran, 100, 1200, 0, U::Terran_Academy, W::None, NoTarget,
                                               {U::Terran_Marine, U::Terran_Firebat, U::Hero_Jim_Raynor_Marine, U::Hero_Gui_Montag}, O::None)},
                    {T::Lockdown, researched(R::Terran, 200, 1500, 100, U::Terran_Covert_Ops, W::Lockdown, OnUnit,
                                             {U::Terran_Ghost, U::Hero_Sarah_Kerrigan, U::Hero_Samir_Duran, U::Hero_Alexei_Stukov, U::Hero_Infested_Duran},
                                             O::CastLockdown)},
                    {T::EMP_Shockwave, researched(R::Terran, 200, 1800, 100, U::Terran_Science_Facility, W::EMP_Shockwave, OnBoth,
                                                  {U::Terran_Science_Vessel, U::Hero_Magellan}, O::CastEMPShockwave)},
                    {T::Spider_Mines, researched(R::Terran, 100, 1200, 0, U::Terran_Machine_Shop, W::Spider_Mines, OnPosition,
                                                 {U::Terran_Vulture, U::Hero_Jim_Raynor_Vulture}, O::PlaceMine)},
                    {T::Scanner_Sweep, innate(R::Terran, 50, U::Terran_Comsat_Station, W::None, OnPosition,
                                              {U::Terran_Comsat_Station}, O::CastScannerSweep)},
                    {T::Tank_Siege_Mode, researched(R::Terran, 150, 1200, 0, U::Terran_Machine_Shop, W::None, NoTarget,
                                                    {U::Terran_Siege_Tank_Tank_Mode, U::Terran_Siege_Tank_Siege_Mode,
                                                     U::Hero_Edmund_Duke_Tank_Mode, U::Hero_Edmund_Duke_Siege_Mode},
                                                    O::Sieging)},
                    {T::Defensive_Matrix, innate(R::Terran, 100, U::Terran_Science_Vessel, W::None, OnUnit,
                                                 {U::Terran_Science_Vessel, U::Hero_Magellan}, O::CastDefensiveMatrix)},
                    {T::Irradiate, researched(R::Terran, 200, 1200, 75, U::Terran_Science_Facility, W::Irradiate, OnUnit,
                                              {U::Terran_Science_Vessel, U::Hero_Magellan}, O::CastIrradiate)},
                    {T::Yamato_Gun, researched(R::Terran, 100, 1800, 150, U::Terran_Physics_Lab, W::Yamato_Gun, OnUnit,
                                               {U::Terran_Battlecruiser, U::Hero_Norad_II, U::Hero_Hyperion, U::Hero_Arcturus_Mengsk, U::Hero_Gerard_DuGalle},
                                               O::FireYamatoGun)},
                    {T::Cloaking_Field, researched(R::Terran, 150, 1500, 25, U::Terran_Control_Tower, W::None, NoTarget,
                                                   {U::Terran_Wraith, U::Hero_Tom_Kazansky}, O::Cloak)},
                    {T::Personnel_Cloaking, researched(R::Terran, 100, 1200, 25, U::Terran_Covert_Ops, W::None, NoTarget,
                                                       {U::Terran_Ghost, U::Hero_Sarah_Kerrigan, U::Hero_Samir_Duran, U::Hero_Alexei_Stukov, U::Hero_Infested_Duran},
                                                       O::Cloak)},
                    {T::Restoration, researched(R::Terran, 100, 1200, 50, U::Terran_Academy, W::Restoration, OnUnit,
                                                {U::Terran_Medic}, O::CastRestoration)},
                    {T::Optical_Flare, researched(R::Terran, 100, 1800, 75, U::Terran_Academy, W::Optical_Flare, OnUnit,
                                                  {U::Terran_Medic}, O::CastOpticalFlare)},
                    {T::Healing, innate(R::Terran, 1, U::Terran_Medic, W::None, OnBoth, {U::Terran_Medic}, O::MedicHeal)},
                    {T::Nuclear_Strike, innate(R::Terran, 0, U::Terran_Ghost, W::Nuclear_Strike, OnBoth,
                                               {U::Terran_Ghost, U::Hero_Sarah_Kerrigan, U::Hero_Samir_Duran, U::Hero_Alexei_Stukov, U::Hero_Infested_Duran},
                                               O::NukePaint)},

                    // Zerg
                    {T::Burrowing, researched(R::Zerg, 100, 1200, 0, U::Zerg_Hatchery, W::None, NoTarget,
                                              {U::Zerg_Drone, U::Zerg_Zergling, U::Zerg_Hydralisk, U::Zerg_Defiler, U::Zerg_Infested_Terran,
                                               U::Hero_Devouring_One, U::Hero_Hunter_Killer, U::Hero_Unclean_One, U::Hero_Infested_Kerrigan},
                                              O::Burrowing)},
                    {T::Infestation, innate(R::Zerg, 0, U::Zerg_Queen, W::None, OnUnit, {U::Zerg_Queen, U::Hero_Matriarch},
                                            O::CastInfestation)},
                    {T::Spawn_Broodlings, researched(R::Zerg, 100, 1200, 150, U::Zerg_Queens_Nest, W::Spawn_Broodlings, OnUnit,
                                                     {U::Zerg_Queen, U::Hero_Matriarch}, O::CastSpawnBroodlings)},
                    {T::Dark_Swarm, innate(R::Zerg, 100, U::Zerg_Defiler, W::Dark_Swarm, OnBoth, {U::Zerg_Defiler, U::Hero_Unclean_One},
                                           O::CastDarkSwarm)},
                    {T::Plague, researched(R::Zerg, 200, 1500, 150, U::Zerg_Defiler_Mound, W::Plague, OnBoth,
                                           {U::Zerg_Defiler, U::Hero_Unclean_One}, O::CastPlague)},
                    {T::Consume, researched(R::Zerg, 100, 1500, 0, U::Zerg_Defiler_Mound, W::Consume, OnUnit,
                                            {U::Zerg_Defiler, U::Hero_Unclean_One}, O::CastConsume)},
                    {T::Ensnare, researched(R::Zerg, 100, 1200, 75, U::Zerg_Queens_Nest, W::Ensnare, OnBoth,
                                            {U::Zerg_Queen, U::Hero_Matriarch, U::Hero_Infested_Kerrigan}, O::CastEnsnare)},
                    {T::Parasite, innate(R::Zerg, 75, U::Zerg_Queen, W::Parasite, OnUnit, {U::Zerg_Queen, U::Hero_Matriarch},
                                         O::CastParasite)},
                    {T::Lurker_Aspect, researched(R::Zerg, 200, 1800, 0, U::Zerg_Hydralisk_Den, W::None, NoTarget,
                                                  {U::Zerg_Lurker}, O::None, U::Zerg_Lair)},

                    // Protoss
                    {T::Psionic_Storm, researched(R::Protoss, 200, 1800, 75, U::Protoss_Templar_Archives, W::Psionic_Storm, OnBoth,
                                                  {U::Protoss_High_Templar, U::Hero_Tassadar, U::Hero_Infested_Kerrigan},
                                                  O::CastPsionicStorm)},
                    {T::Hallucination, researched(R::Protoss, 150, 1200, 100, U::Protoss_Templar_Archives, W::None, OnUnit,
                                                  {U::Protoss_High_Templar, U::Hero_Tassadar}, O::CastHallucination)},
                    {T::Recall, researched(R::Protoss, 150, 1800, 150, U::Protoss_Arbiter_Tribunal, W::None, OnBoth,
                                           {U::Protoss_Arbiter, U::Hero_Danimoth}, O::CastRecall)},
                    {T::Stasis_Field, researched(R::Protoss, 150, 1500, 100, U::Protoss_Arbiter_Tribunal, W::Stasis_Field, OnBoth,
                                                 {U::Protoss_Arbiter, U::Hero_Danimoth}, O::CastStasisField)},
                    {T::Archon_Warp, innate(R::Protoss, 0, U::Protoss_High_Templar, W::None, OnUnit, {U::Protoss_High_Templar},
                                            O::ArchonWarp)},
                    {T::Disruption_Web, researched(R::Protoss, 200, 1200, 125, U::Protoss_Fleet_Beacon, W::Disruption_Web, OnBoth,
                                                   {U::Protoss_Corsair, U::Hero_Raszagal}, O::CastDisruptionWeb)},
                    {T::Mind_Control, researched(R::Protoss, 200, 1800, 150, U::Protoss_Templar_Archives, W::Mind_Control, OnUnit,
                                                 {U::Protoss_Dark_Archon}, O::CastMindControl)},
                    {T::Dark_Archon_Meld, innate(R::Protoss, 0, U::Protoss_Dark_Templar, W::None, OnUnit, {U::Protoss_Dark_Templar},
                                                 O::DarkArchonMeld)},
                    {T::Feedback, innate(R::Protoss, 50, U::Protoss_Dark_Archon, W::Feedback, OnUnit, {U::Protoss_Dark_Archon},
                                         O::CastFeedback)},
                    {T::Maelstrom, researched(R::Protoss, 100, 1500, 100, U::Protoss_Templar_Archives, W::Maelstrom, OnBoth,
                                              {U::Protoss_Dark_Archon}, O::CastMaelstrom)},
                };
                std::array<TechData, T::MAX> all{};
                for (const Row &row : rows) all[std::size_t(row.id)] = row.data;
                return all;
            }();
            return data;
        }

        const TechData &dataOf(int id) { return table()[std::size_t(id)]; }
    }

    const std::string &TechType::nameOf(int id)
    {
        static const std::array<std::string, TechTypes::Enum::MAX> names{
            "Stim_Packs", "Lockdown", "EMP_Shockwave", "Spider_Mines", "Scanner_Sweep", "Tank_Siege_Mode",
            "Defensive_Matrix", "Irradiate", "Yamato_Gun", "Cloaking_Field", "Personnel_Cloaking", "Burrowing",
            "Infestation", "Spawn_Broodlings", "Dark_Swarm", "Plague", "Consume", "Ensnare", "Parasite",
            "Psionic_Storm", "Hallucination", "Recall", "Stasis_Field", "Archon_Warp", "Restoration",
            "Disruption_Web", "Unused_26", "Mind_Control", "Dark_Archon_Meld", "Feedback", "Optical_Flare",
            "Maelstrom", "Lurker_Aspect", "Unused_33", "Healing", "Unused_35", "Unused_36", "Unused_37",
            "Unused_38", "Unused_39", "Unused_40", "Unused_41", "Unused_42", "Unused_43", "None", "Unknown",
            "Nuclear_Strike"};
        return detail::nameAt(names, id);
    }

    const std::vector<TechType> &TechTypes::allTechTypes()
    {
        static const auto all = detail::allOf<TechType>(Enum::MAX);
        return all;
    }

    Race TechType::getRace() const { return Race(dataOf(getID()).race); }
    int TechType::mineralPrice() const { return dataOf(getID()).minerals; }
    int TechType::gasPrice() const { return dataOf(getID()).gas; }
    int TechType::researchTime() const { return dataOf(getID()).time; }
    int TechType::energyCost() const { return dataOf(getID()).energy; }
    UnitType TechType::whatResearches() const { return UnitType(dataOf(getID()).researcher); }
    WeaponType TechType::getWeapon() const { return WeaponType(dataOf(getID()).weapon); }
    bool TechType::targetsUnit() const { return dataOf(getID()).targeting & OnUnit; }
    bool TechType::targetsPosition() const { return dataOf(getID()).targeting & OnPosition; }
    Order TechType::getOrder() const { return Order(dataOf(getID()).order); }
    UnitType TechType::requiredUnit() const { return UnitType(dataOf(getID()).requiredUnit); }

    const std::vector<UnitType> &TechType::whatUses() const
    {
        static const auto users = [] {
            std::array<std::vector<UnitType>, TechTypes::Enum::MAX> lists;
            for (std::size_t id = 0; id < lists.size(); ++id)
                for (int unit : dataOf(int(id)).users) lists[id].push_back(UnitType(unit));
            return lists;
        }();
        return users[std::size_t(getID())];
    }
}
