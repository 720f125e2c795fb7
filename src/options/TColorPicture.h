#pragma once

#include <QImage>
#include <QWidget>

// One of the colour dialog's pictures: shows a fixed image and reports presses, moves and releases
// with the point clamped into the picture, so a drag that runs past the edge keeps the edge colour.
class TColorPicture : public QWidget
{
    Q_OBJECT

public:
    TColorPicture(QImage image, QWidget* parent = nullptr);

    const QImage& Image() const { return FImage; }
    QColor ColorAt(QPoint point) const;

    // Keeps the pointer inside the picture until Release; our own stand-in for a cursor clip.
    void Confine();
    void Release();
    bool Confined() const { return FConfined; }

signals:
    void MouseDown(QPoint point);
    void MouseMove(QPoint point);
    void MouseUp(QPoint point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint Clamp(QPoint point) const;

    QImage FImage;
    bool FConfined = false;
};
