/*
 * Hands the owner to the base class, which does the rest.
 */
#include "TImgButton.h"

TImgButton::TImgButton(QWidget* owner) : TCustomImgButton(owner) {}
