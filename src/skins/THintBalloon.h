#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QTimer>

class THintWindow;
class QWidget;

// The balloon that shows a control's hint text (its toolTip): a rectangle with cut corners, text
// centred, 25 percent transparent, with the skin's fill, frame and font.
class THintBalloon : public QObject
{
    Q_OBJECT

public:
    static constexpr int kHidePauseMs = 2500;
    static constexpr int kTransparencyPercent = 25;

    explicit THintBalloon(QObject* parent = nullptr);
    ~THintBalloon() override;

    // The widget's hints show in this balloon instead of Qt's tooltip. Attaching twice is harmless.
    void Attach(QWidget* widget);
    // Windows colours, 0x00BBGGRR.
    void SetColors(int fillColor, int frameColor);
    void SetHintFont(const QString& name, int pixelHeight);

    QColor HintColor() const { return FFill; }
    QColor FrameColor() const { return FFrame; }
    const QFont& HintFont() const { return FFont; }

    void ShowHint(const QString& text, const QPoint& globalPos);
    void HideHint();
    // The balloon window while shown, for tests.
    QWidget* Window() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QColor FFill = Qt::white;
    QColor FFrame = Qt::yellow;
    QFont FFont;
    QPointer<THintWindow> FWindow;
    QTimer FHideTimer;
};
