/*
 * Reads and writes the graph window's settings under one section of the settings file, with each
 * key named as its field. It also converts between the stored platform colour values and 0xRRGGBB.
 * Read takes a default for each key; Write stores the same keys in the same order.
 */
#include "GraphSettings.h"

#include "util/IniFile.h"

const QString GraphSettings::Section = QStringLiteral("Graphic ");

bool IsSystemTColor(qint32 tcolor) {
    // Only the top byte is tested; any value with 0xFF there counts as a system colour, whatever
    // the low bytes hold.
    return (quint32(tcolor) & 0xFF000000u) == 0xFF000000u;
}

quint32 TColorToRgb(qint32 tcolor, quint32 systemRgb) {
    if (IsSystemTColor(tcolor))
        return systemRgb;
    const quint32 v = quint32(tcolor);
    // Swaps the low and high colour bytes: 0x00332211 becomes 0x112233.
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

qint32 RgbToTColor(quint32 rgb) {
    // The inverse swap; the top byte of the result is always zero, so it never names a system
    // colour.
    return qint32(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

void GraphSettings::Read(const IniFile &ini) {
    const QString &s = Section;
    Autozoom = ini.ReadBool(s, QStringLiteral("Autozoom"), true);
    BackColor = ini.ReadInteger(s, QStringLiteral("BackColor"), ButtonFaceTColor);
    GridColor = ini.ReadInteger(s, QStringLiteral("GridColor"), 8421504);
    Tracking = ini.ReadBool(s, QStringLiteral("Tracking"), true);
    TrackingLine = ini.ReadInteger(s, QStringLiteral("TrackingLine"), 1);
    Dots = ini.ReadBool(s, QStringLiteral("Dots"), true);
    DotSize = ini.ReadInteger(s, QStringLiteral("DotSize"), 2);
    SetRange = ini.ReadBool(s, QStringLiteral("SetRange"), false);
    RangeMin = ini.ReadFloat(s, QStringLiteral("RangeMin"), 0);
    RangeMax = ini.ReadFloat(s, QStringLiteral("RangeMax"), 0);
    RangeMinColor = ini.ReadInteger(s, QStringLiteral("RangeMinColor"), 0);
    RangeMaxColor = ini.ReadInteger(s, QStringLiteral("RangeMaxColor"), 0);
    // Index 24 is XFinestIndex, the 1-second step.
    xAxisScaleIndex = ini.ReadInteger(s, QStringLiteral("xAxisScaleIndex"), 24);
    yAxisMin = ini.ReadFloat(s, QStringLiteral("yAxisMin"), 0);
    yAxisMax = ini.ReadFloat(s, QStringLiteral("yAxisMax"), 10);
    // The geometry falls back to what the struct already holds, so a missing key leaves the
    // current size and position.
    WindowHeight = ini.ReadInteger(s, QStringLiteral("WindowHeight"), WindowHeight);
    WindowWidth = ini.ReadInteger(s, QStringLiteral("WindowWidth"), WindowWidth);
    WindowXPos = ini.ReadInteger(s, QStringLiteral("WindowXPos"), WindowXPos);
    WindowYPos = ini.ReadInteger(s, QStringLiteral("WindowYPos"), WindowYPos);
}

void GraphSettings::Write(IniFile &ini) const {
    const QString &s = Section;
    ini.WriteBool(s, QStringLiteral("Autozoom"), Autozoom);
    // Colours are written as the signed platform values, unconverted.
    ini.WriteInteger(s, QStringLiteral("BackColor"), BackColor);
    ini.WriteInteger(s, QStringLiteral("GridColor"), GridColor);
    ini.WriteBool(s, QStringLiteral("Tracking"), Tracking);
    ini.WriteInteger(s, QStringLiteral("TrackingLine"), TrackingLine);
    ini.WriteBool(s, QStringLiteral("Dots"), Dots);
    ini.WriteInteger(s, QStringLiteral("DotSize"), DotSize);
    ini.WriteBool(s, QStringLiteral("SetRange"), SetRange);
    ini.WriteFloat(s, QStringLiteral("RangeMin"), RangeMin);
    ini.WriteFloat(s, QStringLiteral("RangeMax"), RangeMax);
    ini.WriteInteger(s, QStringLiteral("RangeMinColor"), RangeMinColor);
    ini.WriteInteger(s, QStringLiteral("RangeMaxColor"), RangeMaxColor);
    ini.WriteInteger(s, QStringLiteral("xAxisScaleIndex"), xAxisScaleIndex);
    ini.WriteFloat(s, QStringLiteral("yAxisMin"), yAxisMin);
    ini.WriteFloat(s, QStringLiteral("yAxisMax"), yAxisMax);
    ini.WriteInteger(s, QStringLiteral("WindowHeight"), WindowHeight);
    ini.WriteInteger(s, QStringLiteral("WindowWidth"), WindowWidth);
    ini.WriteInteger(s, QStringLiteral("WindowXPos"), WindowXPos);
    ini.WriteInteger(s, QStringLiteral("WindowYPos"), WindowYPos);
}
