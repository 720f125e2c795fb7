/*
 * Holds the options panel's widgets and the state behind them. The Build methods fill the pages
 * from stored settings and connect the widgets to handlers that write through Store. Event flags
 * take a longer way: the check boxes show one row, FEventRow, and switching rows moves their state
 * into slEvents before the next row is loaded. Whether the skin or the identity has changed is
 * found by comparing the store with the FOld values, so undoing a change clears the mark again.
 */
#pragma once

#include "TFontSpec.h"
#include "TGalleryHost.h"
#include "TWindowServices.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QKeySequenceEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class TClickablePicture;
class TScrollingCredits;
class TTopicRowDelegate;

// The options panel laid over the chat area: a topic list on the left chooses one of eight pages.
// Every edit goes into the settings store at once, except the event flags, kept in slEvents until
// SaveEvents.
class TpnlOptions : public QWidget
{
    Q_OBJECT

public:
    // Page indexes run from 0 to 7, and the Build methods pass theirs to Page as fixed numbers, so
    // reordering topics means changing those too.
    static constexpr int kTopicCount = 8;
    static constexpr int kEventRows = 6;

    // Both arguments are kept as references, so they must outlive the panel.
    TpnlOptions(TWindowServices& services, TGalleryHost& gallery);
    ~TpnlOptions() override;

    void Setup(int left, int top, int width, int height, const QColor& textColor, const QColor& selColor,
               const QColor& backColor, int fontHeight, const QString& fontName);
    void SlideIn();
    void SlideOut();
    void ShowPage(int index);
    // Opens a page with no animation, the topic row following it.
    void SelectTopic(int index);
    void SaveEvents();

    int SelectedTopic() const;
    bool Busy() const { return FBusy; }
    bool NewSkin() const { return FNewSkin; }
    bool IdentityChanged() const { return FIdentityChanged; }
    // Ticks made on the row now shown are missing here until another row is chosen or SaveEvents
    // runs.
    const QStringList& Events() const { return slEvents; }

    QListWidget* lbTopicList;
    QStackedWidget* pcOptions;
    QLineEdit* eAddress;
    QLineEdit* eNick;
    TClickablePicture* imgAvatar;
    QCheckBox* cbSearchServer;
    QPushButton* btnEditServerList;
    QComboBox* cblLanguage;
    QLabel* l15;
    QKeySequenceEdit* eHotKey;
    QPushButton* btnClearHotKey;
    QLabel *l1, *l2, *l3, *l4, *l5, *l13;
    // Both arrays share one index, the row of the font table in the source.
    std::array<QPushButton*, 7> FontButtons{};
    std::array<QLabel*, 7> FontSamples{};
    QListWidget* lbEventList;
    // One encoded string for each event row, in the order of the event table.
    QStringList slEvents;
    QCheckBox *cbBlinkNCS, *cbDiskA, *cbPCSpeaker, *cbSoundBlaster, *cbTopWindow, *cbDesktop;
    QPushButton *btnEditBlink, *btnBrowsePC, *btnBrowseSB, *btnTestPC, *btnTestSB;
    QLineEdit *eEnterMsg, *eExitMsg;
    QListWidget* lbSkinList;
    QPushButton* btnSetSkin;
    QLabel* imgSkin;
    QLabel* l14;
    QListWidget* lbPluginList;
    QPushButton* btnPluginOption;
    TScrollingCredits* spAbout;

private:
    QString Value(const char* key) const;
    void Store(const char* key, const QString& value);
    QString Text(const char* key) const;
    QWidget* Page(int index) const;
    QLabel* AddLabel(QWidget* page, const char* captionKey, int left, int top);
    QPushButton* AddButton(QWidget* page, const QString& caption, int left, int top, int width);

    // Each step: pump pending events, sleep, move, pump again. False when the panel died meanwhile.
    bool AnimationStep(int sleepMs, const std::function<void()>& move);
    void FillTopicList();
    void ColourPass();

    void BuildChatPage();
    void FillLanguageList();
    void RecomputeIdentity();
    void lbTopicListClick();
    void eAddressChange(const QString& text);
    void eNickChange(const QString& text);
    void imgAvatarClick();
    void cbSearchServerClick(bool checked);
    void btnEditServerListClick();
    void cblLanguageChange();
    void eHotKeyChange();
    void StoreHotKey(const QString& text);

    void BuildFontPage();
    void ShowFontSamples();
    void ShowFontSample(int row, const TFontSpec& font);
    void btnFontClick(int row);
    void BuildEventsPage();
    void LayoutEventsPage(int pageWidth);
    void lbEventListClick();
    void StoreEventRow(int row);
    void LoadEventRow(int row);
    void BuildMessagesPage();

    void BuildSkinsPage();
    void lbSkinListClick();
    void btnSetSkinClick();
    void BuildPluginsPage();
    void BuildAboutPage();

    TWindowServices& FServices;
    TGalleryHost& FGallery;
    TTopicRowDelegate* FTopicDelegate;
    // Entry i belongs to row i of lbSkinList, so the list must not be sorted or filtered on its
    // own.
    std::vector<TSkinChoice> FSkins;
    // The row whose flags the check boxes hold; during a row change it still names the row being
    // left.
    int FEventRow = 0;
    // The width that fits the longest caption unwrapped; LayoutEventsPage may give the list less.
    int FEventListWidth = 0;
    bool FBusy = false;
    bool FSliding = false;
    QString FOldSkin;
    QString FOldNick;
    QString FOldAvatar;
    QColor FTextColor;
    QColor FBackColor;
    QColor FSelColor;
    int FItemHeight = 0;
    bool FNewSkin = false;
    bool FIdentityChanged = false;
};
