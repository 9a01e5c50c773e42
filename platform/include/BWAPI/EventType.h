/*
 * Lists the kinds of Event. None is last, at 18, so a zeroed value reads as MatchStart.
 */
#pragma once

namespace BWAPI
{
    namespace EventType
    {
        enum Enum
        {
            MatchStart, MatchEnd, MatchFrame, MenuFrame, SendText, ReceiveText, PlayerLeft, NukeDetect,
            UnitDiscover, UnitEvade, UnitShow, UnitHide, UnitCreate, UnitDestroy, UnitMorph, UnitRenegade,
            SaveGame, UnitComplete, None
        };
    }
}
