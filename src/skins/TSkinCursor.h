#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>

#include <optional>

// A cursor read from a Windows ".cur" or animated ".ani" file: one or more frames with their hotspot.
struct TSkinCursor
{
    struct TFrame
    {
        QImage Image;
        QPoint HotSpot;
        int DelayMs = 0;
    };
    QList<TFrame> Frames;

    // A file that does not hold a usable cursor gives nothing.
    static std::optional<TSkinCursor> FromCur(const QByteArray& bytes);
    static std::optional<TSkinCursor> FromAni(const QByteArray& bytes);
    // Chooses the reader by the file name's extension (".cur" or ".ani"), then by content.
    static std::optional<TSkinCursor> FromFile(const QString& name, const QByteArray& bytes);
};
