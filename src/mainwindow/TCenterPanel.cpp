/*
 * Places the user list at the right edge, the splitter beside it and the chat text in what
 * remains. Resizing limits only the width shown, not the one stored, so a column squeezed by a
 * small window gets its width back when the window grows.
 */
#include "TCenterPanel.h"

#include "TSplitterBar.h"

#include <QImage>

#include <algorithm>

namespace {
QWidget* BlackPanel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setAutoFillBackground(true);
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, Qt::black);
    panel->setPalette(colours);
    return panel;
}
} // namespace

TCenterPanel::TCenterPanel(const QImage& splitterPicture, QWidget* parent)
    : QWidget(parent), FMain(BlackPanel(this)), FSplitter(new TSplitterBar(splitterPicture, this)),
      FRight(BlackPanel(this))
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
    connect(FSplitter, &TSplitterBar::Dragged, this, &TCenterPanel::SplitterDragged);
    connect(FSplitter, &TSplitterBar::Released, this, [this] { FWidthAtPress = -1; });
}

void TCenterPanel::SetRightWidth(int width)
{
    FRightWidth = std::max(0, width);
    LayOut();
}

void TCenterPanel::SetSplitterWidth(int width)
{
    FSplitterWidth = std::max(0, width);
    LayOut();
}

void TCenterPanel::resizeEvent(QResizeEvent*)
{
    LayOut();
}

void TCenterPanel::LayOut()
{
    // The user list never pushes the splitter out of the chat area.
    const int right = std::min(FRightWidth, std::max(0, width() - FSplitterWidth));
    // In a panel 400 wide, with a column of 150 and a splitter of 8, the column starts at 250, the
    // splitter at 242, and the chat text is 242 wide.
    FRight->setGeometry(width() - right, 0, right, height());
    FSplitter->setGeometry(width() - right - FSplitterWidth, 0, FSplitterWidth, height());
    FMain->setGeometry(0, 0, std::max(0, width() - right - FSplitterWidth), height());
}

void TCenterPanel::SplitterDragged(int dx)
{
    // -1 means no drag is under way. The width at the first move is kept until release, and dx is
    // subtracted from it each time: from 150, a dx of -20 gives 170.
    if (FWidthAtPress < 0)
        FWidthAtPress = FRightWidth;
    SetRightWidth(std::clamp(FWidthAtPress - dx, 0, std::max(0, width() - FSplitterWidth)));
}
