#include "CliCommand.h"
#include "IdentityCommand.h"

QList<CliCommand> DeviceCommands() {
    return {
        {QStringLiteral("identity"),
         QStringLiteral("identity [--simulate[=ФАЙЛ]]  прочитать паспорт прибора"), RunIdentityCommand},
    };
}
