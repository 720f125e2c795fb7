// The program's message boxes and its skin wait window on a real X server and window manager: what
// the server shows of each is read back while it is up, in both shipped skins.
#include "Printers.h"
#include "TGalleryHost.h"
#include "TOptions.h"
#include "TOptionsOpener.h"
#include "TRecordingSound.h"
#include "TestProgramFolder.h"
#include "TfrmMain.h"
#include "TfrmSplashLoadSkin.h"
#include "TpnlOptions.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {
constexpr int kTimeoutMs = 8000;
// Far past any paint delay: a box still one colour by then is never drawn.
constexpr int kDrawnWithinMs = 2000;
// Allows for a caret or focus frame drawn between the flush and the read-back.
constexpr int kSamePercent = 98;

bool WaitUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(kTimeoutMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return condition();
}

// The window's pixels as the X server holds them match what the window paints, and the painting is
// more than one colour: an unmapped or never flushed window reads back as one colour or garbage.
bool IsDrawn(QWidget& window)
{
    const QImage shown =
        window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage painted = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.isNull() || shown.size() != painted.size())
        return false;
    qsizetype same = 0;
    bool oneColour = true;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            same += shown.pixel(x, y) == painted.pixel(x, y);
            oneColour = oneColour && shown.pixel(x, y) == shown.pixel(0, 0);
        }
    }
    return !oneColour && same * 100 >= qsizetype(shown.width()) * shown.height() * kSamePercent;
}

TfrmSplashLoadSkin* WaitWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* wait = qobject_cast<TfrmSplashLoadSkin*>(widget); wait && wait->isVisible())
            return wait;
    return nullptr;
}

struct TSighting
{
    QString Text;
    bool Drawn = false;
    std::optional<bool> WaitDrawn; // the wait window behind the box, when one was up
};

// A user who reads every box: once it is drawn, or given up on, it is noted and OK is pressed.
class TReader
{
public:
    TReader()
    {
        QObject::connect(&FPoll, &QTimer::timeout, [this] { Look(); });
        FPoll.start(20);
    }

    std::vector<TSighting> Seen;

private:
    void Look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        if (!FSince.isValid())
            FSince.start();
        const bool drawn = IsDrawn(*box);
        if (!drawn && FSince.elapsed() < kDrawnWithinMs)
            return;
        TSighting seen{box->text(), drawn, std::nullopt};
        if (TfrmSplashLoadSkin* wait = WaitWindow())
            seen.WaitDrawn = IsDrawn(*wait);
        Seen.push_back(seen);
        FSince.invalidate();
        box->button(QMessageBox::Ok)->click();
    }

    QTimer FPoll;
    QElapsedTimer FSince;
};

QString OtherSkin(const QString& skin)
{
    return skin == QStringLiteral("default.qsk") ? QStringLiteral("nocturne.qsk")
                                                 : QStringLiteral("default.qsk");
}

// The parameter is the skin the window wears when the box comes up.
class MessageBoxX11Test : public testing::TestWithParam<const char*>
{
protected:
    MessageBoxX11Test()
        : Folder(std::map<QString, QString>{{QStringLiteral("Skins|Skin"), QString::fromLatin1(GetParam())}})
    {
    }

    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        Folder.UseShippedSkins();
        // No message sink: the program's own boxes come up.
        Main = std::make_unique<TfrmMain>(Folder.Path(), nullptr, &Sound);
        ASSERT_FALSE(Main->IsTerminated());
        ASSERT_EQ(Main->CurrentSkin(), QString::fromLatin1(GetParam()));
        Main->ShowMainForm();
        ASSERT_TRUE(WaitUntil([this] { return Main->windowHandle()->isExposed(); }));
    }

    // Chooses the other shipped skin on the options panel and closes the panel, which applies it.
    void ChangeSkin(const std::function<void()>& beforeClosing = {})
    {
        Main->OnOptionsClick(nullptr);
        TpnlOptions* panel = Main->OptionsOpener().OptionsPanel();
        ASSERT_NE(panel, nullptr);
        const QString wanted = Main->Gallery().SkinDisplayName(OtherSkin(Main->CurrentSkin()));
        const QList<QListWidgetItem*> rows = panel->lbSkinList->findItems(wanted, Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1) << wanted.toStdString();
        panel->lbSkinList->setCurrentItem(rows.front());
        panel->btnSetSkin->click();
        ASSERT_TRUE(panel->NewSkin());
        if (beforeClosing)
            beforeClosing();
        Main->OnOptionsClick(nullptr);
    }

    TestProgramFolder Folder;
    TRecordingSound Sound;
    TReader Reader;
    std::unique_ptr<TfrmMain> Main;
};

TEST_P(MessageBoxX11Test, SkinErrorBoxIsDrawnOverTheDrawnWaitWindow)
{
    const QString broken = OtherSkin(Main->CurrentSkin());
    ChangeSkin([&] { Folder.WriteBrokenSkin(broken); });
    ASSERT_FALSE(Reader.Seen.empty());
    const TSighting& first = Reader.Seen.front();
    EXPECT_TRUE(first.Text.startsWith(QStringLiteral("Ошибка загрузки шкуры ") + broken))
        << first.Text.toStdString();
    EXPECT_TRUE(first.Drawn);
    EXPECT_EQ(first.WaitDrawn, std::optional<bool>(true));
    for (const TSighting& seen : Reader.Seen)
        EXPECT_TRUE(seen.Drawn) << seen.Text.toStdString();
}

// The skin change holds the event loop: the wait window must be on the screen before it starts.
TEST_P(MessageBoxX11Test, WaitWindowIsDrawnWhileTheSkinUnpacks)
{
    std::optional<bool> drawnAtFirstReport;
    QObject::connect(&Main->SkinProgress, &TSkinProgress::SkinTotalPercentDone, [&](int) {
        if (TfrmSplashLoadSkin* wait = WaitWindow(); wait && !drawnAtFirstReport)
            drawnAtFirstReport = IsDrawn(*wait);
    });
    ChangeSkin();
    EXPECT_EQ(Main->Options().GetValue(QStringLiteral("Skins|Skin")),
              OtherSkin(QString::fromLatin1(GetParam())));
    ASSERT_TRUE(drawnAtFirstReport.has_value()) << "no progress while the wait window was up";
    EXPECT_TRUE(*drawnAtFirstReport);
    EXPECT_TRUE(Reader.Seen.empty());
}

TEST_P(MessageBoxX11Test, SaveFailureBoxOfQuitIsDrawn)
{
    if (!Folder.MakeReadOnly())
        GTEST_SKIP() << "the folder cannot be made read-only here";
    Main->OnQuitClick(nullptr);
    ASSERT_EQ(Reader.Seen.size(), 1u);
    EXPECT_EQ(Reader.Seen.front().Text, QStringLiteral("Unable to write to ") + Folder.SettingsFile());
    EXPECT_TRUE(Reader.Seen.front().Drawn);
}

// Before the window is shown or the event loop runs, with only the splash's own region applied.
TEST(MessageBoxX11StartTest, StartUpSkinErrorBoxIsDrawn)
{
    TestProgramFolder folder(
        std::map<QString, QString>{{QStringLiteral("Skins|Skin"), QStringLiteral("broken.qsk")}});
    folder.UseShippedSkins();
    folder.WriteBrokenSkin(QStringLiteral("broken.qsk"));
    TRecordingSound sound;
    TReader reader;
    TfrmMain main(folder.Path(), nullptr, &sound);
    ASSERT_EQ(reader.Seen.size(), 1u);
    EXPECT_TRUE(reader.Seen.front().Text.startsWith(QStringLiteral("Ошибка загрузки шкуры broken.qsk.")));
    EXPECT_TRUE(reader.Seen.front().Drawn);
    EXPECT_FALSE(main.IsTerminated());
}

INSTANTIATE_TEST_SUITE_P(ShippedSkins, MessageBoxX11Test, testing::Values("default.qsk", "nocturne.qsk"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, std::string(info.param).find('.'));
                         });
} // namespace
