#pragma once
// Input that stops at the right edge of its edit box instead of scrolling: a masked edit box
// accepts no more characters than its mask characters fit into the visible width.

#include <QValidator>

class QLineEdit;

class fits_width_validator : public QValidator {
    Q_OBJECT
public:
    explicit fits_width_validator(QLineEdit* edit);

    State validate(QString& input, int& pos) const override;
    // How many mask characters the box shows at its present size and font.
    int capacity() const;

private:
    QLineEdit* edit_;
};
