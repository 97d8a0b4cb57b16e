#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

// Fonts and colours shared by the windows.

/// Maps the windows' font names to the free fonts installed with the program: Verdana to DejaVu Sans (the nearest
/// free design), Courier New to Liberation Mono (metric-compatible). Runs once when the application object starts;
/// calling it again changes nothing.
void UseFreeFonts();

/// Verdana at a height in pixels (DejaVu Sans here).
QFont Verdana(int pixelSize, bool bold = false);

/// Courier New at a height in pixels (Liberation Mono here).
QFont CourierNew(int pixelSize);

/// Sets one colour of a widget's palette.
void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour);
