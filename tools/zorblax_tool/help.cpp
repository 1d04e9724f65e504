// The manual page of every zorblax-tool command, printed by `zorblax-tool help COMMAND` and
// `zorblax-tool COMMAND --help`.
#include "zorblax_tool/help.h"

namespace {

// Pairs a command's name with its whole manual page. Both members are views that own nothing, so a
// Page must be built from characters that outlive it. The string literals in kPages last for the
// whole run, which is why command_help can hand out a view of a page without copying it, and why a
// caller may keep that view. A page built from a temporary std::string would leave both dangling.
struct Page {
  // The lookup key, which has to be spelled exactly as the name in main.cpp's kCommands. The two
  // tables are joined by nothing but this text: a command listed there with no page here would
  // still run, but its --help would end in "no command" and exit status 2.
  std::string_view command;
  // Printed as it stands: print_help writes exactly size() bytes and adds nothing, so the text has
  // to bring its own final newline. An empty text would be taken for an unknown command, since
  // emptiness is the sign of a failed lookup.
  std::string_view text;
};

// The pages are raw strings, so line breaks, indentation and backslashes reach the terminal as
// typed; the \xHH in the tokens page would not compile as an escape in an ordinary literal. The
// text starts right after the opening parenthesis, as a line break there would print a blank first
// line, and it ends at the first closing parenthesis followed directly by a double quote, so no
// page may contain that pair. Synopses, limits and exit statuses are plain text that nothing ties
// to the code: a changed option needs its page edited here and its usage line in main.cpp.
constexpr Page kPages[] = {
    {"tokens", R"(NAME
    zorblax-tool tokens - print the tokens of a data file as the game reads them

SYNOPSIS
    zorblax-tool tokens FILE

DESCRIPTION
    Reads FILE (any data file, such as data/weapon.txt or data/m0.txt) with the game's own
    token reader and prints one token a line: the token's text in brackets, then the number
    the game reads from it. Tokens end at a comma or a line break; a token starting with //
    is a comment. Bytes a terminal could not show, and the characters [ ] and \, are printed
    as \xHH.

OPTIONS
    None.

EXIT STATUS
    0   the tokens were printed
    1   FILE cannot be read
    2   usage error
)"},
    {"bmp", R"(NAME
    zorblax-tool bmp - decode a BMP frame with the game's reader

SYNOPSIS
    zorblax-tool bmp FILE > OUT.pam

DESCRIPTION
    Reads the BMP file FILE exactly as the game loads a sprite frame and writes it to
    standard output as a PAM image (RGB_ALPHA, alpha 0 everywhere). A file the game refuses
    is refused with the game's reason, in one line on standard error.

OPTIONS
    None.

EXIT STATUS
    0   the picture was written
    1   FILE cannot be read, or the game would refuse it
    2   usage error
)"},
    {"check", R"(NAME
    zorblax-tool check - report every break of the limits the game trusts

SYNOPSIS
    zorblax-tool check [DIR]

DESCRIPTION
    Reads the content directory DIR, or the working directory when no DIR is given, the way
    the game does: data/sprites.txt and art/*.bmp, data/weapon.txt, data/m0.txt to
    data/m4.txt, data/sounds.txt and sound/*.wav. It prints every fault (content the game
    refuses or empties) and every warning (content the game plays as written that may
    surprise), each naming its file and its place, or one line "content ok: ..." with what
    the content holds. Every limit comes from the game's own headers.

    A directory without data/sprites.txt is not a content directory and is refused: name
    one (build/content in a build tree, share/zorblax of an installed game) or run the
    command in one.

OPTIONS
    None.

EXIT STATUS
    0   the content is clean (warnings may have been printed)
    1   the content has faults
    2   usage error, or DIR is not a content directory
)"},
    {"sheet", R"(NAME
    zorblax-tool sheet - draw every sprite set on a contact sheet

SYNOPSIS
    zorblax-tool sheet DIR OUT.png

DESCRIPTION
    Loads the sprite sets of the content directory DIR with the game's catalogue and draws
    every frame of every set, labelled with the game's own font, into the PNG file OUT.png
    (named from the directory the tool was started in).

OPTIONS
    None.

EXIT STATUS
    0   the sheet was written
    1   DIR holds no sprite sets, or OUT.png cannot be written
    2   usage error, or DIR cannot be entered
)"},
    {"replay", R"(NAME
    zorblax-tool replay - run the whole game from a timed input script

SYNOPSIS
    zorblax-tool replay SCRIPT [--trace FILE] [--shot T:FILE.png]... [--audio FILE.wav]

DESCRIPTION
    Runs the game, its real main path, on the scripted platform with the content of the
    working directory, which must be a content directory (one that holds data/sprites.txt:
    build/content in a build tree, share/zorblax of an installed game). SCRIPT is a text
    file of "TIME EVENT ARGS" lines in virtual seconds, '#' starting a comment; the events
    are down CODE, up CODE, char BYTE, mouse X Y, press BUTTON, release BUTTON (left, right
    or middle), leave, blur, focus, close and end, which stops the run. Optional lines
    "frame-time SECONDS" and "quantum SECONDS" at the top set the virtual clock. The same
    script always plays the same game.

OPTIONS
    --trace FILE
        Write one JSON object a line for every page flip: the time, the level, the page,
        lives, shield, weapon, the ship's place, the formation, the pools' counts, the frame
        rate, full screen and the sounds started since the last flip.
    --shot T:FILE.png
        Save the picture at the first flip at or after T virtual seconds as FILE.png. May be
        given more than once.
    --audio FILE.wav
        Write the run's sound mix, sample-exact to the virtual clock, as 16-bit 48 kHz WAV.

EXIT STATUS
    0   the script's end stopped the run, or the game ended with status 0
    1   a shot, the trace or the mix could not be written (or the game ended with 1)
    2   usage error, SCRIPT cannot be read or is malformed, or the working directory is not
        a content directory
)"},
    {"mix", R"(NAME
    zorblax-tool mix - replay a timed input script and measure its sound mix

SYNOPSIS
    zorblax-tool mix SCRIPT [--audio FILE.wav]

DESCRIPTION
    Runs SCRIPT as replay does, in the working directory, which must be a content
    directory, and measures the sound mix the run played:
      loudness           integrated loudness in LUFS (ITU-R BS.1770: K-weighted, gated)
      peak               the largest sample in dBFS
      dc                 the mix's mean as a percentage of full scale, and the sound with
                         the largest offset of its own
      first-frame stack  the loudest of the sounds started more than once in the first
                         frame of a level that starts any (the aliens' opening volley),
                         rendered alone through the mixer, and one of them alone
      any-frame stack    the same for any frame of the run
      seam               for every looped sound, the step from silence to its first sample
                         as the mixer plays it and the step where it comes round, beside the
                         largest step inside the loop
    and then whether the mix keeps its bounds: loudness within -23 to -14 LUFS, the peak at
    -1 dBFS or below, DC under 0.1 %, no first-frame stack above -12 dBFS.

OPTIONS
    --audio FILE.wav
        Also write the run's sound mix, as replay --audio does.

EXIT STATUS
    0   the mix keeps every bound
    1   a figure is outside its bound, or the mix could not be written
    2   usage error, SCRIPT cannot be read or is malformed, or the working directory is not
        a content directory
)"},
    {"playtest", R"(NAME
    zorblax-tool playtest - measure the levels with models of a player

SYNOPSIS
    zorblax-tool playtest [--seeds N] [--style naive|steady|skilled] [--jobs N]

DESCRIPTION
    Plays whole games of the content in the working directory, which must be a content
    directory (one that holds data/sprites.txt), one game per seed, and prints a table per
    player model: per level the share of games that reach and clear it, the median time to
    clear it, the lives lost in it on average and how many games ended there; then how all
    the games ended. Game k is seeded by the clock origin 3000.25 + 17.125 (k - 1), so a
    table is the same on every run.

OPTIONS
    --seeds N
        Play N games per model (1 to 100000; 50 unless told).
    --style naive|steady|skilled
        Only this model; may be given more than once. naive holds fire and sweeps at
        random, steady holds fire under the nearest column, skilled aims ahead, dodges and
        goes for pickups. Every model unless told.
    --jobs N
        Play N games at once, each in a process of its own (1 to 256; the cores, at most 8,
        unless told).
    --one-game K
        Play only game K of the one model --style names and print it as one line of
        numbers: what the table's run asks each game's own process (this program again).

EXIT STATUS
    0   every game was played and reported
    1   a game failed
    2   usage error, or the working directory is not a content directory
)"},
};

}  // namespace

// Serves both ways of asking for help. `help NAME` passes whatever the user typed, so an unknown
// name is ordinary input here, while `NAME --help` passes a name already found in kCommands. main
// does the latter before it looks for a content directory, so a page can be read from anywhere.
std::string_view command_help(std::string_view command) {
  for (const Page& page : kPages) {
    // The comparison covers length and case, so neither "mi" nor "Mix" finds the mix page. For
    // "mix" the scan passes tokens, bmp, check, sheet and replay, then returns the sixth entry's
    // text. The first match wins, so a second page under the same name would never be shown;
    // otherwise the order of the table does not matter.
    if (page.command == command) return page.text;
  }
  // A default view has size 0 and a null data pointer. Callers have to test empty() before using
  // the characters, as print_help does when it turns this result into an error message and the
  // usage status 2.
  return {};
}
