#pragma once

#include <QFlags>

// Which data panels hold records that exist nowhere but there: records received from the
// controller that are not yet in a finished data file, kept automatically or saved by the operator.
// Records read from a data file are in that file.
class UnsavedRecords {
public:
    enum Panel { MemoryPanel = 0x1, CurrentPanel = 0x2 };
    Q_DECLARE_FLAGS(Panels, Panel)
    static constexpr Panels AllPanels{MemoryPanel | CurrentPanel};

    // A record of the panel came from the controller.
    void received(Panel panel) { m_unsaved |= panel; }
    // Every record of the panel is now in a finished data file.
    void saved(Panel panel) { m_unsaved &= ~Panels(panel); }
    // The panels were emptied.
    void cleared(Panels panels) { m_unsaved &= ~panels; }

    bool any(Panels panels = AllPanels) const { return bool(m_unsaved & panels); }

private:
    Panels m_unsaved;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(UnsavedRecords::Panels)
