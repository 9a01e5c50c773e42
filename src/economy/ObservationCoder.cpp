/*
 * Turns integers, counts and byte strings into the bytes of the observation files and back. Each
 * fixed-size read goes through read(), which keeps the failure flag, and the wider integers are
 * put together from single bytes, so the host's byte order does not matter. The writer appends to
 * its public string and must mirror the reader's layout exactly, as nothing in the data marks a
 * field's type.
 */
#include "economy/ObservationCoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace WorkerMiningOptimization
{
    ObservationReader::MemoryBuffer::MemoryBuffer(const std::string &bytes)
    {
        // setg wants non-const pointers, but the buffer is only read from, so the string stays
        // unchanged.
        char *begin = const_cast<char *>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }

    ObservationReader::ObservationReader(const std::string &bytes)
        : memory(std::make_unique<MemoryBuffer>(bytes)), source(memory.get())
    {
    }

    bool ObservationReader::read(void *out, std::size_t size)
    {
        // After a failure the test stops at the flag and the source is not touched again.
        if (!hasFailed && std::size_t(source->sgetn(static_cast<char *>(out), std::streamsize(size))) == size) return true;
        // A value only partly present counts as absent.
        std::memset(out, 0, size);
        hasFailed = true;
        return false;
    }

    std::uint8_t ObservationReader::u8()
    {
        std::uint8_t b[1];
        read(b, 1);
        return b[0];
    }

    std::uint16_t ObservationReader::u16()
    {
        std::uint8_t b[2];
        read(b, 2);
        return std::uint16_t(b[0] | (b[1] << 8));
    }

    std::uint32_t ObservationReader::u32()
    {
        std::uint8_t b[4];
        read(b, 4);
        return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
    }

    std::uint64_t ObservationReader::u64()
    {
        // Two statements fix the order of the reads; within one expression the compiler could make
        // either call first.
        const std::uint64_t low = u32();
        const std::uint64_t high = u32();
        return low | (high << 32);
    }

    // The first byte picks the form: below 0x80 it is the value itself, below 0xC0 one more byte
    // follows, otherwise three. 0x81 0x05 gives 0x0105 = 261. In the long form the last two bytes
    // are little-endian, so C0 01 02 03 gives 0x010302 = 66306.
    std::uint32_t ObservationReader::count(std::uint32_t maximum)
    {
        std::uint8_t b[4] = {};
        if (!read(b, 1)) return 0;
        std::uint32_t value;
        if (b[0] < 0x80)
            value = b[0];
        else if (b[0] < 0xC0)
        {
            if (!read(b + 1, 1)) return 0;
            value = (std::uint32_t(b[0] & 0x7F) << 8) | b[1];
        }
        else
        {
            if (!read(b + 1, 3)) return 0;
            value = (std::uint32_t(b[0] & 0x3F) << 24) | (std::uint32_t(b[1]) << 16) | b[2] | (std::uint32_t(b[3]) << 8);
        }
        if (value > maximum)
        {
            hasFailed = true;
            return 0;
        }
        return value;
    }

    std::string ObservationReader::bytes(std::uint32_t length)
    {
        // In chunks, so a stored length far beyond the input never allocates beyond what is read.
        std::string out;
        char chunk[4096];
        while (!hasFailed && out.size() < length)
        {
            const std::size_t want = std::min<std::size_t>(sizeof chunk, length - out.size());
            const auto got = std::size_t(std::max<std::streamsize>(0, source->sgetn(chunk, std::streamsize(want))));
            out.append(chunk, got);
            // A short chunk fails the reader, yet the bytes that did arrive are still returned.
            if (got < want) hasFailed = true;
        }
        return out;
    }

    bool ObservationReader::tooDeep(int depth)
    {
        // Depth 1000 still passes and 1001 fails, which bounds the stack used by the recursive
        // decoders.
        if (depth <= maxDepth) return false;
        hasFailed = true;
        return true;
    }

    void ObservationWriter::u16(std::uint16_t value)
    {
        u8(std::uint8_t(value & 0xFF));
        u8(std::uint8_t(value >> 8));
    }

    void ObservationWriter::u32(std::uint32_t value)
    {
        u16(std::uint16_t(value & 0xFFFF));
        u16(std::uint16_t(value >> 16));
    }

    void ObservationWriter::u64(std::uint64_t value)
    {
        u32(std::uint32_t(value & 0xFFFFFFFFu));
        u32(std::uint32_t(value >> 32));
    }

    // 300 = 0x012C is written as 0x81 0x2C. The limit 0x4000 keeps the first byte of the two-byte
    // form at 0xBF or below, so it cannot be taken for the four-byte form.
    void ObservationWriter::count(std::size_t value)
    {
        if (value < 0x80)
            u8(std::uint8_t(value));
        else if (value < 0x4000)
        {
            u8(std::uint8_t(0x80 | (value >> 8)));
            u8(std::uint8_t(value & 0xFF));
        }
        else if (value < 0x40000000)
        {
            u8(std::uint8_t(0xC0 | (value >> 24)));
            u8(std::uint8_t((value >> 16) & 0xFF));
            u16(std::uint16_t(value & 0xFFFF));
        }
        else
            throw std::length_error("observation count too large for the compact form");
    }

    // Writes the length first, whereas the reader's bytes() expects its caller to have read that
    // length already.
    void ObservationWriter::bytes(const std::string &value)
    {
        count(value.size());
        out += value;
    }
}
