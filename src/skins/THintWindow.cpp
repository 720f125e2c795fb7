/*
 * Builds a hint window sized to its text and paints it. The constructor measures the text, adds
 * the padding and cuts the window to Outline(); paintEvent draws the same outline, so mask and
 * frame share one shape.
 */
#include "THintWindow.h"

#include <QFontMetrics>
#include <QPainter>

THintWindow::THintWindow(const QString& text, const QColor& fill, const QColor& frame, const QFont& font)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), FText(text),
      FFill(fill), FFrame(frame)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // close() also deletes the window, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(font);
    const QSize text_size = QFontMetrics(font).size(Qt::TextShowMnemonic, text);
    resize(text_size.width() + 2 * kPadding, text_size.height() + 2 * kPadding);
    setMask(QRegion(Outline()));
}

// The last pixel is at width - 1: a window of 72 by 26 has its top edge from (4, 0) to (67, 0) and
// its right edge from (71, 4) to (71, 21).
QPolygon THintWindow::Outline() const
{
    const int r = width() - 1;
    const int b = height() - 1;
    return QPolygon({{kCut, 0},
                     {r - kCut, 0},
                     {r, kCut},
                     {r, b - kCut},
                     {r - kCut, b},
                     {kCut, b},
                     {0, b - kCut},
                     {0, kCut}});
}

void THintWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QColor fill = FFill;
    // Only this copy becomes translucent; Fill() still returns the colour as given.
    fill.setAlphaF(1.0 - 0.25);
    painter.setBrush(fill);
    painter.setPen(FFrame);
    painter.drawPolygon(Outline());
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignCenter, FText);
}
