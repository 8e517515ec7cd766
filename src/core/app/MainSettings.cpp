/*
 * Maps the main window's keys of the settings file to and from MainSettings. read takes every key
 * with its fallback value, and writeOnClose stores only the window bounds and the autoscroll flag.
 * CorrectToDesktop pulls a window's top-left corner back onto the desktop.
 */
#include "MainSettings.h"

#include "util/IniFile.h"

MainSettings MainSettings::read(const IniFile &ini, const AppPaths &paths) {
    MainSettings s;
    const QString main = QStringLiteral("Main");
    // Top and left fall back to 0 and the size to 1000 by 640, the same values as the struct's own
    // bounds, so a file without a Main section yields the struct's defaults.
    const int top = ini.ReadInteger(main, QStringLiteral("Top"), 0);
    const int left = ini.ReadInteger(main, QStringLiteral("Left"), 0);
    const int height = ini.ReadInteger(main, QStringLiteral("Height"), 640);
    const int width = ini.ReadInteger(main, QStringLiteral("Width"), 1000);
    s.bounds = QRect(left, top, width, height);
    s.autoscroll = ini.ReadBool(QStringLiteral("LoadingData"), QStringLiteral("Autoscroll"), true);
    s.minChannel = ini.ReadInteger(QStringLiteral("Settings"), QStringLiteral("MinChannel"), 16);
    s.maxChannel = ini.ReadInteger(QStringLiteral("Settings"), QStringLiteral("MaxChannel"), 23);
    const QString highlight = QStringLiteral("HighlightData");
    s.dataMaxLimit = ini.ReadFloat(highlight, QStringLiteral("DataMaxLimit"), 0);
    s.dataMinLimit = ini.ReadFloat(highlight, QStringLiteral("DataMinLimit"), 0);
    s.highlightOutOfRange = ini.ReadBool(highlight, QStringLiteral("HighlightOutOfRangeData"), false);
    s.measDataSort = ini.ReadInteger(QStringLiteral("DataView"), QStringLiteral("MeasDataSort"), 0);
    const QString prg = QStringLiteral("PrgSettings");
    s.groupDataByTkLabel = ini.ReadBool(prg, QStringLiteral("GroupDataByTkLabel"), true);
    s.dataFilesDir = ini.ReadString(prg, QStringLiteral("DataFiles"), paths.DataFilesDir);
    s.deviceListDir = ini.ReadString(prg, QStringLiteral("DeviceList"), paths.DeviceListDir);
    return s;
}

void MainSettings::writeOnClose(IniFile &ini, const QRect &bounds, bool autoscroll) {
    const QString main = QStringLiteral("Main");
    ini.WriteInteger(main, QStringLiteral("Top"), bounds.top());
    ini.WriteInteger(main, QStringLiteral("Left"), bounds.left());
    ini.WriteInteger(main, QStringLiteral("Height"), bounds.height());
    ini.WriteInteger(main, QStringLiteral("Width"), bounds.width());
    ini.WriteBool(QStringLiteral("LoadingData"), QStringLiteral("Autoscroll"), autoscroll);
}

// Only an edge above or left of the desktop is moved, and the size is kept: window (-20, 5,
// 1000x640) on a desktop at (0, 0) becomes (0, 5, 1000x640), while a window hanging past the right
// edge stays where it is.
QRect CorrectToDesktop(const QRect &window, const QRect &desktop) {
    QRect r = window;
    if (r.top() < desktop.top())
        r.moveTop(desktop.top());
    if (r.left() < desktop.left())
        r.moveLeft(desktop.left());
    return r;
}
