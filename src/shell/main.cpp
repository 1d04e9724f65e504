// The game's entry point: the whole program on the real window.
#include "shell/content_dir.h"
#include "shell/program.h"
#include "state/game_state.h"

int main() {
  // A start from a desktop menu or another directory still finds the game's content.
  enter_content_directory();
  static GameState state;
  run_program(state);
}
