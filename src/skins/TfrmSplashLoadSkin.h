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

    QLabel* Label1 = nullptr;
};
