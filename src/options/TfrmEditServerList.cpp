/*
 * Builds a dialog with a list, a column of buttons, an address field and an OK and Cancel row. The
 * constructor lays out the controls, connects OK and Cancel to the dialog's result and has
 * FormCreate fetch the captions; showEvent centres the window.
 */
#include "TfrmEditServerList.h"

#include "DialogPlacement.h"
#include "TWindowServices.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmEditServerList::TfrmEditServerList(const TWindowServices& services, QWidget* owner)
    : QDialog(owner), lbList(new QListWidget(this)), btnDelete(new QPushButton(this)),
      btnClear(new QPushButton(this)), btnUp(new QPushButton(this)), btnDown(new QPushButton(this)),
      eAddress(new QLineEdit(this)), btnAdd(new QPushButton(this)), btnOK(new QPushButton(this)),
      btnCancel(new QPushButton(this))
{
    lbList->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* side = new QVBoxLayout;
    for (QPushButton* button : {btnDelete, btnClear, btnUp, btnDown})
        side->addWidget(button);
    // The stretch takes the spare height and so keeps the four buttons together at the top.
    side->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto* grid = new QGridLayout(this);
    grid->addWidget(lbList, 0, 0);
    grid->addLayout(side, 0, 1);
    grid->addWidget(eAddress, 1, 0);
    grid->addWidget(btnAdd, 1, 1);
    grid->addLayout(bottom, 2, 0, 1, 2);
    btnOK->setDefault(true);
    eAddress->setFocus();

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The captions change the buttons' size hints, so they are set before the dialog's size is
    // settled.
    FormCreate(services);
    MakeFixedDialog(this);
}

// The services are used during construction and no reference to them is kept.
void TfrmEditServerList::FormCreate(const TWindowServices& services)
{
    const std::pair<QPushButton*, const char*> captions[] = {
        {btnDelete, "sysbut_delete"}, {btnClear, "sysbut_clear"}, {btnUp, "sysbut_up"},
        {btnDown, "sysbut_down"},     {btnAdd, "sysbut_add"},     {btnOK, "sysbut_ok"},
        {btnCancel, "sysbut_cancel"}};
    for (const auto& [button, key] : captions)
        button->setText(services.GetText(QString::fromLatin1(key)));
    setWindowTitle(services.GetText(QStringLiteral("wndsl_caption")));
}

void TfrmEditServerList::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterOnScreen(this);
    // Repeated at each show, so a reopened dialog starts in the address field and not on the
    // control used last.
    eAddress->setFocus();
}
