#pragma once

class QAction;
class QPushButton;
class QWidget;

// A push button bound to an action: it shows the action's caption and hint, follows its enabled
// state and triggers it when clicked.
QPushButton *ActionButton(QAction *action, QWidget *parent);
