#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

// Fonts and colours shared by the windows.

/// Verdana at a height in pixels; machines without Verdana get the system's sans font.
QFont Verdana(int pixelSize, bool bold = false);

/// Courier New at a height in pixels; machines without it get the system's monospace font.
QFont CourierNew(int pixelSize);

/// Sets one colour of a widget's palette.
void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour);
