#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Writes a ZIP archive of the named entries (deflated, UTF-8 names, a fixed time so builds repeat).
bool WriteZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries, QString* error);
