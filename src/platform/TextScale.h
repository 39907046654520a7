#pragma once

#include <memory>

// Qt's declarations clash with GLib's, which the Linux side reads the desktop's settings with.
class QApplication;

// The application, made at the desktop's text scale where Qt would not take it up itself: the factor is
// handed to Qt as its scale factor, so that the whole interface grows with the text and keeps its layout.
// A factor the user set for Qt stands. Programs started from here (a browser, a file manager) do not inherit
// the factor.
std::unique_ptr<QApplication> makeApplication(int& argc, char** argv);

// The desktop's text scale where it states one and Qt would not apply it; 1 otherwise.
double desktopTextScale();

#ifndef _WIN32
// GNOME's "Large text" and its like, read from its settings: 1 when there is none or it is out of bounds.
double gnomeTextScale();
#endif
