// The program's front screen: the title, Start, Quit and the full-screen switch, driven by the
// mouse, and the intro story that scrolls by when a game is started.
#pragma once

struct GameState;

void title_menu(GameState& state);
