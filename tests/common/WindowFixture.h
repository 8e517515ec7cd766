#pragma once

#include "FormMain.h"
#include "app/ScriptedPrompter.h"
#include "app/Session.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

// A main window on a session of its own, with its executable, settings and store in a scratch
// folder and every message box answered by a script.
struct WindowFixture {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    std::unique_ptr<Session> session;
    std::unique_ptr<TFormMain> window;

    // iniText: the settings file's content to start with (none when empty).
    explicit WindowFixture(const QByteArray &iniText = QByteArray()) {
        if (!iniText.isEmpty()) {
            QFile f(dir.filePath("orvex2.ini"));
            if (f.open(QIODevice::WriteOnly))
                f.write(iniText);
        }
        session = std::make_unique<Session>(AppPaths::resolve(dir.filePath("orvex2"), SpecialFolders{}),
                                            FormatSettings::with(u',', u'.'), prompter);
        window = std::make_unique<TFormMain>(*session);
    }
};
