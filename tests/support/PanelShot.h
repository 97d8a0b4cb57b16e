#pragma once

#include <QColor>
#include <QImage>

/// Whether a shot of a panel's place shows the red panel with its yellow caption that the windows put up while
/// they work without painting (the main window's close, pad creation).
inline bool ShowsRedPanelWithYellowCaption(const QImage& shot)
{
    if (shot.isNull() || QColor(shot.pixel(2, 2)) != QColor(Qt::red))
        return false;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c(shot.pixel(x, y));
            if (c.red() > 200 && c.green() > 200 && c.blue() < 80)
                return true;
        }
    return false;
}
