#pragma once

#include <QImage>
#include <QWidget>

// The sleep curtain over the chat area: the skin's wall picture, bottom-aligned and stretched to the
// panel's width, so that lowering the panel slides the picture down over the chat.
class TWallPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TWallPanel(const QImage& picture, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage& FPicture;
};
