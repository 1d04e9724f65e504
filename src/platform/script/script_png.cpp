// Saves a page, or any picture in the pages' pixel format, as a PNG file, so that tests and the
// tool can keep reference frames and contact sheets and anyone can look at what a run showed.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/internal/pages.h"
#include "platform/script/script_platform.h"

namespace {

// libpng reports errors by longjmp; nothing with a destructor may live between the setjmp and
// the png calls, so the rows are built before and the writer is kept to plain C.
bool write_png(std::FILE* file, int width, int height, const std::vector<png_bytep>& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool save_page_png(const std::string& path, int page) {
  if (page == -1) page = visible_page();
  return save_pixels_png(path, page_pixels(page), page_width(), page_height());
}

bool save_pixels_png(const std::string& path, const uint32_t* pixels, int width, int height) {
  if (pixels == nullptr || width <= 0 || height <= 0) return false;
  // Red in bits 16 to 23, green in 8 to 15, blue in 0 to 7; the fourth byte is not colour.
  std::vector<png_byte> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) {
    rgb[i * 3 + 0] = static_cast<png_byte>(pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<png_byte>(pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<png_byte>(pixels[i]);
  }
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = &rgb[y * static_cast<size_t>(width) * 3];

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = write_png(file, width, height, rows);
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::remove(path.c_str());
    return false;
  }
  return true;
}
