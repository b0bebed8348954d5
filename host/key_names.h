#pragma once

#include <QKeyEvent>
#include <QString>

namespace salary::host {

// The virtual-key name of a key: "VK_PRIOR" for Page Up, "VK_F9", "VK_A", ...
QString virtualKeyName(int qtKey);

// Key text as SendKeys takes it: "%" holds Alt and "^" Ctrl and "+" Shift for the key
// that follows; a name in braces is that key ("{INSERT}", "{backspace}"); any other
// character types itself. Empty when the text holds a name that is no key.
struct KeyStroke {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};
std::vector<KeyStroke> parseKeyText(const QString& keyText, bool* ok);

}  // namespace salary::host
