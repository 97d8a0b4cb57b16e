#pragma once

#include <QCursor>

#include <optional>
#include <string>

// The cursor shown while a Send or Retrieve handle is dragged: the file "System/Sight.cur" of the program folder.

/// Reads a Windows cursor file with its hotspot; nothing when the file cannot be loaded.
std::optional<QCursor> LoadCursorFile(const std::string& path);

/// Loads the drag cursor afresh and shows it over the whole program; a file that cannot be loaded leaves the
/// default cursor.
void StartDragCursor();

/// Back to the default cursor; does nothing when no drag cursor is shown.
void EndDragCursor();
