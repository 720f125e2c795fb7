#include "TTrayIcon.h"

#include "Artwork.h"

TTrayIcon::TTrayIcon(QObject* parent) : QObject(parent)
{
    for (int i = 0; i < Artwork::kTrayFrameCount; ++i)
        FIcons[static_cast<std::size_t>(i)] = i == 0 ? Artwork::ProgramIcon() : Artwork::TrayIcon(i);
    miOpen = pmTrayMenu.addAction(QStringLiteral("Открыть"));
    miOptions = pmTrayMenu.addAction(QStringLiteral("Настройки"));
    miAbout = pmTrayMenu.addAction(QStringLiteral("О программе ..."));
    miExit = pmTrayMenu.addAction(QStringLiteral("Выход"));
    connect(miOpen, &QAction::triggered, this, [this] {
        if (FEnabled)
            emit Clicked();
    });
    connect(miExit, &QAction::triggered, this, [this] {
        if (FEnabled)
            emit ExitChosen();
    });

    tiTrayIcon.setToolTip(QStringLiteral("Quillo 2000"));
    tiTrayIcon.setContextMenu(&pmTrayMenu);
    SetFrame(1);
    connect(&tiTrayIcon, &QSystemTrayIcon::activated, this, &TTrayIcon::tiTrayIconActivated);

    tmAnimateConn.setInterval(kAnimateInterval);
    connect(&tmAnimateConn, &QTimer::timeout, this, &TTrayIcon::tmAnimateConnTimer);
}

void TTrayIcon::Enable()
{
    FEnabled = true;
    tiTrayIcon.show();
}

void TTrayIcon::StartAnimation()
{
    tmAnimateConn.start();
}

void TTrayIcon::ShowFrame(int index)
{
    tmAnimateConn.stop();
    SetFrame(index);
}

void TTrayIcon::tmAnimateConnTimer()
{
    if (++FTag == Artwork::kTrayFrameCount)
        FTag = 2;
    SetFrame(FTag);
}

void TTrayIcon::tiTrayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (FEnabled && reason == QSystemTrayIcon::Trigger)
        emit Clicked();
}

void TTrayIcon::SetFrame(int index)
{
    if (index < 0 || index >= Artwork::kTrayFrameCount)
        return;
    FFrame = index;
    tiTrayIcon.setIcon(FIcons[static_cast<std::size_t>(index)]);
    emit FrameShown(index);
}
