// The whole contract between the game and the machine it runs on: the screen with its two
// pages, the keyboard by PC set-1 scan code, the key queue, the mouse, the clock, sleep,
// random numbers, exit, files, images and sound. The game asks; the platform answers.
//
// This is the one platform header the game's own code includes. The headers in internal/ are
// shared by the platform's sources and its backends (and read by tools and tests); the include
// check refuses them anywhere from src/state up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// ---- Screen -------------------------------------------------------------------------------

// Opens (or reopens) the screen: width x height pixels of 32-bit colour, `pages` pages, in a
// window or, with fullscreen 1, filling the display. The new pages are black and page 0 is
// both the work page and the visible page.
bool open_screen(int width, int height, int depth, int pages, int fullscreen);

// Fills the whole work page with black.
void clear_page();

// Makes `work` the page that receives drawing and `visible` the page the window shows.
void set_pages(int work, int visible);

// Fills x1 <= x <= x2, y1 <= y <= y2 of the work page (both corners included), clipped.
void fill_box(int x1, int y1, int x2, int y2, uint32_t colour);

// Sets one pixel of the work page; points outside the page are left out.
void put_pixel(int x, int y, uint32_t colour);

// ---- Keyboard and mouse -------------------------------------------------------------------

// Non-zero while the key with this scan code is held; 0 for codes outside 0..127, for codes no
// key has, and for every key while the program is not the active application.
int key_held(int code);

// The scan codes of the keys the game itself reads.
inline constexpr int kKeyEscape = 1;
inline constexpr int kKeyTab = 15;
inline constexpr int kKeyP = 25;
inline constexpr int kKeySpace = 57;
inline constexpr int kKeyLeft = 75;
inline constexpr int kKeyRight = 77;
// M and N, which every platform reads itself: M mutes and unmutes all sound, N turns the music
// off and on.
inline constexpr int kKeyM = 50;
inline constexpr int kKeyN = 49;

// Takes the oldest entry off the key queue: "" when empty, one byte for a typed character, two
// bytes (the first 255) for a special key. The close request is "\xFFk".
std::string read_key();

// The close request as it appears in the key queue.
inline constexpr std::string_view kCloseRequest{
    "\xFF"
    "k"};

struct MouseState {
  int x = -1;
  int y = -1;
  int buttons = -1;  // bit 0 left, bit 1 right, bit 2 middle
};

// Pointer position in screen pixels and the button bits; all three -1 while the program is not
// active or, in a window, the pointer is outside the drawing area.
MouseState read_mouse();

// ---- Time, randomness and exit ------------------------------------------------------------

// Seconds of a high-resolution counter whose origin lies before the program's start.
double read_clock();

// Suspends the program for that many milliseconds.
void sleep_ms(int milliseconds);

// Next value k / 32768 of a 15-bit generator, k from 0 to 32767.
double random_unit();

// Seeds the generator with the seed truncated toward zero, then draws one value and drops it.
void seed_random(double seed);

// Closes the screen and ends the program with that status.
[[noreturn]] void exit_program(int status);

// ---- Files --------------------------------------------------------------------------------

// The game names its files with "\" between directories, relative to the working directory.
// This is the one place that turns such a name into a path of the host's file system.
std::string host_path(std::string_view game_path);

// Opens a game file for reading with fopen's `mode`, but only a regular file: for a directory,
// a named pipe or a device it returns null at once, as for a missing file, rather than waiting
// on it or reading nonsense. The caller closes what it gets with fclose.
std::FILE* open_game_file(std::string_view game_path, const char* mode = "rb");

// ---- Images -------------------------------------------------------------------------------
//
// An image lives in a frame slot: word 0 is the header (width in the low 16 bits, height in
// the high 16 bits), then width x height pixels in the screen's format, top row first. A
// zero-filled slot is an empty image, which draws nothing.

// Red 255, green 0, blue 255 in the low 24 bits: never drawn, whatever the fourth byte holds.
inline constexpr uint32_t kTransparent = 0xFF00FFu;

inline constexpr uint32_t image_header(uint32_t width, uint32_t height) {
  return (width & 0xFFFFu) | (height << 16);
}
inline constexpr uint32_t image_width(const uint32_t* image) {
  return image[0] & 0xFFFFu;
}
inline constexpr uint32_t image_height(const uint32_t* image) {
  return image[0] >> 16;
}

// Reads the BMP file at the game path into the slot, which holds slot_words words (header
// included). On refusal the slot is left exactly as it was and false is returned.
bool load_bmp(std::string_view game_path, uint32_t* slot, size_t slot_words);

// Draws the image with its top-left corner at (x, y); transparent pixels are left out, the
// others are written with their low 24 bits and a fourth byte of 0. Clipped to the page.
void blit_keyed(const uint32_t* image, int x, int y);

// As blit_keyed, but every drawn pixel is blended with the page:
// out = page + floor((image - page) * (alpha + 1) / 256) per channel, alpha 0 draws nothing
// and 255 draws as blit_keyed. Alphas outside 0..255 are clamped.
void blit_blended(const uint32_t* image, int x, int y, int alpha);

// An image's opaque runs, found once when it is loaded, let a draw skip its transparent pixels
// without looking at them: for each row top to bottom, the number of runs, then each run's
// first column and length. A table is only worth it for an image with a fair share of
// transparent pixels in runs that are not too short; find_opaque_runs says whether it is, and
// leaves `runs` empty when not.
bool find_opaque_runs(const uint32_t* image, std::vector<uint16_t>& runs);

// As blit_keyed and blit_blended, taking the image's table from find_opaque_runs; the same
// pages as without it. A null table draws as they do.
void blit_keyed_runs(const uint32_t* image, const uint16_t* runs, int x, int y);
void blit_blended_runs(const uint32_t* image, const uint16_t* runs, int x, int y, int alpha);

// ---- Sound --------------------------------------------------------------------------------
//
// Sounds live in numbered slots, each read once from a WAV file and played on request. Sound is
// an addition on top of the game: no sound operation takes time on the game's clock, waits,
// draws a random number or fails in a way the game could see, and a slot that holds nothing
// plays silence. M mutes and unmutes, below the game.

inline constexpr int kSoundSlots = 32;

// Reads the WAV file at the game path into the slot. On refusal (no such file, a file the
// reader turns away, a slot outside 0..kSoundSlots-1) the slot is left as it was and false is
// returned.
bool load_sound(int sound, std::string_view game_path);

// Starts the slot's sound once, over whatever else is playing.
void play_sound(int sound);

// Keeps the slot's sound playing as a loop: the first hold starts it, and it stops a moment
// (kSoundHoldSeconds) after the last hold. A thing that makes a steady noise holds it every
// frame, so the noise ends with the thing however the thing ends.
void hold_sound(int sound);
inline constexpr double kSoundHoldSeconds = 0.1;

// Makes `track` the music of the scene, cross-fading from whatever played before; "" for none.
// The tracks are those "data\music.txt" names, read the first time music is asked for; a name
// it does not list, or a track that cannot be read, plays silence. Asking for the track that is
// already playing lets it go on. A track plays in a loop, or once where it is written so.
void play_music(std::string_view track);
