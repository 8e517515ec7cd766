#pragma once

#include <QStringList>
#include <QTextStream>

// orvex2-cli plot FILE.ox2 [--chain N] [--view time|sensor] [--group label|number] -o OUT.png|OUT.pdf:
// draws the graph of one chain as the graph window shows it after "Показать всё". It needs a
// QApplication (any platform, offscreen by default when there is no display) and the GUI
// libraries: it is built into orvex2-cli-plot (library orvex2cliplot), which orvex2-cli runs.
int RunPlotCommand(const QStringList &args, QTextStream &out, QTextStream &err);
inline constexpr const char16_t *PlotSynopsis =
    u"plot ФАЙЛ.ox2 [--chain N] [--view time|sensor] [--group label|number] -o ФАЙЛ.png|ФАЙЛ.pdf [--force]";
inline const QString PlotSummary = QStringLiteral("график косы в PNG или PDF");
