// zorblax-tool sheet: every sprite set of a content directory with all its frames, enlarged and
// numbered on one PNG, so an artist can review the whole game's art at a glance. The sets are
// loaded with the game's own catalogue loader; labels use the game's own font frames.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "assets/data_file.h"
#include "assets/sprites.h"
#include "assets/text.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "state/game_state.h"
#include "zorblax_tool/commands.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSheetWidth = 1024;
constexpr int kMargin = 12;
constexpr int kGap = 10;
constexpr int kLabelScale = 2;
constexpr int kNumberScale = 1;
constexpr int kMaxSpriteScale = 4;
constexpr uint32_t kBackdrop = 0x141c2c;  // shows each frame's extent against the black
constexpr uint32_t kBoxLine = 0x303848;
constexpr uint32_t kMissing = 0x602020;

struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  void fill(int x, int y, int w, int h, uint32_t colour) {
    for (int yy = std::max(y, 0); yy < std::min(y + h, height); ++yy) {
      for (int xx = std::max(x, 0); xx < std::min(x + w, width); ++xx) {
        pixels[static_cast<size_t>(yy) * width + xx] = colour;
      }
    }
  }
  void outline(int x, int y, int w, int h, uint32_t colour) {
    fill(x, y, w, 1, colour);
    fill(x, y + h - 1, w, 1, colour);
    fill(x, y, 1, h, colour);
    fill(x + w - 1, y, 1, h, colour);
  }
  // An image of the catalogue, each pixel as a scale x scale block; transparent pixels left out.
  void draw_image(const uint32_t* image, int x, int y, int scale) {
    if (image == nullptr) return;
    const auto w = static_cast<int>(image_width(image));
    const auto h = static_cast<int>(image_height(image));
    for (int iy = 0; iy < h; ++iy) {
      for (int ix = 0; ix < w; ++ix) {
        const uint32_t pixel = image[1 + static_cast<size_t>(iy) * w + ix] & 0xFFFFFFu;
        if (pixel != kTransparent) fill(x + ix * scale, y + iy * scale, scale, scale, pixel);
      }
    }
  }
};

// Text in the game's own font, drawn enlarged: each byte's glyph is the one the game draws.
void draw_label(const GameState& state, Canvas& canvas, const std::string& text, int x, int y,
                int scale) {
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph glyph = font_glyph(static_cast<unsigned char>(text[i]));
    const SpriteSet* glyphs = find_sprite_set(state, glyph.set);
    if (glyphs != nullptr && static_cast<size_t>(glyph.frame) < glyphs->frame_images.size()) {
      canvas.draw_image(glyphs->frame_images[static_cast<size_t>(glyph.frame)],
                        x + static_cast<int>(i) * kCellWidth * scale, y, scale);
    }
  }
}

int text_width(const std::string& text, int scale) {
  return static_cast<int>(text.size()) * kCellWidth * scale;
}

// Small sprites are enlarged more, so a 3 x 3 spark is as readable as the saucer.
int sprite_scale(const SpriteSet& set) {
  const auto side = static_cast<int>(std::max(set.width, set.height));
  if (side == 0) return 1;
  return std::clamp(48 / side, 1, kMaxSpriteScale);
}

struct Box {
  int set = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int scale = 1;
  int frames = 0;
  int per_line = 0;
};

// The catalogue keeps no names, so they are read from the sprite list the same way it does.
std::vector<std::string> read_set_names() {
  DataFile list("data\\sprites.txt");
  const int32_t count = std::max(0, next_data_integer(list));
  std::vector<std::string> names(1);
  for (int32_t i = 1; i <= count; ++i) {
    names.push_back(next_data_token(list));
    next_data_token(list);
  }
  return names;
}

std::string set_label(const std::vector<std::string>& names, int set) {
  const std::string name = static_cast<size_t>(set) < names.size() ? names[set] : "";
  return std::to_string(set) + " " + name;
}

// Boxes flow left to right and wrap at the sheet's width; frames wrap inside a wide box.
std::vector<Box> lay_out(const GameState& state, const std::vector<std::string>& names,
                         int& sheet_height) {
  std::vector<Box> boxes;
  int x = kMargin;
  int y = kMargin;
  int line_height = 0;
  const int label_h = kCellWidth * kLabelScale;
  const int number_h = kCellWidth * kNumberScale + 2;
  for (int set = 1; set <= sprite_count(state); ++set) {
    const SpriteSet& info = *find_sprite_set(state, set);
    Box box;
    box.set = set;
    box.scale = sprite_scale(info);
    box.frames = std::max(1, static_cast<int>(info.frame_images.size()));
    const int cell_w = std::max(static_cast<int>(info.width) * box.scale, 2 * kCellWidth) + 4;
    const int cell_h = std::max(static_cast<int>(info.height) * box.scale, 4) + 4 + number_h;
    const int usable = kSheetWidth - 2 * kMargin - 8;
    box.per_line = std::max(1, std::min(box.frames, (usable + 4) / (cell_w + 4)));
    const int frame_lines = (box.frames + box.per_line - 1) / box.per_line;
    box.width =
        std::max(box.per_line * (cell_w + 4) - 4, text_width(set_label(names, set), kLabelScale)) +
        8;
    box.height = 4 + label_h + 4 + frame_lines * (cell_h + 4) + 2;
    if (x + box.width > kSheetWidth - kMargin) {
      x = kMargin;
      y += line_height + kGap;
      line_height = 0;
    }
    box.x = x;
    box.y = y;
    x += box.width + kGap;
    line_height = std::max(line_height, box.height);
    boxes.push_back(box);
  }
  sheet_height = y + line_height + kMargin;
  return boxes;
}

void draw_box(const GameState& state, const std::vector<std::string>& names, Canvas& canvas,
              const Box& box) {
  const SpriteSet& info = *find_sprite_set(state, box.set);
  canvas.outline(box.x, box.y, box.width, box.height, kBoxLine);
  draw_label(state, canvas, set_label(names, box.set), box.x + 4, box.y + 4, kLabelScale);
  const int top = box.y + 4 + kCellWidth * kLabelScale + 4;
  const int number_h = kCellWidth * kNumberScale + 2;
  const int cell_w = std::max(static_cast<int>(info.width) * box.scale, 2 * kCellWidth) + 4;
  const int cell_h = std::max(static_cast<int>(info.height) * box.scale, 4) + 4 + number_h;
  for (int k = 0; k < box.frames; ++k) {
    const int cx = box.x + 4 + (k % box.per_line) * (cell_w + 4);
    const int cy = top + (k / box.per_line) * (cell_h + 4);
    const int w = static_cast<int>(info.width) * box.scale;
    const int h = static_cast<int>(info.height) * box.scale;
    if (info.frame_images.empty()) {
      canvas.fill(cx, cy, cell_w, cell_h - number_h, kMissing);
      continue;
    }
    canvas.fill(cx + 2, cy + 2, w, h, kBackdrop);
    canvas.draw_image(info.frame_images[static_cast<size_t>(k)], cx + 2, cy + 2, box.scale);
    draw_label(state, canvas, std::to_string(k), cx + 2, cy + 4 + h, kNumberScale);
  }
}

}  // namespace

int run_sheet(const Args& args) {
  if (args.size() != 2) {
    std::fputs("usage: zorblax-tool sheet DIR OUT.png\n", stderr);
    return 2;
  }
  // The output is named from where the tool was started; the catalogue is read from DIR.
  std::error_code error;
  const fs::path out = fs::absolute(args[1], error);
  fs::current_path(args[0], error);
  if (error) {
    std::fprintf(stderr, "zorblax-tool sheet: cannot enter %s: %s\n", args[0].c_str(),
                 error.message().c_str());
    return 2;
  }
  GameState state;
  load_sprites(state);
  if (sprite_count(state) == 0) {
    std::fprintf(stderr, "zorblax-tool sheet: no sprite sets in %s\n", args[0].c_str());
    return 1;
  }
  Canvas canvas;
  const std::vector<std::string> names = read_set_names();
  const std::vector<Box> boxes = lay_out(state, names, canvas.height);
  canvas.width = kSheetWidth;
  canvas.pixels.assign(static_cast<size_t>(canvas.width) * canvas.height, 0);
  for (const Box& box : boxes) draw_box(state, names, canvas, box);
  free_sprites(state);
  if (!save_pixels_png(out.string(), canvas.pixels.data(), canvas.width, canvas.height)) {
    std::fprintf(stderr, "zorblax-tool sheet: cannot write %s\n", out.string().c_str());
    return 1;
  }
  std::printf("%s: %zu sets\n", out.string().c_str(), boxes.size());
  return 0;
}
