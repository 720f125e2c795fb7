/*
 * Holds the text and colours of one hint from construction on and paints them within an outline
 * that depends on the window's size. There are no setters, so a changed hint needs a new window.
 */
#pragma once

#include <QColor>
#include <QWidget>

// The balloon's window: a rectangle with cut corners, its text centred.
class THintWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCut = 4;
    static constexpr int kPadding = 6;

    THintWindow(const QString& text, const QColor& fill, const QColor& frame, const QFont& font);

    const QString& Text() const { return FText; }
    const QColor& Fill() const { return FFill; }
    const QColor& Frame() const { return FFrame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPolygon Outline() const;

    QString FText;
    QColor FFill;
    QColor FFrame;
};
