#pragma once

#include <QString>

// Upper case by the rules of the language in force: Turkish "i" becomes "İ" and "ı" becomes "I".
QString upperCase(const QString& text);
