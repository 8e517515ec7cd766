#pragma once

class QWidget;

// F1 in a window opens its own help topic. Each window, dialog or not, gets a shortcut of its own:
// a modal dialog blocks the shortcuts of the windows behind it.
//
// helpContext: the window's topic number (see HelpViewer::topicFor), kept as its "helpContext"
// property. The topic is shown in the help viewer of the main window the window belongs to.
void InstallContextHelp(QWidget *window, int helpContext);

// Shows the help topic of a window, as F1 in it does.
void ShowContextHelp(QWidget *window);
