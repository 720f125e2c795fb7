#pragma once

#include "TCursorTable.h"
#include "THintBalloon.h"
#include "TImgButton.h"
#include "TSkinFonts.h"
#include "TSkinProgress.h"
#include "TWindowOutline.h"

#include <QImage>
#include <QList>
#include <QRegion>
#include <QString>

#include <array>
#include <memory>

class QPainter;
class TSkinTarget;
class TSkinIni;
class TSkinArchive;
class TSkinPrefetch;
struct TDecodedPictures;

using TSkinClickHandler = void (TSkinTarget::*)(TCustomImgButton* sender);

// One skinned button: its name in [buttons], the window's handler its click calls, its hint's language key.
struct TSkinButtonRow
{
    const char* Name;
    TSkinClickHandler Handler;
    const char* HintKey;
};

inline constexpr int kSkinButtonCount = 17;

// The window a skin dresses. The main window derives from it, creates the 17 SkinButtons and offers the
// controls below; LoadSkin and its companions do the rest. Everything runs on the GUI thread.
class TSkinTarget
{
public:
    // programDir holds "Skins" and "FONTS" (names matched regardless of case); userDir, when given,
    // holds the user's own "Skins", listed before the shipped ones, and takes the "FONTS".
    explicit TSkinTarget(QString programDir, QString userDir = {});
    virtual ~TSkinTarget();

    TSkinTarget(const TSkinTarget&) = delete;
    TSkinTarget& operator=(const TSkinTarget&) = delete;

    // Applies the package of that name in the skins folder; throws TSkinError at the first failing step,
    // leaving the steps before it done. Re-entrant calls while one runs are refused with TSkinError.
    void LoadSkin(const QString& packageFile);
    // Starts reading that package on a worker thread; the next LoadSkin of the same package takes it
    // from there, progress reports included. Nothing is applied before LoadSkin. A reading of the
    // same package already under way is kept.
    void PrefetchSkin(const QString& packageFile);
    // The same reading started before there is a window to take it, as the program starts.
    static std::unique_ptr<TSkinPrefetch> StartPrefetch(const QStringList& skinsDirs,
                                                        const QString& packageFile);
    void LoadFonts();
    void UnLoadFonts();
    void UnLoadRegions();
    // Gives each button its hint text from LanguageText.
    void SetLanguage();
    // The window's own surface, for its paintEvent: MainPicture on black, within the outline only.
    void PaintBackground(QPainter& painter);
    bool SkinLoading() const { return FLoading; }

    // The window to shape (mask), size and parent the buttons to.
    virtual QWidget* SkinWindow() = 0;
    // pnlCenter: chat text, splitter and user list.
    virtual QWidget* ChatArea() = 0;
    // eMessage: the message input line; its font gets the skin's point size.
    virtual QWidget* MessageLine() = 0;
    // pnlWall: placed over the chat area with height 0; paints WallPicture bottom-aligned, stretched.
    virtual QWidget* WallPanel() = 0;
    virtual void SetSplitterWidth(int width) = 0;
    // Called after the pictures changed, so the window repaints background, splitter and wall.
    virtual void SkinPicturesChanged() = 0;
    virtual QString LanguageText(const QString& key) const = 0;
    // The font message (one per package applied) is the only one the skin code shows; the window shows
    // it in a message box.
    virtual void ShowSkinMessage(const QString& text) = 0;

    virtual void OnRequestClick(TCustomImgButton* sender) = 0;
    virtual void OnIgnoreClick(TCustomImgButton* sender) = 0;
    virtual void OnPrivateClick(TCustomImgButton* sender) = 0;
    virtual void OnConnectClick(TCustomImgButton* sender) = 0;
    virtual void OnDisconnectClick(TCustomImgButton* sender) = 0;
    virtual void OnSleepClick(TCustomImgButton* sender) = 0;
    virtual void OnCreateChannelClick(TCustomImgButton* sender) = 0;
    virtual void OnChangeChannelClick(TCustomImgButton* sender) = 0;
    virtual void OnDeleteChannelClick(TCustomImgButton* sender) = 0;
    virtual void OnPostMessageClick(TCustomImgButton* sender) = 0;
    virtual void OnQuitClick(TCustomImgButton* sender) = 0;
    virtual void OnOptionsClick(TCustomImgButton* sender) = 0;
    virtual void OnPluginsClick(TCustomImgButton* sender) = 0;
    virtual void OnWhisperClick(TCustomImgButton* sender) = 0;
    virtual void OnShoutClick(TCustomImgButton* sender) = 0;
    virtual void OnThinkClick(TCustomImgButton* sender) = 0;
    virtual void OnMinimizeClick(TCustomImgButton* sender) = 0;

    // Created by the window before the first LoadSkin, in the order of kSkinButtons.
    std::array<TImgButton*, kSkinButtonCount> SkinButtons{};

    int MessageWindowLeft = 0;
    int MessageWindowTop = 0;
    int MessageWindowWidth = 0;
    int MessageWindowHeight = 0;
    // Windows colours, 0x00BBGGRR.
    int SkinColor = 0xFFFFFF;
    int SkinSelectedColor = 0x00FFFF;
    int SkinBackgroundColor = 0;
    QString SkinFontName = QStringLiteral("Arial");
    int SkinFontHeight = 10;

    QImage MainPicture;     // drawn at 0,0 of the window
    QImage SplitterPicture; // drawn at 0,0 of the splitter bar
    QImage WallPicture;     // the sleep curtain

    // Outlines given to the window since the last UnLoadRegions; the window keeps its own copy, and the
    // terms' shapes are released as soon as the outline is built.
    QList<QRegion> RegionHandles;
    TSkinFonts LoadedFonts;
    // The balloon of the buttons' hints; LoadSkin sets its colours and font.
    THintBalloon Hint;
    // The seven cursor roles; controls register with Cursors.Use(widget, role).
    TCursorTable Cursors;
    // Emits SkinTotalPercentDone while a package unpacks.
    TSkinProgress SkinProgress;
    // The window's constructor has it prepare the window.
    const TWindowOutline Outline;

    const QString& ProgramDir() const { return FProgramDir; }
    // A reading from StartPrefetch, for PrefetchSkin and LoadSkin to take over.
    void AdoptPrefetch(std::unique_ptr<TSkinPrefetch> prefetch);
    // The user's skins folder first, when there is one.
    QStringList SkinsDirs() const;
    QString FontsDir() const;

private:
    void ReadSkinButton(const TSkinIni& ini, const TSkinArchive& archive, int index, QSize form);
    void ApplyRegion(const TSkinIni& ini);
    void ApplyLayout(const TSkinIni& ini, QSize form);
    void ApplyOptions(const TSkinIni& ini);
    void ApplyPictures(const TSkinIni& ini, const TSkinArchive& archive);
    void ApplyFonts(const TSkinIni& ini, const TSkinArchive& archive);
    // False when the package's font does not load; it is not written then.
    bool CopySkinFont(const TSkinArchive& archive, const QString& name);
    void ApplyCursors(const TSkinIni& ini, const TSkinArchive& archive);
    void LoadSkinCursor(TCursorRole role, const QString& name, const TSkinArchive& archive);

    QString FProgramDir;
    QString FUserDir;
    bool FLoading = false;
    std::unique_ptr<TSkinPrefetch> FPrefetch;
    // While a prefetched package is applied: its pictures, decoded on the worker.
    const TDecodedPictures* FAhead = nullptr;
};

// The button table, in SkinButtons order. The hint key of DeleteChannel is not built from its name.
inline constexpr std::array<TSkinButtonRow, kSkinButtonCount> kSkinButtons{{
    {"Request", &TSkinTarget::OnRequestClick, "but_request"},
    {"Ignore", &TSkinTarget::OnIgnoreClick, "but_ignore"},
    {"Private", &TSkinTarget::OnPrivateClick, "but_private"},
    {"Connect", &TSkinTarget::OnConnectClick, "but_connect"},
    {"Disconnect", &TSkinTarget::OnDisconnectClick, "but_disconnect"},
    {"Sleep", &TSkinTarget::OnSleepClick, "but_sleep"},
    {"CreateChannel", &TSkinTarget::OnCreateChannelClick, "but_createchannel"},
    {"ChangeChannel", &TSkinTarget::OnChangeChannelClick, "but_changechannel"},
    {"DeleteChannel", &TSkinTarget::OnDeleteChannelClick, "but_delchannel"},
    {"PostMessage", &TSkinTarget::OnPostMessageClick, "but_postmessage"},
    {"Quit", &TSkinTarget::OnQuitClick, "but_quit"},
    {"Options", &TSkinTarget::OnOptionsClick, "but_options"},
    {"Plugins", &TSkinTarget::OnPluginsClick, "but_plugins"},
    {"Whisper", &TSkinTarget::OnWhisperClick, "but_whisper"},
    {"Shout", &TSkinTarget::OnShoutClick, "but_shout"},
    {"Think", &TSkinTarget::OnThinkClick, "but_think"},
    {"Minimize", &TSkinTarget::OnMinimizeClick, "but_minimize"},
}};
