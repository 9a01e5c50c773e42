#pragma once

// The binary coding of the mining observation files: fixed-size little-endian integers, and every
// list preceded by its count in a compact 1-, 2- or 4-byte form. There is no header or tag.
//
// The reader never throws. A read past the end, or a count above its maximum, yields zero and
// marks the reader failed; from then on every read yields zero and consumes nothing. Decoders stop
// their element loops once the reader has failed, so a stored count never makes them allocate more
// than the bytes present can hold.
#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>

namespace WorkerMiningOptimization
{
    class ObservationReader
    {
    public:
        explicit ObservationReader(std::streambuf &source) : source(&source) {}
        // Reads an in-memory byte string (not copied; it must outlive the reader).
        explicit ObservationReader(const std::string &bytes);

        std::uint8_t u8();
        std::int8_t i8() { return std::int8_t(u8()); }
        std::uint16_t u16();
        std::int16_t i16() { return std::int16_t(u16()); }
        std::uint32_t u32();
        std::uint64_t u64();
        // A compact count; above `maximum` it reads as 0 and fails the reader.
        std::uint32_t count(std::uint32_t maximum = 2147483647u);
        // A byte string of the given stored length: as many of its bytes as there are.
        std::string bytes(std::uint32_t length);

        bool failed() const { return hasFailed; }
        void fail() { hasFailed = true; }
        // Nesting guard of the recursive records: true (and the reader failed) past the limit.
        bool tooDeep(int depth);

        static constexpr int maxDepth = 1000;

    private:
        bool read(void *out, std::size_t size);

        struct MemoryBuffer : std::streambuf
        {
            explicit MemoryBuffer(const std::string &bytes);
        };

        std::unique_ptr<MemoryBuffer> memory;
        std::streambuf *source;
        bool hasFailed = false;
    };

    class ObservationWriter
    {
    public:
        void u8(std::uint8_t value) { out.push_back(char(value)); }
        void i8(std::int8_t value) { u8(std::uint8_t(value)); }
        void u16(std::uint16_t value);
        void i16(std::int16_t value) { u16(std::uint16_t(value)); }
        void u32(std::uint32_t value);
        void u64(std::uint64_t value);
        // Shortest compact form; throws std::length_error at 2^30 and above, which it cannot hold.
        void count(std::size_t value);
        void bytes(const std::string &value);

        std::string out;
    };
}
