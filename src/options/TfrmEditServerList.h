#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class TWindowServices;

// A server-list editor window with its captions set; its list and editing buttons do nothing and it
// neither reads nor writes any setting.
class TfrmEditServerList : public QDialog
{
    Q_OBJECT

public:
    TfrmEditServerList(const TWindowServices& services, QWidget* owner);

    QListWidget* lbList;
    QPushButton* btnDelete;
    QPushButton* btnClear;
    QPushButton* btnUp;
    QPushButton* btnDown;
    QLineEdit* eAddress;
    QPushButton* btnAdd;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate(const TWindowServices& services);
};
