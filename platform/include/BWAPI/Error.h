/*
 * Numbers the reasons for which a call can fail and wraps them as typed Error constants. The enum
 * comes first, the Error class takes its default from it, and the constants are then built from
 * both. Game in Game.h passes these values through getLastError and setLastError.
 */
#pragma once

#include "Type.h"

#include <vector>

namespace BWAPI
{
    namespace Errors
    {
        namespace Enum
        {
            /* Only the first entry has an explicit number, so an entry put in the middle shifts
               all that follow. */
            enum Enum
            {
                /* Zero is a failure here. Testing a raw number against 0 doesn't tell success from
                   failure; compare with None. */
                Unit_Does_Not_Exist = 0, Unit_Not_Visible, Unit_Not_Owned, Unit_Busy, Incompatible_UnitType,
                Incompatible_TechType, Incompatible_State, Already_Researched, Fully_Upgraded,
                Currently_Researching, Currently_Upgrading, Insufficient_Minerals, Insufficient_Gas,
                Insufficient_Supply, Insufficient_Energy, Insufficient_Tech, Insufficient_Ammo,
                Insufficient_Space, Invalid_Tile_Position, Unbuildable_Location, Unreachable_Location,
                /* None is 26, Unknown 27 and MAX 28, the count of the values before it. */
                Out_Of_Range, Unable_To_Hit, Access_Denied, File_Not_Found, Invalid_Parameter, None, Unknown, MAX
            };
        }
    }

    class Error : public Type<Error, Errors::Enum::Unknown>
    {
    public:
        /* An Error made without an argument is None, which lets it serve as the "no error" value. */
        constexpr explicit Error(int id = Errors::Enum::None) : Type(id) {}
        static const std::string &nameOf(int id);
    };

    namespace Errors
    {
        /* Every enumerator but MAX has a constant here, so a new reason needs an entry in both
           places. */
        constexpr Error Unit_Does_Not_Exist{Enum::Unit_Does_Not_Exist};
        constexpr Error Unit_Not_Visible{Enum::Unit_Not_Visible};
        constexpr Error Unit_Not_Owned{Enum::Unit_Not_Owned};
        constexpr Error Unit_Busy{Enum::Unit_Busy};
        constexpr Error Incompatible_UnitType{Enum::Incompatible_UnitType};
        constexpr Error Incompatible_TechType{Enum::Incompatible_TechType};
        constexpr Error Incompatible_State{Enum::Incompatible_State};
        constexpr Error Already_Researched{Enum::Already_Researched};
        constexpr Error Fully_Upgraded{Enum::Fully_Upgraded};
        constexpr Error Currently_Researching{Enum::Currently_Researching};
        constexpr Error Currently_Upgrading{Enum::Currently_Upgrading};
        constexpr Error Insufficient_Minerals{Enum::Insufficient_Minerals};
        constexpr Error Insufficient_Gas{Enum::Insufficient_Gas};
        constexpr Error Insufficient_Supply{Enum::Insufficient_Supply};
        constexpr Error Insufficient_Energy{Enum::Insufficient_Energy};
        constexpr Error Insufficient_Tech{Enum::Insufficient_Tech};
        constexpr Error Insufficient_Ammo{Enum::Insufficient_Ammo};
        constexpr Error Insufficient_Space{Enum::Insufficient_Space};
        constexpr Error Invalid_Tile_Position{Enum::Invalid_Tile_Position};
        constexpr Error Unbuildable_Location{Enum::Unbuildable_Location};
        constexpr Error Unreachable_Location{Enum::Unreachable_Location};
        constexpr Error Out_Of_Range{Enum::Out_Of_Range};
        constexpr Error Unable_To_Hit{Enum::Unable_To_Hit};
        constexpr Error Access_Denied{Enum::Access_Denied};
        constexpr Error File_Not_Found{Enum::File_Not_Found};
        constexpr Error Invalid_Parameter{Enum::Invalid_Parameter};
        constexpr Error None{Enum::None};
        constexpr Error Unknown{Enum::Unknown};

        /* A reference to one shared list, so callers must copy it if they want to change it. */
        const std::vector<Error> &allErrors();
    }
}
