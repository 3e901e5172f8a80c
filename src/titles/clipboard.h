#pragma once
// The system clipboard, for the copy commands of the title display and the proxy panel.
#include <QString>

namespace titles {

// Puts the text on the clipboard as Unicode text; does nothing without a GUI application.
void copyToClipboard(const QString& text);

}  // namespace titles
