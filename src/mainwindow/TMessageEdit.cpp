/*
 * A line edit that starts disabled, draws white on black and turns Enter and some Shift chords
 * into signals. A press of Enter ends here, while every release still goes on to QLineEdit.
 */
#include "TMessageEdit.h"

#include <QKeyEvent>

namespace {
// Qt tells the main Enter key (Key_Return) from the one on the keypad (Key_Enter).
bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

TMessageEdit::TMessageEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(kMaxLength);
    setFrame(false);
    setCursor(Qt::IBeamCursor);
    setEnabled(false);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(21);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Text, Qt::white);
    // Without this the disabled line, its state at the start, could take another background from
    // the style.
    colours.setColor(QPalette::Disabled, QPalette::Base, Qt::black);
    // The selection stays visible while the line has no focus.
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
}

void TMessageEdit::keyPressEvent(QKeyEvent* event)
{
    if (IsEnter(event->key())) {
        event->accept();
        emit EnterPressed();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TMessageEdit::keyReleaseEvent(QKeyEvent* event)
{
    // Shift must be the only modifier, so Ctrl+Shift+Up reports nothing; the releases that
    // auto-repeat produces are skipped.
    if (event->modifiers() == Qt::ShiftModifier && !event->isAutoRepeat()) {
        if (IsEnter(event->key()))
            emit ShiftEnterReleased();
        else if (event->key() == Qt::Key_Up)
            emit ShiftUpReleased();
        else if (event->key() == Qt::Key_Down)
            emit ShiftDownReleased();
    }
    QLineEdit::keyReleaseEvent(event);
}
