#pragma once

#include "TWindowOutline.h"

#include <QImage>
#include <QWidget>

#include <array>

// The start-up window: the splash picture in its own outline, with ten lamps that follow the
// first skin's unpacking. Pressing anywhere on it drags it.
class TfrmSplash : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kLampCount = 10;

    explicit TfrmSplash(QWidget* parent = nullptr);

    void SetRegion();
    bool IsLampLit(int tag) const;

public slots:
    // Lamps never go dark again: a lower percentage than before lights nothing new.
    void ShowProgress(int percent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const TWindowOutline FOutline;
    QImage FMain;
    QImage FLamp;
    std::array<bool, kLampCount> FLit{};
};
