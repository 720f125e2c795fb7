/*
 * Draws a set of small avatars with QPainter and offers them as a table of names and drawing
 * functions. The drawings share one coordinate space whose faces are centred on x 19, and small
 * helpers supply the recurring parts such as eyes, cheeks and mouths. Parts are painted from back
 * to front, so the order of calls in a drawing decides what covers what. The functions neither
 * clear the background nor set a scale or smoothing, which is left to whoever passes the painter,
 * and they leave its pen and brush changed.
 */
#include "AvatarArt.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace {

// One palette for the whole set, so the avatars sit well side by side.
constexpr QRgb kInk = 0xFF3A2E39;
constexpr QRgb kYellow = 0xFFFFD23F;
constexpr QRgb kOrange = 0xFFF79D3C;
constexpr QRgb kRed = 0xFFE84A5F;
constexpr QRgb kPink = 0xFFFF9EAA;
constexpr QRgb kBrown = 0xFFA86B4C;
constexpr QRgb kTan = 0xFFD9A57A;
constexpr QRgb kGreen = 0xFF5BBA6F;
constexpr QRgb kTeal = 0xFF3FA7A0;
constexpr QRgb kBlue = 0xFF4D8FD6;
constexpr QRgb kSky = 0xFFA7D3F5;
constexpr QRgb kPurple = 0xFF9B6FD1;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kCream = 0xFFFFF3D6;
constexpr QRgb kGrey = 0xFFB8B8C8;
constexpr QRgb kSlate = 0xFF6B6B7B;

// The line is centred on a shape's edge, so an outlined shape reaches 0.7 further out than its
// coordinates say.
constexpr double kLine = 1.4;

// Round joins keep sharp corners, such as the tips of ears, from growing long spikes, and round
// caps soften the ends of open arcs.
QPen Ink(double width = kLine)
{
    QPen pen{QColor::fromRgba(kInk)};
    pen.setWidthF(width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Sets the pen and brush for the drawing calls that follow. The setting lasts until another helper
// changes it, so a drawing that calls the painter directly must choose its style first.
void Outlined(QPainter& p, QRgb fill)
{
    p.setPen(Ink());
    p.setBrush(QColor::fromRgba(fill));
}

// The counterpart of Outlined for parts without a border, such as cheeks and highlights, which
// then keep exactly the size given.
void Plain(QPainter& p, QRgb fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(fill));
}

void Blob(QPainter& p, QPointF centre, double rx, double ry, QRgb fill)
{
    Outlined(p, fill);
    p.drawEllipse(centre, rx, ry);
}

void Dot(QPainter& p, QPointF centre, double r, QRgb fill = kInk)
{
    Plain(p, fill);
    p.drawEllipse(centre, r, r);
}

// Takes the corners in order and joins the last to the first, so a triangle needs three points.
void Shape(QPainter& p, std::initializer_list<QPointF> points, QRgb fill)
{
    Outlined(p, fill);
    p.drawPolygon(std::data(points), int(points.size()));
}

// Angles in degrees, counter-clockwise from three o'clock, as QPainter counts them.
void Arc(QPainter& p, QRectF box, double start, double span, double width = kLine)
{
    p.setPen(Ink(width));
    p.setBrush(Qt::NoBrush);
    // QPainter counts angles in sixteenths of a degree: a start of 200 becomes 3200 and a span of
    // 140 becomes 2240.
    p.drawArc(box, int(start * 16), int(span * 16));
}

void Line(QPainter& p, QPointF from, QPointF to, double width = kLine)
{
    p.setPen(Ink(width));
    p.drawLine(from, to);
}

// Places two dots at equal distances from x 19; the defaults put them at 14 and 24. Drawings whose
// face is not centred there place their own dots.
void Eyes(QPainter& p, double y = 17, double spread = 5, double r = 1.9)
{
    Dot(p, {19 - spread, y}, r);
    Dot(p, {19 + spread, y}, r);
}

void Cheeks(QPainter& p, double y = 23, double spread = 8.5)
{
    Plain(p, kPink);
    p.drawEllipse(QPointF(19 - spread, y), 2.4, 1.5);
    p.drawEllipse(QPointF(19 + spread, y), 2.4, 1.5);
}

// Draws the lower part of an ellipse centred on y, from 200 to 340 degrees. With the defaults the
// box runs from 14 to 24 across and 17 to 25 down, so the lowest point is 4 below y.
void Smile(QPainter& p, double y = 21, double half = 5)
{
    Arc(p, QRectF(19 - half, y - half * 0.8, half * 2, half * 1.6), 200, 140);
}

// The straight closing edge is the upper lip at y. The curve sinks to 1.125 times half below it,
// not to the control points at 1.5: with y 21 and half 6.5 it ends near 28.3.
void OpenMouth(QPainter& p, double y, double half)
{
    QPainterPath mouth;
    mouth.moveTo(19 - half, y);
    mouth.cubicTo(19 - half, y + half * 1.5, 19 + half, y + half * 1.5, 19 + half, y);
    mouth.closeSubpath();
    Outlined(p, kInk);
    p.drawPath(mouth);
    Plain(p, kRed);
    p.drawEllipse(QPointF(19, y + half * 0.85), half * 0.5, half * 0.3);
}

// The arcs run over the top of their boxes, from 20 to 160 degrees, so the eyes look closed and
// curved upwards.
void HappyEyes(QPainter& p, double y = 17, double spread = 5)
{
    Arc(p, QRectF(19 - spread - 2.5, y - 1.5, 5, 4), 20, 140, 1.6);
    Arc(p, QRectF(19 + spread - 2.5, y - 1.5, 5, 4), 20, 140, 1.6);
}

// The common round head, reaching from 3 to 35 in both directions before its outline is added.
void Face(QPainter& p, QRgb fill)
{
    Blob(p, {19, 19}, 16, 16, fill);
}

void DrawSmile(QPainter& p)
{
    Face(p, kYellow);
    Eyes(p);
    Cheeks(p);
    Smile(p);
}

void DrawWink(QPainter& p)
{
    Face(p, kYellow);
    Dot(p, {14, 17}, 1.9);
    // The same box that HappyEyes would use for its right eye, so the closed eye lines up with the
    // open one at x 14.
    Arc(p, QRectF(21.5, 15.5, 5, 4), 20, 140, 1.6);
    Cheeks(p);
    Smile(p, 21, 6);
    Plain(p, kRed);
    // Painted after the smile, whose lowest point is at 25.8, so the tongue covers the middle of
    // the line.
    p.drawEllipse(QPointF(21, 26.2), 2, 1.6);
}

void DrawCool(QPainter& p)
{
    Face(p, kYellow);
    Outlined(p, kInk);
    p.drawRoundedRect(QRectF(8.5, 13.5, 9, 6), 2.5, 2.5);
    p.drawRoundedRect(QRectF(20.5, 13.5, 9, 6), 2.5, 2.5);
    // The bridge spans exactly the gap between the lenses, from 17.5 to 20.5.
    Line(p, {17.5, 15}, {20.5, 15});
    Dot(p, {11.5, 15.3}, 1, kSky);
    Dot(p, {23.5, 15.3}, 1, kSky);
    Arc(p, QRectF(15, 19, 10, 7), 220, 110);
}

void DrawLaugh(QPainter& p)
{
    Face(p, kYellow);
    HappyEyes(p, 16);
    Cheeks(p, 22, 10);
    OpenMouth(p, 21, 6.5);
}

void DrawLove(QPainter& p)
{
    Face(p, kYellow);
    for (const double x : {13.5, 24.5}) {
        QPainterPath heart;
        // Each heart starts and ends at its lower point, (x, 20), and dips to (x, 14.5) between
        // its two lobes.
        heart.moveTo(x, 20);
        heart.cubicTo(x - 5, 16.5, x - 3, 12, x, 14.5);
        heart.cubicTo(x + 3, 12, x + 5, 16.5, x, 20);
        Plain(p, kRed);
        p.drawPath(heart);
    }
    Smile(p, 23, 4.5);
}

// Meant to be called before the head is painted, so that the head covers the lower part of the
// ears.
void Ears(QPainter& p, QPointF left, QPointF right, double r, QRgb outer, QRgb inner)
{
    Blob(p, left, r, r, outer);
    Blob(p, right, r, r, outer);
    Dot(p, left, r * 0.5, inner);
    Dot(p, right, r * 0.5, inner);
}

void Nose(QPainter& p, double y, QRgb fill = kInk)
{
    Shape(p, {{17, y}, {21, y}, {19, y + 2.3}}, fill);
}

void Muzzle(QPainter& p, double y, double rx, double ry, QRgb fill)
{
    Plain(p, fill);
    p.drawEllipse(QPointF(19, y), rx, ry);
}

// Two arcs side by side, meeting under the nose at x 19 and 0.75 above y. The left one ends at 360
// degrees and the right one starts at 180, which is that same point.
void AnimalMouth(QPainter& p, double y)
{
    Arc(p, QRectF(15, y - 2.5, 4, 3.5), 200, 160, 1.2);
    Arc(p, QRectF(19, y - 2.5, 4, 3.5), 180, 160, 1.2);
}

void DrawCat(QPainter& p)
{
    // The ears come before the head, which hides their lower edges and leaves the tips showing.
    Shape(p, {{5, 16}, {7, 3}, {16, 9}}, kOrange);
    Shape(p, {{33, 16}, {31, 3}, {22, 9}}, kOrange);
    Shape(p, {{8, 12}, {8.5, 6.5}, {12.5, 9.5}}, kPink);
    Shape(p, {{30, 12}, {29.5, 6.5}, {25.5, 9.5}}, kPink);
    Blob(p, {19, 21}, 15, 13.5, kOrange);
    Eyes(p, 19, 5.5);
    Nose(p, 23, kPink);
    AnimalMouth(p, 27);
    for (const double dy : {-1.2, 1.2}) {
        // The outer ends are spread 1.8 times as far as the inner ones, so the whiskers fan out:
        // 2.16 from the middle line at the cheek's edge against 1.2 near the nose.
        Line(p, {3.5, 24 + dy * 1.8}, {10, 24 + dy}, 0.9);
        Line(p, {34.5, 24 + dy * 1.8}, {28, 24 + dy}, 0.9);
    }
}

void DrawDog(QPainter& p)
{
    Blob(p, {19, 20}, 14, 14, kTan);
    // The factor side mirrors one set of coordinates around x 19: the ear starts at x 11 for -1
    // and at 27 for 1. These ears follow the head because they hang down over it.
    for (const double side : {-1.0, 1.0}) {
        QPainterPath ear;
        ear.moveTo(19 + side * 8, 8);
        ear.cubicTo(19 + side * 19, 6, 19 + side * 19, 22, 19 + side * 15, 25);
        ear.cubicTo(19 + side * 11, 24, 19 + side * 10, 14, 19 + side * 8, 8);
        Outlined(p, kBrown);
        p.drawPath(ear);
    }
    Muzzle(p, 26, 7, 5, kCream);
    Eyes(p, 18, 5);
    Blob(p, {19, 23.5}, 3, 2.2, kInk);
    Arc(p, QRectF(15.5, 24.5, 7, 4.5), 200, 140, 1.2);
    Plain(p, kRed);
    p.drawEllipse(QPointF(19, 29.8), 1.6, 1.4);
}

void DrawBear(QPainter& p)
{
    Ears(p, {8, 9}, {30, 9}, 5, kBrown, kTan);
    Blob(p, {19, 21}, 15, 14, kBrown);
    Muzzle(p, 26, 7, 5.5, kTan);
    Eyes(p, 18, 5.5);
    Blob(p, {19, 23.5}, 2.6, 2, kInk);
    AnimalMouth(p, 28);
}

void DrawFox(QPainter& p)
{
    Shape(p, {{4, 18}, {6, 2}, {16, 10}}, kOrange);
    Shape(p, {{34, 18}, {32, 2}, {22, 10}}, kOrange);
    Shape(p, {{8, 13}, {7.5, 6.5}, {12.5, 10}}, kInk);
    Shape(p, {{30, 13}, {30.5, 6.5}, {25.5, 10}}, kInk);
    QPainterPath head;
    head.moveTo(4, 16);
    head.cubicTo(6, 8, 32, 8, 34, 16);
    head.cubicTo(33, 26, 24, 35, 19, 35);
    head.cubicTo(14, 35, 5, 26, 4, 16);
    Outlined(p, kOrange);
    p.drawPath(head);
    // The light area starts at x 5.5, inside the head's edge at 4, and ends at y 34, above the
    // chin at 35. It has no outline of its own, so the head's line stays visible around it.
    QPainterPath cheeks;
    cheeks.moveTo(5.5, 20);
    cheeks.cubicTo(10, 21, 16, 25, 19, 25);
    cheeks.cubicTo(22, 25, 28, 21, 32.5, 20);
    cheeks.cubicTo(30, 29, 24, 34, 19, 34);
    cheeks.cubicTo(14, 34, 8, 29, 5.5, 20);
    Plain(p, kCream);
    p.drawPath(cheeks);
    Eyes(p, 19, 6);
    Dot(p, {19, 30}, 2.1);
}

void DrawFrog(QPainter& p)
{
    Blob(p, {19, 23}, 16, 12, kGreen);
    // The eye bulges come after the head so that their full outlines show on top of it.
    Blob(p, {11, 11}, 6, 6, kGreen);
    Blob(p, {27, 11}, 6, 6, kGreen);
    Dot(p, {11, 11}, 4, kWhite);
    Dot(p, {27, 11}, 4, kWhite);
    // The pupils sit half a unit nearer the middle than the whites, which makes the frog look
    // straight ahead.
    Dot(p, {11.5, 11.5}, 2.2);
    Dot(p, {26.5, 11.5}, 2.2);
    Cheeks(p, 24, 10);
    Arc(p, QRectF(9, 16, 20, 12), 210, 120);
}

void DrawOwl(QPainter& p)
{
    Shape(p, {{6, 10}, {7, 2}, {13, 7}}, kBrown);
    Shape(p, {{32, 10}, {31, 2}, {25, 7}}, kBrown);
    Blob(p, {19, 20}, 15, 15, kBrown);
    Muzzle(p, 24, 10, 10, kTan);
    Blob(p, {13, 16}, 5.5, 5.5, kWhite);
    Blob(p, {25, 16}, 5.5, 5.5, kWhite);
    Dot(p, {13.5, 16.5}, 2.6);
    Dot(p, {24.5, 16.5}, 2.6);
    Shape(p, {{17, 21}, {21, 21}, {19, 25.5}}, kOrange);
    // Three short curves across the belly suggest feathers.
    for (const double x : {14.0, 19.0, 24.0})
        Arc(p, QRectF(x - 2, 27, 4, 3), 200, 140, 1.0);
}

void DrawPanda(QPainter& p)
{
    Ears(p, {8, 9}, {30, 9}, 5, kInk, kSlate);
    Blob(p, {19, 21}, 15, 14, kWhite);
    Plain(p, kInk);
    for (const double side : {-1.0, 1.0}) {
        // Saving and restoring keeps the shift and turn of one patch from adding to the next. A
        // positive angle turns clockwise, so the left patch, turned by 25, leans its top towards
        // the nose, and the right one mirrors it.
        p.save();
        p.translate(19 + side * 6, 19);
        p.rotate(side * -25);
        p.drawEllipse(QPointF(0, 0), 3.6, 4.8);
        p.restore();
    }
    Dot(p, {13.3, 18.5}, 1.3, kWhite);
    Dot(p, {24.7, 18.5}, 1.3, kWhite);
    Blob(p, {19, 25}, 2.4, 1.8, kInk);
    AnimalMouth(p, 29.5);
}

void DrawBunny(QPainter& p)
{
    // Both ears are finished before the head, whose outline then cuts across their lower ends.
    Blob(p, {12.5, 9}, 3.8, 8.5, kWhite);
    Blob(p, {25.5, 9}, 3.8, 8.5, kWhite);
    Dot(p, {12.5, 9.5}, 1.8, kPink);
    Dot(p, {25.5, 9.5}, 1.8, kPink);
    Plain(p, kPink);
    p.drawEllipse(QPointF(12.5, 9), 1.8, 6);
    p.drawEllipse(QPointF(25.5, 9), 1.8, 6);
    Blob(p, {19, 25}, 13, 11, kWhite);
    Eyes(p, 23, 5);
    Cheeks(p, 27, 8);
    Nose(p, 26, kPink);
    AnimalMouth(p, 30.5);
}

void DrawPig(QPainter& p)
{
    Shape(p, {{6, 14}, {6, 4}, {14, 8}}, kPink);
    Shape(p, {{32, 14}, {32, 4}, {24, 8}}, kPink);
    Blob(p, {19, 20}, 15, 14, kPink);
    Eyes(p, 16, 6);
    Blob(p, {19, 24}, 6, 4.5, kPink);
    Plain(p, kRed);
    // The red ellipse shows as a shadow around the smaller pink one painted over it. That one sits
    // 0.4 higher, so about 0.9 of red is left at the bottom and 0.1 at the top.
    p.drawEllipse(QPointF(19, 24), 5, 3.5);
    Plain(p, kPink);
    p.drawEllipse(QPointF(19, 23.6), 4.6, 3);
    Dot(p, {16.8, 24}, 1.2);
    Dot(p, {21.2, 24}, 1.2);
}

void DrawPenguin(QPainter& p)
{
    Blob(p, {19, 20}, 15, 15.5, kSlate);
    QPainterPath face;
    // The path begins and ends at (19, 13), lower than the curves beside it, which forms the dark
    // point between the two halves of the face.
    face.moveTo(19, 13);
    face.cubicTo(22, 8, 31, 10, 30, 20);
    face.cubicTo(29, 29, 24, 33, 19, 33);
    face.cubicTo(14, 33, 9, 29, 8, 20);
    face.cubicTo(7, 10, 16, 8, 19, 13);
    Plain(p, kWhite);
    p.drawPath(face);
    Eyes(p, 18, 5);
    Shape(p, {{15, 22}, {23, 22}, {19, 26.5}}, kOrange);
    Cheeks(p, 24, 9);
}

void DrawRobot(QPainter& p)
{
    // The antenna and the side pieces are painted before the head, which overlaps them: the left
    // piece ends at 6.5 and the head begins at 5.5.
    Line(p, {19, 7}, {19, 3});
    Dot(p, {19, 3}, 2.4, kRed);
    Outlined(p, kGrey);
    p.drawRoundedRect(QRectF(2.5, 15, 4, 9), 1.5, 1.5);
    p.drawRoundedRect(QRectF(31.5, 15, 4, 9), 1.5, 1.5);
    p.drawRoundedRect(QRectF(5.5, 7, 27, 27), 5, 5);
    Outlined(p, kSky);
    p.drawRoundedRect(QRectF(9.5, 12, 19, 11), 3, 3);
    Dot(p, {14.5, 17.5}, 2.3, kBlue);
    Dot(p, {23.5, 17.5}, 2.3, kBlue);
    Outlined(p, kWhite);
    p.drawRoundedRect(QRectF(12.5, 26, 13, 4.5), 1.5, 1.5);
    for (const double x : {16.5, 19.0, 21.5})
        Line(p, {x, 26}, {x, 30.5}, 0.9);
}

void DrawGhost(QPainter& p)
{
    QPainterPath ghost;
    ghost.moveTo(5, 35);
    ghost.lineTo(5, 18);
    ghost.cubicTo(5, 0, 33, 0, 33, 18);
    ghost.lineTo(33, 35);
    // Draws the wavy hem from right to left in four waves of 7, so 33 - 4 * 7 = 5 brings it back
    // to the starting corner. The first wave goes from (33, 35) over (29.5, 34) to (26, 35).
    for (int i = 0; i < 4; ++i) {
        const double x = 33 - i * 7;
        ghost.quadTo(x - 1.75, 31, x - 3.5, 34);
        ghost.quadTo(x - 5.25, 31, x - 7, 35);
    }
    ghost.closeSubpath();
    Outlined(p, kWhite);
    p.drawPath(ghost);
    Blob(p, {14, 17}, 2.3, 3.2, kInk);
    Blob(p, {24, 17}, 2.3, 3.2, kInk);
    Cheeks(p, 22.5, 9);
    Blob(p, {19, 25}, 2.2, 2.6, kInk);
}

void DrawAlien(QPainter& p)
{
    Line(p, {12, 9}, {8, 2.5});
    Line(p, {26, 9}, {30, 2.5});
    Dot(p, {8, 2.5}, 2.2, kPurple);
    Dot(p, {30, 2.5}, 2.2, kPurple);
    QPainterPath head;
    head.moveTo(19, 5);
    head.cubicTo(34, 5, 35, 22, 19, 35);
    head.cubicTo(3, 22, 4, 5, 19, 5);
    Outlined(p, kGreen);
    p.drawPath(head);
    // The eyes turn the other way from the panda's patches: their tops lean outwards and their
    // lower ends point to the middle. Restoring also brings back the pen and brush from before
    // Plain.
    for (const double side : {-1.0, 1.0}) {
        p.save();
        p.translate(19 + side * 6.5, 18);
        p.rotate(side * 30);
        Plain(p, kInk);
        p.drawEllipse(QPointF(0, 0), 3.2, 5.2);
        p.restore();
    }
    Arc(p, QRectF(16, 24, 6, 4), 200, 140, 1.2);
}

// Walks ten corners in steps of 36 degrees, switching between the outer and inner radius. It
// starts at -90 degrees, which is straight up because y grows downwards: centre (19, 20.5) with
// radius 17.5 puts the first tip at (19, 3).
QPainterPath Star(QPointF centre, double outer, double inner)
{
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF at = centre + QPointF(r * std::cos(angle), r * std::sin(angle));
        i == 0 ? star.moveTo(at) : star.lineTo(at);
    }
    star.closeSubpath();
    return star;
}

void DrawStar(QPainter& p)
{
    Outlined(p, kYellow);
    p.drawPath(Star({19, 20.5}, 17.5, 8.5));
    Eyes(p, 20, 3.5, 1.6);
    Smile(p, 23, 3);
    Cheeks(p, 24, 6.5);
}

void DrawHeart(QPainter& p)
{
    QPainterPath heart;
    // Starts at the bottom tip and goes clockwise, with the notch between the lobes at (19, 11).
    heart.moveTo(19, 35);
    heart.cubicTo(4, 25, 0, 15, 5, 8.5);
    heart.cubicTo(10, 3, 17, 5, 19, 11);
    heart.cubicTo(21, 5, 28, 3, 33, 8.5);
    heart.cubicTo(38, 15, 34, 25, 19, 35);
    Outlined(p, kRed);
    p.drawPath(heart);
    Dot(p, {13.5, 17}, 1.9);
    Dot(p, {24.5, 17}, 1.9);
    Cheeks(p, 21.5, 9.5);
    Smile(p, 20, 4);
}

void DrawSun(QPainter& p)
{
    for (int i = 0; i < 8; ++i) {
        const double angle = i * M_PI / 4;
        const QPointF dir(std::cos(angle), std::sin(angle));
        // A vector at right angles to the ray, 3 long, so the ray is 6 wide at its base. For i = 0
        // the corners are (29, 22), (36.5, 19) and (29, 16). The base corners lie about 10.4 from
        // the centre, inside the disc of 11.5 painted next, which hides them.
        const QPointF side(-dir.y() * 3, dir.x() * 3);
        const QPointF base = QPointF(19, 19) + dir * 10;
        Shape(p, {base + side, QPointF(19, 19) + dir * 17.5, base - side}, kOrange);
    }
    Blob(p, {19, 19}, 11.5, 11.5, kYellow);
    HappyEyes(p, 17, 4);
    Cheeks(p, 21.5, 6.5);
    Smile(p, 20.5, 3.5);
}

void DrawMoon(QPainter& p)
{
    QPainterPath moon;
    moon.addEllipse(QPointF(19, 19), 16, 16);
    QPainterPath bite;
    bite.addEllipse(QPointF(29, 13), 13, 13);
    Outlined(p, kYellow);
    // Taking the second circle out of the first leaves the crescent as one path, so its inner edge
    // is outlined too and the background shows through the cut.
    p.drawPath(moon.subtracted(bite));
    Arc(p, QRectF(7, 19, 5, 4), 200, 140, 1.4);
    // A spread of 0 puts both cheeks on the same spot, which gives the single cheek that fits the
    // crescent.
    Cheeks(p, 26, 0);
    Plain(p, kSky);
    p.drawPath(Star({29.5, 28.5}, 4.2, 1.9));
}

void DrawFlower(QPainter& p)
{
    // Six petals 60 degrees apart, beginning at the top. Their centres are 10.5 from the middle
    // and their radius is 6.5, so neighbours overlap and their inner ends reach under the yellow
    // disc, which is painted after them.
    for (int i = 0; i < 6; ++i) {
        const double angle = i * M_PI / 3 - M_PI / 2;
        Blob(p, QPointF(19, 19) + QPointF(std::cos(angle), std::sin(angle)) * 10.5, 6.5, 6.5, kPink);
    }
    Blob(p, {19, 19}, 8.5, 8.5, kYellow);
    Eyes(p, 17.5, 3, 1.4);
    Smile(p, 20, 2.6);
}

void DrawWhale(QPainter& p)
{
    QPainterPath body;
    body.moveTo(3, 22);
    body.cubicTo(3, 8, 30, 8, 33, 20);
    body.cubicTo(35, 31, 18, 34, 10, 32);
    body.cubicTo(5, 31, 3, 27, 3, 22);
    Outlined(p, kBlue);
    p.drawPath(body);
    Shape(p, {{31, 19}, {36, 13}, {36.5, 22}}, kBlue);
    Plain(p, kSky);
    p.drawEllipse(QPointF(15, 28.5), 9, 3);
    Line(p, {14, 9}, {14, 5}, 1.2);
    Blob(p, {10.5, 4.5}, 1.8, 2.2, kSky);
    Blob(p, {17.5, 4.5}, 1.8, 2.2, kSky);
    // The whale's eyes are placed by hand because its face lies left of x 19, halfway between 10
    // and 19.
    Dot(p, {10, 20}, 1.8);
    Dot(p, {19, 20}, 1.8);
    Cheeks(p, 24.5, 6);
    Arc(p, QRectF(12, 20, 5, 3.5), 200, 140, 1.2);
}

void DrawChick(QPainter& p)
{
    // The tuft is the right side of one ellipse and the left side of another, touching at (19, 4).
    // The body follows and covers the lower ends.
    Arc(p, QRectF(15, 1, 4, 6), 300, 140, 1.2);
    Arc(p, QRectF(19, 1, 4, 6), 100, 140, 1.2);
    Blob(p, {19, 20.5}, 15, 14.5, kYellow);
    Eyes(p, 18, 5.5);
    Shape(p, {{16, 21.5}, {22, 21.5}, {19, 25.5}}, kOrange);
    Cheeks(p, 23, 9.5);
}

void DrawTeacup(QPainter& p)
{
    // The handle is the right half of an ellipse, from -90 to 90 degrees, in a thicker line. It
    // comes before the cup so that the cup's side lies on top.
    Arc(p, QRectF(27, 14, 9, 10), -90, 180, 2.6);
    QPainterPath cup;
    cup.moveTo(4, 12);
    cup.lineTo(32, 12);
    cup.cubicTo(32, 26, 27, 33, 18, 33);
    cup.cubicTo(9, 33, 4, 26, 4, 12);
    Outlined(p, kTeal);
    p.drawPath(cup);
    Outlined(p, kBrown);
    // The tea's surface is as wide as the rim, from 4 to 32, and is painted over the cup's
    // straight upper edge.
    p.drawEllipse(QPointF(18, 12), 14, 2.5);
    Arc(p, QRectF(12, 1, 4, 8), 90, 180, 1.2);
    Arc(p, QRectF(19, 1, 4, 8), 270, 180, 1.2);
    // The cup is centred on x 18 because of the handle, so the eyes are set 4.5 to either side of
    // that.
    Dot(p, {13.5, 21}, 1.7);
    Dot(p, {22.5, 21}, 1.7);
    Cheeks(p, 25, 8);
    Smile(p, 24, 3);
}

// Pairs the avatar names with their drawing functions, in the order callers get them. The array's
// size follows from the entries, so a new avatar needs its function above and one entry here.
constexpr std::array kArt = {
    TAvatarArt{"smile", DrawSmile},   TAvatarArt{"wink", DrawWink},     TAvatarArt{"cool", DrawCool},
    TAvatarArt{"laugh", DrawLaugh},   TAvatarArt{"love", DrawLove},     TAvatarArt{"cat", DrawCat},
    TAvatarArt{"dog", DrawDog},       TAvatarArt{"bear", DrawBear},     TAvatarArt{"fox", DrawFox},
    TAvatarArt{"frog", DrawFrog},     TAvatarArt{"owl", DrawOwl},       TAvatarArt{"panda", DrawPanda},
    TAvatarArt{"bunny", DrawBunny},   TAvatarArt{"pig", DrawPig},       TAvatarArt{"penguin", DrawPenguin},
    TAvatarArt{"chick", DrawChick},   TAvatarArt{"whale", DrawWhale},   TAvatarArt{"robot", DrawRobot},
    TAvatarArt{"ghost", DrawGhost},   TAvatarArt{"alien", DrawAlien},   TAvatarArt{"star", DrawStar},
    TAvatarArt{"heart", DrawHeart},   TAvatarArt{"sun", DrawSun},       TAvatarArt{"moon", DrawMoon},
    TAvatarArt{"flower", DrawFlower}, TAvatarArt{"teacup", DrawTeacup},
};

} // namespace

// Returns a view of the table, not a copy. The table lasts as long as the program, so the view may
// be kept.
std::span<const TAvatarArt> AvatarArt()
{
    return kArt;
}
