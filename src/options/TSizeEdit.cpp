/*
 * Lets any text be typed into the field and turns it into a number in range when the value is
 * read.
 */
#include "TSizeEdit.h"

#include <algorithm>

QValidator::State TSizeEdit::validate(QString&, int&) const
{
    return QValidator::Acceptable;
}

int TSizeEdit::valueFromText(const QString& text) const
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // In a range of 8 to 30, "50" gives 30 and "abc" gives 8.
    return ok ? std::clamp(value, minimum(), maximum()) : minimum();
}

void TSizeEdit::fixup(QString& text) const
{
    text = textFromValue(valueFromText(text));
}
