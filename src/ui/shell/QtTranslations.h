#pragma once

#include "core/l10n.h"

// Qt's own texts (standard buttons, context menus, file dialogs) in the app's language.
void useQtTranslations(AppLang lang);
