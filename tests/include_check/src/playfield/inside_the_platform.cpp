// A game source that reaches past the platform contract into the headers the backends share,
// kept to prove the include check refuses it. The contract itself, included after it, is fine.
// It is never compiled.
#include "platform/internal/pages.h"
#include "platform/platform.h"
