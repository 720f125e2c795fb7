/*
 * Draws the start-up window and lights its lamps as progress comes in. ShowProgress only marks
 * lamps in FLit and asks for a repaint; paintEvent draws the picture and then a lamp at each lit
 * place. SetRegion cuts the window to the splash polygon.
 */
#include "TfrmSplash.h"

#include "Artwork.h"
#include "SplashOutline.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWindow>

static_assert(kSplashLampPlaces.size() == TfrmSplash::kLampCount);

TfrmSplash::TfrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FMain(Artwork::SplashPicture()), FLamp(Artwork::LampPicture())
{
    setFixedSize(264, 269);
    setCursor(Artwork::HourglassCursor());
    // Qt no longer clears the background, so paintEvent has to fill the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FOutline.Prepare(*this);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TfrmSplash::SetRegion()
{
    repaint();
    FOutline.Apply(*this, QRegion(Artwork::SplashPolygon(), Qt::WindingFill));
}

bool TfrmSplash::IsLampLit(int tag) const
{
    return tag >= 0 && tag < kLampCount && FLit[static_cast<std::size_t>(tag)];
}

void TfrmSplash::ShowProgress(int percent)
{
    bool changed = false;
    for (int tag = 0; tag < kLampCount; ++tag) {
        // Whole tens count, and lamp 0 needs none: 55 gives 5, which lights lamps 0 to 5, six in
        // all. The last lamp, 9, comes on at 90.
        if (percent / 10 >= tag && !FLit[static_cast<std::size_t>(tag)]) {
            FLit[static_cast<std::size_t>(tag)] = true;
            changed = true;
        }
    }
    // Unpacking runs inside one call of the event loop, so paint now rather than later.
    if (changed && isVisible())
        repaint();
}

void TfrmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setClipRegion(TWindowOutline::PaintArea(*this));
    p.fillRect(rect(), Qt::black);
    p.drawImage(0, 0, FMain);
    for (int tag = 0; tag < kLampCount; ++tag) {
        if (!FLit[static_cast<std::size_t>(tag)])
            continue;
        const TOutlinePoint place = kSplashLampPlaces[static_cast<std::size_t>(tag)];
        p.drawImage(QPoint(place.X, place.Y), FLamp);
    }
}

void TfrmSplash::mousePressEvent(QMouseEvent* event)
{
    // There is no window handle until the native window exists; the system then carries out the
    // drag.
    if (windowHandle())
        windowHandle()->startSystemMove();
    event->accept();
}
