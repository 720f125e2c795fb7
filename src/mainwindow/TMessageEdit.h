#pragma once

#include <QLineEdit>

// The input line: one line of at most 255 characters. Enter sends, with or without Shift; the
// Shift chords are reported on key release, after the press has already sent the line.
class TMessageEdit : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int kMaxLength = 255;

    explicit TMessageEdit(QWidget* parent = nullptr);

signals:
    void EnterPressed();
    void ShiftEnterReleased();
    void ShiftUpReleased();
    void ShiftDownReleased();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
