/*
 * Builds and animates a panel with a topic list on the left and a stack of pages on the right,
 * where a row's index is also its page's index. The constructor creates the pages and their
 * controls; Setup then applies geometry, colours and fonts, fills the list and connects it, and
 * must come before SlideIn, which works from that geometry. SlideIn, ShowPage and SlideOut move
 * the parts through AnimationStep, which runs the event loop, so the panel may be deleted during a
 * slide. FBusy and FSliding hold off topic clicks meanwhile.
 */
#include "TpnlOptions.h"

#include "TOptions.h"
#include "TScrollingCredits.h"
#include "TTopicRowDelegate.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QThread>

namespace {

constexpr int kListWidth = 129;
constexpr int kMargin = 8;
constexpr int kPageGap = 137; // list width plus the margin right of the pages
constexpr int kSlideSteps = 10;
constexpr int kSlideMs = 50;
constexpr int kPageMs = 20;

// The order decides which page a row opens, so moving an entry means moving its page as well.
constexpr std::array<const char*, TpnlOptions::kTopicCount> kTopicKeys = {
    "optlst_chat",  "optlst_font",    "optlst_events", "optlst_msgs",
    "optlst_skins", "optlst_plugins", "optlst_online", "optlst_about"};

void SetTextColor(QWidget* widget, const QColor& color)
{
    // Labels, input fields and buttons take their text colour from different palette roles, so the
    // three are set together.
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color);
    widget->setPalette(palette);
}

// The tick is drawn in the text colour on the white box, so only the caption turns white.
void SetCheckBoxCaptionColor(QWidget* box, const QColor& color)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, color);
    box->setPalette(palette);
}

} // namespace

TpnlOptions::TpnlOptions(TWindowServices& services, TGalleryHost& gallery)
    : QWidget(services.MainWidget()), lbTopicList(new QListWidget(this)), pcOptions(new QStackedWidget(this)),
      FServices(services), FGallery(gallery), FTopicDelegate(new TTopicRowDelegate(this))
{
    // Read before the pages are built, so these hold the settings as they were when the panel was
    // created.
    FOldSkin = Value("Skins|Skin");
    FOldNick = Value("Chat|NickName");
    FOldAvatar = Value("Chat|Avatar");
    setAutoFillBackground(true);
    FServices.UseCursor(this, Qt::ArrowCursor);

    lbTopicList->move(0, kMargin);
    lbTopicList->setFixedWidth(kListWidth);
    lbTopicList->setFrameShape(QFrame::NoFrame);
    lbTopicList->setItemDelegate(FTopicDelegate);
    lbTopicList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbTopicList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FServices.UseCursor(lbTopicList, Qt::PointingHandCursor);

    pcOptions->move(kListWidth, kMargin);
    FServices.UseCursor(pcOptions, Qt::ArrowCursor);
    // The pages are added in topic order before any of them is filled, as Page returns null for an
    // index that has not been added.
    for (int i = 0; i < kTopicCount; ++i) {
        auto* page = new QWidget(pcOptions);
        FServices.UseCursor(page, Qt::ArrowCursor);
        pcOptions->addWidget(page);
    }

    BuildChatPage();
    BuildFontPage();
    BuildEventsPage();
    BuildMessagesPage();
    BuildSkinsPage();
    BuildPluginsPage();
    BuildAboutPage();
    // This reaches just the controls that exist by now, so it has to follow the building of the
    // pages.
    ColourPass();
    ShowFontSamples();
}

TpnlOptions::~TpnlOptions() = default;

QString TpnlOptions::Value(const char* key) const
{
    return FServices.Options().GetValue(QString::fromLatin1(key));
}

void TpnlOptions::Store(const char* key, const QString& value)
{
    FServices.Options().SetValue(QString::fromLatin1(key), value);
}

QString TpnlOptions::Text(const char* key) const
{
    return FServices.GetText(QString::fromLatin1(key));
}

QWidget* TpnlOptions::Page(int index) const
{
    return pcOptions->widget(index);
}

QLabel* TpnlOptions::AddLabel(QWidget* page, const char* captionKey, int left, int top)
{
    auto* label = new QLabel(Text(captionKey), page);
    label->move(left, top);
    // No layout manages the page, so the label must be sized to its caption here.
    label->adjustSize();
    return label;
}

QPushButton* TpnlOptions::AddButton(QWidget* page, const QString& caption, int left, int top, int width)
{
    auto* button = new QPushButton(caption, page);
    button->setGeometry(left, top, width, 24);
    FServices.UseCursor(button, Qt::PointingHandCursor);
    return button;
}

// Labels and check boxes read white on the skin's background; the input controls keep black text.
void TpnlOptions::ColourPass()
{
    for (int i = 0; i < kTopicCount; ++i) {
        // The search goes through nested children too. Check boxes are tested before
        // QAbstractButton because a check box is also one and would otherwise get a black caption.
        for (QWidget* control : Page(i)->findChildren<QWidget*>())
            if (qobject_cast<QLabel*>(control))
                SetTextColor(control, Qt::white);
            else if (qobject_cast<QCheckBox*>(control))
                SetCheckBoxCaptionColor(control, Qt::white);
            else if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                     qobject_cast<QComboBox*>(control) || qobject_cast<QListWidget*>(control))
                SetTextColor(control, Qt::black);
    }
}

void TpnlOptions::Setup(int left, int top, int width, int height, const QColor& textColor,
                        const QColor& selColor, const QColor& backColor, int fontHeight,
                        const QString& fontName)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, backColor);
    palette.setColor(QPalette::WindowText, textColor);
    setPalette(palette);
    setGeometry(left, top, width, height);

    // A panel of 500 by 300 gives pages of 363 by 284. They start at 129 and end at 492, which
    // leaves the margin of 8 on the right.
    pcOptions->resize(width - kPageGap, height - 2 * kMargin);
    LayoutEventsPage(pcOptions->width());
    lbTopicList->setFixedHeight(height - 2 * kMargin);
    QFont topicFont(fontName);
    // Qt refuses a pixel size of 0 or less, so such a height becomes 1.
    topicFont.setPixelSize(std::max(1, fontHeight));
    lbTopicList->setFont(topicFont);
    QPalette listPalette = lbTopicList->palette();
    listPalette.setColor(QPalette::Base, backColor);
    listPalette.setColor(QPalette::Text, textColor);
    lbTopicList->setPalette(listPalette);

    FTextColor = textColor;
    FBackColor = backColor;
    FSelColor = selColor;
    FItemHeight = fontHeight;
    FTopicDelegate->SetLook(textColor, selColor, backColor, fontHeight);

    spAbout->SetColors(backColor, selColor);
    spAbout->setFont(topicFont);

    FillTopicList();
    pcOptions->setCurrentIndex(0);
    // Connected after the list is filled, so the first selection starts no slide. Each call of
    // Setup adds a connection, so one call per panel keeps it to one slide per click.
    connect(lbTopicList, &QListWidget::currentRowChanged, this, &TpnlOptions::lbTopicListClick);
    lbTopicList->setFocus();
}

void TpnlOptions::FillTopicList()
{
    // Clearing the list and setting the row both change the current row, which would reach
    // lbTopicListClick if it were already connected.
    const QSignalBlocker blocker(lbTopicList);
    lbTopicList->clear();
    for (const char* key : kTopicKeys)
        lbTopicList->addItem(Text(key));
    lbTopicList->setCurrentRow(0);
}

int TpnlOptions::SelectedTopic() const
{
    return lbTopicList->currentRow();
}

void TpnlOptions::SelectTopic(int index)
{
    // Keeps the row change from starting ShowPage, so the page switches at once without a slide.
    const QSignalBlocker blocker(lbTopicList);
    lbTopicList->setCurrentRow(index);
    pcOptions->setCurrentIndex(index);
}

// Clicks are taken only when the panel is open and still: not while it slides in, out or between
// pages, so no animation ever runs inside another.
void TpnlOptions::lbTopicListClick()
{
    if (FBusy || FSliding)
        return;
    ShowPage(lbTopicList->currentRow());
}

bool TpnlOptions::AnimationStep(int sleepMs, const std::function<void()>& move)
{
    // Events handled below may delete the panel. The guard is checked before move, which uses
    // members, and again at the end; after a false result the caller must return without touching
    // any member.
    const QPointer<TpnlOptions> alive(this);
    QCoreApplication::processEvents();
    if (!alive)
        return false;
    // Sleeping blocks the thread, so painting and input wait for the processEvents calls around
    // it. Ten steps of 50 ms make a slide of at least half a second.
    QThread::msleep(static_cast<unsigned long>(sleepMs));
    move();
    QCoreApplication::processEvents();
    return !alive.isNull();
}

void TpnlOptions::SlideIn()
{
    const int listLeft = lbTopicList->x();
    const int pagesLeft = pcOptions->x();
    // The list's step is 129 / 10 = 12 pixels, so ten steps cover 120 and end 7 pixels past its
    // place. The final moves below correct such rounding.
    lbTopicList->move(listLeft - 113, lbTopicList->y());
    // In a panel 500 wide the pages start at 129 + 371 = 500, just beyond the right edge. With a
    // width of 363 they come back 36 pixels a step, 360 in all, and the last 11 are made up at the
    // end.
    pcOptions->move(pagesLeft + width() - kListWidth, pcOptions->y());
    pcOptions->resize(pcOptions->width(), height() - 2 * kMargin);
    show();
    lbTopicList->show();
    pcOptions->show();
    FSliding = true;
    for (int step = 0; step < kSlideSteps; ++step) {
        const bool alive = AnimationStep(kSlideMs, [this] {
            lbTopicList->move(lbTopicList->x() + lbTopicList->width() / 10, lbTopicList->y());
            pcOptions->move(pcOptions->x() - pcOptions->width() / 10, pcOptions->y());
        });
        if (!alive)
            return;
    }
    FSliding = false;
    lbTopicList->move(listLeft, lbTopicList->y());
    pcOptions->move(pagesLeft, pcOptions->y());
    // Events handled during the slide may have moved the list's mark while lbTopicListClick
    // ignored them, so the mark is set back to the page shown.
    SelectTopic(pcOptions->currentIndex());
}

void TpnlOptions::SlideOut()
{
    FSliding = true;
    for (int step = 0; step < kSlideSteps; ++step) {
        const bool alive = AnimationStep(kSlideMs, [this] {
            // The extra 8 pixels a step make up for the rounding: the list moves 10 * 20 = 200
            // pixels, well past its width of 129. The parts are left outside, not moved back.
            lbTopicList->move(lbTopicList->x() - (lbTopicList->width() / 10 + 8), lbTopicList->y());
            pcOptions->move(pcOptions->x() + (pcOptions->width() / 10 + 8), pcOptions->y());
        });
        if (!alive)
            return;
    }
    FSliding = false;
}

// The page slides out to the right, changes, and slides back.
void TpnlOptions::ShowPage(int index)
{
    FBusy = true;
    const int left = pcOptions->x();
    const int width = pcOptions->width();
    // Pages 363 wide give a step of 37, so ten steps cover 370 of the 379 pixels. The exact moves
    // after each loop keep the difference from adding up over many page changes.
    const int step = (width + 16) / 10;
    const auto moveBy = [this](int delta) { pcOptions->move(pcOptions->x() + delta, pcOptions->y()); };
    for (int i = 0; i < kSlideSteps; ++i)
        if (!AnimationStep(kPageMs, [&] { moveBy(step); }))
            return;
    pcOptions->move(left + width + 16, pcOptions->y());
    // The page changes while it is pushed out by its full width and 16 pixels more, so the swap is
    // not seen.
    pcOptions->setCurrentIndex(index);
    for (int i = 0; i < kSlideSteps; ++i)
        if (!AnimationStep(kPageMs, [&] { moveBy(-step); }))
            return;
    pcOptions->move(left, pcOptions->y());
    // Another row may have been clicked during the slide and ignored. The mark returns to the page
    // shown, and the blocker keeps that from starting a new slide.
    const QSignalBlocker blocker(lbTopicList);
    lbTopicList->setCurrentRow(index);
    FBusy = false;
}
