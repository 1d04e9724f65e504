// The game's entry point: the whole program on the real window.
#include "shell/game_state.h"
#include "shell/program.h"

int main() {
  static GameState state;
  run_program(state);
}
