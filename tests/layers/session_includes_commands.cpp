// Compiled as a source of the session layer, this must fail: the session sees
// the layers below it, never the commands layer above.
#include "session/chat.h"

#include "commands/install.h"
