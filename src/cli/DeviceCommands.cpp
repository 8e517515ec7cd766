#include "CliCommand.h"
#include "DownloadCommand.h"
#include "IdentityCommand.h"

QList<CliCommand> DeviceCommands() {
    return {
        {QStringLiteral("identity"),
         QStringLiteral("identity [--simulate[=ФАЙЛ]]  прочитать паспорт прибора"), RunIdentityCommand},
        {QStringLiteral("download"),
         QStringLiteral("download [--simulate[=ФАЙЛ]] -o ФАЙЛ.ox2  принять данные из памяти прибора в файл"),
         RunDownloadCommand},
    };
}
