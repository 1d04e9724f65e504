// The front screen: a mouse-driven menu of Start, Quit and the full-screen switch, and the
// intro story that scrolls up once Start is chosen. Every way of quitting the program is here.
#include "shell/title_menu.h"

#include <cstdint>

#include "assets/music.h"
#include "assets/sounds.h"
#include "assets/sprites.h"
#include "assets/text.h"
#include "platform/platform.h"
#include "play/story.h"
#include "playfield/boxes.h"
#include "state/game_state.h"

namespace {

constexpr int kLeftButton = 1;

constexpr StoryLine kIntroStory[] = {
    {0, "IT WAS THE END OF THE GIBDIB DYNASTY AND"},
    {12, "THE WAAKA PEOPLES NEEDED SOMEWHERE TO GO"},
    {36, "IT WAS NOT LONG BEFORE THEY FOUND EARTH"},
    {48, "AND THEY SET OUT TO POPULATE IT DESPITE"},
    {60, "THE FACT IT WAS ALREADY POPULATED"},
    {84, "YOU MUST STOP THEM AT ANY EXPENCE"},
    {96, "YOU ARE EARTH'S LAST AND FINAL HOPE"},
};
// The story has gone by once its last line (offset 96, one cell high) is wholly above the top.
constexpr int32_t kIntroLastY = -103;

// The pointer is a box of no size, so it hits only the inside of a box, not its outer pixels.
bool pointer_hits(const GameState& state, const ClickBox& box, const MouseState& mouse) {
  return boxes_overlap(state.screen_w / 2 + box.x_from_centre, box.y, box.w, box.h, mouse.x,
                       mouse.y, 0, 0);
}

void draw_menu(GameState& state) {
  const int32_t centre = state.screen_w / 2;
  draw_text("Zorblax Vendrik Kest", centre - 80, 48, state);
  draw_text("Start Game", centre - 40, 80, state);
  draw_text("Quit Game", centre - 36, 112, state);
  if (state.fullscreen == 1) {
    draw_text("Fullscreen: On", centre - 56, 160, state);
  } else {
    draw_text("Fullscreen: Off", centre - 60, 160, state);
  }
}

[[noreturn]] void quit_program(GameState& state) {
  free_sprites(state);
  exit_program(0);
}

// The screen is opened anew first, so a changed full-screen choice takes effect here.
void run_intro(GameState& state) {
  set_screen_mode(state);
  play_music(kMusicStory);
  scroll_story(state, kIntroStory, kIntroLastY);
}

}  // namespace

void title_menu(GameState& state) {
  // Starting from "up" makes a button already held on entry count as a press; the -1 read
  // while the pointer is outside the window counts as held, so coming back with the button
  // down does not click.
  int previous_buttons = 0;
  play_music(kMusicTitle);
  for (;;) {
    clear_page();
    draw_menu(state);
    const MouseState mouse = read_mouse();
    const bool pressed =
        (mouse.buttons & kLeftButton) != 0 && (previous_buttons & kLeftButton) == 0;
    if (pressed) {
      if (pointer_hits(state, kFullscreenBox, mouse)) {
        play_sound(kSoundMenuClick);
        state.fullscreen = static_cast<int8_t>(1 - state.fullscreen);
      }
      if (pointer_hits(state, kStartBox, mouse)) {
        play_sound(kSoundMenuClick);
        run_intro(state);
        return;
      }
      if (pointer_hits(state, kQuitBox, mouse)) {
        play_sound(kSoundMenuClick);
        quit_program(state);
      }
    }
    previous_buttons = mouse.buttons;
    flip_pages(state);
    const std::string key = read_key();
    if (key_held(kKeyEscape) != 0) quit_program(state);
    if (key == kCloseRequest) quit_program(state);
  }
}
