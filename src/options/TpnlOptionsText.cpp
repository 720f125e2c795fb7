// The font, events and messages pages.
#include "EventValue.h"
#include "TOptions.h"
#include "TSettingsError.h"
#include "TfrmSelectFont.h"
#include "TpnlOptions.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace {

// Pairs the language key of a button's caption with the settings key of its font.
struct TFontRow
{
    const char* CaptionKey;
    const char* Key;
};
// The position in this table is the row number used by FontButtons, FontSamples and btnFontClick,
// so a new row also means larger arrays in the header.
constexpr std::array<TFontRow, 7> kFontRows = {{{"optfnt_basic", "Font|Basic"},
                                                {"optfnt_whisper", "Font|Whisper"},
                                                {"optfnt_think", "Font|Think"},
                                                {"optfnt_shout", "Font|Shout"},
                                                {"optfnt_private", "Font|Private"},
                                                {"optfnt_request", "Font|Request"},
                                                {"optfnt_system", "Font|System"}}};

struct TEventRow
{
    const char* CaptionKey;
    const char* Key;
};
// Row numbers here match lbEventList and slEvents; SaveEvents writes the strings back by the same
// index, so the order must agree in all three.
constexpr std::array<TEventRow, TpnlOptions::kEventRows> kEventRowTable = {
    {{"optevt_enter", "Events|Enter"},
     {"optevt_exit", "Events|Exit"},
     {"optevt_request", "Events|Request"},
     {"optevt_message", "Events|Message"},
     {"optevt_private", "Events|Private"},
     {"optevt_link", "Events|Link"}}};

// Vertical distance between font buttons and between event check boxes.
constexpr int kRowStep = 28;
constexpr int kMinEventListWidth = 100;
// The least height of the event list, 124 pixels; wrapped captions can make it taller.
constexpr int kEventListHeight = 6 * 20 + 4;

// What a row shows when its stored font string does not decode.
TFontSpec PlainFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    return {font, Qt::black};
}

} // namespace

// Takes two passes, since the column width is known only once every caption has been measured. If
// the widest button wants 130 pixels, all of them become 130 wide and the samples start at 8 + 130
// + 8 = 146. The samples stay without text until ShowFontSamples runs.
void TpnlOptions::BuildFontPage()
{
    QWidget* page = Page(1);
    int width = 100;
    for (std::size_t row = 0; row < kFontRows.size(); ++row) {
        const int top = 8 + static_cast<int>(row) * kRowStep;
        QPushButton* button = AddButton(page, Text(kFontRows[row].CaptionKey), 8, top, 100);
        button->setProperty("Tag", static_cast<int>(row));
        connect(button, &QPushButton::clicked, this, [this, row] { btnFontClick(static_cast<int>(row)); });
        FontButtons[row] = button;
        FontSamples[row] = new QLabel(page);
        width = std::max(width, button->sizeHint().width());
    }
    // Longer captions (Russian ones) widen the whole column instead of being cut off.
    for (std::size_t row = 0; row < kFontRows.size(); ++row) {
        FontButtons[row]->resize(width, FontButtons[row]->height());
        FontSamples[row]->move(8 + width + 8, FontButtons[row]->y());
    }
}

// Runs after the colour pass, so each sample keeps the colour of its own font.
void TpnlOptions::ShowFontSamples()
{
    for (std::size_t row = 0; row < kFontRows.size(); ++row) {
        TFontSpec font = PlainFont();
        // The try block sits inside the loop, so one bad string costs only its own row. The reset
        // in the handler discards whatever the failed decode left in font.
        try {
            TOptions::FontFromString(Value(kFontRows[row].Key), font);
        } catch (const TSettingsError&) {
            font = PlainFont();
        }
        ShowFontSample(static_cast<int>(row), font);
    }
}

// The label is also where the row's font and colour are kept: btnFontClick reads both back from
// it. The text has the form "Arial,10", and its length changes with the font, hence the new size
// at the end.
void TpnlOptions::ShowFontSample(int row, const TFontSpec& font)
{
    QLabel* sample = FontSamples[static_cast<std::size_t>(row)];
    sample->setFont(font.Font);
    QPalette palette = sample->palette();
    palette.setColor(QPalette::WindowText, font.Color);
    sample->setPalette(palette);
    sample->setText(font.Font.family() + u',' + QString::number(font.Font.pointSize()));
    sample->adjustSize();
}

// The row's font is stored again whatever the dialog's result.
void TpnlOptions::btnFontClick(int row)
{
    QLabel* sample = FontSamples[static_cast<std::size_t>(row)];
    // The dialog starts from what the sample shows, not from the store. Cancelling on a row whose
    // string did not decode therefore writes the plain font over that string.
    TFontSpec font{sample->font(), sample->palette().color(QPalette::WindowText)};
    auto dialog = std::make_unique<TfrmSelectFont>(FServices, this);
    dialog->LoadFont(font);
    if (dialog->exec() == QDialog::Accepted)
        font = dialog->SelectedFont();
    dialog.reset();
    ShowFontSample(row, font);
    Store(kFontRows[static_cast<std::size_t>(row)].Key, TOptions::FontToString(font));
}

// Appends to slEvents, so the list must be empty on entry and the page built once. The first row
// is selected before the signal is connected, and its flags are loaded by hand once the check
// boxes exist.
void TpnlOptions::BuildEventsPage()
{
    QWidget* page = Page(2);
    lbEventList = new QListWidget(page);
    lbEventList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FServices.UseCursor(lbEventList, Qt::PointingHandCursor);
    int widest = 0;
    for (const TEventRow& row : kEventRowTable) {
        lbEventList->addItem(Text(row.CaptionKey));
        slEvents << Value(row.Key);
        widest = std::max(widest, lbEventList->fontMetrics().horizontalAdvance(Text(row.CaptionKey)));
    }
    // As wide as its longest caption in the loaded language, so no row is cut off.
    FEventListWidth = std::max(kMinEventListWidth, widest + 2 * lbEventList->frameWidth() + 8);
    lbEventList->setGeometry(8, 8, FEventListWidth, kEventListHeight);
    lbEventList->setCurrentRow(0);
    FEventRow = 0;
    connect(lbEventList, &QListWidget::currentRowChanged, this, &TpnlOptions::lbEventListClick);

    // These boxes get no handler of their own, as StoreEventRow reads their state later. Only
    // cbDesktop, made further down, is connected.
    const auto addBox = [&](const char* key) {
        auto* box = new QCheckBox(Text(key), page);
        box->adjustSize();
        FServices.UseCursor(box, Qt::PointingHandCursor);
        return box;
    };
    cbBlinkNCS = addBox("optevt_blink");
    cbDiskA = addBox("optevt_disk");
    cbPCSpeaker = addBox("optevt_speaker");
    cbSoundBlaster = addBox("optevt_wave");
    cbTopWindow = addBox("optevt_ontop");
    // Shown for their place in the layout; none of them has an action.
    const auto addSmall = [&](const char* caption) {
        return AddButton(page, QString::fromLatin1(caption), 0, 0, 24);
    };
    btnEditBlink = addSmall("...");
    btnTestPC = addSmall("!");
    btnBrowsePC = addSmall("...");
    btnTestSB = addSmall("!");
    btnBrowseSB = addSmall("...");
    // Needs both the filled slEvents and the five flag boxes.
    LoadEventRow(0);

    // One switch for every event, stored at once like the other pages' fields.
    cbDesktop = addBox("optevt_desktop");
    // Everything except "0" counts as on, so a missing or empty value ticks the box.
    cbDesktop->setChecked(Value("Events|Desktop").trimmed() != QStringLiteral("0"));
    connect(cbDesktop, &QCheckBox::clicked, this,
            [this](bool on) { Store("Events|Desktop", on ? QStringLiteral("1") : QStringLiteral("0")); });
    // Comes last because it measures and moves all the widgets made above.
    LayoutEventsPage(page->width());
}

// The flags stand beside the list where the page is wide enough for the loaded language's captions,
// the list's captions wrapping when it must give up width; below the list where even that leaves
// too little (a narrow skin).
void TpnlOptions::LayoutEventsPage(int pageWidth)
{
    constexpr int kGap = 8;
    const std::array<QCheckBox*, 5> boxes = {cbBlinkNCS, cbDiskA, cbPCSpeaker, cbSoundBlaster, cbTopWindow};
    // Goes by the same index as boxes; an empty entry means that box has no buttons beside it.
    const std::array<std::vector<QPushButton*>, 5> smalls = {
        std::vector<QPushButton*>{btnEditBlink}, {}, {btnTestPC, btnBrowsePC}, {btnTestSB, btnBrowseSB}, {}};
    // The widest line decides: a box of 120 with two buttons takes 120 + 2 * 26 + 4 = 176. Each
    // button is 24 wide and gets 26, which leaves a gap of 2.
    int rowWidth = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        rowWidth = std::max(rowWidth, boxes[i]->width() + static_cast<int>(smalls[i].size()) * 26 + 4);
    // With a line width of 176 and the list at 8, a page of 400 leaves 208, so a list of 160 keeps
    // its full width. A page of 300 leaves 108, and the list shrinks to that and wraps. A page of
    // 280 leaves 88, under the minimum of 100, so the flags move below the list.
    const int room = pageWidth - lbEventList->x() - kGap - rowWidth;
    const bool beside = room >= kMinEventListWidth;
    const int width = beside ? std::min(room, FEventListWidth) : FEventListWidth;
    lbEventList->setWordWrap(width < FEventListWidth);
    // Measured here: a hidden list lays its rows out only once shown.
    const int textWidth = width - 2 * lbEventList->frameWidth() - 8;
    // Sums the wrapped height of each caption plus 2 for spacing; a caption that breaks into two
    // lines of 16 adds 34.
    int rows = 2 * lbEventList->frameWidth() + 8;
    for (int row = 0; row < lbEventList->count(); ++row)
        rows +=
            lbEventList->fontMetrics()
                .boundingRect(QRect(0, 0, textWidth, 1000), Qt::TextWordWrap, lbEventList->item(row)->text())
                .height() +
            2;
    lbEventList->resize(width, std::max(kEventListHeight, rows));
    const QRect list = lbEventList->geometry();
    const QPoint origin =
        beside ? QPoint(list.right() + kGap, list.top()) : QPoint(list.left(), list.bottom() + kGap);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        boxes[i]->move(origin.x(), origin.y() + static_cast<int>(i) * kRowStep);
        // QRect::right() is the last pixel inside the box, so adding 5 leaves a gap of 4, the same
        // 4 that rowWidth allows for. A box at 200 that is 100 wide ends at 299 and its first
        // button stands at 304.
        int left = boxes[i]->geometry().right() + 5;
        for (QPushButton* button : smalls[i]) {
            button->move(left, boxes[i]->y());
            left += 26;
        }
    }
    // Goes under whichever reaches lower, the list or the last flag box, so it fits both
    // arrangements.
    cbDesktop->move(list.left(), std::max(list.bottom(), boxes.back()->geometry().bottom()) + kGap);
}

// The order matters: the boxes still hold the flags of the row being left, and loading first would
// overwrite them. A row of -1, when the list has no current row, leaves the boxes and FEventRow
// alone.
void TpnlOptions::lbEventListClick()
{
    const int row = lbEventList->currentRow();
    if (row < 0 || row == FEventRow)
        return;
    StoreEventRow(FEventRow);
    LoadEventRow(row);
    FEventRow = row;
}

// value() gives an empty string for a row outside the list, where the index operator would fail.
void TpnlOptions::LoadEventRow(int row)
{
    TEventFlags flags;
    ReadEventFlags(slEvents.value(row), flags);
    cbBlinkNCS->setChecked(flags.Blink);
    cbDiskA->setChecked(flags.DiskA);
    cbPCSpeaker->setChecked(flags.PCSpeaker);
    cbSoundBlaster->setChecked(flags.SoundBlaster);
    cbTopWindow->setChecked(flags.TopWindow);
}

void TpnlOptions::StoreEventRow(int row)
{
    // The values are matched to the fields by position. All are bool, so the compiler would not
    // notice two of them swapped.
    const TEventFlags flags{cbBlinkNCS->isChecked(), cbDiskA->isChecked(), cbPCSpeaker->isChecked(),
                            cbSoundBlaster->isChecked(), cbTopWindow->isChecked()};
    slEvents[row] = WriteEventFlags(slEvents[row], flags);
}

void TpnlOptions::SaveEvents()
{
    // The row on screen may have ticks that exist only in the boxes, so it is put into slEvents
    // before the strings are written out.
    StoreEventRow(FEventRow);
    for (std::size_t i = 0; i < kEventRowTable.size(); ++i)
        Store(kEventRowTable[i].Key, slEvents[static_cast<int>(i)]);
    FServices.Options().Save();
}

// The edits receive their text before they are connected, so only later changes are stored, one
// write for each keystroke.
void TpnlOptions::BuildMessagesPage()
{
    QWidget* page = Page(3);
    eEnterMsg = new QLineEdit(Value("Messages|EnterMsg"), page);
    eEnterMsg->setGeometry(112, 8, 160, 22);
    FServices.UseCursor(eEnterMsg, Qt::IBeamCursor);
    connect(eEnterMsg, &QLineEdit::textChanged, this,
            [this](const QString& text) { Store("Messages|EnterMsg", text); });
    eExitMsg = new QLineEdit(Value("Messages|ExitMsg"), page);
    eExitMsg->setGeometry(112, 36, 160, 22);
    FServices.UseCursor(eExitMsg, Qt::IBeamCursor);
    connect(eExitMsg, &QLineEdit::textChanged, this,
            [this](const QString& text) { Store("Messages|ExitMsg", text); });
    l5 = AddLabel(page, "optmsg_enter", 8, 12);
    l13 = AddLabel(page, "optmsg_exit", 8, 40);
}
