#include "CliCommand.h"

QList<CliCommand> FileCommands() { return {}; }
