/*
 * Packs a raster into RGB bytes, encodes them with libpng and reports failure as an exception.
 * writePng owns the buffers and the file, while encode sees only raw pointers, so a libpng error
 * can jump out of it without skipping destructors. The file counts as written only when encoding,
 * flushing and closing have all succeeded.
 */
#include "draw/PngFile.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace host::draw
{
    namespace
    {
        // Closes the file if an exception leaves writePng early; the normal path releases the
        // pointer and closes by hand.
        struct FileCloser
        {
            void operator()(std::FILE *f) const { std::fclose(f); }
        };

        // libpng reports errors through a longjmp; these keep that jump inside one plain function
        // with no C++ objects to unwind.
        [[noreturn]] void onError(png_structp png, png_const_charp message)
        {
            // The error pointer is writePng's zeroed 256-byte buffer, so copying at most 255 bytes
            // leaves a final zero.
            std::strncpy(static_cast<char *>(png_get_error_ptr(png)), message, 255);
            png_longjmp(png, 1);
        }

        // Replaces libpng's default handler, which prints to stderr; a warning does not stop the
        // encoding.
        void onWarning(png_structp, png_const_charp) {}

        // Returns false with the library's message on failure.
        bool encode(std::FILE *file, int width, int height, png_bytep *rows, char *message)
        {
            png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message, onError, onWarning);
            if (!png) return false;
            png_infop info = png_create_info_struct(png);
            if (!info)
            {
                png_destroy_write_struct(&png, nullptr);
                return false;
            }
            // The first pass returns 0 and goes on; onError's jump comes back here with 1. This
            // must precede the writing calls below, which can all raise errors.
            if (setjmp(png_jmpbuf(png)))
            {
                png_destroy_write_struct(&png, &info);
                return false;
            }
            png_init_io(png, file);
            png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            png_write_image(png, rows);
            png_write_end(png, nullptr);
            png_destroy_write_struct(&png, &info);
            return true;
        }
    }

    void writePng(const Raster &raster, const std::filesystem::path &file)
    {
        const std::string name = file.string();
        // Checked before fopen, because opening with "wb" would already empty an existing file.
        if (raster.width() == 0 || raster.height() == 0) throw std::runtime_error(name + ": nothing to draw, the picture is empty");

        std::vector<png_byte> bytes;
        bytes.reserve(raster.pixels().size() * 3);
        for (const Rgb &p : raster.pixels())
        {
            bytes.push_back(p.r);
            bytes.push_back(p.g);
            bytes.push_back(p.b);
        }
        std::vector<png_bytep> rows(std::size_t(raster.height()));
        // The row pointers point into bytes, which must not grow from here on. At a width of 100,
        // row 2 starts at byte 600.
        for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = bytes.data() + y * std::size_t(raster.width()) * 3;

        std::unique_ptr<std::FILE, FileCloser> out(std::fopen(name.c_str(), "wb"));
        if (!out) throw std::runtime_error(name + ": cannot write the picture: " + std::strerror(errno));
        char message[256] = "";
        const bool encoded = encode(out.get(), raster.width(), raster.height(), rows.data(), message);
        // Buffered data may fail only when it reaches the disk, so the flush result and the
        // stream's error flag are both checked.
        const bool flushed = std::fflush(out.get()) == 0 && !std::ferror(out.get());
        // release comes first so that the deleter does not close the file a second time.
        const bool closed = std::fclose(out.release()) == 0;
        if (!encoded || !flushed || !closed)
        {
            const std::string reason = encoded ? std::string(std::strerror(errno)) : std::string(message[0] ? message : "encoder failed");
            std::remove(name.c_str());
            throw std::runtime_error(name + ": cannot write the picture: " + reason);
        }
    }
}
