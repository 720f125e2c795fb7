#pragma once

#include <QString>

class TLanguage;

// The chat lines the main window builds from language texts; placeholders are filled through
// ReplaceAll, "%name" before "%message".
namespace ChatNotices {
QString Connecting(const TLanguage& language);
QString Connected(const TLanguage& language, const QString& address);
QString Disconnected(const TLanguage& language);
QString RequestFrom(const TLanguage& language, const QString& nick);
QString RequestTo(const TLanguage& language, const QString& nick);
QString PrivateFrom(const TLanguage& language, const QString& nick, const QString& message);
QString PrivateTo(const TLanguage& language, const QString& nick, const QString& message);
} // namespace ChatNotices
