#include "TfrmSplashLoadSkin.h"

#include "TSkinTarget.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

TfrmSplashLoadSkin::TfrmSplashLoadSkin(TSkinTarget& owner, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setModal(false);
    setFixedSize(kClientWidth, kClientHeight);
    QFont design(QStringLiteral("MS Sans Serif"));
    design.setPixelSize(11);
    setFont(design);
    setWindowTitle(owner.LanguageText(QStringLiteral("wndls_caption")));
    Label1 = new QLabel(owner.LanguageText(QStringLiteral("wndls_label")), this);
    Label1->setGeometry(16, 16, 241, 13);
    Label1->setAlignment(Qt::AlignCenter);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}
