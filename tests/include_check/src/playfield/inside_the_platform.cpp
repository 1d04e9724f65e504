// A game source that reaches past the platform contract into the headers the backends share,
// kept to prove the include check refuses it. The contract itself is fine. It is never compiled.
#include "platform/platform.h"
#include "platform/internal/pages.h"
