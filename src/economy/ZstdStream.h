#pragma once

// An input file stream that decompresses zstd data on the fly and passes any other content through
// unchanged, so compressed and plain observation files load the same way.
#include <zstd.h>

#include <exception>
#include <fstream>
#include <istream>
#include <streambuf>
#include <string>
#include <vector>

namespace zstd
{
    // A decompression error: "zstd: " and the library's name for the error.
    class exception : public std::exception
    {
    public:
        explicit exception(std::size_t code);
        const char *what() const noexcept override { return message.c_str(); }

    private:
        std::string message;
    };

    // Decompressing stream buffer over another (not owned) stream buffer.
    class istreambuf : public std::streambuf
    {
    public:
        explicit istreambuf(std::streambuf *source);
        ~istreambuf() override;
        istreambuf(const istreambuf &) = delete;
        istreambuf &operator=(const istreambuf &) = delete;

    protected:
        int_type underflow() override;

    private:
        std::streambuf *source;
        ZSTD_DStream *context;
        std::vector<char> input;
        std::size_t inputSize = 0;
        std::size_t inputPosition = 0;
        std::size_t readSize;
        std::vector<char> output;
        bool detected = false;
        bool compressed = false;
    };

    // Holds the file so that it exists before the stream base that reads through its buffer.
    template <class F> struct fsholder
    {
        F file;
    };

    class ifstream : private fsholder<std::ifstream>, public std::istream
    {
    public:
        // Opens the file in binary mode; `good` tells whether it opened. Reads throw zstd::exception
        // on damaged compressed data.
        explicit ifstream(const std::string &path);
        ~ifstream() override;

    private:
        istreambuf *buffer;
    };
}
