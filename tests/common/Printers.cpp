/*
 * Writes Qt values to a stream in short forms for failed GoogleTest comparisons, text in quotes
 * and geometry as plain numbers.
 */
#include "Printers.h"

void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

void PrintTo(const QByteArray& value, std::ostream* os)
{
    *os << '"';
    for (char c : value) {
        // Plain char may be signed: without the cast a byte such as 0xD0 would be negative, pass
        // the test below and print as a number.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 32)
            *os << '<' << int(byte) << '>';
        else
            *os << c;
    }
    *os << '"';
}

void PrintTo(const QRect& value, std::ostream* os)
{
    *os << "QRect(" << value.x() << ',' << value.y() << ' ' << value.width() << 'x' << value.height() << ')';
}

void PrintTo(const QPoint& value, std::ostream* os)
{
    *os << "QPoint(" << value.x() << ',' << value.y() << ')';
}

void PrintTo(const QSize& value, std::ostream* os)
{
    *os << "QSize(" << value.width() << 'x' << value.height() << ')';
}
