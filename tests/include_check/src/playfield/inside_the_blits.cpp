// A game source that reaches into the blits' own paths, which are the platform's insides as
// much as its internal headers are, kept to prove the include check refuses it. It is never
// compiled.
#include "platform/blit/blit_paths.h"
