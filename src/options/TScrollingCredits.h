#pragma once

#include <QColor>
#include <QStringList>
#include <QTimer>
#include <QWidget>

// Credits that scroll upwards, one pixel every 30 ms, each line centred; when Cycled, they start
// again from below once the last line has scrolled away.
class TScrollingCredits : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kStepMs = 30;

    explicit TScrollingCredits(QWidget* parent = nullptr);

    void SetLines(const QStringList& lines);
    const QStringList& Lines() const { return FLines; }
    void SetCycled(bool cycled) { FCycled = cycled; }
    void SetActive(bool active);
    bool Active() const { return FTimer.isActive(); }
    void SetColors(const QColor& background, const QColor& text);

    // Pixels scrolled since the first line entered at the bottom edge.
    int Offset() const { return FOffset; }
    void Step();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int LineHeight() const;

    QStringList FLines;
    QTimer FTimer;
    QColor FBackground = Qt::black;
    QColor FText = Qt::yellow;
    bool FCycled = false;
    int FOffset = 0;
};
