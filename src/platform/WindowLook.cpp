#include "WindowLook.h"

#include <QCoreApplication>
#include <QWidget>

void UseFreeFonts()
{
    // Explicit, so that no machine's own font matching decides what the windows look like.
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

// Before any window exists, in the program and in every test that shows a window alike.
Q_COREAPP_STARTUP_FUNCTION(UseFreeFonts)

QFont Verdana(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Verdana"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont CourierNew(int pixelSize)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixelSize);
    // Whole-pixel advances, as the layout was measured: Liberation Mono then hints to Courier New's widths (5 pixels
    // a character at 9 pixels), where unhinted it is wider and the manual method's example no longer fits.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}
