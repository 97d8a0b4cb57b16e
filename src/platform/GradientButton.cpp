#include "GradientButton.h"

#include "WindowLook.h"

namespace {

const QColor kCaption(0, 0, 64);
// The greyed caption of a disabled button.
const QColor kDisabledCaption(128, 128, 128);

QString styleFor(bool italic, const QColor& colour, const QColor& disabledColour)
{
    return QStringLiteral(
               "TBGRAButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #ececec);"
               " border: 1px solid rgb(0,0,128); border-radius: 5px; color: %1; font-style: %2; padding: 0px; }"
               "TBGRAButton:hover { border-color: rgb(255,239,190); }"
               "TBGRAButton:pressed { border-color: rgb(255,207,0); }"
               "TBGRAButton:disabled { color: %3; }")
        .arg(colour.name(), italic ? QStringLiteral("italic") : QStringLiteral("normal"), disabledColour.name());
}

} // namespace

TBGRAButton::TBGRAButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    setDefault(false);
    setFont(Verdana(9));
    setStyleSheet(styleFor(false, kCaption, kDisabledCaption));
}

void TBGRAButton::SetCaptionFont(bool italic, const QColor& colour)
{
    // The caller chooses the caption for both states (the pad window's create button greys it itself).
    setStyleSheet(styleFor(italic, colour, colour));
}
