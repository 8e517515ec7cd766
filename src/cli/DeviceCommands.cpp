/*
 * Lists the controller commands for CliApp, each usage line made of synopsis, two spaces and
 * summary.
 */
#include "CliCommand.h"
#include "DownloadCommand.h"
#include "IdentityCommand.h"

QList<CliCommand> DeviceCommands() {
    return {
        {QStringLiteral("identity"), IdentitySynopsis + QStringLiteral("  ") + IdentitySummary, RunIdentityCommand},
        {QStringLiteral("download"), DownloadSynopsis + QStringLiteral("  ") + DownloadSummary, RunDownloadCommand},
    };
}
