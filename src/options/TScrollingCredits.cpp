/*
 * Draws lines of text that climb one pixel per timer tick from below the bottom edge. SetLines
 * restarts the run, SetActive starts or stops the timer, and Step advances the offset from which
 * paintEvent works out where each line goes.
 */
#include "TScrollingCredits.h"

#include <QFontMetrics>
#include <QPainter>

TScrollingCredits::TScrollingCredits(QWidget* parent) : QWidget(parent)
{
    FTimer.setInterval(kStepMs);
    connect(&FTimer, &QTimer::timeout, this, &TScrollingCredits::Step);
    setCursor(Qt::ArrowCursor);
}

void TScrollingCredits::SetLines(const QStringList& lines)
{
    FLines = lines;
    FOffset = 0;
    update();
}

void TScrollingCredits::SetActive(bool active)
{
    active ? FTimer.start() : FTimer.stop();
}

void TScrollingCredits::SetColors(const QColor& background, const QColor& text)
{
    FBackground = background;
    FText = text;
    update();
}

int TScrollingCredits::LineHeight() const
{
    return QFontMetrics(font()).height();
}

// The text has gone once its last line has left the top edge.
void TScrollingCredits::Step()
{
    ++FOffset;
    // With a height of 100 and three lines of 15 pixels the limit is 145, so the 146th step resets
    // the offset to 0. Without cycling the timer stops there, with the text waiting below the
    // edge.
    if (FOffset > height() + LineHeight() * static_cast<int>(FLines.size())) {
        FOffset = 0;
        if (!FCycled)
            FTimer.stop();
    }
    update();
}

void TScrollingCredits::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), FBackground);
    painter.setPen(FText);
    painter.setFont(font());
    const int lineHeight = LineHeight();
    // At offset 0 the first line starts exactly at the bottom edge, so nothing shows yet.
    int top = height() - FOffset;
    for (const QString& line : FLines) {
        if (top + lineHeight > 0 && top < height())
            painter.drawText(QRect(0, top, width(), lineHeight), Qt::AlignHCenter | Qt::AlignTop, line);
        top += lineHeight;
    }
}
