#pragma once

#include <QString>

// Upper case by the rules of the language in force: Turkish "i" becomes "İ" and "ı" becomes "I".
QString upperCase(const QString& text);

// The form two texts are compared in when searching: case folded and without accents, with the Turkish and
// the Latin I (I, İ, ı, i) taken as one letter, so "istanbul" finds "İSTANBUL", "ISPARTA" finds "Isparta"
// and "cafe" finds "Café" in either language.
QString searchKey(const QString& text);
