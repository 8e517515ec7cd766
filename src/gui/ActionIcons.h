#pragma once

#include "app/Actions.h"

#include <QIcon>

class QStyle;

// The toolbar picture of a command: the desktop theme's icon when there is one, else one of the
// style's own pictures, so no button is ever empty.
QIcon ActionIcon(ActionId id, const QStyle *style);
