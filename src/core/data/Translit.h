#pragma once

#include <QChar>
#include <QString>

// Russian letters in Latin ones, for workbook texts: "Дата, время" -> "Data, vremja",
// "№" -> "#"; every other character is kept.
QString TranslitChar(QChar ch);
QString Translit(const QString &text);
