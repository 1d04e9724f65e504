// The sprite font: every text on screen is drawn here, one 8-pixel cell per byte, letters from
// one sprite set and digits and the colon from another.
#include "assets/text.h"

#include <cstdint>

#include "assets/sprites.h"
#include "platform/platform.h"
#include "state/game_state.h"

void draw_text(std::string_view text, int32_t x, int32_t y, GameState& state) {
  for (size_t i = 0; i < text.size(); ++i) {
    const int64_t cell_x = x + static_cast<int64_t>(kCellWidth) * static_cast<int64_t>(i);
    // The rest of the line lies beyond any page.
    if (cell_x > INT32_MAX) return;
    const Glyph glyph = font_glyph(static_cast<unsigned char>(text[i]));
    // The glyph's own frame, never the set's current animation frame.
    const SpriteSet* set = find_sprite_set(state, glyph.set);
    if (set == nullptr || static_cast<size_t>(glyph.frame) >= set->frame_images.size()) continue;
    const auto frame = static_cast<size_t>(glyph.frame);
    blit_keyed_runs(set->frame_images[frame], frame_runs(*set, frame), static_cast<int>(cell_x), y);
  }
}
