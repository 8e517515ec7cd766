#pragma once

#include "AppPaths.h"

#include <QRect>
#include <QString>

class IniFile;

// The main window's keys of the settings file, read once at start-up.
struct MainSettings {
    QRect bounds{0, 0, 1000, 640};
    bool autoscroll = true;
    int minChannel = 16;
    int maxChannel = 23;
    double dataMaxLimit = 0;
    double dataMinLimit = 0;
    bool highlightOutOfRange = false;
    int measDataSort = 0;
    bool groupDataByTkLabel = true;
    QString dataFilesDir;
    QString deviceListDir;

    // Reads every key in the order the start-up uses; the computed folders are the defaults of
    // "DataFiles" and "DeviceList".
    static MainSettings read(const IniFile &ini, const AppPaths &paths);

    // Writes "Main" Top, Left, Height, Width and "LoadingData"/"Autoscroll", in this order.
    static void writeOnClose(IniFile &ini, const QRect &bounds, bool autoscroll);
};

// A window whose top or left edge lies above or left of the desktop is moved onto it; the right
// and bottom edges are not corrected.
QRect CorrectToDesktop(const QRect &window, const QRect &desktop);
