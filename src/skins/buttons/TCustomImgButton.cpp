#include "TCustomImgButton.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

TCustomImgButton::TCustomImgButton(QWidget* owner) : QWidget(owner)
{
    // Explicitly hidden, so showing the owner does not show a button that has no picture yet.
    hide();
}

TCustomImgButton::~TCustomImgButton() = default;

void TCustomImgButton::PlaceButton(TCustomImgButton* button, int left, int top, QWidget* window)
{
    button->SetGlyphNum(bfNormal);
    button->setCursor(Qt::PointingHandCursor);
    if (button->parentWidget() != window) {
        button->setParent(window);
    }
    button->move(left, top);
    button->FButtonEnabled = true;
    button->show();
}

void TCustomImgButton::SetEnabled(bool on)
{
    SetGlyphNum(on ? bfNormal : bfOff);
    FButtonEnabled = on;
}

void TCustomImgButton::SetGlyphNum(int frame)
{
    if (frame < 0 || frame >= kButtonFrameCount || frame == FGlyphNum) {
        return;
    }
    FGlyphNum = frame;
    update();
}

void TCustomImgButton::HandleMouseEnter()
{
    if (FButtonEnabled) {
        SetGlyphNum(bfHot);
    }
}

void TCustomImgButton::HandleMouseLeave()
{
    if (FButtonEnabled) {
        SetGlyphNum(bfNormal);
    }
}

void TCustomImgButton::HandleMouseDown(Qt::MouseButton button)
{
    if (FButtonEnabled && button == Qt::LeftButton) {
        SetGlyphNum(bfPressed);
    }
}

void TCustomImgButton::HandleMouseUp(QPoint globalPos)
{
    if (FButtonEnabled) {
        SetGlyphNum(IsStrictlyInside(globalPos) ? bfHot : bfNormal);
    }
}

void TCustomImgButton::HandleClick()
{
    if (FButtonEnabled && FOnButtonClick) {
        FOnButtonClick(this);
    }
}

bool TCustomImgButton::IsStrictlyInside(QPoint globalPos) const
{
    // Open on every side: a release on the left or top edge counts as away.
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    return globalPos.x() > origin.x() && globalPos.x() < origin.x() + width() && globalPos.y() > origin.y() &&
           globalPos.y() < origin.y() + height();
}

void TCustomImgButton::LoadGlyph(const QImage& strip)
{
    FGlyph = strip;
    FKeyed = strip.convertToFormat(QImage::Format_ARGB32);
    FFrameHeight = strip.height() / kButtonFrameCount;
    FTransparentColor = strip.isNull() ? 0 : FKeyed.pixel(0, FKeyed.height() - 1);
    for (int y = 0; y < FKeyed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(FKeyed.scanLine(y));
        for (int x = 0; x < FKeyed.width(); ++x) {
            if (row[x] == FTransparentColor) {
                row[x] = 0;
            }
        }
    }
    FGlyphNum = bfOff;
    setFixedSize(strip.width(), FFrameHeight);
    update();
}

void TCustomImgButton::paintEvent(QPaintEvent*)
{
    if (FFrameHeight <= 0) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), FKeyed, QRect(0, FGlyphNum * FFrameHeight, FKeyed.width(), FFrameHeight));
}

void TCustomImgButton::enterEvent(QEnterEvent*)
{
    FPointerInside = true;
    HandleMouseEnter();
}

void TCustomImgButton::leaveEvent(QEvent*)
{
    FPointerInside = false;
    HandleMouseLeave();
}

void TCustomImgButton::mousePressEvent(QMouseEvent* event)
{
    FLeftPressed = FLeftPressed || event->button() == Qt::LeftButton;
    FPointerInside = true;
    HandleMouseDown(event->button());
}

void TCustomImgButton::mouseMoveEvent(QMouseEvent* event)
{
    // While a button is held the pointer is grabbed and no enter or leave arrives, yet the frame
    // must follow the pointer out and back in.
    if (event->buttons() == Qt::NoButton) {
        return;
    }
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != FPointerInside) {
        FPointerInside = inside;
        inside ? HandleMouseEnter() : HandleMouseLeave();
    }
}

void TCustomImgButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click =
        event->button() == Qt::LeftButton && FLeftPressed && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        FLeftPressed = false;
    }
    // The click comes before the release's frame, as the handler may switch this button off.
    if (click) {
        const QPointer<TCustomImgButton> alive(this);
        HandleClick();
        if (!alive) {
            return;
        }
    }
    HandleMouseUp(event->globalPosition().toPoint());
}
