// What the scripted platform's input and reset tell its sound recorder; the game never sees it.
#pragma once

// Forgets every loaded sound and every request: a fresh run.
void reset_script_sound();

// A key went down or up (scan code); M toggles the mute on its way down.
void note_script_key(int code, bool down, bool was_down);

// The game was suspended from `from` to `to` (virtual seconds): the music stands still.
void note_script_suspended(double from, double to);
