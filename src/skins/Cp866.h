#pragma once

#include <QByteArray>
#include <QString>

// The DOS Cyrillic code page that Windows archivers write entry names in when they do not flag UTF-8.
QString FromCp866(const QByteArray& bytes);
