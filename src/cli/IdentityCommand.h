#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// orvex2-cli identity [--simulate[=FILE]]: attaches the controller (or the virtual one), reads
// its identity and prints the identity panel one label per line, then how its clock stands.
int RunIdentityCommand(const QStringList &args, QTextStream &out, QTextStream &err);
inline const QString IdentitySynopsis = QStringLiteral("identity [--simulate[=ФАЙЛ]]");
inline const QString IdentitySummary = QStringLiteral("прочитать паспорт прибора");
