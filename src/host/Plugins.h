#pragma once

#include "host/AppModule.h"

// The host's two native plug-ins: each hands the module its functions through the registrar it is given.
void registerFileDialogPlugin(TallymereRegistrar* registrar);
void registerUrlOpenerPlugin(TallymereRegistrar* registrar);
