#pragma once

#include <QString>

class QApplication;

// Tooltips that show their text as written. Qt takes a tooltip that looks like markup for rich text, and
// titles, AdMob names, review texts and error messages from outside may look like that: an image tag would
// have Qt read any local file into the tip.
namespace PlainToolTips {
// The rich-text form that shows `text` as it is, line breaks kept.
QString escaped(const QString& text);
// Every widget's tooltip, from now on, is shown through `escaped`.
void install(QApplication& app);
} // namespace PlainToolTips
