/*
 * Turns constant template descriptions into placed building blocks. A caller fetches prototypes
 * and calls tryCreateAt on one; if the position fits, the prototype has its concrete class build a
 * new block there, whose constructor fills the slot lists from the description. Regular
 * descriptions count offsets from the block's top-left tile, start layouts from the depot. Blocks
 * hold their description by reference, so it must outlive them. Later claims on a regular block
 * can open further slots through its claim rules.
 */
#include "placement/BlockTemplates.h"

#include "map/Map.h"

namespace BlockTemplates
{
    namespace
    {
        // The array size is fixed, so an extra entry fails to compile, but a missing one would
        // silently become the kind with value 0. Reordering changes only the sequence handed to
        // callers, since makePrototype looks kinds up by value.
        constexpr RegularKind regularOrder[regularKindCount] = {
            RegularKind::Block18x6, RegularKind::Block16x8, RegularKind::Block17x6, RegularKind::Block14x6,
            RegularKind::Block12x8, RegularKind::Block16x5, RegularKind::Block18x3, RegularKind::Block13x6,
            RegularKind::Block10x6, RegularKind::Block8x8,  RegularKind::Block14x3, RegularKind::Block12x5,
            RegularKind::Block10x3, RegularKind::Block8x5,  RegularKind::Block4x8,  RegularKind::Block6x3,
            RegularKind::Block4x5,  RegularKind::Block8x2,  RegularKind::Block5x4,  RegularKind::Block5x2,
            RegularKind::Block4x4,  RegularKind::Block4x2,  RegularKind::Block2x4,  RegularKind::Block2x2,
        };
        constexpr StartKind startOrder[startKindCount] = {
            StartKind::StartNormalLeft,           StartKind::StartNormalRight,
            StartKind::StartCompactLeft,          StartKind::StartCompactRight,
            StartKind::StartCompactLeftHorizontal, StartKind::StartCompactRightVertical,
            StartKind::StartBottomLeftHorizontal, StartKind::StartTopLeftHorizontal,
            StartKind::StartBottomHorizontal,     StartKind::StartAboveAndBelowLeft,
        };

        // Mirrored layouts keep their large slots away from the right map edge; 17 is used for both
        // templates that have one.
        constexpr int32_t mirrorReach = 17;

        // Kind sets two flags at once: Primary has an exit and is not secondary, Secondary has
        // both, Boxed has neither. No entry can be both secondary and without an exit.
        BuildBlock::Slot slotAt(const SlotEntry &entry, BWAPI::TilePosition origin)
        {
            return {{origin.x + entry.column, origin.y + entry.row}, entry.kind == SlotKind::Secondary,
                    entry.kind != SlotKind::Boxed};
        }

        // Keeps the description's order, so the first pylon entry of a layout is also the first
        // one in the block's list.
        void append(std::vector<BuildBlock::Slot> &slots, std::span<const SlotEntry> entries, BWAPI::TilePosition origin)
        {
            for (const SlotEntry &entry : entries) slots.push_back(slotAt(entry, origin));
        }

        // Adds to the lists without clearing them; running it on a block that is already filled
        // would duplicate its slots.
        void appendLayout(BuildBlock &block, const SlotLayout &slots, BWAPI::TilePosition origin)
        {
            append(block.pylons, slots.pylons, origin);
            append(block.mediums, slots.mediums, origin);
            append(block.larges, slots.larges, origin);
        }

        // N is deduced from the array, so the result has one prototype per entry, in the same
        // order.
        template <class Kind, size_t N, class Make>
        std::vector<std::shared_ptr<BuildBlock>> prototypes(const Kind (&order)[N], Make make)
        {
            std::vector<std::shared_ptr<BuildBlock>> result;
            for (Kind kind : order) result.push_back(make(kind));
            return result;
        }

        template <RegularKind Kind>
        std::shared_ptr<BuildBlock> regularPrototype()
        {
            return std::make_shared<RegularBlockOf<Kind>>();
        }
        template <StartKind Kind>
        std::shared_ptr<BuildBlock> startPrototype()
        {
            return std::make_shared<StartLayoutBlockOf<Kind>>();
        }

        template <size_t... I>
        std::shared_ptr<BuildBlock> regularPrototypeOf(RegularKind kind, std::index_sequence<I...>)
        {
            using Make = std::shared_ptr<BuildBlock> (*)();
            static constexpr Make makers[] = {&regularPrototype<RegularKind(I)>...};
            // No range check: the kind's value must be below the length of the sequence.
            return makers[size_t(kind)]();
        }
        // Same table technique as for regular kinds, with its own sequence length.
        template <size_t... I>
        std::shared_ptr<BuildBlock> startPrototypeOf(StartKind kind, std::index_sequence<I...>)
        {
            using Make = std::shared_ptr<BuildBlock> (*)();
            static constexpr Make makers[] = {&startPrototype<StartKind(I)>...};
            return makers[size_t(kind)]();
        }

        // Both ends of a span are included: from -2 to 1 with the depot at column 50 gives columns
        // 48 to 51. A span with from greater than to adds nothing. Tiles are not checked against
        // the map bounds.
        std::vector<BWAPI::TilePosition> spanTiles(std::span<const RowSpan> spans, int32_t depotX, int32_t depotY)
        {
            std::vector<BWAPI::TilePosition> tiles;
            for (const RowSpan &span : spans)
                for (int c = span.from; c <= span.to; ++c) tiles.emplace_back(depotX + c, depotY + span.row);
            return tiles;
        }
    }

    std::span<const RegularKind> regularKinds() { return regularOrder; }
    std::span<const StartKind> startKinds() { return startOrder; }

    // Returns a reference into the description, not a copy. On a map 128 tiles wide, column 110
    // gives 127 and stays normal, while column 111 reaches 128 and takes the mirrored layout if
    // there is one.
    const SlotLayout &layoutFor(const RegularTemplate &data, int32_t x)
    {
        if (data.mirrored && x + mirrorReach >= Map::width) return *data.mirrored;
        return data.normal;
    }

    std::vector<BWAPI::TilePosition> interiorTiles(const StartTemplate &data, int32_t depotX, int32_t depotY)
    {
        if (!data.interior.empty()) return spanTiles(data.interior, depotX, depotY);
        std::vector<BWAPI::TilePosition> tiles;
        for (int r = 0; r < data.height; ++r)
            for (int c = 0; c < data.width; ++c)
                tiles.emplace_back(depotX + data.topLeft.x + c, depotY + data.topLeft.y + r);
        return tiles;
    }

    std::vector<BWAPI::TilePosition> borderTiles(const StartTemplate &data, int32_t depotX, int32_t depotY)
    {
        // Tests the interior, not the border: a template with explicit interior spans and no
        // border spans gets an empty border, not a ring.
        if (!data.interior.empty()) return spanTiles(data.border, depotX, depotY);
        std::vector<BWAPI::TilePosition> tiles;
        // Start one tile up and left of the rectangle; the loops then cover a grid two larger each
        // way and keep only its outer rows and columns. A 4x3 rectangle gives a 6x5 grid, 30 tiles
        // less the 12 inside, so 18 with the corners.
        const int32_t left = depotX + data.topLeft.x - 1;
        const int32_t top = depotY + data.topLeft.y - 1;
        for (int r = 0; r < data.height + 2; ++r)
            for (int c = 0; c < data.width + 2; ++c)
                if (r == 0 || r == data.height + 1 || c == 0 || c == data.width + 1) tiles.emplace_back(left + c, top + r);
        return tiles;
    }

    std::shared_ptr<BuildBlock> makePrototype(RegularKind kind)
    {
        return regularPrototypeOf(kind, std::make_index_sequence<regularKindCount>{});
    }
    std::shared_ptr<BuildBlock> makePrototype(StartKind kind)
    {
        return startPrototypeOf(kind, std::make_index_sequence<startKindCount>{});
    }

    std::vector<std::shared_ptr<BuildBlock>> regularPrototypes()
    {
        // The lambda is needed because makePrototype is overloaded, so its bare name could not be
        // deduced as a template argument.
        return prototypes(regularOrder, [](RegularKind kind) { return makePrototype(kind); });
    }
    std::vector<std::shared_ptr<BuildBlock>> startPrototypes()
    {
        return prototypes(startOrder, [](StartKind kind) { return makePrototype(kind); });
    }
}

using namespace BlockTemplates;

RegularBlock::RegularBlock(const RegularTemplate &data)
    : RegularBlock(data, BWAPI::TilePositions::Invalid, BWAPI::TilePositions::Invalid)
{
}

RegularBlock::RegularBlock(const RegularTemplate &data, BWAPI::TilePosition topLeft, BWAPI::TilePosition powerPylon)
    : BuildBlock(topLeft.x, topLeft.y, powerPylon.x, powerPylon.y), data(data)
{
    // Called from a constructor, this runs RegularBlock's own layout, never a further override. It
    // needs x, y and data, which the initializer list has already set.
    layout();
}

void RegularBlock::layout() { appendLayout(*this, layoutFor(data, x), {x, y}); }

std::shared_ptr<BuildBlock> RegularBlock::tryCreateAt(int32_t column, int32_t row, TileStateGrid &tileStateGrid) const
{
    if (!fitsAt(tileStateGrid, column, row)) return nullptr;
    // Uses the requested column, not this block's x, which on a prototype is no real position. The
    // new block's layout() makes the same choice from the same column, so the power pylon matches
    // its slots.
    const BWAPI::TilePosition offset = layoutFor(data, column).powerPylon;
    return create({column, row}, {column + offset.x, row + offset.y});
}

// The parameters x and y hide the members of the same name, hence this-> below. A refused claim
// returns before the rules are looked at, so it opens no slots.
bool RegularBlock::claim(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!claimArea(x, y, width, height, false)) return false;

    for (const ClaimRule &rule : data.claimRules)
    {
        // Rules are relative to the block: with the block at (40, 20), a 4x3 claim at (44, 20)
        // matches a trigger of {4, 0, 4, 3}. Position and size must all be equal; mere overlap
        // does not count.
        if (BuildBlock::Footprint{x - this->x, y - this->y, width, height} != rule.trigger) continue;
        for (const AddedSlot &added : rule.added)
        {
            std::vector<Slot> &slots = added.list == SlotList::Pylons ? pylons : added.list == SlotList::Mediums ? mediums : larges;
            slots.push_back(slotAt(added.slot, {this->x, this->y}));
        }
        // Runs after the additions so that the newly opened slots go through the same pass as the
        // existing ones.
        removeBlockedSlots(pylons, pylonWidth, pylonHeight);
        removeBlockedSlots(mediums, mediumWidth, mediumHeight);
        removeBlockedSlots(larges, largeWidth, largeHeight);
        // Only the first matching rule applies, so order matters if two share a trigger.
        break;
    }
    return true;
}

StartLayoutBlock::StartLayoutBlock(const StartTemplate &data)
    : StartLayoutBlock(data, BWAPI::TilePositions::Invalid, BWAPI::TilePositions::Invalid)
{
}

StartLayoutBlock::StartLayoutBlock(const StartTemplate &data, BWAPI::TilePosition topLeft, BWAPI::TilePosition powerPylon)
    : BuildBlock(topLeft.x, topLeft.y, powerPylon.x, powerPylon.y), data(data)
{
    layout();
}

// Slots and cannons are offsets from the depot, so the depot is first recovered from the block's
// corner. Like the regular version this appends, cannons included.
void StartLayoutBlock::layout()
{
    const BWAPI::TilePosition d = depot();
    appendLayout(*this, data.slots, d);
    for (const BWAPI::TilePosition &cannon : data.cannons) cannons.emplace_back(d.x + cannon.x, d.y + cannon.y);
}

std::shared_ptr<BuildBlock> StartLayoutBlock::tryCreateAt(int32_t depotX, int32_t depotY, TileStateGrid &tileStateGrid) const
{
    if (!startLayoutFitsAt(depotX, depotY, interiorTiles(data, depotX, depotY), borderTiles(data, depotX, depotY),
                           tileStateGrid))
        return nullptr;
    // The corner is shifted by topLeft here and depot() takes the shift off again: depot (60, 40)
    // with offset (-4, -2) gives a block at (56, 38), from which depot() returns (60, 40). The
    // power pylon is offset from the depot, not from that corner.
    return create({depotX + data.topLeft.x, depotY + data.topLeft.y},
                  {depotX + data.slots.powerPylon.x, depotY + data.slots.powerPylon.y});
}
