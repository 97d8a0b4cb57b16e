#include "GradientButton.h"

namespace {
QString styleFor(bool italic, const QColor& colour)
{
    return QStringLiteral(
               "TBGRAButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #ececec);"
               " border: 1px solid rgb(0,0,128); border-radius: 5px; color: %1; font-style: %2; padding: 0px; }"
               "TBGRAButton:hover { border-color: rgb(255,239,190); }"
               "TBGRAButton:pressed { border-color: rgb(255,207,0); }")
        .arg(colour.name(), italic ? QStringLiteral("italic") : QStringLiteral("normal"));
}
}

TBGRAButton::TBGRAButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    setDefault(false);
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(9);
    setFont(f);
    setStyleSheet(styleFor(false, QColor(0, 0, 64)));
}

void TBGRAButton::SetCaptionFont(bool italic, const QColor& colour)
{
    setStyleSheet(styleFor(italic, colour));
}
