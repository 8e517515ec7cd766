#include "LimitSpinBox.h"

#include <QLineEdit>

LimitSpinBox::LimitSpinBox(QWidget *parent) : QDoubleSpinBox(parent) {
    // Wide enough for any temperature limit and much more; a stored value is shown as it is.
    constexpr double Limit = 1e9;
    setRange(-Limit, Limit);
    setDecimals(2);
}

void LimitSpinBox::focusInEvent(QFocusEvent *event) {
    QDoubleSpinBox::focusInEvent(event);
    // The spin box selects everything on a tab; put the caret at the end, nothing selected.
    lineEdit()->end(false);
}
