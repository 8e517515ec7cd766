#pragma once

#include "app/Actions.h"

#include <QIcon>

class QStyle;

// The toolbar picture of a command: the desktop theme's icon when there is one, else one of the
// style's own pictures, so no button is ever empty.
QIcon ActionIcon(ActionId id, const QStyle *style);

// A picture drawn with the program, from its bundled icons (":/icons/<file>").
QIcon BundledIcon(const char *file);
// The desktop theme's icon of that name, else the fallback: a button that shows only an icon is
// never blank.
QIcon ThemeIcon(const char *themeName, const QIcon &fallback);
