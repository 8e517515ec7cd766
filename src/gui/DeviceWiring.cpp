/*
 * Connects the main window to the device link once, at construction. The connect and disconnect
 * actions go straight to the link's connection. Each change of the identity panel copies all of
 * its texts into the window's labels. The readout's record-count signal resets the execution
 * progress display. References to both window and link are kept, so both must outlive this object.
 */
#include "DeviceWiring.h"

#include "FormMain.h"
#include "operations/DeviceLink.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>

DeviceWiring::DeviceWiring(TFormMain &window, DeviceLink &link) : m_window(window), m_link(link) {
    DeviceConnection *connection = &link.connection();
    connect(window.ActionConnect, &QAction::triggered, connection, &DeviceConnection::ActionConnectExecute);
    connect(window.ActionDisconnect, &QAction::triggered, connection,
            &DeviceConnection::ActionDisconnectExecute);
    connect(&link.identity(), &IdentityPanel::changed, this, &DeviceWiring::showIdentity);
    // The window is captured by reference. The bar is set back to zero as well as hidden, and the
    // execution label is emptied.
    connect(&link.readout(), &ConnectionReadout::recordCountRead, this, [&window] {
        window.ProgressBarExec->setValue(0);
        window.ProgressBarExec->hide();
        window.LabelExecution->clear();
    });
}

// All labels are rewritten on each change, because the changed signal does not say which text
// changed.
void DeviceWiring::showIdentity() {
    const IdentityPanel::Texts &t = m_link.identity().texts();
    m_window.LabelDevType->setText(t.LabelDevType);
    m_window.LabelDevSerialNum->setText(t.LabelDevSerialNum);
    m_window.LabelDevHwVersion->setText(t.LabelDevHwVersion);
    m_window.LabelDevSwVersion->setText(t.LabelDevSwVersion);
    m_window.LabelDevMeasCount->setText(t.LabelDevMeasCount);
    m_window.LabelDevDateTime->setText(t.LabelDevDateTime);
    m_window.LabelDevStatus->setText(t.LabelDevStatus);
    m_window.LabelDevErrors->setText(t.LabelDevErrors);
    m_window.LabelDevCharge->setText(t.LabelDevCharge);
    // Red when the controller's clock is off, else the window-text colour of the style.
    m_window.LabelDevDateTime->setStyleSheet(t.dateTimeRed ? QStringLiteral("color: red;") : QString());
}
