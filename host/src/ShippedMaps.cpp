#include "host/ShippedMaps.h"

#include "host/MapBuilder.h"

#include <algorithm>
#include <cctype>

namespace host
{
    namespace
    {
        using Side = MapBuilder::Side;

        // Places the layout of the top-left quadrant into any quadrant by mirroring it.
        class Quadrant
        {
        public:
            Quadrant(MapBuilder &builder, int mapWidth, int mapHeight, bool flipX, bool flipY)
                : b_(builder), w_(mapWidth), h_(mapHeight), flipX_(flipX), flipY_(flipY) {}

            void room(int x, int y, int w, int h, int level) { auto r = rect(x, y, w, h); b_.room(r.x, r.y, w, h, level); }
            void block(int x, int y, int w, int h) { auto r = rect(x, y, w, h); b_.block(r.x, r.y, w, h); }
            void ramp(int x, int y, int w, int h, int low, int high, Side highSide)
            {
                auto r = rect(x, y, w, h);
                b_.ramp(r.x, r.y, w, h, low, high, side(highSide));
            }
            void base(int depotX, int depotY, Side minerals, Side geyser, int mineralCount)
            {
                b_.base(rect(depotX, depotY, 4, 3), side(minerals), side(geyser), mineralCount);
            }
            void start(int depotX, int depotY) { b_.startLocation(rect(depotX, depotY, 4, 3)); }

        private:
            BWAPI::TilePosition rect(int x, int y, int w, int h) const
            {
                return {flipX_ ? w_ - x - w : x, flipY_ ? h_ - y - h : y};
            }
            Side side(Side s) const
            {
                if (flipX_ && s == Side::Left) return Side::Right;
                if (flipX_ && s == Side::Right) return Side::Left;
                if (flipY_ && s == Side::Top) return Side::Bottom;
                if (flipY_ && s == Side::Bottom) return Side::Top;
                return s;
            }

            MapBuilder &b_;
            int w_, h_;
            bool flipX_, flipY_;
        };

        // One quarter of a 128 x 128 map: a corner plateau behind a cliff with a ramp, a natural in a
        // walled pocket below it, a third base along the edge, rocks, and a quarter of the central lake.
        // Without a main, the corner plateau stays low ground and its base is a pocket expansion.
        void layQuadrant(Quadrant q, bool withMain)
        {
            const int plateau = withMain ? GroundLevel::High : GroundLevel::Low;
            q.room(0, 0, 28, 24, plateau);
            q.block(28, 0, 2, 26);
            q.block(0, 24, 28, 2);
            q.ramp(20, 24, 4, 2, GroundLevel::Low, plateau, Side::Top);
            q.base(8, 9, Side::Left, Side::Top, withMain ? 9 : 8);
            if (withMain) q.start(8, 9);

            // Natural pocket below the ramp.
            q.block(26, 26, 2, 16);
            q.block(0, 48, 18, 2);
            q.base(10, 34, Side::Left, Side::Bottom, 8);

            // Third base along the top edge, beyond the main's cliff.
            q.base(40, 8, Side::Top, Side::Right, 8);

            q.block(36, 30, 6, 6);
            q.block(50, 50, 14, 14);
        }

        MapData build(bool fourPlayers)
        {
            MapBuilder b(128, 128);
            b.room(0, 0, 128, 128, GroundLevel::Low);
            // Start locations go clockwise from the top left.
            const bool mains[4] = {true, fourPlayers, true, fourPlayers};
            const bool flips[4][2] = {{false, false}, {true, false}, {true, true}, {false, true}};
            for (int i = 0; i < 4; ++i) layQuadrant(Quadrant(b, 128, 128, flips[i][0], flips[i][1]), mains[i]);
            if (fourPlayers)
            {
                b.name("Crossroads").fileName("(4)Crossroads.scx");
            }
            else
            {
                b.name("Ridgeway").fileName("(2)Ridgeway.scx");
            }
            return b.build();
        }

        std::string lower(std::string s)
        {
            std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            return s;
        }
    }

    std::vector<std::string> shippedMapNames()
    {
        return {"Ridgeway", "Crossroads"};
    }

    std::optional<MapData> shippedMap(const std::string &name)
    {
        const std::string key = lower(name);
        if (key == "ridgeway") return build(false);
        if (key == "crossroads") return build(true);
        return std::nullopt;
    }
}
