/*
 * Translates keys between Qt codes and two written notations. virtualKeyName turns a code into a
 * VK_ name, and parseKeyText turns SendKeys text into a list of strokes. Each looks in its own
 * constant hash, built on first use. A code outside the first hash gets a name worked out from its
 * number, whereas a brace name outside the second makes the whole text fail.
 */
#include "key_names.h"

#include <QHash>

namespace salary::host {
namespace {

const QHash<int, QString>& namedKeys() {
    static const QHash<int, QString> names{
        {Qt::Key_PageUp, "VK_PRIOR"},     {Qt::Key_PageDown, "VK_NEXT"},
        {Qt::Key_Home, "VK_HOME"},        {Qt::Key_End, "VK_END"},
        {Qt::Key_Insert, "VK_INSERT"},    {Qt::Key_Delete, "VK_DELETE"},
        {Qt::Key_Backspace, "VK_BACK"},   {Qt::Key_Tab, "VK_TAB"},
        {Qt::Key_Backtab, "VK_TAB"},      {Qt::Key_Return, "VK_RETURN"},
        {Qt::Key_Enter, "VK_RETURN"},     {Qt::Key_Escape, "VK_ESCAPE"},
        {Qt::Key_Left, "VK_LEFT"},        {Qt::Key_Right, "VK_RIGHT"},
        {Qt::Key_Up, "VK_UP"},            {Qt::Key_Down, "VK_DOWN"},
        {Qt::Key_Space, "VK_SPACE"},      {Qt::Key_Shift, "VK_SHIFT"},
        {Qt::Key_Control, "VK_CONTROL"},  {Qt::Key_Alt, "VK_MENU"},
    };
    return names;
}

// Names SendKeys accepts in braces, upper-cased.
const QHash<QString, int>& keysByBraceName() {
    static const QHash<QString, int> keys{
        {"BACKSPACE", Qt::Key_Backspace}, {"BS", Qt::Key_Backspace}, {"INSERT", Qt::Key_Insert},
        {"INS", Qt::Key_Insert},          {"DELETE", Qt::Key_Delete}, {"DEL", Qt::Key_Delete},
        {"HOME", Qt::Key_Home},           {"END", Qt::Key_End},       {"PGUP", Qt::Key_PageUp},
        {"PGDN", Qt::Key_PageDown},       {"ENTER", Qt::Key_Return},  {"TAB", Qt::Key_Tab},
        {"ESC", Qt::Key_Escape},          {"LEFT", Qt::Key_Left},     {"RIGHT", Qt::Key_Right},
        {"UP", Qt::Key_Up},               {"DOWN", Qt::Key_Down},     {"F1", Qt::Key_F1},
        {"F9", Qt::Key_F9},
    };
    return keys;
}

}  // namespace

QString virtualKeyName(int qtKey) {
    if (auto it = namedKeys().find(qtKey); it != namedKeys().end())
        return it.value();
    // Qt numbers the function keys in sequence, so the distance from F1 gives the number: F9 lies
    // 8 past F1, which makes "VK_F9".
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return QStringLiteral("VK_F%1").arg(qtKey - Qt::Key_F1 + 1);
    // For letters and digits the Qt code is the character code of the upper-case character, so it
    // converts straight to the last letter of the name.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return QStringLiteral("VK_") + QChar(qtKey);
    // Other keys are named by their code in hexadecimal, so the result is never empty.
    return QStringLiteral("VK_%1").arg(qtKey, 0, 16);
}

std::vector<KeyStroke> parseKeyText(const QString& keyText, bool* ok) {
    std::vector<KeyStroke> strokes;
    // Modifiers gather here until a key takes them: "^+a" gives one stroke with both Ctrl and
    // Shift.
    Qt::KeyboardModifiers held;
    *ok = true;
    for (qsizetype i = 0; i < keyText.size(); ++i) {
        const QChar c = keyText[i];
        if (c == '%') { held |= Qt::AltModifier; continue; }
        if (c == '^') { held |= Qt::ControlModifier; continue; }
        if (c == '+') { held |= Qt::ShiftModifier; continue; }
        if (c == '{') {
            const qsizetype close = keyText.indexOf('}', i + 1);
            // An unclosed brace, like an unknown name below, drops the strokes already read as
            // well.
            if (close < 0) { *ok = false; return {}; }
            const QString name = keyText.mid(i + 1, close - i - 1).toUpper();
            const auto it = keysByBraceName().find(name);
            if (it == keysByBraceName().end()) { *ok = false; return {}; }
            strokes.push_back({it.value(), held, {}});
            i = close;
        } else {
            // The code is that of the upper-case letter, as Qt has it, while the text keeps the
            // case written: "a" gives Key_A with the text "a".
            strokes.push_back({QChar(c).toUpper().unicode(), held, QString(c)});
        }
        // A modifier holds for one stroke: in "%ab" only the A has Alt.
        held = {};
    }
    return strokes;
}

}  // namespace salary::host
