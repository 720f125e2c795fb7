#include "TfrmSplashLoadSkin.h"

#include "TSkinTarget.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {
// A window manager that never maps the window must not hold the skin change for longer.
constexpr int kMapWaitMs = 1000;
constexpr int kMapPollMs = 10;
} // namespace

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
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmSplashLoadSkin::ShowDrawn()
{
    show();
    // Paints before the server has mapped the window are lost; user input waits, as it does while
    // the package unpacks.
    if (windowHandle() && !windowHandle()->isExposed()) {
        QEventLoop wait;
        QTimer poll;
        const QDeadlineTimer deadline(kMapWaitMs);
        QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
            if (windowHandle()->isExposed() || deadline.hasExpired())
                wait.quit();
        });
        poll.start(kMapPollMs);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    repaint();
    // Hands the drawing to the server before the load takes the thread.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
