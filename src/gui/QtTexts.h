#pragma once

class QCoreApplication;

// Qt's own texts — message-box buttons, the file, print and colour dialogs — in Russian like the
// rest of the program, whatever the system language. Answers whether the translations were found;
// without them (the Qt translations package not installed) those texts stay in English.
bool InstallRussianQtTexts(QCoreApplication &app);
