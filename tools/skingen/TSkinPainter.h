#pragma once

#include "TLook.h"
#include "TMainRegion.h"
#include "TSkinIni.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

// Paints every picture a skin.ini names, in one look, so the package is drawn from editable text.
class TSkinPainter
{
public:
    using TEntries = QList<QPair<QString, QByteArray>>;

    TSkinPainter(const TLook& look, const QByteArray& skinIni);

    // skin.ini and every picture and cursor it names; small.bmp is added by the caller.
    TEntries Entries();
    static QByteArray Bmp(const QImage& image);
    static QImage Preview(const QImage& window, const QColor& background);

private:
    QSize ButtonSize(const QString& name) const;
    QImage MainPicture() const;
    void DrawBorder(QImage& image) const;
    QImage ButtonStrip(const QString& name, QPoint place) const;
    QImage ButtonFace(const QString& name, QSize size, int frame) const;
    QImage Wall() const;
    QImage Splitter() const;
    QImage Arrow() const;
    QImage Hand() const;
    QList<QImage> BusyFrames() const;

    TLook FLook;
    QByteArray FIniBytes;
    TSkinIni FIni;
    TMainRegion FOutline;
    QSize FForm;
    QRect FChat;
    QRect FMessage;
    int FSplitterWidth = 8;
    QImage FMain;
};
