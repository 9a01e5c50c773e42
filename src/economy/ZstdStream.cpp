/*
 * Feeds an input stream from a file that may or may not hold zstd data. The first chunk read
 * decides: plain chunks are handed out straight from the input buffer, compressed ones pass
 * through the decoder into a separate output buffer. The refill step keeps its input position and
 * next read size between calls.
 */
#include "economy/ZstdStream.h"

#include <zstd_errors.h>

#include <cstring>

namespace zstd
{
    namespace
    {
        // Needs four readable bytes, taken as little-endian: 28 B5 2F FD gives 0xFD2FB528, the
        // magic of a zstd frame. The range covers skippable frames, which may also open a stream.
        bool isZstdMagic(const char *bytes)
        {
            std::uint32_t v = 0;
            for (int i = 3; i >= 0; --i) v = (v << 8) | std::uint8_t(bytes[i]);
            return v == 0xFD2FB528u || (v >= 0x184D2A50u && v <= 0x184D2A5Fu);
        }
    }

    exception::exception(std::size_t code) : message(std::string("zstd: ") + ZSTD_getErrorName(code)) {}

    istreambuf::istreambuf(std::streambuf *source)
        : source(source), context(ZSTD_createDStream()), input(ZSTD_DStreamInSize()), readSize(input.size())
    {
        if (context) ZSTD_initDStream(context);
        setg(nullptr, nullptr, nullptr);
    }

    istreambuf::~istreambuf()
    {
        if (context) ZSTD_freeDStream(context);
    }

    istreambuf::int_type istreambuf::underflow()
    {
        // Bytes still in the get area are the caller's to take.
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        for (;;)
        {
            if (inputPosition >= inputSize)
            {
                if (!source || readSize == 0) return traits_type::eof();
                const std::streamsize got = source->sgetn(input.data(), std::streamsize(std::min(readSize, input.size())));
                if (got <= 0) return traits_type::eof();
                inputSize = std::size_t(got);
                inputPosition = 0;
                if (!detected)
                {
                    detected = true;
                    compressed = inputSize >= 4 && isZstdMagic(input.data());
                    if (compressed) output.resize(ZSTD_DStreamOutSize());
                }
            }
            if (!compressed)
            {
                setg(input.data(), input.data(), input.data() + inputSize);
                inputPosition = inputSize;
                return traits_type::to_int_type(*gptr());
            }
            // The library returns errors as negated codes, so this value gets the name of an
            // allocation failure. Plain content never needs the context.
            if (!context) throw exception(std::size_t(0) - std::size_t(ZSTD_error_memory_allocation));

            ZSTD_inBuffer in{input.data(), inputSize, inputPosition};
            ZSTD_outBuffer out{output.data(), output.size(), 0};
            const std::size_t hint = ZSTD_decompressStream(context, &out, &in);
            if (ZSTD_isError(hint)) throw exception(hint);
            // The hint is the input size the decoder wants next, or 0 once a frame is complete and
            // flushed.
            readSize = std::min(input.size(), hint);
            inputPosition = in.pos;
            if (out.pos > 0)
            {
                setg(output.data(), output.data(), output.data() + out.pos);
                return traits_type::to_int_type(*gptr());
            }
            // Nothing came out of this step: more input, or the rest of the buffer (a next frame).
            if (inputPosition < inputSize) continue;
            if (readSize == 0) return traits_type::eof();
        }
    }

    ifstream::ifstream(const std::string &path)
        : fsholder<std::ifstream>{std::ifstream(path, std::ios::in | std::ios::binary)}, std::istream(nullptr),
          buffer(new istreambuf(file.rdbuf()))
    {
        // Setting the buffer clears the badbit left by the null one, so it must come before the
        // exceptions call, which would otherwise throw at once.
        rdbuf(buffer);
        if (!file.is_open()) setstate(std::ios::failbit);
        exceptions(std::ios::badbit);
    }

    // The buffer reads through the file's own buffer; the file is a base, so it is destroyed after
    // this body.
    ifstream::~ifstream() { delete buffer; }
}
