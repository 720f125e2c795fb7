/*
 * Draws the picture on a skinned button as pen strokes in one colour. DrawButtonIcon looks the
 * button's name up in a table of drawing functions, maps their 24-unit box onto the target
 * rectangle, sets pen and brush, and calls the function it found. The drawing functions therefore
 * work in box units and take colour and line width from the painter.
 */
#include "Icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <map>

namespace {

// Every icon is drawn in a 24 by 24 box with a 2-unit pen, then scaled.
using TIcon = std::function<void(QPainter&)>;

void Plug(QPainter& p)
{
    p.drawRoundedRect(QRectF(6.5, 8.5, 11, 8), 2, 2);
    p.drawLine(QPointF(10, 3.5), QPointF(10, 8.5));
    p.drawLine(QPointF(14, 3.5), QPointF(14, 8.5));
    p.drawLine(QPointF(12, 16.5), QPointF(12, 21));
}

// The upright strokes lean left towards the bottom by a tenth of s. With x 3, y 5 and s 12, as
// both callers pass, the first runs from (7.2, 5) to (6, 17), and the lower right of the box has
// room for a plus or a cross.
void Hash(QPainter& p, double x, double y, double s)
{
    p.drawLine(QPointF(x + s * 0.35, y), QPointF(x + s * 0.25, y + s));
    p.drawLine(QPointF(x + s * 0.75, y), QPointF(x + s * 0.65, y + s));
    p.drawLine(QPointF(x, y + s * 0.33), QPointF(x + s, y + s * 0.33));
    p.drawLine(QPointF(x, y + s * 0.67), QPointF(x + s, y + s * 0.67));
}

// The tail starts one unit above the bottom edge, so the two shapes overlap and their union is one
// outline with no line across the joint.
void Bubble(QPainter& p, const QRectF& r)
{
    QPainterPath path;
    path.addRoundedRect(r, 4, 4);
    QPainterPath tail;
    tail.moveTo(r.left() + 4, r.bottom() - 1);
    tail.lineTo(r.left() + 3, r.bottom() + 4);
    tail.lineTo(r.left() + 9, r.bottom() - 1);
    p.drawPath(path.united(tail));
}

// Each of the 16 steps spans 22.5 degrees at one radius, 9.5 for a tooth and 7 for a gap, which
// gives eight teeth. Step 0 goes from (21.5, 12) to about (20.8, 15.6); step 1 starts at that same
// angle but at radius 7, about (18.5, 14.7), and the jump between them draws the tooth's flank.
void Gear(QPainter& p)
{
    QPainterPath path;
    for (int i = 0; i < 16; ++i) {
        const double a = i * M_PI / 8;
        const double r = (i % 2 == 0) ? 9.5 : 7;
        const double a2 = a + M_PI / 8;
        const QPointF p1(12 + r * std::cos(a), 12 + r * std::sin(a));
        const QPointF p2(12 + r * std::cos(a2), 12 + r * std::sin(a2));
        if (i == 0)
            path.moveTo(p1);
        else
            path.lineTo(p1);
        path.lineTo(p2);
    }
    path.closeSubpath();
    p.drawPath(path);
    p.drawEllipse(QPointF(12, 12), 3, 3);
}

// The table is built on the first call and kept. Later calls return the same map, so iterators
// from separate calls can be compared.
const std::map<QString, TIcon>& Icons()
{
    static const std::map<QString, TIcon> icons = {
        {"Connect", [](QPainter& p) { Plug(p); }},
        {"Disconnect",
         [](QPainter& p) {
             Plug(p);
             p.drawLine(QPointF(4, 20), QPointF(20, 4));
         }},
        {"Request",
         [](QPainter& p) {
             Bubble(p, QRectF(3, 3, 18, 14));
             QFont f = p.font();
             f.setPixelSize(12);
             f.setBold(true);
             p.setFont(f);
             p.drawText(QRectF(3, 3, 18, 14), Qt::AlignCenter, "?");
         }},
        {"Private",
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
             // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock.
             // This upper half ends at y 10, and the two short lines carry it down to the body at
             // y 11.
             p.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
             p.drawLine(QPointF(8, 10), QPointF(8, 11));
             p.drawLine(QPointF(16, 10), QPointF(16, 11));
             // The pen's round cap turns a point into a dot two units wide.
             p.drawPoint(QPointF(12, 16));
         }},
        {"Ignore",
         [](QPainter& p) {
             p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
             p.drawLine(QPointF(6, 18), QPointF(18, 6));
         }},
        {"CreateChannel",
         [](QPainter& p) {
             Hash(p, 3, 5, 12);
             p.drawLine(QPointF(18, 12), QPointF(18, 22));
             p.drawLine(QPointF(13, 17), QPointF(23, 17));
         }},
        {"ChangeChannel",
         [](QPainter& p) {
             p.drawLine(QPointF(4, 8), QPointF(19, 8));
             p.drawPolyline(QPolygonF({{15, 4}, {19, 8}, {15, 12}}));
             p.drawLine(QPointF(20, 16), QPointF(5, 16));
             p.drawPolyline(QPolygonF({{9, 12}, {5, 16}, {9, 20}}));
         }},
        {"DeleteChannel",
         [](QPainter& p) {
             Hash(p, 3, 5, 12);
             p.drawLine(QPointF(14, 13), QPointF(22, 21));
             p.drawLine(QPointF(22, 13), QPointF(14, 21));
         }},
        {"PostMessage",
         [](QPainter& p) {
             p.drawPolygon(QPolygonF({{3, 11}, {21, 4}, {15, 20}, {11, 13}}));
             p.drawLine(QPointF(11, 13), QPointF(21, 4));
         }},
        {"Quit",
         [](QPainter& p) {
             // The arc runs from 120 to 420 degrees, leaving a 60-degree gap at the top for the
             // upright line.
             p.drawArc(QRectF(4.5, 5, 15, 15), 120 * 16, 300 * 16);
             p.drawLine(QPointF(12, 3), QPointF(12, 11));
         }},
        {"Options", [](QPainter& p) { Gear(p); }},
        {"Plugins",
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(4, 4, 7, 7), 1.5, 1.5);
             p.drawRoundedRect(QRectF(13, 4, 7, 7), 1.5, 1.5);
             p.drawRoundedRect(QRectF(4, 13, 7, 7), 1.5, 1.5);
             p.drawLine(QPointF(16.5, 13), QPointF(16.5, 20));
             p.drawLine(QPointF(13, 16.5), QPointF(20, 16.5));
         }},
        {"Whisper",
         [](QPainter& p) {
             Bubble(p, QRectF(4, 5, 16, 11));
             for (double x : {8.5, 12.0, 15.5})
                 p.drawPoint(QPointF(x, 10.5));
         }},
        {"Shout",
         [](QPainter& p) {
             p.drawPolygon(QPolygonF({{4, 10}, {9, 10}, {17, 5}, {17, 19}, {9, 14}, {4, 14}}));
             p.drawLine(QPointF(9, 14), QPointF(10, 20));
             p.drawArc(QRectF(16, 7, 6, 10), -60 * 16, 120 * 16);
         }},
        {"Think",
         [](QPainter& p) {
             QPainterPath cloud;
             for (const QRectF& r : {QRectF(3, 7, 9, 8), QRectF(7, 3, 10, 10), QRectF(13, 6, 8, 9)}) {
                 QPainterPath puff;
                 puff.addEllipse(r);
                 cloud = cloud.united(puff);
             }
             p.drawPath(cloud);
             p.drawEllipse(QPointF(7.5, 18.5), 1.6, 1.6);
             p.drawEllipse(QPointF(4.5, 21.5), 0.9, 0.9);
         }},
        {"Minimize", [](QPainter& p) { p.drawLine(QPointF(6, 17), QPointF(18, 17)); }},
        {"Sleep",
         [](QPainter& p) {
             QPainterPath moon;
             moon.addEllipse(QPointF(10, 13), 7.5, 7.5);
             QPainterPath bite;
             bite.addEllipse(QPointF(14, 9.5), 6.5, 6.5);
             p.drawPath(moon.subtracted(bite));
             p.drawPolyline(QPolygonF({{15, 3}, {21, 3}, {15, 9}, {21, 9}}));
         }},
    };
    return icons;
}

} // namespace

// A name that is not in the table draws nothing and leaves the painter untouched.
void DrawButtonIcon(QPainter& painter, const QString& button, const QRectF& box, const QColor& colour)
{
    const auto found = Icons().find(button);
    if (found == Icons().end())
        return;
    // Restoring this state at the end keeps the scale, the pen and a font set by an icon out of
    // the caller's later drawing.
    painter.save();
    const double side = std::min(box.width(), box.height());
    // The icon stays square and centred: a box of 48 by 30 gives side 30, a left margin of 9,
    // scale 1.25 and a pen 2.5 wide.
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / 24, side / 24);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    found->second(painter);
    painter.restore();
}
