// The shipped settings' line fonts as the chat view shows them, against the view's own background.
#include "Codec.h"
#include "TMyRichEdit.h"
#include "TOptions.h"

#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Relative luminance and contrast ratio as the web accessibility guidelines define them.
double Luminance(const QColor& colour)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b)
{
    const double light = std::max(Luminance(a), Luminance(b));
    const double dark = std::min(Luminance(a), Luminance(b));
    return (light + 0.05) / (dark + 0.05);
}

TEST(ShippedFontsTest, ContrastCheckMatchesKnownPairs)
{
    EXPECT_NEAR(Contrast(Qt::white, Qt::black), 21.0, 0.01);
    EXPECT_NEAR(Contrast(QColor(0, 0, 255), Qt::black), 2.44, 0.01);
    EXPECT_NEAR(Contrast(QColor(128, 0, 0), Qt::black), 1.92, 0.01);
}

// Neither skin paints the chat view: its black is the background under both.
TEST(ShippedFontsTest, EveryKindOfLineIsReadableOnTheChatBackground)
{
    TOptions options(QStringLiteral(QUILLO_PROGRAM_DIR "/Quillo2000.ini"));
    options.Load();
    TMyRichEdit view(options);
    const QColor background = view.palette().color(QPalette::Base);
    const struct
    {
        TMessageKind Kind;
        const char* Key;
    } cases[] = {{mkBasic, "Font|Basic"},  {mkWhisper, "Font|Whisper"}, {mkThink, "Font|Think"},
                 {mkShout, "Font|Shout"},  {mkPrivate, "Font|Private"}, {mkRequest, "Font|Request"},
                 {mkSystem, "Font|System"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        // A basic line carries its sender's font: the own shipped one, as others see it.
        const QString text = c.Kind == mkBasic
                                 ? options.GetValue(c.Key) + QChar(GS) + QStringLiteral("Ann: hi")
                                 : QStringLiteral("words");
        view.ShowMessage(text, c.Kind);
        QTextCursor cursor(view.document()->firstBlock());
        cursor.movePosition(QTextCursor::EndOfBlock);
        const QColor shown = cursor.charFormat().foreground().color();
        EXPECT_GE(Contrast(shown, background), 4.5) << shown.name().toStdString();
    }
}

} // namespace
