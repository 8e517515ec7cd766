#pragma once

#include <QObject>

class QMenu;
class QTableView;
class QCheckBox;

// What the data grids do for the operator beyond showing cells: the shared pop-up menu with
// "Копировать", which copies the selected rectangle of the grid last right-clicked, and the
// automatic scrolling that keeps the newest record in view.
class GridInteraction : public QObject {
    Q_OBJECT
public:
    GridInteraction(QObject *parent, QCheckBox *autoscroll);

    // The grid offers the pop-up menu; a right click makes it the copy target.
    void addCopyGrid(QTableView *grid);
    QTableView *CopyTarget() const { return m_copyTarget; }
    void setCopyTarget(QTableView *grid) { m_copyTarget = grid; }
    QMenu *PopupMenu() const { return m_menu; }

    void PopupMenuItemCopyToClipboardClick();
    // Keeps the last of rowCount rows in view while "Автопрокрутка" is checked.
    void HandleAutoscroll(QTableView *grid, int rowCount);

private:
    QCheckBox *m_autoscroll;
    QMenu *m_menu;
    QTableView *m_copyTarget = nullptr;
};
