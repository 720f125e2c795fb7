#pragma once

#include <QWidget>

class TSplitterBar;

// The chat area: chat text on the left, the splitter, and the user list column on the right whose
// width the user drags. Children are laid out by hand so the skin's splitter width applies exactly.
class TCenterPanel : public QWidget
{
    Q_OBJECT

public:
    TCenterPanel(const class QImage& splitterPicture, QWidget* parent = nullptr);

    QWidget* pnlMain() const { return FMain; }
    TSplitterBar* sSplitter() const { return FSplitter; }
    QWidget* pnlRight() const { return FRight; }

    int RightWidth() const { return FRightWidth; }
    void SetRightWidth(int width);
    void SetSplitterWidth(int width);
    int SplitterWidth() const { return FSplitterWidth; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOut();
    void SplitterDragged(int dx);

    QWidget* FMain;
    TSplitterBar* FSplitter;
    QWidget* FRight;
    int FRightWidth = 150;
    int FSplitterWidth = 8;
    int FWidthAtPress = -1;
};
