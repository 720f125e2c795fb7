#pragma once

#include <QSpinBox>

// A numeric field that, like the font dialog's size field, takes any text and reads text that is not
// a number as its minimum instead of refusing the keystroke.
class TSizeEdit : public QSpinBox
{
    Q_OBJECT

public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    int valueFromText(const QString& text) const override;
    void fixup(QString& text) const override;
};
