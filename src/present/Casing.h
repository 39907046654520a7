#pragma once

#include <QString>

// Upper case by the rules of the language in force: Turkish "i" becomes "İ" and "ı" becomes "I".
QString upperCase(const QString& text);

// The form two texts are compared in when searching: case folded, with the Turkish and the Latin I (I, İ, ı,
// i) taken as one letter, so "istanbul" finds "İSTANBUL" and "ISPARTA" finds "Isparta" in either language.
QString searchKey(const QString& text);
