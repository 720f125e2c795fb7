/*
 * Fills either the real chat view and user list or their plain Qt counterparts with the same
 * number of lines and users, then reads the process's peak memory. PeakRssKiB picks the side.
 * Events are processed at intervals during the burst, so memory used for layout and painting is
 * part of the peak. The peak covers everything the process did before the reading, so a second
 * call in the same process would include the first side's memory.
 */
#include "Codec.h"
#include "FontSubstitutions.h"
#include "KindPictures.h"
#include "TAvatars.h"
#include "TLanguage.h"
#include "TMyRichEdit.h"
#include "TOptions.h"
#include "TUserDelegate.h"
#include "TUserListView.h"
#include "TUsers.h"
#include "ViewsBench.h"

#include <QCoreApplication>
#include <QFile>
#include <QListView>
#include <QStringListModel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace {

constexpr int kUsers = 1000;
constexpr int kPaintEvery = 50;

// VmHWM: the peak resident set of this process.
long ReadPeakRss()
{
    // The kernel generates this text on each read. The result is -1 if it cannot be opened or has
    // no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

long Ours()
{
    InstallFontSubstitutions();
    TOptions options(QStringLiteral("/nonexistent/Quillo2000.ini"));
    TLanguage language(QStringLiteral("/nonexistent"));
    TAvatars avatars(QStringLiteral("/nonexistent"));
    TMyRichEdit view(options);
    TUserListView list(language, avatars);
    TUsers users;
    // Add returns the place for a new row, which is filled in directly; the ids are the row
    // numbers as text.
    for (int i = 0; i < kUsers; ++i)
        *users.Add() = {QStringLiteral("User%1").arg(i), QString::number(i), QStringLiteral("cat"), usNormal};
    list.ShowRoster(users);
    view.resize(500, 400);
    list.resize(200, 400);
    view.show();
    list.show();
    const QString prefix = kBenchFont + QChar(GS);
    for (int i = 0; i < kBurstLines; ++i) {
        view.ShowMessage(prefix + BenchLine(i), mkBasic);
        if (i % kPaintEvery == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    // Read while the widgets still exist, after the last pending events have been handled.
    return ReadPeakRss();
}

long Baseline()
{
    QTextEdit edit;
    edit.setReadOnly(true);
    edit.setUndoRedoEnabled(false);
    edit.document()->addResource(QTextDocument::ImageResource, KindPictureUrl(mkBasic), KindPicture(mkBasic));
    QStringList nicks;
    for (int i = 0; i < kUsers; ++i)
        nicks.append(QStringLiteral("User%1").arg(i));
    // Declared before the list because setModel does not take ownership; the view is then
    // destroyed first.
    QStringListModel model(nicks);
    QListView list;
    list.setModel(&model);
    edit.resize(500, 400);
    list.resize(200, 400);
    edit.show();
    list.show();
    QTextCharFormat format;
    TOptions::TextAttributesFromString(kBenchFont, format);
    QTextImageFormat picture;
    picture.setName(KindPictureUrl(mkBasic).toString());
    for (int i = 0; i < kBurstLines; ++i) {
        // A fresh cursor starts at the top of the document, so the newest line comes first.
        QTextCursor cursor(edit.document());
        cursor.insertImage(picture);
        cursor.insertText(BenchLine(i) + QStringLiteral("\n"), format);
        if (edit.document()->blockCount() > kBaselineLimit) {
            const QTextBlock last = edit.document()->findBlockByNumber(kBaselineLimit - 1);
            // Starts before the separator that closes the 300th block, so that separator goes too
            // and no empty block is left behind.
            cursor.setPosition(last.position() + last.length() - 1);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        if (i % kPaintEvery == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    return ReadPeakRss();
}

} // namespace

long PeakRssKiB(bool ours)
{
    return ours ? Ours() : Baseline();
}
