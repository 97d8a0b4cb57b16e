#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>

// The application's default exception dialog: a failure raised by a library inside an event handler ends that
// handler and is shown with its message; the program goes on. No exception crosses the event loop.

/// Shows the message in the standard error dialog (or hands it to the reporter set for tests).
void ShowExceptionDialog(const std::string& message);

/// Replaces the dialog by a function of the caller's; for tests. Pass {} to restore the dialog.
void SetExceptionReporter(std::function<void(const std::string& message)> reporter);

/// Runs a handler; an exception that escapes it is shown by ShowExceptionDialog. Returns false when one did.
bool RunHandler(const std::function<void()>& handler);

/// Wraps a handler for connect(): every call runs through RunHandler.
template <typename F>
auto Guarded(F handler)
{
    return [handler = std::move(handler)]() { RunHandler(handler); };
}
