#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// orvex2-cli download [--simulate[=FILE]] -o OUT.ox2 [--force]: attaches the controller (or the virtual
// one), reads its identity, downloads its whole memory and saves the records as a signed data
// file. Progress goes to stderr. Exit 0 only when the download ran to its last record and the
// file was saved; 1 when the controller, the download or the save failed; 2 for wrong arguments.
int RunDownloadCommand(const QStringList &args, QTextStream &out, QTextStream &err);
inline const QString DownloadSynopsis = QStringLiteral("download [--simulate[=ФАЙЛ]] -o ФАЙЛ.ox2 [--force]");
inline const QString DownloadSummary = QStringLiteral("принять данные из памяти прибора в файл");
