#pragma once

#include <QLabel>

// A picture that reports a click released over it.
class TClickablePicture : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
