#pragma once

#include <QString>

class Prompter;

// "Открыть папку загрузок": shows the folder that keeps every download in the desktop's file
// manager, creating it first when missing. Says why when it cannot; true when it was handed over.
bool OpenDownloadsFolder(const QString &folder, Prompter &prompter);
