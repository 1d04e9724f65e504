// Icons for the desktop and for the window, made at build time from the ship's own art.
#include "icon.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

std::vector<uint32_t> render_icon(const ArtSource& art, size_t frame, int size) {
  const int w = art.width();
  const int h = art.height();
  if (frame >= art.frames.size() || w <= 0 || h <= 0 || w > size || h > size) return {};
  const int scale = std::min(size / w, size / h);
  const int left = (size - w * scale) / 2;
  const int top = (size - h * scale) / 2;
  std::vector<uint32_t> icon(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
  const std::vector<std::string>& rows = art.frames[frame].rows;
  for (int y = 0; y < h * scale; ++y) {
    for (int x = 0; x < w * scale; ++x) {
      const int index =
          art.colour_index(rows[static_cast<size_t>(y / scale)][static_cast<size_t>(x / scale)]);
      if (index < 0) continue;
      const uint32_t rgb = art.legend[static_cast<size_t>(index)].rgb;
      if (rgb == kTransparentColour) continue;
      icon[static_cast<size_t>(top + y) * static_cast<size_t>(size) +
           static_cast<size_t>(left + x)] = 0xFF000000u | rgb;
    }
  }
  return icon;
}

bool write_icon_png(const std::vector<uint32_t>& icon, int size, const std::string& path) {
  if (icon.size() != static_cast<size_t>(size) * static_cast<size_t>(size)) return false;
  std::vector<uint8_t> rgba;
  rgba.reserve(icon.size() * 4);
  for (const uint32_t pixel : icon) {
    rgba.push_back(static_cast<uint8_t>(pixel >> 16));
    rgba.push_back(static_cast<uint8_t>(pixel >> 8));
    rgba.push_back(static_cast<uint8_t>(pixel));
    rgba.push_back(static_cast<uint8_t>(pixel >> 24));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

bool write_icon_header(const std::vector<uint32_t>& icon, int size, const std::string& source,
                       const std::string& path) {
  if (icon.size() != static_cast<size_t>(size) * static_cast<size_t>(size)) return false;
  std::ofstream out(path, std::ios::trunc);
  out << "// The window's icon, made by zorblax-assets from " << source << ".\n"
      << "#pragma once\n\n#include <cstdint>\n\n"
      << "inline constexpr int kWindowIconSize = " << size << ";\n"
      << "inline constexpr uint32_t kWindowIcon[] = {";
  for (size_t i = 0; i < icon.size(); ++i) {
    char word[16];
    std::snprintf(word, sizeof word, "0x%08Xu,", icon[i]);
    out << (i % 8 == 0 ? "\n    " : " ") << word;
  }
  out << "\n};\n";
  return static_cast<bool>(out);
}
