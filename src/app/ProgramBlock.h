#pragma once

// Start-up and end of the program, shared by main() and the window tests.

/// Creates the message box and the main window, centred on the desktop, without running the main window's creation
/// handler.
void CreateMainForm();

/// Creates the four windows, each once, in order: message box, main window, pad window, manual-method window.
/// Returns false when the main window refused the program path; then no other window exists. From here on the
/// program ends when the main window closes (TForm1::Closed), never because no window is visible.
bool CreateForms();

/// Shows the main window (centred on the desktop at its creation) and runs its first activation before any input.
void ShowMainForm();

/// Destroys the windows in reverse order (the pad window stores its settings).
void DestroyForms();
