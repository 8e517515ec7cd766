#pragma once

#include "CommandFrame.h"
#include "HidBackend.h"
#include "Orvex2HidDevice.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>

class Session;

// The 64 data bytes of the last input report, without the report ID. Bytes beyond the length of
// that report keep what earlier reports left there.
using ReceiveBufferBytes = std::array<quint8, 64>;

// The vendor, product and strings by which the controller is told from other HID devices.
inline constexpr quint16 Orvex2VendorId = 0x0483;
inline constexpr quint16 Orvex2ProductId = 0x5750;
inline constexpr char16_t Orvex2Manufacturer[] = u"Brenn.Kelmar.Norland";
inline constexpr char16_t Orvex2ProductPrefix[] = u"ORVEX2-";
bool HasOrvex2Strings(const QString &manufacturer, const QString &product);

// The HID side of the device link: finds and reserves the controller among the HID devices, writes
// command frames to it and takes its input reports in. Protocol work on the replies happens later,
// in the reply intake, which gets each report as a queued WM_HID_REPLY.
class THidDataModule1 : public QObject {
    Q_OBJECT
public:
    // Wait for a reply before the last command goes out again.
    static constexpr int ResendIntervalMs = 500;

    THidDataModule1(Session &session, HidBackend &backend, QObject *parent = nullptr);
    ~THidDataModule1() override;

    // Wires the backend's notifications to the handlers below and searches the devices once.
    void DataModuleCreate();

    TOrvex2HidDevice &Orvex2HidDevice() { return m_device; }
    const TOrvex2HidDevice &Orvex2HidDevice() const { return m_device; }
    HidBackend &backend() { return m_backend; }
    const LastCommandInfo &LastCommand() const { return m_lastCommand; }
    const ReceiveBufferBytes &ReceiveBuffer() const { return m_receiveBuffer; }
    QTimer &TimerResendIfNoAnswer() { return m_resendTimer; }

    // Builds the frame and writes it to the attached controller; true when it went out whole.
    // A complete write is remembered as LastCommand and starts TimerResendIfNoAnswer.
    bool RunCommand(quint8 command, quint16 reg, quint8 offset, const CommandData &data,
                    quint32 recordNumber);
    bool ResendLastCommand();
    // Whether LastCommand still waits for its reply: set by every complete write, cleared when
    // the reply intake has taken the reply or the operation has ended.
    bool RequestInFlight() const { return m_requestInFlight; }
    void requestAnswered() { m_requestInFlight = false; }

    // Visits every plugged-in device with HidCtlEnumerate. When that attaches nothing but a
    // controller was found that could not be opened, tells so with controllerOpenFailed.
    void Enumerate();
    // Gives the attached device back and forgets it.
    void ReleaseController();

    // Handlers of the backend's notifications.
    void HidCtlDeviceChange();
    bool HidCtlEnumerate(HidBackendDevice *device, int index);
    void HidCtlDeviceUnplug(HidBackendDevice *device);
    void HidCtlDeviceDataError(HidBackendDevice *device, int code);
    void HidCtlRemoval(HidBackendDevice *device);
    void HidCtlArrival(HidBackendDevice *device);
    void HidCtlDeviceData(HidBackendDevice *device, quint8 reportId, const QByteArray &data);
    void HidCtlOpenFailed(HidBackendDevice *device, const QString &path, const QString &reason);

signals:
    // Posted for every report taken in, carrying the receive buffer as it was then.
    void WM_HID_REPLY(const QByteArray &receiveBuffer);
    // Posted when an enumeration has attached a controller.
    void WM_HID_ATTACHED();
    // The attached controller has disappeared.
    void attachedControllerUnplugged();
    // A search found a controller but could not open it, so none is attached. again: this same
    // device was reported by the previous search already.
    void controllerOpenFailed(const QString &path, const QString &reason, bool again);

private:
    bool writeFrame(const CommandFrame &frame, int *toWrite, int *written);

    Session &m_session;
    HidBackend &m_backend;
    TOrvex2HidDevice m_device;
    LastCommandInfo m_lastCommand;
    bool m_requestInFlight = false;
    ReceiveBufferBytes m_receiveBuffer{};
    QTimer m_resendTimer;
    struct OpenFailure {
        QPointer<HidBackendDevice> device;
        QString path, reason;
    };
    QList<OpenFailure> m_openFailures; // of the search running
    QPointer<HidBackendDevice> m_lastOpenFailure;
};
