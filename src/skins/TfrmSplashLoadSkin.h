#pragma once

#include <QDialog>

class QLabel;
class TSkinTarget;

// The wait window shown while a skin changes; its texts come from the owner's language table.
class TfrmSplashLoadSkin : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kClientWidth = 269;
    static constexpr int kClientHeight = 44;

    TfrmSplashLoadSkin(TSkinTarget& owner, QWidget* parent = nullptr);

    // Shows the window and returns once it is drawn: the skin change that follows holds the event
    // loop, and a window still unmapped when it starts stays an empty rectangle until it ends.
    void ShowDrawn();

    QLabel* Label1 = nullptr;
};
