/*
 * Reads window measurements from a skin's INI data and checks them before they are returned as
 * sizes, points and boxes. ReadSkinForm gives the window size that the button, chat area and
 * message line readers take as their limit, so it has to be read first. A value out of range goes
 * to TSkinIni::Fail with its section, key, text and the rule it broke.
 */
#include "SkinGeometry.h"

#include "TSkinIni.h"

#include <QList>

namespace {

const QString kMain = QStringLiteral("main");

bool IsSize(qint64 value)
{
    return value >= 1 && value <= kMaxSkinSize;
}

// Sums in 64 bits: the values are any 32-bit integers until they pass.
bool Within(qint64 start, qint64 length, int limit)
{
    // The far edge may touch the limit: with a limit of 300, start 200 and length 100 pass, but
    // length 101 does not.
    return start >= 0 && IsSize(length) && start + length <= limit;
}

// The first four numbers are x, y, width and height, so count must be at least 4. All of them go
// to values, where a caller finds those after the box.
QRect ReadBox(const TSkinIni& ini, const QString& key, int count, QSize form, QList<int>* values)
{
    *values = ini.IntegerList(kMain, key, count);
    const QList<int>& v = *values;
    if (!Within(v[0], v[2], form.width()) || !Within(v[1], v[3], form.height())) {
        TSkinIni::Fail(kMain, key, ini.Text(kMain, key),
                       QStringLiteral("the box must lie inside the %1 by %2 window")
                           .arg(form.width())
                           .arg(form.height()));
    }
    return QRect(v[0], v[1], v[2], v[3]);
}

// The default passes through the same check as a value from the file.
int SizeOr(const TSkinIni& ini, const QString& section, const QString& key, int defaultValue)
{
    const int value = ini.IntegerOr(section, key, defaultValue);
    if (!IsSize(value)) {
        TSkinIni::Fail(section, key, ini.Text(section, key),
                       QStringLiteral("must be 1 to %1").arg(kMaxSkinSize));
    }
    return value;
}

} // namespace

QSize ReadSkinForm(const TSkinIni& ini)
{
    const QString key = QStringLiteral("FormRect");
    const QList<int> form = ini.IntegerList(kMain, key, 2);
    if (!IsSize(form[0]) || !IsSize(form[1])) {
        TSkinIni::Fail(kMain, key, ini.Text(kMain, key),
                       QStringLiteral("height and width must be 1 to %1").arg(kMaxSkinSize));
    }
    // The key lists height before width, while QSize takes width first: 200 and 300 give a window
    // 300 wide and 200 high.
    return QSize(form[1], form[0]);
}

QPoint ReadSkinButtonPlace(const TSkinIni& ini, const QString& name, QSize form)
{
    const QString section = QStringLiteral("buttons");
    const QString key = name + QStringLiteral("Coord");
    const QList<int> place = ini.IntegerList(section, key, 2);
    // The place is a single pixel, so a coordinate equal to the width or height is already
    // outside. The button's own extent is not checked here.
    if (place[0] < 0 || place[0] >= form.width() || place[1] < 0 || place[1] >= form.height()) {
        TSkinIni::Fail(section, key, ini.Text(section, key),
                       QStringLiteral("the place must lie inside the %1 by %2 window")
                           .arg(form.width())
                           .arg(form.height()));
    }
    return QPoint(place[0], place[1]);
}

QRect ReadSkinChatArea(const TSkinIni& ini, QSize form)
{
    QList<int> values;
    return ReadBox(ini, QStringLiteral("MessageWindow"), 4, form, &values);
}

TSkinMessageLine ReadSkinMessageLine(const TSkinIni& ini, QSize form)
{
    const QString key = QStringLiteral("Message");
    QList<int> values;
    const QRect place = ReadBox(ini, key, 5, form, &values);
    // The fifth number is the font size, which ReadBox hands back unchecked.
    if (!IsSize(values[4])) {
        TSkinIni::Fail(kMain, key, ini.Text(kMain, key),
                       QStringLiteral("the font size must be 1 to %1").arg(kMaxSkinSize));
    }
    return {place, values[4]};
}

int ReadSkinSplitterWidth(const TSkinIni& ini)
{
    return SizeOr(ini, kMain, QStringLiteral("SplitterWidth"), 8);
}

int ReadSkinFontHeight(const TSkinIni& ini)
{
    return SizeOr(ini, QStringLiteral("options"), QStringLiteral("FontHeight"), 10);
}
