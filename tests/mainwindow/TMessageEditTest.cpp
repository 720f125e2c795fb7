/*
 * Feeds the edit key events directly and watches its text and signals, so no focus or shown window
 * is involved. Enter is reported at the press, with or without Shift, while the Shift chords are
 * reported at the release. Shift and Enter together therefore concern two signals, tested apart by
 * sending only one half of the stroke.
 */
#include "TMessageEdit.h"

#include <QKeyEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
void Press(QWidget& widget, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(&widget, &press);
}

void Release(QWidget& widget, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(&widget, &release);
}
} // namespace

TEST(TMessageEdit, RefusesThe256thCharacter)
{
    TMessageEdit edit;
    edit.setEnabled(true);
    edit.setText(QString(255, QChar(u'ж')));
    // A letter other than the filler, so its absence shows that it did not push out an old one.
    Press(edit, Qt::Key_A, Qt::NoModifier, QStringLiteral("ы"));
    EXPECT_EQ(edit.text().size(), 255);
    EXPECT_FALSE(edit.text().contains(QChar(u'ы')));
}

TEST(TMessageEdit, EnterSendsWithOrWithoutShiftAndIsSwallowed)
{
    TMessageEdit edit;
    edit.setEnabled(true);
    edit.setText(QStringLiteral("hi"));
    QSignalSpy enter(&edit, &TMessageEdit::EnterPressed);
    Press(edit, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    Press(edit, Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
    Press(edit, Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"));
    EXPECT_EQ(enter.count(), 3);
    // The presses carry a carriage return as text, which would show up here if the edit took it in
    // as a character.
    EXPECT_EQ(edit.text(), QStringLiteral("hi"));
}

TEST(TMessageEdit, ShiftChordsOnReleaseOnlyWithShiftAlone)
{
    struct Case
    {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        int Enter, Up, Down;
    };
    // The Control and Alt rows hold Shift too, so a check of the Shift bit alone would count them;
    // the modifiers must equal Shift.
    const Case cases[] = {
        {Qt::Key_Return, Qt::ShiftModifier, 1, 0, 0},
        {Qt::Key_Up, Qt::ShiftModifier, 0, 1, 0},
        {Qt::Key_Down, Qt::ShiftModifier, 0, 0, 1},
        {Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier, 0, 0, 0},
        {Qt::Key_Up, Qt::NoModifier, 0, 0, 0},
        {Qt::Key_Return, Qt::ShiftModifier | Qt::AltModifier, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        TMessageEdit edit;
        edit.setEnabled(true);
        QSignalSpy enter(&edit, &TMessageEdit::ShiftEnterReleased);
        QSignalSpy up(&edit, &TMessageEdit::ShiftUpReleased);
        QSignalSpy down(&edit, &TMessageEdit::ShiftDownReleased);
        Release(edit, c.Key, c.Modifiers);
        EXPECT_EQ(enter.count(), c.Enter);
        EXPECT_EQ(up.count(), c.Up);
        EXPECT_EQ(down.count(), c.Down);
    }
}
