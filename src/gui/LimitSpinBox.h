#pragma once

#include <QDoubleSpinBox>

// The "Min" and "Max" fields of the highlight range: any real number the settings file may hold
// (no clamping to a small range), with two decimals, and the text left unselected when the field
// is tabbed into, so a typed digit edits the value rather than replacing it.
class LimitSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit LimitSpinBox(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
};
