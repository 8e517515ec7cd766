#pragma once

class QWidget;

// The grids' and panels' sizes are those of a design drawn with an 8-point type whose digits are
// 5 pixels wide. A wider type here would cut the texts the design fits, so pixel widths are
// scaled by how much wider this widget's digits are (never below 1).
double DesignScale(const QWidget *widget);
int ScaledWidth(const QWidget *widget, int designWidth);
