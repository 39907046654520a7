#pragma once

class QWidget;

// A one-pixel line in the theme's line colour between two areas: upright when `vertical`.
QWidget* divider(bool vertical, QWidget* parent);
