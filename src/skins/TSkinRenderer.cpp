/*
 * Paints a still picture of a skinned window into an image, from a description that is already
 * parsed. Render lays down the form colour and main picture first, then the chat area, input line
 * and buttons over them. NormalFrame cuts one frame out of each button's strip for it.
 */
#include "TSkinRenderer.h"

#include "WinColor.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kNormalFrame = 3;
constexpr int kFrames = 4;

void DrawChatArea(QPainter& painter, const TSkinDescription& skin)
{
    const QRect chat = skin.ChatArea;
    painter.fillRect(chat, Qt::black);
    // The user list gets at most half of the chat: a chat 200 wide gives it 100, not 140.
    const int listWidth = std::min(TSkinRenderer::kUserListWidth, chat.width() / 2);
    // right() is the last column inside, hence the + 1: a chat at x 10, 400 wide, with a splitter
    // 5 wide puts the splitter at 410 - 140 - 5 = 265.
    const QRect splitter(chat.right() + 1 - listWidth - skin.SplitterWidth, chat.top(), skin.SplitterWidth,
                         chat.height());
    painter.save();
    painter.setClipRect(splitter);
    painter.drawImage(splitter.topLeft(), skin.Splitter);
    painter.restore();
    QFont font(skin.FontName);
    font.setPixelSize(std::max(8, skin.FontHeight));
    painter.setFont(font);
    painter.setPen(ColorFromWin(skin.SelectedColor));
    painter.drawText(QRect(splitter.right() + 8, chat.top() + 6, listWidth - 12, 20), Qt::AlignLeft,
                     "Quillo");
}

void DrawMessageLine(QPainter& painter, const TSkinDescription& skin)
{
    painter.fillRect(skin.MessageLine, Qt::white);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    // A one-pixel outline reaches one pixel past the rectangle's size, so it is shrunk to stay
    // inside the line.
    painter.drawRect(skin.MessageLine.adjusted(0, 0, -1, -1));
}

} // namespace

QImage TSkinRenderer::NormalFrame(const QImage& strip)
{
    // A strip 80 high has frames of 20, the normal one starting at row 60; fewer than four rows
    // give height 0 and a null image.
    const int height = strip.height() / kFrames;
    if (strip.isNull() || height == 0)
        return {};
    const QRgb key = strip.pixel(0, strip.height() - 1);
    QImage frame =
        strip.copy(0, kNormalFrame * height, strip.width(), height).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < frame.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
        // Alpha is forced on both sides, so only the colour decides.
        for (int x = 0; x < frame.width(); ++x)
            if ((line[x] | 0xFF000000) == (key | 0xFF000000))
                line[x] = 0;
    }
    return frame;
}

QImage TSkinRenderer::Render(const TSkinDescription& skin)
{
    // A painter cannot work on an empty image, so an invalid form size becomes one pixel.
    QImage image(skin.Form.isValid() ? skin.Form : QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (skin.Outline.Kind == TMainRegion::TKind::Shape)
        painter.setClipRegion(skin.Outline.Region);
    painter.fillRect(image.rect(), QColor(0xF0, 0xF0, 0xF0)); // the form's own colour under the picture
    painter.drawImage(0, 0, skin.Main);
    DrawChatArea(painter, skin);
    DrawMessageLine(painter, skin);
    for (const TSkinDescription::TButton& button : skin.Buttons)
        painter.drawImage(button.Place, NormalFrame(button.Strip));
    return image;
}
