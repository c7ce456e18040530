// Texts of the controls: Windows-1252 at our API and Unicode inside Qt, the
// access-key and colour markers of labels, and fonts by name.
#include "ui_internal.h"

#include <QApplication>

namespace korvo_ui {

namespace {
// Indexed by byte minus 0x80, so 0x80 gives U+20AC. Bytes without a character of their own, such
// as 0x81, map to the same number and so survive a round trip.
const char16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}

// One byte gives one QChar. The loop variable is unsigned so that bytes from 0x80 up don't turn
// negative and miss the range test.
QString fromCp1252(const std::string &s)
{
    QString out;
    out.reserve(static_cast<qsizetype>(s.size()));
    for (unsigned char ch : s)
        out.append(ch >= 0x80 && ch < 0xA0 ? QChar(cp1252High[ch - 0x80]) : QChar(ch));
    return out;
}

QString fromCp1252(const char *s)
{
    return fromCp1252(std::string(s ? s : ""));
}

// Characters outside the code page become '?'. The loop goes by UTF-16 units, so one beyond U+FFFF
// gives two of them.
std::string toCp1252(const QString &s)
{
    std::string out;
    out.reserve(static_cast<size_t>(s.size()));
    for (QChar qc : s) {
        char16_t u = qc.unicode();
        if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i)
            if (cp1252High[i] == u)
                mapped = static_cast<char>(0x80 + i);
        out.push_back(mapped);
    }
    return out;
}

// A double underscore marks the access key and a plain '&' must be doubled for Qt: "__Save & Exit"
// becomes "&Save && Exit". Pairs are taken from the left, so of three underscores the last stays
// as text.
QString labelToQt(const std::string &label)
{
    QString out;
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '_' && i + 1 < label.size() && label[i + 1] == '_') {
            out += QLatin1Char('&');
            ++i;
        } else if (label[i] == '&') {
            out += QStringLiteral("&&");
        } else {
            out += fromCp1252(std::string(1, label[i]));
        }
    }
    return out;
}

// Inverse of labelToQt. The doubled '&' is tested first, or it would be read as two access-key
// markers.
std::string labelFromQt(const QString &text)
{
    std::string s = toCp1252(text), out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size() && s[i + 1] == '&') {
            out += '&';
            ++i;
        } else if (s[i] == '&') {
            out += "__";
        } else {
            out += s[i];
        }
    }
    return out;
}

namespace {
// Reads exactly six digits, so the caller must make sure they exist. "00FF80" gives 65408; any
// other character gives -1.
int hexValue(const std::string &s, size_t pos)
{
    int v = 0;
    for (size_t i = pos; i < pos + 6; ++i) {
        char c = s[i];
        int d = c >= '0' && c <= '9' ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}
} // namespace

// A marker is nine bytes: escape, "fg" and six hex digits. The first one sets the colour, later
// ones are only removed, and a malformed one stays in the text. Without a marker the colour is -1.
QString stripColourMarker(const std::string &label, int *colour)
{
    *colour = -1;
    std::string out;
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '\x1b' && i + 9 <= label.size() && label.compare(i + 1, 2, "fg") == 0) {
            int v = hexValue(label, i + 3);
            if (v >= 0) {
                if (*colour < 0)
                    *colour = v;
                // Eight here and one from the loop skip the nine bytes.
                i += 8;
                continue;
            }
        }
        out += label[i];
    }
    return fromCp1252(out);
}

QFont fontFor(const std::string &name)
{
    if (name.empty() || name == VAL_APP_META_FONT || name == VAL_DIALOG_META_FONT)
        return QApplication::font();
    return QFont(QString::fromStdString(name));
}

} // namespace korvo_ui
