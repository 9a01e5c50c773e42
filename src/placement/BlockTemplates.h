#pragma once

#include "placement/BuildBlock.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// The block templates: 24 regular templates, laid over the map largest first, and 10 start layouts
// fitted around the depot of our main base. Each is a BuildBlock subclass driven by a constant
// description; a default-constructed block is the template's prototype at tile (1000, 1000), on which
// building placement calls tryCreateAt.
namespace BlockTemplates
{
    // How a slot of a description is flagged.
    enum class SlotKind : uint8_t
    {
        Primary,
        Secondary,   // secondary true
        Boxed,       // hasExit false
    };

    struct SlotEntry
    {
        int8_t column;   // offset from the block's top-left tile, or from the depot for start layouts
        int8_t row;
        SlotKind kind = SlotKind::Primary;
    };

    enum class SlotList : uint8_t
    {
        Pylons,
        Mediums,
        Larges,
    };

    struct AddedSlot
    {
        SlotList list;
        SlotEntry slot;
    };

    // A claim of exactly this footprint (offset from the block's top-left tile) opens the added slots.
    struct ClaimRule
    {
        BuildBlock::Footprint trigger;
        std::span<const AddedSlot> added;
    };

    struct SlotLayout
    {
        BWAPI::TilePosition powerPylon;   // offset; always the first pylon slot
        std::span<const SlotEntry> pylons;
        std::span<const SlotEntry> mediums;
        std::span<const SlotEntry> larges;
    };

    struct RegularTemplate
    {
        const char *name;
        int32_t width;
        int32_t height;
        bool allowTopEdge;
        bool allowLeftEdge;
        bool allowRightEdge;
        bool allowTopCorner;
        SlotLayout normal;
        // Used when the block's column x has x + 17 >= map width; null for templates without one.
        const SlotLayout *mirrored = nullptr;
        std::span<const ClaimRule> claimRules = {};
    };

    // Columns from..to of one row, offsets from the depot.
    struct RowSpan
    {
        int8_t row;
        int8_t from;
        int8_t to;
    };

    struct StartTemplate
    {
        const char *name;
        BWAPI::TilePosition topLeft;   // offset from the depot
        int32_t width;
        int32_t height;
        // Empty interior: the whole rectangle, and then an empty border means the ring around it.
        std::span<const RowSpan> interior;
        std::span<const RowSpan> border;
        SlotLayout slots;
        std::span<const BWAPI::TilePosition> cannons;   // offsets
    };

    enum class RegularKind : uint8_t
    {
        Block18x6, Block16x8, Block17x6, Block14x6, Block12x8, Block16x5, Block18x3, Block13x6,
        Block10x6, Block8x8, Block14x3, Block12x5, Block10x3, Block8x5, Block4x8, Block6x3,
        Block4x5, Block8x2, Block5x4, Block5x2, Block4x4, Block4x2, Block2x4, Block2x2,
    };
    constexpr int regularKindCount = 24;

    enum class StartKind : uint8_t
    {
        StartNormalLeft, StartNormalRight, StartCompactLeft, StartCompactRight, StartCompactLeftHorizontal,
        StartCompactRightVertical, StartBottomLeftHorizontal, StartTopLeftHorizontal, StartBottomHorizontal,
        StartAboveAndBelowLeft,
    };
    constexpr int startKindCount = 10;

    const RegularTemplate &regularTemplate(RegularKind kind);
    const StartTemplate &startTemplate(StartKind kind);

    // All kinds in the order building placement tries them.
    std::span<const RegularKind> regularKinds();
    std::span<const StartKind> startKinds();

    // The slot layout a regular block at column x uses on the current map.
    const SlotLayout &layoutFor(const RegularTemplate &data, int32_t x);

    // A start layout's interior and border tiles, absolute, around the depot at (depotX, depotY).
    std::vector<BWAPI::TilePosition> interiorTiles(const StartTemplate &data, int32_t depotX, int32_t depotY);
    std::vector<BWAPI::TilePosition> borderTiles(const StartTemplate &data, int32_t depotX, int32_t depotY);

    // Prototypes, one per template, in the order building placement tries them.
    std::shared_ptr<BuildBlock> makePrototype(RegularKind kind);
    std::shared_ptr<BuildBlock> makePrototype(StartKind kind);
    std::vector<std::shared_ptr<BuildBlock>> regularPrototypes();
    std::vector<std::shared_ptr<BuildBlock>> startPrototypes();
}

// A regular template laid over the map; its size, permissions, slots and claim rules come from the data.
class RegularBlock : public BuildBlock
{
public:
    const BlockTemplates::RegularTemplate &data;

    // The prototype.
    explicit RegularBlock(const BlockTemplates::RegularTemplate &data);
    RegularBlock(const BlockTemplates::RegularTemplate &data, BWAPI::TilePosition topLeft, BWAPI::TilePosition powerPylon);

    int width() const override { return data.width; }
    int height() const override { return data.height; }
    bool allowTopEdge() const override { return data.allowTopEdge; }
    bool allowLeftEdge() const override { return data.allowLeftEdge; }
    bool allowRightEdge() const override { return data.allowRightEdge; }
    bool allowTopCorner() const override { return data.allowTopCorner; }
    bool claim(int32_t x, int32_t y, int32_t width, int32_t height) override;
    std::shared_ptr<BuildBlock> tryCreateAt(int32_t column, int32_t row, TileStateGrid &tileStateGrid) const override;
    void layout() override;

protected:
    virtual std::shared_ptr<BuildBlock> create(BWAPI::TilePosition topLeft, BWAPI::TilePosition powerPylon) const = 0;
};

// A start layout fitted around our main's depot; the depot tile is x, y minus the layout's top-left offset.
class StartLayoutBlock : public BuildBlock
{
public:
    const BlockTemplates::StartTemplate &data;

    explicit StartLayoutBlock(const BlockTemplates::StartTemplate &data);
    StartLayoutBlock(const BlockTemplates::StartTemplate &data, BWAPI::TilePosition topLeft,
                     BWAPI::TilePosition powerPylon);

    int width() const override { return data.width; }
    int height() const override { return data.height; }
    bool allowTopEdge() const override { return false; }
    bool allowLeftEdge() const override { return false; }
    bool allowRightEdge() const override { return false; }
    bool allowTopCorner() const override { return false; }
    std::shared_ptr<BuildBlock> tryCreateAt(int32_t depotX, int32_t depotY, TileStateGrid &tileStateGrid) const override;
    void layout() override;

    BWAPI::TilePosition depot() const { return {x - data.topLeft.x, y - data.topLeft.y}; }

protected:
    virtual std::shared_ptr<BuildBlock> create(BWAPI::TilePosition topLeft, BWAPI::TilePosition powerPylon) const = 0;
};

// One named class per template.
template <BlockTemplates::RegularKind Kind>
class RegularBlockOf final : public RegularBlock
{
public:
    RegularBlockOf() : RegularBlock(BlockTemplates::regularTemplate(Kind)) {}
    RegularBlockOf(BWAPI::TilePosition topLeft, BWAPI::TilePosition powerPylon)
        : RegularBlock(BlockTemplates::regularTemplate(Kind), topLeft, powerPylon)
    {
    }

protected:
    std::shared_ptr<BuildBlock> create(BWAPI::TilePosition topLeft, BWAPI::TilePosition powerPylon) const override
    {
        return std::make_shared<RegularBlockOf>(topLeft, powerPylon);
    }
};

template <BlockTemplates::StartKind Kind>
class StartLayoutBlockOf final : public StartLayoutBlock
{
public:
    StartLayoutBlockOf() : StartLayoutBlock(BlockTemplates::startTemplate(Kind)) {}
    StartLayoutBlockOf(BWAPI::TilePosition topLeft, BWAPI::TilePosition powerPylon)
        : StartLayoutBlock(BlockTemplates::startTemplate(Kind), topLeft, powerPylon)
    {
    }

protected:
    std::shared_ptr<BuildBlock> create(BWAPI::TilePosition topLeft, BWAPI::TilePosition powerPylon) const override
    {
        return std::make_shared<StartLayoutBlockOf>(topLeft, powerPylon);
    }
};

using Block18x6 = RegularBlockOf<BlockTemplates::RegularKind::Block18x6>;
using Block16x8 = RegularBlockOf<BlockTemplates::RegularKind::Block16x8>;
using Block17x6 = RegularBlockOf<BlockTemplates::RegularKind::Block17x6>;
using Block14x6 = RegularBlockOf<BlockTemplates::RegularKind::Block14x6>;
using Block12x8 = RegularBlockOf<BlockTemplates::RegularKind::Block12x8>;
using Block16x5 = RegularBlockOf<BlockTemplates::RegularKind::Block16x5>;
using Block18x3 = RegularBlockOf<BlockTemplates::RegularKind::Block18x3>;
using Block13x6 = RegularBlockOf<BlockTemplates::RegularKind::Block13x6>;
using Block10x6 = RegularBlockOf<BlockTemplates::RegularKind::Block10x6>;
using Block8x8 = RegularBlockOf<BlockTemplates::RegularKind::Block8x8>;
using Block14x3 = RegularBlockOf<BlockTemplates::RegularKind::Block14x3>;
using Block12x5 = RegularBlockOf<BlockTemplates::RegularKind::Block12x5>;
using Block10x3 = RegularBlockOf<BlockTemplates::RegularKind::Block10x3>;
using Block8x5 = RegularBlockOf<BlockTemplates::RegularKind::Block8x5>;
using Block4x8 = RegularBlockOf<BlockTemplates::RegularKind::Block4x8>;
using Block6x3 = RegularBlockOf<BlockTemplates::RegularKind::Block6x3>;
using Block4x5 = RegularBlockOf<BlockTemplates::RegularKind::Block4x5>;
using Block8x2 = RegularBlockOf<BlockTemplates::RegularKind::Block8x2>;
using Block5x4 = RegularBlockOf<BlockTemplates::RegularKind::Block5x4>;
using Block5x2 = RegularBlockOf<BlockTemplates::RegularKind::Block5x2>;
using Block4x4 = RegularBlockOf<BlockTemplates::RegularKind::Block4x4>;
using Block4x2 = RegularBlockOf<BlockTemplates::RegularKind::Block4x2>;
using Block2x4 = RegularBlockOf<BlockTemplates::RegularKind::Block2x4>;
using Block2x2 = RegularBlockOf<BlockTemplates::RegularKind::Block2x2>;

using StartNormalLeft = StartLayoutBlockOf<BlockTemplates::StartKind::StartNormalLeft>;
using StartNormalRight = StartLayoutBlockOf<BlockTemplates::StartKind::StartNormalRight>;
using StartCompactLeft = StartLayoutBlockOf<BlockTemplates::StartKind::StartCompactLeft>;
using StartCompactRight = StartLayoutBlockOf<BlockTemplates::StartKind::StartCompactRight>;
using StartCompactLeftHorizontal = StartLayoutBlockOf<BlockTemplates::StartKind::StartCompactLeftHorizontal>;
using StartCompactRightVertical = StartLayoutBlockOf<BlockTemplates::StartKind::StartCompactRightVertical>;
using StartBottomLeftHorizontal = StartLayoutBlockOf<BlockTemplates::StartKind::StartBottomLeftHorizontal>;
using StartTopLeftHorizontal = StartLayoutBlockOf<BlockTemplates::StartKind::StartTopLeftHorizontal>;
using StartBottomHorizontal = StartLayoutBlockOf<BlockTemplates::StartKind::StartBottomHorizontal>;
using StartAboveAndBelowLeft = StartLayoutBlockOf<BlockTemplates::StartKind::StartAboveAndBelowLeft>;
