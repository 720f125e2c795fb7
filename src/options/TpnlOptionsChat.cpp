// The chat page: server address, nick, avatar, search-server box, server-list editor, language,
// global hot key.
#include "HotKeyValue.h"
#include "TClickablePicture.h"
#include "TOptions.h"
#include "TfrmEditServerList.h"
#include "TfrmSelectAvatar.h"
#include "TpnlOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <memory>

namespace {

constexpr int kLabelLeft = 8;
constexpr int kFieldLeft = 120;
constexpr int kFieldWidth = 160;
constexpr int kAvatarSize = 38;

} // namespace

// Each field gets its stored value before its signal is connected, so building the page writes
// nothing to the store. That matters for the language: when the stored one has no file, the box
// falls back to English but the setting stays as it was until the user picks a row.
void TpnlOptions::BuildChatPage()
{
    QWidget* page = Page(0);
    l1 = AddLabel(page, "optcht_address", kLabelLeft, 12);
    eAddress = new QLineEdit(Value("Chat|AddressServer"), page);
    eAddress->setGeometry(kFieldLeft, 8, kFieldWidth, 22);
    FServices.UseCursor(eAddress, Qt::IBeamCursor);
    connect(eAddress, &QLineEdit::textChanged, this, &TpnlOptions::eAddressChange);

    l2 = AddLabel(page, "optcht_nick", kLabelLeft, 40);
    eNick = new QLineEdit(Value("Chat|NickName"), page);
    eNick->setGeometry(kFieldLeft, 36, kFieldWidth, 22);
    FServices.UseCursor(eNick, Qt::IBeamCursor);
    connect(eNick, &QLineEdit::textChanged, this, &TpnlOptions::eNickChange);

    l3 = AddLabel(page, "optcht_avatar", kLabelLeft, 68);
    imgAvatar = new TClickablePicture(page);
    imgAvatar->setGeometry(kFieldLeft, 64, kAvatarSize, kAvatarSize);
    FServices.UseCursor(imgAvatar, Qt::PointingHandCursor);
    imgAvatar->setPixmap(QPixmap::fromImage(FGallery.GetAvatarPicture(Value("Chat|Avatar"))));
    connect(imgAvatar, &TClickablePicture::Clicked, this, &TpnlOptions::imgAvatarClick);

    cbSearchServer = new QCheckBox(Text("optcht_searchserver"), page);
    cbSearchServer->move(kLabelLeft, 110);
    cbSearchServer->adjustSize();
    FServices.UseCursor(cbSearchServer, Qt::PointingHandCursor);
    // Only a leading "1" ticks the box; an empty value leaves it clear.
    cbSearchServer->setChecked(Value("Chat|SearchServer").startsWith(u'1'));
    connect(cbSearchServer, &QCheckBox::clicked, this, &TpnlOptions::cbSearchServerClick);
    cbSearchServer->setEnabled(false);
    btnEditServerList = AddButton(page, Text("optcht_editlist"), kFieldLeft + 60, 108, 100);
    connect(btnEditServerList, &QPushButton::clicked, this, &TpnlOptions::btnEditServerListClick);

    l4 = AddLabel(page, "optcht_language", kLabelLeft, 144);
    cblLanguage = new QComboBox(page);
    cblLanguage->setGeometry(kFieldLeft, 140, kFieldWidth, 22);
    FServices.UseCursor(cblLanguage, Qt::PointingHandCursor);
    FillLanguageList();
    // MatchFixedString ignores case, so a stored "english" still finds the row "English". If
    // English is missing too, row stays -1 and the box shows no choice.
    int row = cblLanguage->findText(Value("Chat|Language"), Qt::MatchFixedString);
    if (row < 0)
        row = cblLanguage->findText(QStringLiteral("English"), Qt::MatchFixedString);
    cblLanguage->setCurrentIndex(row);
    connect(cblLanguage, &QComboBox::currentIndexChanged, this, &TpnlOptions::cblLanguageChange);

    l15 = AddLabel(page, "optcht_hotkey", kLabelLeft, 176);
    // Portable text keeps key names the same in every interface language, so a stored key still
    // parses after a language change.
    eHotKey = new QKeySequenceEdit(QKeySequence(Value("Chat|HotKey"), QKeySequence::PortableText), page);
    eHotKey->setGeometry(kFieldLeft, 172, kFieldWidth - 64, 22);
    connect(eHotKey, &QKeySequenceEdit::editingFinished, this, &TpnlOptions::eHotKeyChange);
    btnClearHotKey = AddButton(page, Text("sysbut_clear"), kFieldLeft + kFieldWidth - 60, 171, 60);
    // The empty text is stored directly because eHotKeyChange treats an empty field as a refused
    // entry and would bring the old key back.
    connect(btnClearHotKey, &QPushButton::clicked, this, [this] {
        eHotKey->clear();
        StoreHotKey(QString());
    });
}

// Only the first combination counts; one the grab must not take puts the stored one back.
void TpnlOptions::eHotKeyChange()
{
    // A sequence edit can take several combinations in a row: for "Ctrl+K, Ctrl+J" only Ctrl+K
    // goes on to the conversion. The empty check comes first because typed[0] needs at least one
    // entry.
    const QKeySequence typed = eHotKey->keySequence();
    const QString text =
        typed.isEmpty()
            ? QString()
            : HotKeyToText(HotKeyFromText(QKeySequence(typed[0]).toString(QKeySequence::PortableText)));
    if (text.isEmpty()) {
        eHotKey->setKeySequence(QKeySequence(Value("Chat|HotKey"), QKeySequence::PortableText));
        return;
    }
    // Shows the converted text, so the field drops any further combinations and matches what is
    // stored.
    eHotKey->setKeySequence(QKeySequence(text, QKeySequence::PortableText));
    StoreHotKey(text);
}

// An unchanged key returns early, so HotKeyChanged is not called for nothing. The new text is in
// the store before that call.
void TpnlOptions::StoreHotKey(const QString& text)
{
    if (text == Value("Chat|HotKey"))
        return;
    Store("Chat|HotKey", text);
    FServices.HotKeyChanged();
}

// Rows are the file names cut before their first ".", so English.lng gives "English".
void TpnlOptions::FillLanguageList()
{
    // A missing folder gives an empty list, and the language box then has no rows.
    const QDir folder(FServices.ProgramDir() + QStringLiteral("/Language"));
    const QStringList files = folder.entryList(
        {QStringLiteral("*.lng")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QString& file : files)
        cblLanguage->addItem(file.section(u'.', 0, 0));
}

// Compares with the old values instead of just setting the flag. With an old nick of "Ann", typing
// "Anna" sets it and deleting the last letter clears it. It reads the store, so callers must call
// Store first.
void TpnlOptions::RecomputeIdentity()
{
    FIdentityChanged = Value("Chat|NickName") != FOldNick || Value("Chat|Avatar") != FOldAvatar;
}

// Runs on every keystroke, so half-typed addresses reach the store as well.
void TpnlOptions::eAddressChange(const QString& text)
{
    Store("Chat|AddressServer", text);
}

void TpnlOptions::eNickChange(const QString& text)
{
    Store("Chat|NickName", text);
    RecomputeIdentity();
}

void TpnlOptions::imgAvatarClick()
{
    auto dialog = std::make_unique<TfrmSelectAvatar>(FServices, FGallery, this);
    dialog->CurrentAvatar = Value("Chat|Avatar");
    // The test is for a null string, not an empty one: an accepted dialog with a null name changes
    // nothing, while an empty but non-null name would be stored.
    if (dialog->exec() == QDialog::Accepted && !dialog->SelectedAvatar().isNull()) {
        const QString chosen = dialog->SelectedAvatar();
        Store("Chat|Avatar", chosen);
        imgAvatar->setPixmap(QPixmap::fromImage(FGallery.GetAvatarPicture(chosen)));
        RecomputeIdentity();
    }
}

void TpnlOptions::cbSearchServerClick(bool checked)
{
    Store("Chat|SearchServer", checked ? QStringLiteral("1") : QStringLiteral("0"));
}

void TpnlOptions::btnEditServerListClick()
{
    TfrmEditServerList(FServices, this).exec();
}

// Stores the row's text and not its index, so adding or removing language files does not shift the
// choice.
void TpnlOptions::cblLanguageChange()
{
    Store("Chat|Language", cblLanguage->currentText());
}
