#include "ShownText.h"

#include <algorithm>

namespace {

// A run is what lies between blanks: a no-break space (which cp1251 has) joins words into one run.
// Runs up to this long wrap as words do; longer ones get a chance after every kChanceStep characters.
constexpr qsizetype kLongRun = 32;
constexpr qsizetype kChanceStep = 8;

bool IsBlank(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

// A chance between these would split one character or tear a mark from its letter.
bool MayBreakBefore(QChar c)
{
    return !c.isLowSurrogate() && !c.isMark();
}

void AppendWithChances(QString& result, QStringView run)
{
    qsizetype since = 0;
    for (const QChar c : run) {
        if (since >= kChanceStep && MayBreakBefore(c)) {
            result += kBreakChance;
            since = 0;
        }
        result += c;
        ++since;
    }
}

} // namespace

TShownText ShownText(QStringView line)
{
    QString text;
    text.reserve(std::min(line.size(), kShownLength + 1));
    for (qsizetype i = 0; i < line.size() && text.size() <= kShownLength; ++i) {
        const QChar c = line[i];
        if (c == u'\r' && i + 1 < line.size() && line[i + 1] == u'\n')
            continue; // a Windows break is one blank, not two
        if (IsBlank(c))
            text += u' ';
        else if (c.category() != QChar::Other_Control)
            text += c;
    }
    if (text.size() <= kShownLength)
        return {text, false};
    text.truncate(kShownLength);
    if (text.back().isHighSurrogate())
        text.chop(1);
    return {text, true};
}

QString WithBreakChances(QStringView text)
{
    QString result;
    result.reserve(text.size() + text.size() / kChanceStep);
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = at;
        while (end < text.size() && text[end] != u' ')
            ++end;
        const QStringView run = text.sliced(at, end - at);
        if (run.size() <= kLongRun)
            result += run;
        else
            AppendWithChances(result, run);
        if (end < text.size())
            result += text[end];
        at = end + 1;
    }
    return result;
}

QString WithoutBreakChances(QString text)
{
    return text.remove(kBreakChance);
}
