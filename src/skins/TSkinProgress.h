#pragma once

#include <QObject>

// The unpacker's total progress. A QObject of its own, since the window deriving from TSkinTarget is one.
class TSkinProgress : public QObject
{
    Q_OBJECT

signals:
    // 0 to 100, while a package unpacks.
    void SkinTotalPercentDone(int percent);
};
