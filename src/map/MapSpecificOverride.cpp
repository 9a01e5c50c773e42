/*
 * Selects the override object for a map by its hash and supplies the default starting worker
 * positions. The factory compares the hash with short lists, one for each special map, and returns
 * the class of the first list that holds it. Any other hash gets the base class with its default
 * behaviour, so callers always receive an object.
 */
#include "map/MapSpecificOverride.h"

#include "map/overrides/Overrides.h"
#include "map/overrides/Plasma.h"

std::array<BWAPI::Position, 4> MapSpecificOverride::getInitialWorkerPositions(int tileX, int tileY) const
{
    std::array<BWAPI::Position, 4> positions;
    // Four points in a row, 24 pixels apart, 8 pixels below the third tile row. For tile (10, 5),
    // y is 160 + 104 = 264 and x is 336, 360, 384 and 408.
    for (int i = 0; i < 4; ++i) positions[size_t(i)] = BWAPI::Position(tileX * 32 + 16 + 24 * i, tileY * 32 + 104);
    return positions;
}

std::unique_ptr<MapSpecificOverride> createMapSpecificOverride(const std::string &mapHash)
{
    // Compares whole strings exactly, so a hash in upper case or cut short matches nothing.
    auto is = [&](std::initializer_list<const char *> hashes) {
        for (const char *h : hashes)
            if (mapHash == h) return true;
        return false;
    };
    if (is({"83320e505f35c65324e93510ce2eafbaa71c9aa1"})) return std::make_unique<Fortress>();
    // Two hashes can share one class. The tests run from top to bottom, so a hash entered in two
    // lists would only ever reach the first.
    if (is({"6f5295624a7e3887470f3f2e14727b1411321a67", "8b3e8ed9ce9620a606319ba6a593ed5c894e51df"})) return std::make_unique<Plasma>();
    if (is({"8000dc6116e405ab878c14bb0f0cde8efa4d640c", "9e5770c62b523042e8af590c8dc267e6c12637fc"})) return std::make_unique<Alchemist>();
    if (is({"63a94b3a878c912f2fa5e31700491a60ac3f29d9", "99324782b01af58f6b25aea13e2d62aa83564de0"})) return std::make_unique<Outsider>();
    if (is({"4e24f217d2fe4dbfa6799bc57f74d8dc939d425b", "e39c1c81740a97a733d227e238bd11df734eaf96"})) return std::make_unique<Destination>();
    if (is({"0a41f144c6134a2204f3d47d57cf2afcd8430841", "7e14d53b944b1365973f2d8768c75358c6b28a8f"})) return std::make_unique<MatchPoint>();
    if (is({"442e456721c94fd085ecd10230542960d57928d9", "83cc5c3944a80915a68190d7b87714d8c0cf8a2f"})) return std::make_unique<Arcadia>();
    if (is({"bde51d09a2ad733db9e5492354798045db2ced3e", "699c33ca1ff8f486d93b288371e57db49a0c403f"})) return std::make_unique<Colosseum>();
    if (is({"97944269ea55365d13c310f46c9337f5e873dc6c", "a8fff0bad1956dba03e234744f2e12f7941a8f8a"})) return std::make_unique<CrossingField>();
    if (is({"2acb8e8cc2ec9b0911a73f2f29dcce424862dddd", "0d592ab56bd5c9230444e48177f150e58fce0a91"})) return std::make_unique<GodsGarden>();
    if (is({"2f69eaa1a73bb743934d55e7ea12186fe340e656", "a19d3ed890c2919c81a9aff55732d3f602a3323e"})) return std::make_unique<JudgmentDay>();
    if (is({"444b805a88f971c6b2c5f8d2a467de3c1fb2f001", "625b16a3a6c861bc6c2f91b709329edb7e8e28aa"})) return std::make_unique<Katrina>();
    if (is({"5386ec02cc3ee913acc55181896c287ae9d5b5c6", "2f55a45d8b9cb7ef86c2f688aeeb3c738406beb9"})) return std::make_unique<Roadkill>();
    if (is({"dbd844012e678b23ca8ef21b3b62008589a554b5", "1be2d1d778131323d3a0e7dd2301285c5a9887c9"})) return std::make_unique<NeoSylphid>();
    return std::make_unique<MapSpecificOverride>();
}
