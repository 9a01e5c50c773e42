#pragma once

#include <ostream>
#include <string>

namespace BWAPI
{
    // Common shape of the static type handles: a small value around the game's own numeric id.
    // Handles convert to int, so they order by id, compare by id and serve as switch labels.
    // Unknown is the last id of every kind; an id outside 0..Unknown becomes Unknown.
    template<class Derived, int UnknownId>
    class Type
    {
    public:
        static constexpr int unknownId = UnknownId;

        constexpr explicit Type(int id) : typeId(id < 0 || id > UnknownId ? UnknownId : id) {}

        constexpr operator int() const { return typeId; }
        constexpr int getID() const { return typeId; }
        constexpr bool isValid() const { return typeId >= 0 && typeId < UnknownId; }

        const std::string &getName() const { return Derived::nameOf(typeId); }
        const std::string &toString() const { return getName(); }
        const char *c_str() const { return getName().c_str(); }

    private:
        int typeId;
    };

    template<class Derived, int UnknownId>
    std::ostream &operator<<(std::ostream &out, const Type<Derived, UnknownId> &t)
    {
        return out << t.getName();
    }
}
