#pragma once

#include <QString>

class QWidget;

// Saves a picture of a window to a PNG file once the event loop has run for a while, then quits
// the application. Used to regenerate the pictures of the documentation (`--screenshot=FILE`).
void SnapshotAndQuit(QWidget *window, const QString &pngPath, int delayMs);

// The same once the window is idle: the events already queued (layouts, paints) have run.
// Called when the work to be pictured has ended, e.g. a data file named on the command line is
// open.
void SnapshotWhenIdle(QWidget *window, const QString &pngPath);

// A message box that comes up meanwhile (the question about an unsigned file) is the picture
// instead: it waits for an answer nobody gives, so the work would never end.
void SnapshotModalWhenShown(QWidget *window, const QString &pngPath);
