// A source that reaches up from the assets to the shell, kept to prove the include check
// refuses it. It is never compiled.
#include "assets/sprites.h"
#include "shell/program.h"
