#include "DragCursor.h"

#include "ProgramPath.h"

#include <QFile>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdint>

namespace {

bool g_shown = false;

/// The hotspot of the first image of a cursor file; the centre when the header does not give one.
QPoint hotspot(const QByteArray& file, const QPixmap& pixmap)
{
    const auto byte = [&file](int i) { return static_cast<std::uint8_t>(file[i]); };
    const auto word = [&byte](int i) { return byte(i) | byte(i + 1) << 8; };
    // 6-byte header (reserved 0, type 2 for a cursor, count), then entries of 16 bytes with the hotspot at 4 and 6.
    if (file.size() < 22 || word(0) != 0 || word(2) != 2 || word(4) < 1)
        return QPoint(pixmap.width() / 2, pixmap.height() / 2);
    const QPoint hot(word(10), word(12));
    if (hot.x() >= pixmap.width() || hot.y() >= pixmap.height())
        return QPoint(pixmap.width() / 2, pixmap.height() / 2);
    return hot;
}

} // namespace

std::optional<QCursor> LoadCursorFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QPixmap pixmap;
    if (!pixmap.loadFromData(bytes, "CUR") && !pixmap.loadFromData(bytes))
        return std::nullopt;
    const QPoint hot = hotspot(bytes, pixmap);
    return QCursor(pixmap, hot.x(), hot.y());
}

void StartDragCursor()
{
    const std::optional<QCursor> cursor = LoadCursorFile(ProgramFolder() + "System/Sight.cur");
    if (!cursor) {
        EndDragCursor();
        return;
    }
    if (g_shown) {
        QGuiApplication::changeOverrideCursor(*cursor);
        return;
    }
    QGuiApplication::setOverrideCursor(*cursor);
    g_shown = true;
}

void EndDragCursor()
{
    if (!g_shown)
        return;
    QGuiApplication::restoreOverrideCursor();
    g_shown = false;
}
