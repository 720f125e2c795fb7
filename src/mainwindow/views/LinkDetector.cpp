#include "LinkDetector.h"

#include <array>

namespace {

constexpr std::array<QLatin1StringView, 5> kPrefixes = {
    QLatin1StringView("http://"), QLatin1StringView("https://"), QLatin1StringView("ftp://"),
    QLatin1StringView("mailto:"), QLatin1StringView("www."),
};

constexpr std::array<QLatin1StringView, 4> kSchemes = {
    QLatin1StringView("http"),
    QLatin1StringView("https"),
    QLatin1StringView("ftp"),
    QLatin1StringView("mailto"),
};

// A link starts a token: at the start, after a blank or an opening bracket or quote. So the
// "www." inside "file://www.x" or "javascript:http://x" is no link of its own.
bool StartsToken(QStringView text, qsizetype at)
{
    if (at == 0)
        return true;
    const QChar before = text[at - 1];
    return before.isSpace() || QStringView(u"([{<\"'«„").contains(before);
}

bool EndsLink(QChar c)
{
    return c.isSpace() || c.unicode() < 0x20 || QStringView(u"<>\"«»").contains(c);
}

qsizetype PrefixAt(QStringView text, qsizetype at)
{
    // Every prefix starts with one of these; most characters are turned away here cheaply.
    if (!QStringView(u"hfmwHFMW").contains(text[at]))
        return 0;
    for (const QLatin1StringView prefix : kPrefixes)
        if (text.mid(at).startsWith(prefix, Qt::CaseInsensitive))
            return prefix.size();
    return 0;
}

// Sentence punctuation after a link is not part of it; a closing bracket is when it has a mate.
qsizetype TrimTrailing(QStringView link)
{
    qsizetype length = link.size();
    while (length > 0) {
        const QChar last = link[length - 1];
        if (QStringView(u".,;:!?'").contains(last))
            --length;
        else if (last == u')' && link.first(length).count(u')') > link.first(length).count(u'('))
            --length;
        else
            break;
    }
    return length;
}

// The fields a mail program is only ever asked to fill in; the first of each is kept, still encoded.
QUrl MailUrl(const QUrl& url)
{
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(url.path(QUrl::FullyEncoded), QUrl::TolerantMode);
    QStringList kept;
    std::array<bool, 2> seen{};
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QStringView field : QStringView(query).split(u'&')) {
        const QString name = QUrl::fromPercentEncoding(field.left(field.indexOf(u'=')).toUtf8()).toLower();
        const qsizetype which = name == u"subject" ? 0 : name == u"body" ? 1 : -1;
        if (which >= 0 && !seen[which]) {
            seen[which] = true;
            kept.append(field.toString());
        }
    }
    if (!kept.isEmpty())
        mail.setQuery(kept.join(u'&'), QUrl::TolerantMode);
    return mail;
}

} // namespace

QList<TLink> FindLinks(QStringView text, bool textGoesOn)
{
    QList<TLink> links;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype prefix = PrefixAt(text, at);
        if (prefix == 0 || !StartsToken(text, at)) {
            ++at;
            continue;
        }
        qsizetype end = at + prefix;
        while (end < text.size() && !EndsLink(text[end]))
            ++end;
        const qsizetype length = TrimTrailing(text.sliced(at, end - at));
        if (end == text.size() && textGoesOn)
            break;
        if (length > prefix && LinkUrl(text.sliced(at, length).toString()).isValid())
            links.append({at, length});
        at = end;
    }
    return links;
}

QUrl LinkUrl(const QString& linkText)
{
    const bool bareWww = linkText.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
    const QUrl url(bareWww ? QStringLiteral("http://") + linkText : linkText, QUrl::TolerantMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    if (std::find(kSchemes.begin(), kSchemes.end(), scheme) == kSchemes.end())
        return {};
    if (scheme == QLatin1String("mailto"))
        return url.path().isEmpty() ? QUrl() : MailUrl(url);
    if (url.host().isEmpty())
        return {};
    return url;
}
