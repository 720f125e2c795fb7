/*
 * Shows the toolTip of attached widgets in a window of its own. An event filter catches the
 * ToolTip event and calls ShowHint, which builds a new THintWindow from the current colours and
 * font; leaving the widget, pressing a mouse button or the timer hides it again. At most one
 * window is held at a time.
 */
#include "THintBalloon.h"

#include "THintWindow.h"
#include "WinColor.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QWidget>

namespace {

constexpr int kOffsetBelowPointer = 20;

} // namespace

THintBalloon::THintBalloon(QObject* parent) : QObject(parent), FFont(QStringLiteral("Arial"))
{
    FFont.setPixelSize(11);
    FHideTimer.setSingleShot(true);
    FHideTimer.setInterval(kHidePauseMs);
    connect(&FHideTimer, &QTimer::timeout, this, &THintBalloon::HideHint);
}

THintBalloon::~THintBalloon()
{
    HideHint();
}

void THintBalloon::Attach(QWidget* widget)
{
    widget->removeEventFilter(this);
    widget->installEventFilter(this);
}

void THintBalloon::SetColors(int fillColor, int frameColor)
{
    FFill = ColorFromWin(fillColor);
    FFrame = ColorFromWin(frameColor);
}

void THintBalloon::SetHintFont(const QString& name, int pixelHeight)
{
    FFont = QFont(name);
    // Qt does not accept a pixel size below 1.
    FFont.setPixelSize(std::max(1, pixelHeight));
}

void THintBalloon::ShowHint(const QString& text, const QPoint& globalPos)
{
    // The old hint goes first, so an empty text also leaves nothing on the screen.
    HideHint();
    if (text.isEmpty())
        return;
    FWindow = new THintWindow(text, FFill, FFrame, FFont);
    QPoint place = globalPos + QPoint(0, kOffsetBelowPointer);
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        place.setX(
            std::clamp(place.x(), area.left(), std::max(area.left(), area.right() - FWindow->width())));
        place.setY(
            std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() - FWindow->height())));
    }
    FWindow->move(place);
    FWindow->show();
    FHideTimer.start();
}

void THintBalloon::HideHint()
{
    FHideTimer.stop();
    if (FWindow) {
        FWindow->close();
        // The window deletes itself on close, but Qt may do so later; clearing the pointer now
        // makes Window() null at once.
        FWindow = nullptr;
    }
}

QWidget* THintBalloon::Window() const
{
    return FWindow;
}

bool THintBalloon::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* widget = static_cast<QWidget*>(watched);
        ShowHint(widget->toolTip(), static_cast<QHelpEvent*>(event)->globalPos());
        // Stops the event here, or Qt would show its own tooltip as well.
        return true;
    }
    if (event->type() == QEvent::Leave || event->type() == QEvent::MouseButtonPress)
        HideHint();
    return QObject::eventFilter(watched, event);
}
