#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

class TCustomImgButton;

// Called on a click; the sender is the button itself.
using TButtonClick = std::function<void(TCustomImgButton* sender)>;

// The bands of the picture strip, counted from the top.
enum TButtonFrame : int
{
    bfOff = 0,
    bfPressed = 1,
    bfHot = 2,
    bfNormal = 3,
};

inline constexpr int kButtonFrameCount = 4;

// A picture button: shows one band of a four-band strip, keyed transparent by the strip's bottom-left
// pixel, and reports clicks through one handler. It stays hidden and off until PlaceButton.
// Tab reaches it (a click leaves the focus where it was), Space and Enter click it, and screen
// readers know it as a button named by its hint.
class TCustomImgButton : public QWidget
{
    Q_OBJECT

public:
    explicit TCustomImgButton(QWidget* owner = nullptr);
    ~TCustomImgButton() override;

    // Ready after a picture load: frame 3, pointing hand, child of window at (left, top), on, visible.
    static void PlaceButton(TCustomImgButton* button, int left, int top, QWidget* window);

    // Leaves the widget's own enabled state alone, so an off button keeps its hint and cursor.
    void SetEnabled(bool on);
    bool ButtonEnabled() const { return FButtonEnabled; }

    void SetOnButtonClick(TButtonClick handler) { FOnButtonClick = std::move(handler); }

    int GlyphNum() const { return FGlyphNum; }
    // A frame outside 0..3, or the one already shown, changes nothing.
    void SetGlyphNum(int frame);
    int FrameHeight() const { return FFrameHeight; }
    QRgb TransparentColor() const { return FTransparentColor; }

    void HandleMouseEnter();
    void HandleMouseLeave();
    void HandleMouseDown(Qt::MouseButton button);
    // globalPos is the pointer's place on the screen at the release.
    void HandleMouseUp(QPoint globalPos);
    void HandleClick();

protected:
    // Takes a new strip: frame 0 shown, transparent colour taken again, size one frame.
    void LoadGlyph(const QImage& strip);
    const QImage& GlyphImage() const { return FGlyph; }

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    bool FButtonEnabled = false;
    TButtonClick FOnButtonClick;

private:
    bool IsStrictlyInside(QPoint globalPos) const;

    QImage FGlyph;
    QImage FKeyed;
    QRgb FTransparentColor = 0;
    int FFrameHeight = 0;
    int FGlyphNum = bfOff;
    bool FLeftPressed = false;
    bool FPointerInside = false;
};
