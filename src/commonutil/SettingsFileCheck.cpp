#include "SettingsFileCheck.h"

#include <QStringList>

namespace {

bool isHex(QChar c, int* digit)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        *digit = u - '0';
    else if (u >= 'a' && u <= 'f')
        *digit = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
        *digit = u - 'A' + 10;
    else
        return false;
    return true;
}

// The only serialised value the program writes: a float (type 0x87 in the
// stream format the stores use) and its four bytes.
bool isFloatForm(const QString& v)
{
    static const QString head = QStringLiteral("@Variant(");
    if (v.size() != head.size() + 8 + 1 || !v.startsWith(head) || !v.endsWith(QLatin1Char(')')))
        return false;
    const QStringRef body = v.midRef(head.size(), 8);
    if (body.at(0) != QChar(0) || body.at(1) != QChar(0) || body.at(2) != QChar(0) || body.at(3) != QChar(0x87))
        return false;
    for (int i = 4; i < 8; ++i) {
        if (body.at(i).unicode() > 0xff)
            return false;
    }
    return true;
}

} // namespace

QString SettingsFileCheck::unescapedValue(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('"'))
            continue; // opens or closes a quoted part
        if (c != QLatin1Char('\\') || i + 1 >= raw.size()) {
            out += c;
            continue;
        }
        const QChar e = raw.at(++i);
        int digit = 0;
        switch (e.unicode()) {
        case 'a': out += QChar(7); break;
        case 'b': out += QChar(8); break;
        case 'f': out += QChar(12); break;
        case 'n': out += QChar(10); break;
        case 'r': out += QChar(13); break;
        case 't': out += QChar(9); break;
        case 'v': out += QChar(11); break;
        case 'x': {
            uint code = 0;
            while (i + 1 < raw.size() && isHex(raw.at(i + 1), &digit)) {
                code = (code << 4) | uint(digit);
                ++i;
            }
            out += QChar(ushort(code & 0xffff));
            break;
        }
        default:
            if (e.unicode() >= '0' && e.unicode() <= '7') {
                uint code = uint(e.unicode() - '0');
                while (i + 1 < raw.size() && raw.at(i + 1).unicode() >= '0' && raw.at(i + 1).unicode() <= '7') {
                    code = (code << 3) | uint(raw.at(i + 1).unicode() - '0');
                    ++i;
                }
                out += QChar(ushort(code & 0xffff));
            } else {
                out += e; // \" \\ \? \' and anything else: the character
            }
        }
    }
    return out;
}

bool SettingsFileCheck::isSafe(const QByteArray& iniText)
{
    // With its size: a NUL byte in the file (a key may hold one) must not
    // end the text, as the QByteArray overload would make it.
    QString text = QString::fromUtf8(iniText.constData(), iniText.size());
    // A backslash at a line's end joins the next line to the value.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1String("\\\n"), QString());
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString value = unescapedValue(line.mid(eq + 1).trimmed());
        // Blanks outside quotes are dropped between list items: the check
        // looks for the forms without any.
        QString packed = value;
        packed.remove(QLatin1Char(' '));
        packed.remove(QLatin1Char('\t'));
        if (!packed.contains(QLatin1String("@Variant(")) && !packed.contains(QLatin1String("@DateTime(")))
            continue;
        if (!isFloatForm(value))
            return false;
    }
    return true;
}
