#pragma once

#include <QObject>

class TFormMain;
class DeviceLink;

// Binds the main window to the device link: "Подключить" and the disconnect command go to the
// connection, the identity panel shows the readout's texts, and the progress display is cleared
// when the record count has been read.
class DeviceWiring : public QObject {
    Q_OBJECT
public:
    DeviceWiring(TFormMain &window, DeviceLink &link);

private:
    void showIdentity();

    TFormMain &m_window;
    DeviceLink &m_link;
};
