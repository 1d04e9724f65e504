// The platform without a window: a virtual clock that moves a small quantum on every platform
// call and a set frame time on every page flip, a timeline of timed input events, and pages
// that tests and tools can read and save. The same script always gives the same run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Thrown by exit_program on this platform, so a test or tool can end a run and read its status.
struct ProgramExit {
  int status = 0;
};

struct ScriptEvent {
  enum class Kind {
    kDown,
    kUp,
    kChar,
    kMouse,
    kPress,
    kRelease,
    kLeave,
    kBlur,
    kFocus,
    kClose,
    kHide,
    kShow,
    kEnd
  };
  double time = 0;  // virtual seconds since start-up
  Kind kind = Kind::kEnd;
  int code = 0;  // scan code, character byte or button bit (0 left, 1 right, 2 middle)
  int x = 0;
  int y = 0;
};

// Thrown by the first platform call after the timeline has reached its `end` event, and by
// every call after that.
struct ScriptEnd {};

struct ScriptSettings {
  double frame_time = 0.002;      // virtual seconds every set_pages takes
  double quantum = 0.000001;      // virtual seconds every other platform call takes
  double clock_origin = 3000.25;  // read_clock() at start-up
};

// A parsed script: settings from its top lines and the events in time order.
struct Script {
  ScriptSettings settings;
  std::vector<ScriptEvent> events;
};

// Parses the text of a script. On a malformed line returns false and says why in `error`.
//
// A script is one event a line, "TIME EVENT ARGS", times in virtual seconds since start-up and
// never going backwards, with '#' starting a comment; `frame-time S` and `quantum S` lines may
// come before the first event. The events:
//   down CODE, up CODE     a key by its scan code (0 to 127) goes down or up
//   char C                 the character C is typed (one byte; ASCII reaches the queue)
//   mouse X Y              the pointer moves over the window, at screen pixel (X, Y)
//   press B, release B     mouse button B (left, right or middle) goes down or up
//   leave                  the pointer leaves the window
//   blur, focus            the window loses or regains the focus
//   close                  the user asks to close the window
//   hide, show             the window is minimised or hidden, and shown again: the game is
//                          suspended in between. Nothing runs, and read_clock leaves the
//                          span out (script_time does not), so the game resumes where it was.
//                          Events in the span still come at their times; a hide with no show
//                          after it ends the run there.
//   end                    the run ends: the next platform call throws ScriptEnd
bool parse_script(const std::string& text, Script& script, std::string& error);

// Starts a fresh run: no screen, nothing held, pointer outside the window, focus on, the
// virtual clock at the origin, no flip or poll hook, and the given events still to come (those at
// time 0 already applied).
void reset_script_platform(const Script& script);

// Virtual seconds since start-up, hidden spans included.
double script_time();
// Virtual seconds spent hidden since start-up, which read_clock leaves out.
double script_hidden_time();

// Called after every set_pages, once the pages are set (for traces, screenshots and bots).
void set_flip_hook(std::function<void()> hook);

// What an input poll asked for: whether a key is held (`code` its scan code), or the mouse.
enum class ScriptPoll { kKey, kMouse };
// Called at every key_held and read_mouse, after the clock has moved and due events are in and
// before the call answers, so a programmatic player can act inside waits that never flip (the
// banner's key wait, the pause) and its input is read by that very call. A recorder that writes
// such input at script_time() gets a script whose replay meets it at the same call.
void set_poll_hook(std::function<void(ScriptPoll poll, int code)> hook);

// Input applied at once, for programmatic players.
void script_key(int code, bool down);
void script_type(char c);
void script_mouse_move(int x, int y);
void script_button(int bit, bool down);
void script_leave();
void script_focus(bool focused);
void script_close();

// What the last open_screen asked for.
bool script_fullscreen();
// Number of sleep_ms calls and milliseconds slept since the reset.
int64_t script_sleep_calls();
int64_t script_slept_ms();

// Saves a page (the visible one by default) as a PNG file.
bool save_page_png(const std::string& path, int page = -1);
// Saves width x height pixels (red in bits 16 to 23, green in 8 to 15, blue in 0 to 7) as a PNG
// file; false, with no file left behind, when it cannot be written.
bool save_pixels_png(const std::string& path, const uint32_t* pixels, int width, int height);

struct MusicTrack;

// ---- Sound ----------------------------------------------------------------------------------
//
// The scripted platform hears every sound request at its virtual time, whether or not the slot
// holds a sound, so what is recorded depends on the game alone and never on its files.

struct ScriptSound {
  double time = 0;  // virtual seconds since start-up
  int sound = 0;
  bool loop = false;  // begun by a hold
};

// Every sound started since the reset, in order: each play_sound and each hold that began a
// loop.
const std::vector<ScriptSound>& script_sound_starts();

// The samples loaded into a slot (none for a slot never loaded or out of range), for a tool
// that measures the mix.
const std::vector<int16_t>& script_sound_clip(int sound);

// Whether M has muted the sound (it toggles at every press).
bool script_muted();

// Whether the music is on (N toggles it at every press).
bool script_music_on();

// The track the mix plays at the present virtual time: null when none was asked for, the one
// asked for is not in the music list or cannot be read, or it played once and has ended. It is
// the same whether N or M silence it.
const MusicTrack* script_music_track();

// The mix of the run so far, mono 16-bit samples at 48 kHz: a sound requested at virtual time t
// starts at sample round(t x 48000), and the mix ends at the present virtual time.
std::vector<int16_t> render_script_mix();

// Writes render_script_mix() as a 16-bit PCM WAV file.
bool save_sound_mix(const std::string& path);
