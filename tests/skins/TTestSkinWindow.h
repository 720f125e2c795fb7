/*
 * Builds a small frameless window for skin tests, with a centre panel, a message line, a wall
 * panel and the image buttons as its children. The TSkinTarget base reaches these widgets through
 * the overridden getters and reports back through the other overrides, which store what they get
 * in public fields. A test fills Language with the texts it needs, lets the skin code run, and
 * then reads the recorded fields.
 */
#pragma once

#include "TSkinTarget.h"

#include <QHash>
#include <QLineEdit>
#include <QPainter>
#include <QStringList>
#include <QWidget>

// A window with just the members a skin dresses, recording what the skin code calls back.
class TTestSkinWindow : public QWidget, public TSkinTarget
{
public:
    explicit TTestSkinWindow(const QString& programDir, const QString& userDir = {})
        : TSkinTarget(programDir, userDir)
    {
        setWindowFlags(Qt::FramelessWindowHint);
        pnlCenter = new QWidget(this);
        eMessage = new QLineEdit(this);
        pnlWall = new QWidget(this);
        // The loop variable is a reference to the pointer, so the new button lands in SkinButtons
        // itself; a plain copy would leave the array unset.
        for (TImgButton*& button : SkinButtons)
            button = new TImgButton(this);
        Cursors.Use(this, crArrow);
        Outline.Prepare(*this);
    }

    QWidget* SkinWindow() override { return this; }
    QWidget* ChatArea() override { return pnlCenter; }
    QWidget* MessageLine() override { return eMessage; }
    QWidget* WallPanel() override { return pnlWall; }
    void SetSplitterWidth(int width) override { SplitterWidth = width; }
    void SkinPicturesChanged() override { ++PictureChanges; }
    // A key the test did not put into Language gives an empty string, as QHash::value returns a
    // default for a missing key.
    QString LanguageText(const QString& key) const override { return Language.value(key); }
    void ShowSkinMessage(const QString& text) override { Messages.append(text); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        PaintBackground(painter);
    }

    // The click handlers ignore the button they are given and append a fixed name, so Clicks keeps
    // the order of the calls, repeats included.
    void OnRequestClick(TCustomImgButton*) override { Clicks.append("Request"); }
    void OnIgnoreClick(TCustomImgButton*) override { Clicks.append("Ignore"); }
    void OnPrivateClick(TCustomImgButton*) override { Clicks.append("Private"); }
    void OnConnectClick(TCustomImgButton*) override { Clicks.append("Connect"); }
    void OnDisconnectClick(TCustomImgButton*) override { Clicks.append("Disconnect"); }
    void OnSleepClick(TCustomImgButton*) override { Clicks.append("Sleep"); }
    void OnCreateChannelClick(TCustomImgButton*) override { Clicks.append("CreateChannel"); }
    void OnChangeChannelClick(TCustomImgButton*) override { Clicks.append("ChangeChannel"); }
    void OnDeleteChannelClick(TCustomImgButton*) override { Clicks.append("DeleteChannel"); }
    void OnPostMessageClick(TCustomImgButton*) override { Clicks.append("PostMessage"); }
    void OnQuitClick(TCustomImgButton*) override { Clicks.append("Quit"); }
    void OnOptionsClick(TCustomImgButton*) override { Clicks.append("Options"); }
    void OnPluginsClick(TCustomImgButton*) override { Clicks.append("Plugins"); }
    void OnWhisperClick(TCustomImgButton*) override { Clicks.append("Whisper"); }
    void OnShoutClick(TCustomImgButton*) override { Clicks.append("Shout"); }
    void OnThinkClick(TCustomImgButton*) override { Clicks.append("Think"); }
    void OnMinimizeClick(TCustomImgButton*) override { Clicks.append("Minimize"); }

    // The three widget pointers are set in the constructor body, after TSkinTarget has been
    // constructed, so the getters above give usable pointers from then on.
    QWidget* pnlCenter;
    QLineEdit* eMessage;
    QWidget* pnlWall;
    // Starts at -1 so that a width of 0 can be told from no call at all.
    int SplitterWidth = -1;
    int PictureChanges = 0;
    QHash<QString, QString> Language;
    QStringList Messages;
    QStringList Clicks;
};
