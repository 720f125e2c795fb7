#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// Small skin packages for tests: every required key, pictures of distinct colours. Keys can be
// replaced (or removed with an empty value) as "section|key" and files added or dropped.
struct TTestPackage
{
    QMap<QString, QString> Ini;
    QMap<QString, QByteArray> Files;

    TTestPackage();
    void Set(const QString& sectionKey, const QString& value) { Ini[sectionKey] = value; }
    void Remove(const QString& sectionKey) { Ini.remove(sectionKey); }
    QByteArray IniText() const;
    // Writes the package into folder under name; returns its path.
    QString Write(const QString& folder, const QString& name) const;

    static QByteArray Bmp(const QImage& image);
    static QImage Strip(QRgb colour, int width = 10, int frameHeight = 8);
};
