#pragma once

#include <QImage>
#include <QWidget>

// The bar between the chat text and the user list: paints the skin's splitter picture and reports
// horizontal drags live.
class TSplitterBar : public QWidget
{
    Q_OBJECT

public:
    explicit TSplitterBar(const QImage& picture, QWidget* parent = nullptr);

signals:
    // The pointer's travel since the press, in pixels; positive to the right.
    void Dragged(int dx);
    void Released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const QImage& FPicture;
    int FPressX = 0;
    bool FDragging = false;
};
