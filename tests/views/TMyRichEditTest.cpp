/*
 * Drives a real chat view through ShowMessage and reads the outcome back from its document,
 * clipboard, cursor and scroll bar. The fixture sets up the options in a temporary directory, a
 * view that uses them and a list that collects the links the view opens. Lines are counted from
 * the newest, so index 0 is the message just shown, and a line normally starts with one picture
 * character that the helpers step over. Basic messages bring their sender's font in front of a
 * separator, while the other kinds take theirs from the options.
 */
#include "TMyRichEdit.h"

#include "Codec.h"
#include "KindPictures.h"
#include "Printers.h"
#include "ShownText.h"
#include "TOptions.h"
#include "TSettingsError.h"

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Stands between the sender's font string and the line in a basic message.
const QString kGS = QString(QChar(GS));

// Repeats a pattern of seven characters and cuts it to the exact length, so Words(10) is "ab cde
// ab ". The blanks give the layout places to wrap.
QString Words(qsizetype length)
{
    QString text;
    text.reserve(length);
    while (text.size() < length)
        text += QStringLiteral("ab cde ");
    text.truncate(length);
    return text;
}

// The longest the event loop went without a tick of a 1 ms timer while `work` ran from it, in ms,
// and until what it changed was painted.
qint64 LongestStall(QWidget& painted, const std::function<void()>& work)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        // The gap since the previous tick is the time the loop was held up, so a long gap means
        // that something blocked it.
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    int paints = 0;
    // Counts paint events on the way to the widget. Returning false lets them through, so the
    // widget still paints and the cost of painting is measured too.
    struct TPaints : QObject
    {
        int& Count;
        explicit TPaints(int& count) : Count(count) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            Count += event->type() == QEvent::Paint;
            return false;
        }
    } filter(paints);
    painted.installEventFilter(&filter);
    QEventLoop loop;
    // The work starts after 20 ms, when the ticks are already running, and the loop ends at 250 ms
    // or as soon as it gets control back after that.
    QTimer::singleShot(20, work);
    QTimer::singleShot(250, &loop, &QEventLoop::quit);
    clock.start();
    ticks.start();
    loop.exec();
    painted.removeEventFilter(&filter);
    // Without a paint the measured time could leave out drawing the change, so a small result
    // would prove little.
    EXPECT_GT(paints, 0) << "the change was never painted";
    // The stretch after the last tick counts as well, since a stall right before the loop ends has
    // no later tick to report it.
    return std::max(longest, clock.elapsed() - last);
}

class RichEditTest : public ::testing::Test
{
protected:
    RichEditTest()
    {
        // A font string is face, colour, size and style letters. The colour holds red in its
        // lowest byte, so 65280 is green, 16711680 is blue and 255 is red.
        FOptions.SetValue("Font|Private", "Arial|65280|11|i");
        FOptions.SetValue("Font|Request", "Courier New|16711680|9|u");
        FOptions.SetValue("Font|Whisper", "Times New Roman|8421504|8|");
        FOptions.SetValue("Font|Shout", "Arial|255|14|b");
        FOptions.SetValue("Font|Think", "MS Sans Serif|16776960|10|is");
        FOptions.SetValue("Font|System", "MS Sans Serif|65535|10|b");
        // Unlike any sender's font used below, so a basic line that took its font from here would
        // be noticed.
        FOptions.SetValue("Font|Basic", "Courier|0|30|bisu");
        FView.resize(400, 300);
        // Opened links are collected in FOpened, so no browser or mail program is started.
        FView.SetLinkOpener([this](const QUrl& url) { FOpened.append(url); });
    }

    // The last number added ends up at index 0, because new lines go on top.
    void AddSystemLines(int count, int from = 1)
    {
        for (int i = from; i < from + count; ++i)
            FView.ShowMessage(QString("line %1").arg(i), mkSystem);
    }

    // Format of the first character of line `index` after its picture.
    QTextCharFormat TextFormat(int index)
    {
        QTextCursor cursor(FView.document()->findBlockByNumber(index));
        // A cursor reports the format of the character before it. One step passes the picture and
        // the second passes the first letter, whose format is then read.
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 2);
        return cursor.charFormat();
    }

    QList<QTextImageFormat> Images(int index)
    {
        QList<QTextImageFormat> images;
        const QTextBlock block = FView.document()->findBlockByNumber(index);
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                images.append(it.fragment().charFormat().toImageFormat());
        return images;
    }

    QList<QString> Anchors(int index)
    {
        QList<QString> anchors;
        const QTextBlock block = FView.document()->findBlockByNumber(index);
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                anchors.append(it.fragment().charFormat().anchorHref());
        return anchors;
    }

    // Gives a point inside the first occurrence of the text, in the viewport's coordinates as the
    // mouse tests need it. The extra 1 moves past the first character, away from the edge of the
    // text before it. The text must occur in the line, or the point falls at the line's start.
    QPoint PointOf(const QString& text, int line = 0)
    {
        const QTextBlock block = FView.document()->findBlockByNumber(line);
        QTextCursor cursor(FView.document());
        cursor.setPosition(block.position() + int(block.text().indexOf(text)) + 1);
        return FView.cursorRect(cursor).center();
    }

    void Select(int line, const QString& word)
    {
        const QTextBlock block = FView.document()->findBlockByNumber(line);
        QTextCursor cursor(FView.document());
        cursor.setPosition(block.position() + int(block.text().indexOf(word)));
        // KeepAnchor leaves the anchor at the start of the word, so the move selects it. The word
        // must occur in the line, or the selection would start one position before the line.
        cursor.setPosition(cursor.position() + int(word.size()), QTextCursor::KeepAnchor);
        FView.setTextCursor(cursor);
    }

    // The order of these members matters: the options need the directory's path and the view needs
    // the options, and they are destroyed in reverse.
    QTemporaryDir FDir;
    TOptions FOptions{FDir.filePath("Quillo2000.ini")};
    TMyRichEdit FView{FOptions};
    QList<QUrl> FOpened;
};

TEST_F(RichEditTest, NewestLineFirstEachWithItsKindPicture)
{
    FView.ShowMessage("first", mkSystem);
    FView.ShowMessage("second", mkShout);
    ASSERT_EQ(FView.LineCount(), 2);
    EXPECT_EQ(FView.LineText(0), "second");
    EXPECT_EQ(FView.LineText(1), "first");
    for (const auto& [line, kind] : {std::pair{0, mkShout}, std::pair{1, mkSystem}}) {
        const QList<QTextImageFormat> images = Images(line);
        ASSERT_EQ(images.size(), 1);
        EXPECT_EQ(images[0].name(), KindPictureUrl(kind).toString());
        // Qt stores an inline image as this one character, so finding it at position 0 shows that
        // the picture comes before the text.
        EXPECT_EQ(QTextCursor(FView.document()->findBlockByNumber(line)).block().text().at(0),
                  QChar::ObjectReplacementCharacter);
    }
    // The pictures are the shared ones, registered once: no new image per line.
    const QVariant resource =
        FView.document()->resource(QTextDocument::ImageResource, KindPictureUrl(mkShout));
    // Equal cache keys mean that both images share the same data instead of being copies that look
    // alike.
    EXPECT_EQ(resource.value<QImage>().cacheKey(), KindPicture(mkShout).cacheKey());
}

TEST_F(RichEditTest, KindPicturesAreSevenDistinct16By16OnBlack)
{
    QList<qint64> seen;
    for (int kind = 0; kind < kKindCount; ++kind) {
        const QImage& picture = KindPicture(TMessageKind(kind));
        EXPECT_EQ(picture.size(), QSize(16, 16));
        // The mask drops the alpha byte, so the corner pixel is compared by colour alone.
        EXPECT_EQ(picture.pixel(0, 15) & 0xFFFFFF, 0u) << kind;
        // The same address on a second call shows that the picture is kept and handed out by
        // reference, not built anew.
        EXPECT_EQ(&picture, &KindPicture(TMessageKind(kind)));
        for (int other = 0; other < kind; ++other)
            EXPECT_NE(picture, KindPicture(TMessageKind(other))) << kind << " " << other;
    }
}

struct TTrimCase
{
    int Before;
    QString Line;
    int After;
    QString Shown;
};

// A line break inside a line is a blank: one frame is one line and cannot push the history out.
TEST_F(RichEditTest, TrimsByTheLineRule)
{
    // The view settles at 299 lines: from 298 it grows by one, and from 299 the oldest line goes.
    // "\r\n" gives one blank, but "\n\r" gives two, hence the two blanks after "three".
    const TTrimCase cases[] = {
        {298, "one", 299, "one"},
        {299, "one", 299, "one"},
        {1, "one", 2, "one"},
        {298, "one\ntwo", 299, "one two"},
        {299, "one\ntwo\nthree", 299, "one two three"},
        {299, "one\r\ntwo\rthree\n\r", 299, "one two three  "},
        {299, QString(400, u'\n') + "x", 299, QString(400, u' ') + "x"},
    };
    for (const TTrimCase& c : cases) {
        SCOPED_TRACE(c.Before);
        // A fresh view for each case, since the count has to start from nothing.
        TMyRichEdit view(FOptions);
        for (int i = 1; i <= c.Before; ++i)
            view.ShowMessage(QString("line %1").arg(i), mkSystem);
        ASSERT_EQ(view.LineCount(), c.Before);
        view.ShowMessage(c.Line, mkSystem);
        EXPECT_EQ(view.LineCount(), c.After);
        EXPECT_EQ(view.LineText(0), c.Shown);
        // The line that was newest before must now be second, however many breaks the new line
        // held.
        EXPECT_EQ(view.LineText(1), QString("line %1").arg(c.Before));
    }
}

struct TShownCase
{
    const char* What;
    QString Sent;
    QString Shown;
};

TEST_F(RichEditTest, ControlCharactersOfAReceivedLineAreNotShown)
{
    QString allControls;
    // Tab, line feed and carriage return are left out because they turn into blanks instead of
    // vanishing. The range stops below the ASCII separators GS and US, which have a meaning of
    // their own in a basic message.
    for (char16_t c = 0x01; c <= 0x1C; ++c)
        if (c != u'\t' && c != u'\n' && c != u'\r')
            allControls += QChar(c);
    const TShownCase cases[] = {
        {"each removed", "a" + allControls + "b", "ab"},
        {"bell and backspace", "Ann: hi\a\a\b\bho", "Ann: hiho"},
        {"tab", "a\tb\t\tc", "a b  c"},
        {"vertical tab and form feed", "a\vb\fc", "abc"},
        {"nothing but controls", allControls, ""},
        {"kept", "Привет, «мир» — ok", "Привет, «мир» — ok"},
    };
    for (const TShownCase& c : cases) {
        SCOPED_TRACE(c.What);
        FView.ShowMessage("Arial|0|10|" + kGS + c.Sent, mkBasic);
        EXPECT_EQ(FView.LineText(0), c.Shown);
        // The same text goes through a kind without a font field, so the filter is checked on both
        // ways into the view.
        FView.ShowMessage(c.Sent, mkWhisper);
        EXPECT_EQ(FView.LineText(0), c.Shown);
    }
}

struct TLongCase
{
    const char* What;
    QString Sent;
    QString Shown;
};

TEST_F(RichEditTest, ALongLineIsCutWithAMark)
{
    const QString full = Words(kShownLength);
    const QString word(kShownLength, u'x');
    // The mark comes on top of the kShownLength units, so a cut line is longer than the limit by
    // the mark. In the last case one unit is left but the emoji needs two, so it is dropped whole.
    const TLongCase cases[] = {
        {"just fits", full, full},
        {"one more", full + "y", full + kCutMark},
        {"a megabyte of words", Words(1 << 20), full + kCutMark},
        {"a megabyte without blanks", QString(1 << 20, u'x'), word + kCutMark},
        // The length counts what is shown: removed controls do not count, a surrogate pair is not split.
        {"controls left out", QString(100, u'\a') + full, full},
        {"no half character", QString(kShownLength - 1, u'x') + QString::fromUtf8("😀z"),
         QString(kShownLength - 1, u'x') + kCutMark},
    };
    for (const TLongCase& c : cases) {
        SCOPED_TRACE(c.What);
        FView.ShowMessage(c.Sent, mkSystem); // no cp1251 on the way, so the emoji stays one
        EXPECT_EQ(FView.LineText(0), c.Shown);
    }
}

// A link cut short would open some other address, so it is shown as text.
TEST_F(RichEditTest, ALinkRunningIntoTheCutIsNoLink)
{
    // The lead leaves 29 units before the cut. The address takes 17, so in the first message 12 of
    // the p's follow it and the link touches the cut. In the second a blank ends the link, well
    // before the cut.
    const QString lead = Words(kShownLength - 30) + " ";
    FView.ShowMessage(lead + "http://a.example/" + QString(100, u'p'), mkSystem);
    EXPECT_TRUE(Anchors(0).isEmpty());
    FView.ShowMessage(lead + "http://a.example/ " + QString(100, u'p'), mkSystem);
    EXPECT_EQ(Anchors(0), QList<QString>({"http://a.example/"}));
}

TEST_F(RichEditTest, AWordWiderThanTheViewWrapsInsideIt)
{
    FView.show();
    for (const QString& line : {QString(1500, u'x'), "see http://a.example/" + QString(500, u'p') + " ok"}) {
        FView.ShowMessage(line, mkSystem);
        QCoreApplication::processEvents();
        // A scroll range of 0 means that nothing sticks out to the right, even with a word of 1500
        // letters.
        EXPECT_EQ(FView.horizontalScrollBar()->maximum(), 0);
        EXPECT_LE(FView.document()->size().width(), FView.viewport()->width());
        EXPECT_GT(FView.document()->firstBlock().layout()->lineCount(), 3);
        EXPECT_EQ(FView.LineText(0), line);
    }
    // Ordinary words still wrap whole.
    FView.ShowMessage(Words(400), mkSystem);
    QCoreApplication::processEvents();
    const QTextBlock block = FView.document()->firstBlock();
    // The last visual line is skipped because it may end anywhere. The others must end on a blank,
    // which shows that the break fell between two words.
    for (int i = 0; i + 1 < block.layout()->lineCount(); ++i) {
        const QTextLine line = block.layout()->lineAt(i);
        EXPECT_EQ(block.text().at(line.textStart() + line.textLength() - 1), u' ') << i;
    }
}

TEST_F(RichEditTest, AHugeLineDoesNotStallTheLoop)
{
    FView.show();
    // The view already holds some history, so the cost of moving older lines down is part of the
    // measurement.
    AddSystemLines(100);
    QCoreApplication::processEvents();
    for (const QString& text : {QString(1 << 20, u'x'), Words(1 << 20)}) {
        SCOPED_TRACE(text.left(8).toStdString());
        const QString line = "Arial|0|10|" + kGS + text;
        // A scroll area paints its contents on the viewport, so that is the widget watched for
        // paints.
        const qint64 stall = LongestStall(*FView.viewport(), [&] { FView.ShowMessage(line, mkBasic); });
        EXPECT_LT(stall, 50);
        EXPECT_TRUE(FView.LineText(0).endsWith(kCutMark));
    }
}

TEST_F(RichEditTest, TheCopyHoldsWhatIsShown)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    FView.ShowMessage("Arial|0|10|" + kGS + "Eve:\a\b " + QString(1 << 16, u'w') + "\tmore", mkBasic);
    QTextCursor cursor(FView.document()->firstBlock());
    cursor.movePosition(QTextCursor::NextCharacter); // past the picture
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    FView.setTextCursor(cursor);
    // Opening the menu sets whether Copy is enabled from the current selection, so it has to come
    // before the trigger.
    FView.pmMainPopup();
    FView.miCopy()->trigger();
    // The bell and backspace are gone, so "Eve: " takes 5 units and kShownLength - 5 letters fit
    // before the mark.
    EXPECT_EQ(clipboard->text(), "Eve: " + QString(kShownLength - 5, u'w') + kCutMark);
    EXPECT_EQ(clipboard->text(), FView.LineText(0));
    const QString html = clipboard->mimeData()->html();
    EXPECT_TRUE(html.contains(QString(kShownLength - 5, u'w') + kCutMark));
}

TEST_F(RichEditTest, ALongBurstKeepsTheNewestLines)
{
    AddSystemLines(350);
    ASSERT_EQ(FView.LineCount(), 299);
    EXPECT_EQ(FView.LineText(0), "line 350");
    EXPECT_EQ(FView.LineText(298), "line 52");
    // Nothing keeps the lines that fell off: no undo history.
    EXPECT_EQ(FView.document()->availableUndoSteps(), 0);
}

struct TFontCase
{
    TMessageKind Kind;
    QString Family;
    QColor Colour;
    int Points;
    bool Bold;
    bool Italic;
    bool Underline;
    bool StrikeOut;
};

TEST_F(RichEditTest, EachKindInItsFontAndBasicInTheSendersFont)
{
    const TFontCase cases[] = {
        {mkPrivate, "Arial", QColor(0, 255, 0), 11, false, true, false, false},
        {mkRequest, "Courier New", QColor(0, 0, 255), 9, false, false, true, false},
        {mkWhisper, "Times New Roman", QColor(128, 128, 128), 8, false, false, false, false},
        {mkShout, "Arial", QColor(255, 0, 0), 14, true, false, false, false},
        {mkThink, "MS Sans Serif", QColor(0, 255, 255), 10, false, true, false, true},
        {mkSystem, "MS Sans Serif", QColor(255, 255, 0), 10, true, false, false, false},
    };
    for (const TFontCase& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        FView.ShowMessage("words", c.Kind);
        const QTextCharFormat format = TextFormat(0);
        // The family is read from the format as it was asked for, so the result does not depend on
        // the fonts installed.
        EXPECT_EQ(format.fontFamilies().toStringList().value(0), c.Family);
        EXPECT_EQ(format.foreground().color(), c.Colour);
        EXPECT_EQ(format.fontPointSize(), c.Points);
        EXPECT_EQ(format.fontWeight() == QFont::Bold, c.Bold);
        EXPECT_EQ(format.fontItalic(), c.Italic);
        EXPECT_EQ(format.fontUnderline(), c.Underline);
        EXPECT_EQ(format.fontStrikeOut(), c.StrikeOut);
    }

    // The expected values come from the string before the separator; the basic font in the options
    // has another face, colour and size.
    FView.ShowMessage("Arial|255|12|b" + kGS + "Ann: hello", mkBasic);
    EXPECT_EQ(FView.LineText(0), "Ann: hello");
    const QTextCharFormat basic = TextFormat(0);
    EXPECT_EQ(basic.fontFamilies().toStringList().value(0), "Arial");
    EXPECT_EQ(basic.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(basic.fontPointSize(), 12);
    EXPECT_EQ(basic.fontWeight(), QFont::Bold);
}

// The font string and the line are cut as GetField cuts sub-fields 1 and 2, on the text itself:
// characters cp1251 lacks stay what they are instead of becoming '?'.
TEST_F(RichEditTest, ABasicLineIsCutIntoFontAndLineAtItsSeparators)
{
    const QString kUS = QString(QChar(US));
    const struct
    {
        const char* What;
        QString Sent;
        QString Shown;
        QString Family;
    } cases[] = {
        {"font and line", "Arial|0|10|" + kGS + "Ann: hi", "Ann: hi", "Arial"},
        {"a second GS ends the line", "Arial|0|10|" + kGS + "Ann" + kGS + "rest", "Ann", "Arial"},
        {"a US ends the line", "Arial|0|10|" + kGS + "Ann" + kUS + "rest", "Ann", "Arial"},
        {"a US in the font field is no GS", "Tahoma|0|10|" + kUS + "x" + kGS + "line", "line", "Tahoma"},
        {"no GS, no line", "Arial|0|10|", "", ""},
        {"characters cp1251 lacks", "Arial|0|10|" + kGS + "Ann: 😀 中文 ok", "Ann: 😀 中文 ok", "Arial"},
        {"in the font name too", "中文|0|10|" + kGS + "Ann: ok", "Ann: ok", "中文"},
        {"cp1251's own letters", "Ариал|0|10|" + kGS + "Аня: «привет» №1", "Аня: «привет» №1", "Ариал"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        FView.ShowMessage(c.Sent, mkBasic);
        EXPECT_EQ(FView.LineText(0), c.Shown);
        // An empty line has no letter whose format could be read, so the face is checked for the
        // other cases.
        if (!c.Shown.isEmpty()) {
            EXPECT_EQ(TextFormat(0).fontFamilies().toStringList().value(0), c.Family);
        }
    }
}

// Huge letters in a long line make the view too tall for Qt's layout, which then stalls for minutes.
TEST_F(RichEditTest, NoLineIsShownLargerThanTheFontDialogOffers)
{
    // Sizes up to 30 pass unchanged and larger ones become 30, up to the largest 32-bit signed
    // number.
    for (const auto& [sent, shown] :
         {std::pair{"8", 8}, {"30", 30}, {"31", 30}, {"400", 30}, {"2147483647", 30}}) {
        SCOPED_TRACE(sent);
        FView.ShowMessage("Arial|0|" + QString::fromLatin1(sent) + "|" + kGS + "big", mkBasic);
        EXPECT_EQ(TextFormat(0).fontPointSize(), shown);
        // The limit holds for the reader's own settings too. The view reads them when a line is
        // shown, so the new value counts for the next message.
        FOptions.SetValue("Font|Shout", "Arial|255|" + QString::fromLatin1(sent) + "|b");
        FView.ShowMessage("loud", mkShout);
        EXPECT_EQ(TextFormat(0).fontPointSize(), shown);
    }
}

TEST_F(RichEditTest, TextFromOthersIsShownAsTypedNeverAsMarkup)
{
    const QString markup =
        "<b>bold</b> <a href=\"file:///etc/passwd\">x</a> <img src=\"http://evil.example/p.png\">"
        " &lt; <script>alert(1)</script>";
    FView.ShowMessage("Arial|0|10|" + kGS + markup, mkBasic);
    EXPECT_EQ(FView.LineText(0), markup);
    // The single image is the picture of the line's kind, so the img tag added none.
    EXPECT_EQ(Images(0).size(), 1);
    // The one link is our detector's plain http one, never the file: of the markup.
    EXPECT_EQ(Anchors(0), QList<QString>({"http://evil.example/p.png"}));
    EXPECT_NE(TextFormat(0).fontWeight(), QFont::Bold);
}

TEST_F(RichEditTest, OnlyDetectedLinksOpenAndOnlyOnALeftClick)
{
    FView.show();
    FView.ShowMessage("Ann: see www.example.com/a or file:///etc/passwd or javascript:alert(1)", mkSystem);
    FView.ShowMessage("Arial|0|10|" + kGS + "Bob: go http://a.example/x now", mkBasic);
    EXPECT_EQ(Anchors(0), QList<QString>({"http://a.example/x"}));
    EXPECT_EQ(Anchors(1), QList<QString>({"www.example.com/a"}));
    QSignalSpy clicks(&FView, &TMyRichEdit::URLClick);

    QTest::mouseClick(FView.viewport(), Qt::RightButton, {}, PointOf("a.example"));
    EXPECT_TRUE(FOpened.isEmpty());
    QTest::mouseClick(FView.viewport(), Qt::LeftButton, {}, PointOf("Bob"));
    EXPECT_TRUE(FOpened.isEmpty());
    QTest::mouseClick(FView.viewport(), Qt::LeftButton, {}, PointOf("a.example"));
    EXPECT_EQ(FOpened, QList<QUrl>({QUrl("http://a.example/x")}));
    // Stops the test here if no click was signalled, since last() must not be called on an empty
    // list.
    ASSERT_FALSE(clicks.isEmpty());
    EXPECT_EQ(clicks.last().at(0).toString(), "http://a.example/x");
    EXPECT_EQ(clicks.last().at(1).value<Qt::MouseButton>(), Qt::LeftButton);

    // Even a link text that reached the click signal some other way is checked again.
    FOpened.clear();
    emit FView.URLClick("javascript:alert(1)", Qt::LeftButton);
    emit FView.URLClick("file:///etc/passwd", Qt::LeftButton);
    EXPECT_TRUE(FOpened.isEmpty());
    emit FView.URLClick("www.example.com/a", Qt::LeftButton);
    EXPECT_EQ(FOpened, QList<QUrl>({QUrl("http://www.example.com/a")}));
    FOpened.clear();
    // The click path also passes a mail link through the field filter, so the attachment field is
    // gone when the opener gets the URL.
    emit FView.URLClick("mailto:ann@example.org?attach=/etc/passwd&subject=hi", Qt::LeftButton);
    EXPECT_EQ(FOpened, QList<QUrl>({QUrl("mailto:ann@example.org?subject=hi")}));
}

TEST_F(RichEditTest, TheHandShowsOverLinksAndTheOwnersCursorElsewhere)
{
    FView.show();
    // The cursor is set from outside before the mouse moves, and the view has to give back this
    // one, not a default, when the mouse leaves the link.
    FView.viewport()->setCursor(Qt::CrossCursor);
    FView.ShowMessage("Bob: go http://a.example/x now", mkSystem);
    QTest::mouseMove(FView.viewport(), PointOf("a.example"));
    EXPECT_EQ(FView.viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(FView.viewport(), PointOf("Bob"));
    EXPECT_EQ(FView.viewport()->cursor().shape(), Qt::CrossCursor);
}

TEST_F(RichEditTest, SeveralLinksInOneLine)
{
    FView.ShowMessage("Arial|0|10|" + kGS + "a www.one.example b mailto:x@y.example", mkBasic);
    EXPECT_EQ(Anchors(0), QList<QString>({"www.one.example", "mailto:x@y.example"}));
}

TEST_F(RichEditTest, TheUsersSelectionStaysOnItsText)
{
    AddSystemLines(3);
    FView.ShowMessage("alpha beta gamma", mkSystem);
    FView.ShowMessage("delta", mkSystem);
    Select(1, "beta");
    FView.ShowMessage("a new line", mkWhisper);
    // The line break becomes a blank, so this adds one line above the selection.
    FView.ShowMessage("Arial|0|10|" + kGS + "two\nparagraphs", mkBasic);
    EXPECT_EQ(FView.textCursor().selectedText(), "beta");

    // Also while lines fall off the bottom.
    AddSystemLines(400, 10);
    Select(5, "line");
    const QString before = FView.textCursor().block().text();
    FView.ShowMessage("more", mkSystem);
    EXPECT_EQ(FView.textCursor().selectedText(), "line");
    EXPECT_EQ(FView.textCursor().block().text(), before);

    // A selection inside the line that is trimmed away leaves a valid cursor, no crash.
    Select(FView.LineCount() - 1, "line");
    FView.ShowMessage("more", mkSystem);
    EXPECT_LE(FView.textCursor().selectionEnd(), FView.document()->characterCount());
}

TEST_F(RichEditTest, WithoutASelectionNothingIsSelectedAfterwards)
{
    AddSystemLines(2);
    FView.ShowMessage("three", mkSystem);
    // Inserting at the top must not leave the new text selected when the user had selected
    // nothing.
    EXPECT_FALSE(FView.textCursor().hasSelection());
}

TEST_F(RichEditTest, TheClipboardIsOnlyTouchedByTheCopyItem)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A known text is put in first, so a change made while showing lines would be seen.
    clipboard->setText("mine");
    AddSystemLines(5);
    FView.ShowMessage("Arial|0|10|" + kGS + "Ann: hi", mkBasic);
    EXPECT_EQ(clipboard->text(), "mine");

    EXPECT_EQ(FView.miCopy()->text(), "Копировать");
    FView.pmMainPopup();
    // Nothing is selected yet, so Copy is greyed out; it becomes available when the menu is opened
    // again after the selection.
    EXPECT_FALSE(FView.miCopy()->isEnabled());
    Select(0, "Ann");
    FView.pmMainPopup();
    ASSERT_TRUE(FView.miCopy()->isEnabled());
    FView.miCopy()->trigger();
    EXPECT_EQ(clipboard->text(), "Ann");
}

TEST_F(RichEditTest, ABrokenFontStringKeepsTheLineButSkipsPictureAndSelection)
{
    AddSystemLines(2);
    Select(0, "line");
    // The colour "red" is not a number. The face before it is applied first, then the call throws;
    // by then the line is in the view, but its picture is not.
    FOptions.SetValue("Font|Shout", "Arial|red|14|b");
    EXPECT_THROW(FView.ShowMessage("loud", mkShout), TSettingsError);
    ASSERT_EQ(FView.LineCount(), 3);
    EXPECT_EQ(FView.LineText(0), "loud");
    EXPECT_TRUE(Images(0).isEmpty());
    // There is no picture in this line, so one step reaches past the first letter, where
    // TextFormat would take two.
    QTextCursor cursor(FView.document()->findBlockByNumber(0));
    cursor.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(cursor.charFormat().fontFamilies().toStringList().value(0), "Arial"); // the face came first
    // The exception must not leave the view with its updates switched off, or later lines would
    // not be painted.
    EXPECT_TRUE(FView.updatesEnabled());

    FView.ShowMessage("Arial|0|10|" + kGS + "fine", mkBasic);
    EXPECT_EQ(FView.LineText(0), "fine");
    EXPECT_EQ(Images(0).size(), 1);
}

TEST_F(RichEditTest, BrokenFontStringsCannotGrowTheViewPastItsLimit)
{
    AddSystemLines(299);
    // Each failing call still puts a line in, so five of them on a full view would reach 304 if
    // nothing were trimmed.
    for (int i = 0; i < 5; ++i)
        EXPECT_THROW(FView.ShowMessage("Arial|x|10|" + kGS + "bad", mkBasic), TSettingsError);
    // One more than the usual 299 is accepted, because a failing call may leave its own line on
    // top of a full view.
    EXPECT_LE(FView.LineCount(), 300);
}

TEST_F(RichEditTest, ANewLineDoesNotScrollAReaderAway)
{
    FView.show();
    AddSystemLines(200);
    QScrollBar* bar = FView.verticalScrollBar();
    // The range must be wide enough for the middle to lie well away from both ends; a jump to the
    // top or bottom then changes the value.
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(bar->maximum() / 2);
    const int reading = bar->value();
    FView.ShowMessage("new", mkSystem);
    EXPECT_EQ(bar->value(), reading);
}

} // namespace
