/*
 * Builds the lines the chat view shows for connection changes, requests and private messages. Each
 * function fetches a text from the language by key and fills its placeholders, if it has any,
 * through Fill. Nothing is kept between calls, so a language loaded later applies from the next
 * notice on.
 */
#include "ChatNotices.h"

#include "Codec.h"
#include "Cp1251Text.h"
#include "TLanguage.h"

namespace {

// Language texts, nicks and what goes out on the wire all live in cp1251, so the placeholders
// are filled there, by the one ReplaceAll the wire codec has.
QString Fill(const QString& text, const QString& pattern, const QString& replacement)
{
    // All three strings are converted so that the replacing runs on cp1251 bytes, and the result
    // is turned back for the view.
    return FromCp1251(ReplaceAll(ToCp1251(text), ToCp1251(pattern), ToCp1251(replacement)));
}

QString Text(const TLanguage& language, const char* key)
{
    return language.GetText(QString::fromLatin1(key));
}

} // namespace

namespace ChatNotices {

QString Connecting(const TLanguage& language)
{
    return Text(language, "msg_connecting");
}

QString Connected(const TLanguage& language, const QString& address)
{
    return Fill(Text(language, "msg_connected"), QStringLiteral("%address"), address);
}

QString Disconnected(const TLanguage& language)
{
    return Text(language, "msg_disconnect");
}

QString RequestFrom(const TLanguage& language, const QString& nick)
{
    return Fill(Text(language, "msg_requestfrom"), QStringLiteral("%name"), nick);
}

QString RequestTo(const TLanguage& language, const QString& nick)
{
    return Fill(Text(language, "msg_requestto"), QStringLiteral("%name"), nick);
}

QString PrivateFrom(const TLanguage& language, const QString& nick, const QString& message)
{
    // The name goes in before the message, so a "%name" typed by the sender stays as written:
    // "%name: %message" with nick Bob and message "hi %name" gives "Bob: hi %name".
    const QString named = Fill(Text(language, "msg_privatefrom"), QStringLiteral("%name"), nick);
    return Fill(named, QStringLiteral("%message"), message);
}

QString PrivateTo(const TLanguage& language, const QString& nick, const QString& message)
{
    const QString named = Fill(Text(language, "msg_privateto"), QStringLiteral("%name"), nick);
    return Fill(named, QStringLiteral("%message"), message);
}

} // namespace ChatNotices
