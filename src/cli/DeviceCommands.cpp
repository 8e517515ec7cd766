#include "CliCommand.h"

QList<CliCommand> DeviceCommands() { return {}; }
