#pragma once

#include <functional>
#include <string>

// Opens a local document (the help page) with the desktop's handler for its type.

/// Hands the file to the desktop's handler for local files; the result is not examined.
void OpenDocument(const std::string& path);

/// Replaces the desktop's handler by a function of the caller's; for tests. Pass {} to restore it.
void SetDocumentOpener(std::function<void(const std::string& path)> opener);
