#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>
#include <thread>

struct hid_device_;

// The one thread that uses an opened hidapi device. hidapi is not safe to use from two threads
// on one handle, so once the handle is given here nothing else touches it: this thread reads
// input reports in a loop with a short timeout, writes the output reports that write() queues
// between two reads, and closes the handle when it ends.
//
// Each input report and a read failure is handed to the receiver's thread, and the I/O thread
// waits until the handler has returned; while it waits it still serves writes, so a handler and a
// blocking write on the receiver's thread can never wait for each other.
class HidApiDeviceIo {
public:
    // Short enough that a write queued during a read goes out soon.
    static constexpr int ReadTimeoutMs = 10;
    // After a report has been handed over the next request usually follows at once: wait this long
    // for it before reading again.
    static constexpr int NextWriteWaitMs = 20;

    struct Handlers {
        std::function<void(const QByteArray &report)> report; // report ID first
        std::function<void(int code)> readFailed;
    };

    // Takes over the opened handle and starts the thread. The handlers run on the receiver's
    // thread, and only until this object is stopped; the receiver must outlive it.
    HidApiDeviceIo(hid_device_ *handle, QObject *receiver, Handlers handlers);
    // Stops the thread and waits for it; the handle is closed on it.
    ~HidApiDeviceIo();
    HidApiDeviceIo(const HidApiDeviceIo &) = delete;
    HidApiDeviceIo &operator=(const HidApiDeviceIo &) = delete;

    // Queues one output report and waits until the I/O thread has written it. Answers the
    // driver's success; *written is the number of bytes it took. Fails at once once the device
    // has failed or the thread is stopping.
    bool write(const QByteArray &report, int *written);

private:
    struct Shared;

    void run(hid_device_ *handle);
    void serveWrites(hid_device_ *handle);
    void handOver(std::function<void()> call, hid_device_ *handle);

    std::shared_ptr<Shared> m_shared;
    QObject *m_receiver;
    Handlers m_handlers;
    std::thread m_thread;
};
