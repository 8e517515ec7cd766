#pragma once

#include <QChar>
#include <QString>

// The separators and patterns used wherever numbers and dates are turned into text or read back.
// The program takes one value from the system locale at start-up and passes it along; tests build
// their own with a comma or a point.
struct FormatSettings {
    QChar decimalSeparator = u',';
    QChar thousandSeparator = u' ';
    QChar dateSeparator = u'.';
    QChar timeSeparator = u':';
    QString shortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString longTimeFormat = QStringLiteral("hh:mm:ss");

    // The settings of the system's locale (QLocale::system()).
    static FormatSettings fromSystem();
    // Separators as given, the rest as the Russian system has them.
    static FormatSettings with(QChar decimal, QChar date, QChar time = u':');
};
