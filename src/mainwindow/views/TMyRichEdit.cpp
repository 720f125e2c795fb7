#include "TMyRichEdit.h"

#include "Codec.h"
#include "KindPictures.h"
#include "LinkDetector.h"
#include "ShownText.h"
#include "TOptions.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

const QString kPictureScheme = QStringLiteral("quillo-kind");
constexpr qreal kLargestPoints = 30;

// Sub-fields 1 and 2 as GetField cuts them (each ends at a GS, a US or the end; a US does not stop
// the search for the GS), taken from the text as it is: a megabyte line is not copied to cp1251 and back.
std::pair<QStringView, QStringView> BasicFields(QStringView text)
{
    const auto cut = [](QStringView field) {
        const qsizetype group = field.indexOf(QChar(GS));
        const qsizetype unit = field.first(group < 0 ? field.size() : group).indexOf(QChar(US));
        return field.first(unit >= 0 ? unit : group >= 0 ? group : field.size());
    };
    const qsizetype separator = text.indexOf(QChar(GS));
    if (separator < 0)
        return {cut(text), {}};
    return {cut(text), cut(text.sliced(separator + 1))};
}

void InsertWithLinks(QTextCursor& cursor, const TShownText& line, const QTextCharFormat& format)
{
    qsizetype done = 0;
    for (const TLink& link : FindLinks(line.Text, line.Cut)) {
        cursor.insertText(WithBreakChances(QStringView(line.Text).sliced(done, link.Start - done)), format);
        QTextCharFormat linkFormat = format;
        linkFormat.setAnchor(true);
        linkFormat.setAnchorHref(line.Text.mid(link.Start, link.Length));
        linkFormat.setFontUnderline(true);
        cursor.insertText(WithBreakChances(QStringView(line.Text).sliced(link.Start, link.Length)),
                          linkFormat);
        done = link.Start + link.Length;
    }
    cursor.insertText(WithBreakChances(QStringView(line.Text).sliced(done)), format);
    if (line.Cut)
        cursor.insertText(QString(kCutMark), format);
}

void OpenWithDesktop(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

} // namespace

TMyRichEdit::TMyRichEdit(const TOptions& options, QWidget* parent)
    : QTextEdit(parent), FOptions(options), FOpener(OpenWithDesktop), FMenu(new QMenu(this)),
      FCopy(FMenu->addAction(QStringLiteral("Копировать")))
{
    setReadOnly(true);
    setUndoRedoEnabled(false); // an undo stack would keep every trimmed line forever
    setAcceptRichText(false);
    setAcceptDrops(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setCursorWidth(0);
    // Qt's default, relied on: a word wider than the view wraps instead of widening the text.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setFrameShape(QFrame::NoFrame);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Text, Qt::white);
    setPalette(colours);
    viewport()->setCursor(Qt::ArrowCursor);
    viewport()->setMouseTracking(true); // for the hand over links
    document()->setDefaultFont(DefaultAttributes().font());
    for (int kind = 0; kind < kKindCount; ++kind)
        document()->addResource(QTextDocument::ImageResource, KindPictureUrl(TMessageKind(kind)),
                                KindPicture(TMessageKind(kind)));
    connect(FCopy, &QAction::triggered, this, &TMyRichEdit::miCopyClick);
    connect(this, &TMyRichEdit::URLClick, this, &TMyRichEdit::reMainURLClick);
}

QTextCharFormat TMyRichEdit::DefaultAttributes()
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("MS Sans Serif")});
    format.setFontPointSize(10);
    format.setForeground(QColor(Qt::white));
    return format;
}

void TMyRichEdit::ShowMessage(const QString& text, TMessageKind kind)
{
    if (kind > mkSystem)
        kind = mkSystem;
    if (kind != mkBasic) {
        AddLine(text, kind, FOptions.GetValue(QString::fromLatin1(kKindFontKeys[kind])));
        return;
    }
    const auto [font, line] = BasicFields(text);
    AddLine(line.toString(), kind, font.toString());
}

void TMyRichEdit::AddLine(const QString& rawLine, TMessageKind kind, const QString& fontString)
{
    const QTextCursor before = textCursor();
    const int length = before.selectionEnd() - before.selectionStart();
    const int start = length == 0 ? 0 : before.selectionStart();
    const TShownText line = ShownText(rawLine);

    // The font is worked out first so that a broken one still leaves the line in, in the
    // attributes applied up to the failing field.
    QTextCharFormat format = DefaultAttributes();
    std::exception_ptr fontError;
    try {
        TOptions::TextAttributesFromString(fontString, format);
    } catch (...) {
        fontError = std::current_exception();
    }
    // Past 2^25 pixels Qt's fixed-point layout overflows and loops; 300 cut lines of huge letters
    // reach that. The font dialog offers no more than this anyway.
    format.setFontPointSize(std::min(format.fontPointSize(), kLargestPoints));

    // Qt paints only from the event loop, so nothing shows between the insertion and the trim.
    const int inserted = InsertLine(line, format, kind, !fontError);
    Trim(); // also after a broken font, so such lines cannot grow the view past its limit
    if (fontError)
        std::rethrow_exception(fontError);
    RestoreSelection(start + inserted, length);
}

// One edit block: the picture and the line go in as the new first paragraph. The picture is a
// resource of the document, so the user's clipboard is never touched. Gives the characters put in
// before the old first line, the picture and the paragraph break included.
int TMyRichEdit::InsertLine(const TShownText& line, const QTextCharFormat& format, TMessageKind kind,
                            bool withPicture)
{
    const bool first = document()->isEmpty();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    if (withPicture) {
        QTextImageFormat picture;
        picture.setName(KindPictureUrl(kind).toString());
        picture.setWidth(kKindPictureSize);
        picture.setHeight(kKindPictureSize);
        cursor.insertImage(picture);
    }
    InsertWithLinks(cursor, line, format);
    if (!first)
        cursor.insertText(QStringLiteral("\n"), format);
    cursor.endEditBlock();
    return cursor.position();
}

// 300 lines or more lose the last; then the last goes while more than 300 remain.
void TMyRichEdit::Trim()
{
    const int count = document()->blockCount();
    const int keep = count == kLineLimit ? kLineLimit - 1 : std::min(count, kLineLimit);
    if (keep >= count)
        return;
    const QTextBlock last = document()->findBlockByNumber(keep - 1);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(last.position() + last.length() - 1);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

// The view's own cursor moves with the text it stands on, so a selection the user had is already
// S + length + 2 after the insertion and is only put back when a trim cut it short. Without a
// selection the invisible caret stays on its text too, which spares a relayout per line.
// Putting it back must not scroll: a user reading older lines keeps reading them.
void TMyRichEdit::RestoreSelection(int start, int length)
{
    if (length == 0)
        return;
    const int end = document()->characterCount() - 1;
    const QTextCursor current = textCursor();
    if (current.selectionStart() == std::min(start, end) &&
        current.selectionEnd() == std::min(start + length, end))
        return;
    QTextCursor cursor(document());
    cursor.setPosition(std::min(start, end));
    cursor.setPosition(std::min(start + length, end), QTextCursor::KeepAnchor);
    const int horizontal = horizontalScrollBar()->value();
    const int vertical = verticalScrollBar()->value();
    setTextCursor(cursor);
    horizontalScrollBar()->setValue(horizontal);
    verticalScrollBar()->setValue(vertical);
}

int TMyRichEdit::LineCount() const
{
    return document()->isEmpty() ? 0 : document()->blockCount();
}

QString TMyRichEdit::LineText(int index) const
{
    QString text = WithoutBreakChances(document()->findBlockByNumber(index).text());
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

void TMyRichEdit::pmMainPopup()
{
    FCopy->setEnabled(textCursor().hasSelection());
}

void TMyRichEdit::miCopyClick()
{
    copy();
}

// The break chances are the view's own, not the sender's: a copy holds what is shown.
QMimeData* TMyRichEdit::createMimeDataFromSelection() const
{
    const QTextDocumentFragment selection = textCursor().selection();
    auto* data = new QMimeData;
    data->setHtml(WithoutBreakChances(selection.toHtml()));
    data->setText(WithoutBreakChances(selection.toPlainText()));
    return data;
}

void TMyRichEdit::reMainURLClick(const QString& link, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    const QUrl url = LinkUrl(link);
    if (url.isValid() && FOpener)
        FOpener(url);
}

void TMyRichEdit::mousePressEvent(QMouseEvent* event)
{
    FPressedLink = anchorAt(event->position().toPoint());
    FPressPos = event->position().toPoint();
    QTextEdit::mousePressEvent(event);
}

// Over a link the hand shows; elsewhere whatever cursor the owner gave the view (a skin's).
void TMyRichEdit::mouseMoveEvent(QMouseEvent* event)
{
    const bool overLink = !anchorAt(event->position().toPoint()).isEmpty();
    if (overLink != FOverLink) {
        FOverLink = overLink;
        if (overLink) {
            FOwnCursor = viewport()->cursor();
            viewport()->setCursor(Qt::PointingHandCursor);
        } else {
            viewport()->setCursor(FOwnCursor);
        }
    }
    QTextEdit::mouseMoveEvent(event);
}

// A click is a press and a release on the same link without a drag in between; a drag selects.
void TMyRichEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QTextEdit::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    const bool dragged = (pos - FPressPos).manhattanLength() >= QApplication::startDragDistance();
    const QString link = anchorAt(pos);
    if (!link.isEmpty() && link == FPressedLink && !dragged)
        emit URLClick(link, event->button());
    FPressedLink.clear();
}

void TMyRichEdit::contextMenuEvent(QContextMenuEvent* event)
{
    pmMainPopup();
    FMenu->exec(event->globalPos());
}

QVariant TMyRichEdit::loadResource(int type, const QUrl& name)
{
    // Only our own pictures: nothing a line says is ever fetched.
    if (type == QTextDocument::ImageResource && name.scheme() == kPictureScheme) {
        const int kind = name.path().toInt();
        if (kind >= 0 && kind < kKindCount)
            return KindPicture(TMessageKind(kind));
    }
    return {};
}
