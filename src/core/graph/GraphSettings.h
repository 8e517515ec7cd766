#pragma once

// The graph window's stored settings, section "Graphic " of the settings file (the word and one
// trailing blank), read at every show and written at every close, in this order.

#include <QString>

class IniFile;

// Colours are stored as the platform colour values 0x00BBGGRR, signed; a value with the top
// byte 0xFF names a system colour by its low byte (15 is the button face).
inline constexpr qint32 ButtonFaceTColor = -16777201;
inline constexpr qint32 SystemColorFlag = qint32(0xFF000000u);
bool IsSystemTColor(qint32 tcolor);
// 0xRRGGBB of a colour value; system colours answer `systemRgb`.
quint32 TColorToRgb(qint32 tcolor, quint32 systemRgb);
qint32 RgbToTColor(quint32 rgb);

struct GraphSettings {
    static const QString Section;

    bool Autozoom = true;
    qint32 BackColor = ButtonFaceTColor;
    qint32 GridColor = 8421504;
    bool Tracking = true;
    int TrackingLine = 1;
    bool Dots = true;
    int DotSize = 2;
    bool SetRange = false;
    double RangeMin = 0;
    double RangeMax = 0;
    qint32 RangeMinColor = 0;
    qint32 RangeMaxColor = 0;
    int xAxisScaleIndex = 24;
    double yAxisMin = 0;
    double yAxisMax = 10;
    int WindowHeight = 0;
    int WindowWidth = 0;
    int WindowXPos = 0;
    int WindowYPos = 0;

    // Missing or unreadable values take the defaults; the window's geometry defaults are the
    // values already in this struct.
    void Read(const IniFile &ini);
    void Write(IniFile &ini) const;
};
