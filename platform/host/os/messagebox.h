// Message boxes. The text always goes to stderr; a dialog is shown only where a real
// display exists, so a headless run never blocks on one.
#pragma once

namespace host {

enum class MessageBoxIcon { None, Error, Warning, Information };

void showMessageBox(const char* text, const char* title, MessageBoxIcon icon);
// True when a dialog would be shown (a display is reachable and dialogs are not disabled).
bool messageBoxesCanShow();

}  // namespace host
