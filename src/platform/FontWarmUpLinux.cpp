#include "platform/FontWarmUp.h"

#include <fontconfig/fontconfig.h>

// Fontconfig's configuration and font caches, which Qt's font database is built from.
FontWarmUp::FontWarmUp() : thread_([] { FcInit(); }) {}
