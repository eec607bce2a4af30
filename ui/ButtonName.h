#pragma once
// An image button's name: its tooltip, and the accessible name a screen
// reader speaks, in the current language.

#include <QAbstractButton>
#include <QString>

inline void NameButton(QAbstractButton* button, const QString& name) {
    button->setToolTip(name);
    button->setAccessibleName(name);
}
