#pragma once

#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;
class TGalleryHost;
class TWindowServices;

// Shows every avatar of the gallery with its name; the caller reads SelectedAvatar after OK.
class TfrmSelectAvatar : public QDialog
{
    Q_OBJECT

public:
    TfrmSelectAvatar(const TWindowServices& services, const TGalleryHost& gallery, QWidget* owner);

    // The avatar in use, preselected when the dialog is first shown.
    QString CurrentAvatar;

    // The selected row's caption; null when no row is selected.
    QString SelectedAvatar() const;

    QListWidget* lvAvatars;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormActivate();
    void lvAvatarsDblClick();

    const TWindowServices& FServices;
    const TGalleryHost& FGallery;
    bool FActivated = false;
};
