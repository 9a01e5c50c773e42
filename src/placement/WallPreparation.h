#pragma once

#include "placement/WallLayout.h"

#include <optional>

class Base;

// The natural wall searched ahead, during start-up, for a game whose strategy asks for the wall on
// its first frame. The layout is kept with everything the search read; the first request of the
// wall takes it only while all of that is unchanged, so the wall is the one a search at that moment
// would find, and the first frame is spared the search.
namespace WallPreparation
{
    // Searches the wall of the main now and keeps it with the inputs it was found from.
    void prepare(Base *main);
    // The prepared layout when it was searched for this main from inputs equal to the present ones;
    // handed out once, and forgotten either way.
    std::optional<WallLayout> take(Base *main);
    void forget();
}
