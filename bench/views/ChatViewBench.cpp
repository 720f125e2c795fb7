/*
 * Measures how many chat lines per second the chat view takes in, and the same for a plain
 * QTextEdit given equivalent text, font and picture. Both runs follow one order: show the widget,
 * paint it once, attach the paint counter, start the stopwatch, insert the burst, paint, then read
 * the rate. Keeping the two in step is what makes their ratio meaningful, so a change to one loop
 * usually needs the same change in the other.
 */
#include "Codec.h"
#include "KindPictures.h"
#include "PaintCounter.h"
#include "TMyRichEdit.h"
#include "TOptions.h"
#include "ViewsBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <cstdio>
#include <ctime>

namespace {

// Starts both clocks on construction. Rate has to be called on the thread that created the object,
// because the processor clock counts the calling thread alone.
class TStopwatch
{
public:
    TStopwatch() : FCpu(CpuNow()) { FWall.start(); }
    TRate Rate(int lines) const
    {
        // Elapsed time is in nanoseconds and processor time in seconds: 10,000 lines in 2e9 ns
        // give 5,000 lines per second.
        return {lines * 1e9 / double(FWall.nsecsElapsed()), lines / (CpuNow() - FCpu)};
    }

private:
    static double CpuNow()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }

    QElapsedTimer FWall;
    double FCpu;
};

// Delivers the pending update requests, which paint what changed.
void Paint()
{
    QCoreApplication::processEvents();
}

void ReportPaints(const char* who, const TPaintCounter& counter)
{
    std::printf("  (%s: %d paints)\n", who, counter.Paints);
}

// The bare form: the same formatted line and a registered picture at the top, each insertion and
// each trim in an edit block of its own, trimmed to 300 lines.
void BaselineInsert(QTextEdit& edit, const QString& line, const QTextCharFormat& format)
{
    // A new cursor stands at the start of the document, so each line lands above the earlier ones.
    QTextCursor cursor(edit.document());
    cursor.beginEditBlock();
    QTextImageFormat picture;
    picture.setName(KindPictureUrl(mkBasic).toString());
    cursor.insertImage(picture);
    cursor.insertText(line, format);
    cursor.insertText(QStringLiteral("\n"), format);
    cursor.endEditBlock();
    if (edit.document()->blockCount() <= kBaselineLimit)
        return;
    // Block numbers start at 0, so this is the 300th block. The selection starts just before its
    // closing separator and runs to the end; with 301 blocks that removes the separator and the
    // last block, leaving 300.
    const QTextBlock last = edit.document()->findBlockByNumber(kBaselineLimit - 1);
    cursor.beginEditBlock();
    cursor.setPosition(last.position() + last.length() - 1);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

} // namespace

QString BenchLine(int index)
{
    // Nicks repeat every 97 lines while the number keeps growing: index 98 gives Nick1 and number
    // 98.
    return QStringLiteral("Nick%1: a chat line of ordinary length, number %2, with some words")
        .arg(index % 97)
        .arg(index);
}

TRate OurLineRate(bool paintEach)
{
    TOptions options(QStringLiteral("/nonexistent/Quillo2000.ini"));
    TMyRichEdit view(options);
    view.resize(500, 400);
    view.show();
    // The first paint of the empty view happens before counting and timing start, so it is in
    // neither figure.
    Paint();
    const TPaintCounter paints(view.viewport());
    const QString prefix = kBenchFont + QChar(GS);
    TStopwatch timer;
    for (int i = 0; i < kBurstLines; ++i) {
        view.ShowMessage(prefix + BenchLine(i), mkBasic);
        if (paintEach)
            Paint();
    }
    // Still inside the timed span: without paintEach this is where the burst gets painted.
    Paint();
    const TRate rate = timer.Rate(kBurstLines);
    ReportPaints("ours", paints);
    return rate;
}

TRate BaselineLineRate(bool paintEach)
{
    QTextEdit edit;
    edit.setReadOnly(true);
    // Otherwise the document would record each insertion and trim for undo, and the baseline would
    // pay for that.
    edit.setUndoRedoEnabled(false);
    // Registered under the same URL that BaselineInsert uses as the image name, so the document
    // finds the picture in its own resources.
    edit.document()->addResource(QTextDocument::ImageResource, KindPictureUrl(mkBasic), KindPicture(mkBasic));
    edit.resize(500, 400);
    edit.show();
    Paint();
    const TPaintCounter paints(edit.viewport());
    QTextCharFormat format;
    TOptions::TextAttributesFromString(kBenchFont, format);
    TStopwatch timer;
    for (int i = 0; i < kBurstLines; ++i) {
        BaselineInsert(edit, BenchLine(i), format);
        if (paintEach)
            Paint();
    }
    Paint();
    const TRate rate = timer.Rate(kBurstLines);
    ReportPaints("baseline", paints);
    return rate;
}
