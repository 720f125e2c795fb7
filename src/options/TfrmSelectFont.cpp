/*
 * Edits a font through a sample label that holds the font and colour being edited. LoadFont copies
 * a font into the sample and sets the controls to match; after that each control's handler reads
 * the sample's font, changes one property and writes it back. SelectedFont reads the result from
 * the sample, so what is shown there is what the caller gets. The colour is chosen in a nested
 * TfrmSelectColor.
 */
#include "TfrmSelectFont.h"

#include "DialogPlacement.h"
#include "TColorSwatch.h"
#include "TSizeEdit.h"
#include "TWindowServices.h"
#include "TfrmSelectColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <memory>

namespace {

constexpr std::array<const char*, 5> kTypefaces = {"MS Sans Serif", "Arial", "Arial Black", "Times New Roman",
                                                   "Courier"};
constexpr int kRowHeight = 20;
constexpr int kMinSize = 8;
constexpr int kMaxSize = 30;

} // namespace

// MakeToggle runs here before stABC has been created. That works because its handler reads stABC
// at the time of a click and not while the toggle is being made.
TfrmSelectFont::TfrmSelectFont(const TWindowServices& services, QWidget* owner)
    : QDialog(owner), sbBold(MakeToggle(QStringLiteral("B"), &QFont::setBold)),
      sbItalic(MakeToggle(QStringLiteral("I"), &QFont::setItalic)),
      sbUnderLine(MakeToggle(QStringLiteral("U"), &QFont::setUnderline)),
      sbStrikeOut(MakeToggle(QStringLiteral("S"), &QFont::setStrikeOut)), lbFonts(new QListWidget(this)),
      btnCancel(new QPushButton(this)), btnOK(new QPushButton(this)), seSize(new TSizeEdit(this)),
      pnlColor(new TColorSwatch(this)), stABC(new QLabel(QStringLiteral("AaBbCc 123"), this)),
      FServices(services)
{
    FillFontList();
    seSize->setRange(kMinSize, kMaxSize);
    // The range and value are set before the signals are connected, so seSizeChange does not run
    // and the sample keeps its font.
    seSize->setValue(kMinSize);
    stABC->setAlignment(Qt::AlignCenter);
    stABC->setFixedSize(360, 60);
    pnlColor->setFixedSize(40, 24);
    btnOK->setDefault(true);
    BuildLayout();

    connect(lbFonts, &QListWidget::currentRowChanged, this, &TfrmSelectFont::lbFontsClick);
    // A click on the row already shown (row 0 for a typeface not in the list) still applies it.
    connect(lbFonts, &QListWidget::itemClicked, this, &TfrmSelectFont::lbFontsClick);
    connect(seSize, &QSpinBox::valueChanged, this, &TfrmSelectFont::seSizeChange);
    connect(pnlColor, &TColorSwatch::Clicked, this, &TfrmSelectFont::pnlColorClick);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
    MakeFixedDialog(this);
}

// Each toggle shows its letter in its own style and switches only that style of the sample.
QToolButton* TfrmSelectFont::MakeToggle(const QString& caption, void (QFont::*setStyle)(bool))
{
    auto* toggle = new QToolButton(this);
    toggle->setText(caption);
    toggle->setCheckable(true);
    toggle->setCursor(Qt::PointingHandCursor);
    QFont face(QStringLiteral("Arial"));
    (face.*setStyle)(true);
    toggle->setFont(face);
    // The clicked signal comes from a user's click and not from setChecked, which lets LoadFont
    // set the toggles without blocking their signals.
    connect(toggle, &QToolButton::clicked, this, [this, setStyle](bool down) {
        // Working on a copy of the sample's font keeps its typeface, size and other styles.
        QFont font = stABC->font();
        (font.*setStyle)(down);
        SetSampleFont(font);
    });
    return toggle;
}

void TfrmSelectFont::BuildLayout()
{
    auto* bottom = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{sbBold, sbItalic, sbUnderLine, sbStrikeOut, seSize,
                                                           pnlColor, btnOK, btnCancel})
        bottom->addWidget(widget);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stABC);
    layout->addWidget(lbFonts);
    layout->addLayout(bottom);
}

void TfrmSelectFont::FormCreate()
{
    btnOK->setText(FServices.GetText(QStringLiteral("sysbut_ok")));
    btnCancel->setText(FServices.GetText(QStringLiteral("sysbut_cancel")));
    setWindowTitle(FServices.GetText(QStringLiteral("wndsf_caption")));
}

// Every row is drawn in its own typeface, 20 pixels high.
void TfrmSelectFont::FillFontList()
{
    // Five rows of 20 pixels make 100, and the frame is added for the top and the bottom, so the
    // rows fit without scrolling.
    lbFonts->setFixedHeight(kRowHeight * static_cast<int>(kTypefaces.size()) + 2 * lbFonts->frameWidth());
    lbFonts->setCursor(Qt::PointingHandCursor);
    for (const char* name : kTypefaces) {
        // Passing the list to the constructor already adds the item, so no addItem call follows.
        auto* item = new QListWidgetItem(QString::fromLatin1(name), lbFonts);
        QFont face(item->text());
        face.setPixelSize(kRowHeight);
        item->setFont(face);
        item->setSizeHint(QSize(0, kRowHeight));
    }
}

void TfrmSelectFont::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterOnScreen(this);
}

// Setting the controls here fires none of their handlers: a size outside 8..30 is kept until the
// user touches the size field.
void TfrmSelectFont::LoadFont(const TFontSpec& fontSpec)
{
    const QFont& font = fontSpec.Font;
    SetSampleFont(font);
    // Without the blockers, setCurrentRow would put a listed typeface into the sample and setValue
    // would put the limited size there. A 36-point font with an unlisted typeface shows row 0 and
    // size 30 in the controls, while the sample keeps the real values.
    const QSignalBlocker blockList(lbFonts);
    const QSignalBlocker blockSize(seSize);
    // MatchFixedString compares whole names without regard to case, so "arial" finds "Arial" but
    // not "Arial Black".
    const QList<QListWidgetItem*> rows = lbFonts->findItems(font.family(), Qt::MatchFixedString);
    lbFonts->setCurrentRow(rows.isEmpty() ? 0 : lbFonts->row(rows.first()));
    // A font whose size was set in pixels reports a point size of -1, which the field shows as 8.
    seSize->setValue(font.pointSize());
    sbBold->setChecked(font.bold());
    sbItalic->setChecked(font.italic());
    sbUnderLine->setChecked(font.underline());
    sbStrikeOut->setChecked(font.strikeOut());
    pnlColor->SetColor(fontSpec.Color);
    SetSampleColor(fontSpec.Color);
}

TFontSpec TfrmSelectFont::SelectedFont() const
{
    return {stABC->font(), stABC->palette().color(QPalette::WindowText)};
}

void TfrmSelectFont::SetSampleFont(const QFont& font)
{
    stABC->setFont(font);
}

void TfrmSelectFont::SetSampleColor(const QColor& color)
{
    // Changing a copy of the palette leaves the label's other colours alone.
    QPalette palette = stABC->palette();
    palette.setColor(QPalette::WindowText, color);
    stABC->setPalette(palette);
}

void TfrmSelectFont::lbFontsClick()
{
    // There is no current item when the list has no current row.
    if (QListWidgetItem* item = lbFonts->currentItem()) {
        QFont font = stABC->font();
        font.setFamily(item->text());
        SetSampleFont(font);
    }
}

void TfrmSelectFont::seSizeChange(int size)
{
    QFont font = stABC->font();
    font.setPointSize(size);
    SetSampleFont(font);
}

void TfrmSelectFont::pnlColorClick()
{
    // The dialog is a child of this one, so without the unique_ptr each closed colour dialog would
    // stay in memory until this window goes.
    auto dialog = std::make_unique<TfrmSelectColor>(FServices, this);
    dialog->pnlNewColor->SetColor(pnlColor->Color());
    dialog->pnlOldColor->SetColor(pnlColor->Color());
    // Cancel leaves pnlColor as it was, so the line below then sets the sample to the unchanged
    // colour.
    if (dialog->exec() == QDialog::Accepted)
        pnlColor->SetColor(dialog->pnlNewColor->Color());
    SetSampleColor(pnlColor->Color());
}
