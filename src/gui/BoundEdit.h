#pragma once

#include <QDoubleSpinBox>

#include <optional>

// The edit of a range bound: a real number typed without spin buttons, shown in its shortest
// form with the system decimal separator (a point is read as one too). Nothing is rounded to a
// few decimals and no keystroke of a number is refused for its size: a number beyond the limit,
// or a text that is no number yet, is simply not acceptable input, and the window says so when
// the operator tries to take it.
class BoundEdit : public QDoubleSpinBox {
    Q_OBJECT
public:
    static constexpr double Limit = 1e6;
    static constexpr int Decimals = 10;

    BoundEdit(QChar decimalSeparator, QWidget *parent = nullptr);

    // The number typed, when it is one within ±Limit.
    std::optional<double> typedValue() const;
    // Puts a typed text back as it was, e.g. after a message box took the focus (leaving a spin
    // box puts its last value back).
    void restoreText(const QString &text);

    QValidator::State validate(QString &text, int &pos) const override;
    QString textFromValue(double value) const override;
    double valueFromText(const QString &text) const override;

private:
    std::optional<double> parse(const QString &text) const;

    QChar m_separator;
};
