/*
 * Shows one band of a picture strip as a button and brings mouse, keyboard and assistive presses
 * together in one click path, HandleClick. The Qt event overrides translate raw events into the
 * Handle methods, which pick a frame through SetGlyphNum, and paintEvent draws the current one.
 * FButtonEnabled gates those Handle methods, while SetGlyphNum itself ignores it. LoadGlyph goes
 * back to the off frame without touching that flag, so PlaceButton or SetEnabled comes after it to
 * bring up the normal frame.
 */
#include "TCustomImgButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

// A button to assistive technology: pressable, unavailable while off.
class TImgButtonAccessible : public QAccessibleWidget
{
public:
    explicit TImgButtonAccessible(TCustomImgButton* button) : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // The base state follows the widget's own enabled flag, which SetEnabled leaves alone, so
        // the bit is set from the button's flag instead.
        state.disabled = !Button()->ButtonEnabled();
        return state;
    }
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        // HandleClick checks the flag itself, so pressing an off button this way does nothing.
        if (action == pressAction())
            Button()->HandleClick();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    TCustomImgButton* Button() const { return static_cast<TCustomImgButton*>(widget()); }
};

QAccessibleInterface* ImgButtonAccessible(const QString&, QObject* object)
{
    // Null for any other object lets Qt go on to its other factories.
    auto* button = qobject_cast<TCustomImgButton*>(object);
    return button ? new TImgButtonAccessible(button) : nullptr;
}

} // namespace

TCustomImgButton::TCustomImgButton(QWidget* owner) : QWidget(owner)
{
    // A static local is initialised once, so the factory is installed with the first button and
    // not again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(ImgButtonAccessible);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::TabFocus);
    // Explicitly hidden, so showing the owner does not show a button that has no picture yet.
    hide();
}

TCustomImgButton::~TCustomImgButton() = default;

void TCustomImgButton::PlaceButton(TCustomImgButton* button, int left, int top, QWidget* window)
{
    button->SetGlyphNum(bfNormal);
    button->setCursor(Qt::PointingHandCursor);
    // setParent hides the widget and puts it at (0, 0), so the move and the show have to follow
    // it.
    if (button->parentWidget() != window)
        button->setParent(window);
    button->move(left, top);
    button->FButtonEnabled = true;
    button->show();
}

void TCustomImgButton::SetEnabled(bool on)
{
    // Turning on gives the normal frame wherever the pointer is; the hot one waits for the next
    // enter.
    SetGlyphNum(on ? bfNormal : bfOff);
    FButtonEnabled = on;
}

void TCustomImgButton::SetGlyphNum(int frame)
{
    if (frame < 0 || frame >= kButtonFrameCount || frame == FGlyphNum)
        return;
    FGlyphNum = frame;
    update();
}

void TCustomImgButton::HandleMouseEnter()
{
    if (FButtonEnabled)
        SetGlyphNum(bfHot);
}

void TCustomImgButton::HandleMouseLeave()
{
    if (FButtonEnabled)
        SetGlyphNum(bfNormal);
}

void TCustomImgButton::HandleMouseDown(Qt::MouseButton button)
{
    if (FButtonEnabled && button == Qt::LeftButton)
        SetGlyphNum(bfPressed);
}

void TCustomImgButton::HandleMouseUp(QPoint globalPos)
{
    // A release of any mouse button gets here, not the left one alone.
    if (FButtonEnabled)
        SetGlyphNum(IsStrictlyInside(globalPos) ? bfHot : bfNormal);
}

void TCustomImgButton::HandleClick()
{
    // Calling an empty std::function throws, so a button without a handler is passed over.
    if (FButtonEnabled && FOnButtonClick)
        FOnButtonClick(this);
}

bool TCustomImgButton::IsStrictlyInside(QPoint globalPos) const
{
    // Open on every side: a release on the left or top edge counts as away.
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    // With the origin at x 100 and a width of 20, x from 101 to 119 is inside, while 100 and 120
    // are not.
    return globalPos.x() > origin.x() && globalPos.x() < origin.x() + width() && globalPos.y() > origin.y() &&
           globalPos.y() < origin.y() + height();
}

void TCustomImgButton::LoadGlyph(const QImage& strip)
{
    FGlyph = strip;
    // Four bytes a pixel with alpha: the loop below reads rows as QRgb and needs an alpha to
    // clear.
    FKeyed = strip.convertToFormat(QImage::Format_ARGB32);
    // Whole rows only: a strip 83 high gives frames of 20 and its last 3 rows are never drawn. A
    // null strip gives 0, on which paintEvent draws nothing.
    FFrameHeight = strip.height() / kButtonFrameCount;
    // Read before the loop, which clears this very pixel.
    FTransparentColor = strip.isNull() ? 0 : FKeyed.pixel(0, FKeyed.height() - 1);
    for (int y = 0; y < FKeyed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(FKeyed.scanLine(y));
        for (int x = 0; x < FKeyed.width(); ++x)
            if (row[x] == FTransparentColor)
                row[x] = 0;
    }
    FGlyphNum = bfOff;
    setFixedSize(strip.width(), FFrameHeight);
    update();
}

bool TCustomImgButton::event(QEvent* event)
{
    // The hint is what sighted users read; screen readers get the same words.
    if (event->type() == QEvent::ToolTipChange)
        setAccessibleName(toolTip());
    return QWidget::event(event);
}

void TCustomImgButton::paintEvent(QPaintEvent*)
{
    if (FFrameHeight <= 0)
        return;
    QPainter painter(this);
    // Frame 2 of height 20 is cut from rows 40 to 59.
    painter.drawImage(QPoint(0, 0), FKeyed, QRect(0, FGlyphNum * FFrameHeight, FKeyed.width(), FFrameHeight));
    if (hasFocus()) {
        // Black under white dashes: seen on any picture.
        const QRect mark = rect().adjusted(1, 1, -2, -2);
        // A one-pixel pen reaches one pixel past the rectangle's width, so on a 20-pixel button
        // the outline runs from 1 to 18, one pixel in from each edge.
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(mark);
        painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
        painter.drawRect(mark);
    }
}

void TCustomImgButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Key repeat is left out so that holding a key clicks once. The keypad's Enter carries
    // KeypadModifier, which is masked off; any other modifier sends the key to the base class.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat() &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        HandleClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TCustomImgButton::focusInEvent(QFocusEvent* event)
{
    // The focus mark is part of paintEvent, so a focus change needs a repaint.
    update();
    QWidget::focusInEvent(event);
}

void TCustomImgButton::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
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
    // Stays set when a second button goes down, until the left one is released.
    FLeftPressed = FLeftPressed || event->button() == Qt::LeftButton;
    FPointerInside = true;
    HandleMouseDown(event->button());
}

void TCustomImgButton::mouseMoveEvent(QMouseEvent* event)
{
    // While a button is held the pointer is grabbed and no enter or leave arrives, yet the frame
    // must follow the pointer out and back in.
    if (event->buttons() == Qt::NoButton)
        return;
    const bool inside = rect().contains(event->position().toPoint());
    // Only a crossing changes the frame, so the pressed one holds while the pointer stays inside.
    // Coming back in gives the hot frame, not the pressed one.
    if (inside != FPointerInside) {
        FPointerInside = inside;
        inside ? HandleMouseEnter() : HandleMouseLeave();
    }
}

void TCustomImgButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click =
        event->button() == Qt::LeftButton && FLeftPressed && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        FLeftPressed = false;
    // The click comes before the release's frame, as the handler may switch this button off.
    if (click) {
        // Turns null if the handler deletes this button, after which no member may be touched.
        const QPointer<TCustomImgButton> alive(this);
        HandleClick();
        if (!alive)
            return;
    }
    // If the handler switched the button off, HandleMouseUp sees the cleared flag and leaves the
    // off frame.
    HandleMouseUp(event->globalPosition().toPoint());
}
