#pragma once

#include <QRegion>

class QWidget;

// How a shaped top-level window is cut out of the screen. Without a compositor the X server cuts
// it along the window's mask (the X Shape outline). A compositor (an X compositing manager,
// XWayland's window manager, a Wayland compositor) shows the window's whole surface whatever the
// shape, so there the window is drawn with per-pixel alpha, transparent outside its outline, and
// the mask only gives the region that takes input. On X the shape still cuts what the window's
// controls draw; a Wayland compositor cuts nothing, so there the window's surface is cleared
// outside the outline over its controls too.
class TWindowOutline
{
public:
    // Asks the display the application runs on, once.
    TWindowOutline();

    bool Composited() const { return FComposited; }
    // Called before the window's native window exists: its visual is chosen when it is created.
    void Prepare(QWidget& window) const;
    // An empty outline hides the whole window; Qt would take an empty mask for none.
    void Apply(QWidget& window, const QRegion& outline) const;
    void Clear(QWidget& window) const;
    // Where the window paints its own background: nothing outside the outline may be opaque.
    static QRegion PaintArea(const QWidget& window);

private:
    void Repaint(QWidget& window) const;

    bool FComposited = false;
    bool FClearsControls = false;
};
