#pragma once

#include "Types.h"

#include <QCursor>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QUrl>

#include <array>
#include <functional>
#include <string_view>

class QAction;
class QMenu;
class TOptions;
struct TShownText;

inline constexpr int kLineLimit = 300;

// Settings key of each kind's font, by kind number; basic lines carry their sender's font.
inline constexpr std::array<std::string_view, 7> kKindFontKeys = {
    "", "Font|Private", "Font|Request", "Font|Whisper", "Font|Shout", "Font|Think", "Font|System",
};

// The read-only chat view: newest line at the top, each with its kind's picture and font, at most
// 300 lines, no caret. Text is always inserted as plain text; links are our own detector's only.
// A line is shown as one paragraph of at most kShownLength characters, control characters removed,
// in at most 30 points.
class TMyRichEdit : public QTextEdit
{
    Q_OBJECT
public:
    using TLinkOpener = std::function<void(const QUrl&)>;

    explicit TMyRichEdit(const TOptions& options, QWidget* parent = nullptr);

    // A line as the chat client delivers it: for mkBasic "font string GS text", otherwise the text,
    // shown in the font of its kind's setting. A malformed font string throws TSettingsError after
    // the line is inserted (and the view trimmed); picture and selection are then skipped.
    void ShowMessage(const QString& text, TMessageKind kind);
    void AddLine(const QString& line, TMessageKind kind, const QString& fontString);

    int LineCount() const;
    // Plain text of line `index` (0 is the newest), the picture left out.
    QString LineText(int index) const;

    // Opens a left-clicked link; the default asks the desktop. Tests record instead.
    void SetLinkOpener(TLinkOpener opener) { FOpener = std::move(opener); }

    QMenu* pmMain() const { return FMenu; }
    QAction* miCopy() const { return FCopy; }
    void pmMainPopup();
    void miCopyClick();

    static QTextCharFormat DefaultAttributes();

signals:
    void URLClick(const QString& link, Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QVariant loadResource(int type, const QUrl& name) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    int InsertLine(const TShownText& line, const QTextCharFormat& format, TMessageKind kind,
                   bool withPicture);
    void Trim();
    void RestoreSelection(int start, int length);
    void reMainURLClick(const QString& link, Qt::MouseButton button);

    const TOptions& FOptions;
    TLinkOpener FOpener;
    QMenu* FMenu;
    QAction* FCopy;
    QString FPressedLink;
    QPoint FPressPos;
    bool FOverLink = false;
    QCursor FOwnCursor;
};
