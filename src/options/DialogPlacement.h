#pragma once

class QWidget;

// Fixed-size window with a title and no title-bar buttons.
void MakeFixedDialog(QWidget* dialog);
// Places a window at the centre of the screen it is on.
void CenterOnScreen(QWidget* window);
