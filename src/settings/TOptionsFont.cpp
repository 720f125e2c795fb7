/*
 * Converts between font strings and two Qt targets, a TFontSpec and a QTextCharFormat. Both
 * readers split the text at '|' and take face, colour, size and style letters in that order; the
 * writer joins the same four, so "Arial|255|10|bi" is bold italic red Arial at 10 points. Numbers
 * go through IntegerField, which throws on bad text.
 */
#include "Codec.h"
#include "TOptions.h"
#include "TSettingsError.h"
#include "WinColor.h"

#include <QBrush>

#include <limits>

namespace {

// The fields as GetField gives them (from 1, empty when missing, each cut at a US), kept as Unicode so a
// face name outside cp1251 survives.
struct TFontFields
{
    QStringList Parts;

    QString Field(int index) const
    {
        // value() gives an empty string for an index outside the list, so a short text needs no
        // length check.
        const QString field = Parts.value(index - 1);
        return field.left(field.indexOf(QChar(static_cast<char16_t>(US))));
    }
};

TFontFields SplitFont(const QString& text)
{
    return {text.split(u'|')};
}

// Decimal only, optional sign, within int.
int IntegerField(const QString& text)
{
    qsizetype i = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    // An empty text or a lone sign has no digits and fails here.
    bool ok = i < text.size();
    long long value = 0;
    for (; ok && i < text.size(); ++i) {
        // The bound is tested before the next digit is added, so value cannot pass 21474836479 and
        // never overflows long long, however many digits follow.
        ok = text[i] >= u'0' && text[i] <= u'9' && value <= std::numeric_limits<int>::max();
        value = value * 10 + (text[i].unicode() - u'0');
    }
    // Negated before the range check, so -2147483648 passes although 2147483648 does not.
    if (text.startsWith(u'-'))
        value = -value;
    if (!ok || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        throw TSettingsError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return static_cast<int>(value);
}

struct TStyle
{
    bool Bold, Italic, StrikeOut, Underline;
};

// The letters may stand in any order; others are ignored, and capitals do not count.
TStyle StyleField(const QString& letters)
{
    return {letters.contains(u'b'), letters.contains(u'i'), letters.contains(u's'), letters.contains(u'u')};
}

} // namespace

// A size that is not positive leaves the size as it was: Qt refuses it anyway.
void TOptions::FontFromString(const QString& text, TFontSpec& font)
{
    const TFontFields fields = SplitFont(text);
    font.Font.setFamily(fields.Field(1));
    font.Color = ColorFromWin(IntegerField(fields.Field(2)));
    const int size = IntegerField(fields.Field(3));
    if (size > 0)
        font.Font.setPointSize(size);
    const TStyle style = StyleField(fields.Field(4));
    font.Font.setBold(style.Bold);
    font.Font.setItalic(style.Italic);
    font.Font.setStrikeOut(style.StrikeOut);
    font.Font.setUnderline(style.Underline);
}

void TOptions::TextAttributesFromString(const QString& text, QTextCharFormat& attributes)
{
    const TFontFields fields = SplitFont(text);
    attributes.setFontFamilies(QStringList{fields.Field(1)});
    attributes.setForeground(QBrush(ColorFromWin(IntegerField(fields.Field(2)))));
    const int size = IntegerField(fields.Field(3));
    if (size > 0)
        attributes.setFontPointSize(size);
    const TStyle style = StyleField(fields.Field(4));
    // Normal is set explicitly so that a bold weight already in attributes is cleared.
    attributes.setFontWeight(style.Bold ? QFont::Bold : QFont::Normal);
    attributes.setFontItalic(style.Italic);
    attributes.setFontStrikeOut(style.StrikeOut);
    attributes.setFontUnderline(style.Underline);
}

QString TOptions::FontToString(const TFontSpec& font)
{
    QString styles;
    if (font.Font.bold())
        styles += u'b';
    if (font.Font.italic())
        styles += u'i';
    if (font.Font.strikeOut())
        styles += u's';
    if (font.Font.underline())
        styles += u'u';
    // A font sized in pixels has a pointSize of -1; FontFromString then leaves the size as it was.
    return font.Font.family() + u'|' + QString::number(ColorToWin(font.Color)) + u'|' +
           QString::number(font.Font.pointSize()) + u'|' + styles;
}
