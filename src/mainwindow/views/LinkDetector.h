#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

struct TLink
{
    qsizetype Start;
    qsizetype Length;
};

// Links in text from other users: http://, https://, ftp://, mailto: and www. addresses only.
// Every other scheme stays plain text. When `textGoesOn` the text was cut, and a link that runs into
// the cut is no link: it would open some other address.
QList<TLink> FindLinks(QStringView text, bool textGoesOn = false);

// The address a detected link opens ("www." gains "http://"); invalid for anything we would not
// open, so a link that did not come from FindLinks is refused again here. A mailto: keeps only its
// address, subject and body: other fields (attach=, cc=) are instructions to the mail program.
QUrl LinkUrl(const QString& linkText);
