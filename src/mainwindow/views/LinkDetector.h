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
// Every other scheme stays plain text.
QList<TLink> FindLinks(QStringView text);

// The address a detected link opens ("www." gains "http://"); invalid for anything we would not
// open, so a link that did not come from FindLinks is refused again here.
QUrl LinkUrl(const QString& linkText);
