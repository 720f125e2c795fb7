#pragma once

#include <QColor>
#include <QFrame>

// A framed area filled with one colour that reports clicks: the dialogs' colour panels.
class TColorSwatch : public QFrame
{
    Q_OBJECT

public:
    explicit TColorSwatch(QWidget* parent = nullptr);

    QColor Color() const { return FColor; }
    void SetColor(const QColor& color);

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor FColor = Qt::black;
};
