/*
 * Maps Russian letters one at a time through a table of capital texts, lowering the text for small
 * letters. Ё, ё and № lie outside the two table ranges, so they are handled apart.
 */
#include "Translit.h"

#include <array>

namespace {

// Latin texts of А..Я (0x0410..0x042F); the small letters take the same texts in lower case.
constexpr std::array<const char *, 32> Capitals = {
    "A", "B", "V", "G", "D", "E", "ZH", "Z",  "I",  "J",  "K", "L", "M", "N", "O",  "P",
    "R", "S", "T", "U", "F", "H", "C",  "CH", "SH", "SH", "`", "Y", "",  "E", "JU", "JA",
};

} // namespace

QString TranslitChar(QChar ch) {
    const char16_t c = ch.unicode();
    if (c >= u'А' && c <= u'Я')
        return QString::fromLatin1(Capitals[c - u'А']);
    if (c >= u'а' && c <= u'я')
        return QString::fromLatin1(Capitals[c - u'а']).toLower();
    if (c == u'Ё')
        return QStringLiteral("E");
    if (c == u'ё')
        return QStringLiteral("e");
    if (c == u'№')
        return QStringLiteral("#");
    return QString(ch);
}

QString Translit(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (QChar ch : text)
        out += TranslitChar(ch);
    return out;
}
