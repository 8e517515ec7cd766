#include "HidApiDeviceIo.h"

#include <QMetaObject>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <hidapi/hidapi.h>
#include <mutex>

// What the I/O thread and its users share. Lambdas queued to the receiver hold it too, so it
// outlives a stopped I/O object whose hand-over is still in the receiver's event queue.
struct HidApiDeviceIo::Shared {
    struct Write {
        QByteArray report;
        int result = -1;
        bool done = false;
    };

    std::mutex mutex;
    std::condition_variable wake; // any change below
    std::deque<Write *> writes;
    bool stop = false;  // the owner is stopping the thread
    bool ended = false; // the thread has ended (stopped, or a read failed): nothing more is written
    quint64 handedOver = 0, handled = 0;
};

HidApiDeviceIo::HidApiDeviceIo(hid_device_ *handle, QObject *receiver, Handlers handlers)
    : m_shared(std::make_shared<Shared>()), m_receiver(receiver), m_handlers(std::move(handlers)) {
    m_thread = std::thread([this, handle] { run(handle); });
}

HidApiDeviceIo::~HidApiDeviceIo() {
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
    }
    m_shared->wake.notify_all();
    m_thread.join();
}

bool HidApiDeviceIo::write(const QByteArray &report, int *written) {
    *written = 0;
    Shared &s = *m_shared;
    std::unique_lock lock(s.mutex);
    if (s.stop || s.ended)
        return false;
    Shared::Write w{report};
    s.writes.push_back(&w);
    s.wake.notify_all();
    s.wake.wait(lock, [&] { return w.done; });
    if (w.result < 0)
        return false;
    *written = w.result;
    return true;
}

void HidApiDeviceIo::run(hid_device_ *handle) {
    Shared &s = *m_shared;
    unsigned char buffer[65];
    for (;;) {
        serveWrites(handle);
        if (std::lock_guard lock(s.mutex); s.stop)
            break;
        const int n = hid_read_timeout(handle, buffer, sizeof buffer, ReadTimeoutMs);
        if (n < 0) {
            handOver([failed = m_handlers.readFailed, n] { failed(n); }, handle);
            break;
        }
        if (n == 0)
            continue;
        const QByteArray report(reinterpret_cast<const char *>(buffer), n);
        handOver([deliver = m_handlers.report, report] { deliver(report); }, handle);
        std::unique_lock lock(s.mutex);
        s.wake.wait_for(lock, std::chrono::milliseconds(NextWriteWaitMs),
                        [&] { return s.stop || !s.writes.empty(); });
    }
    // No write goes out any more; those waiting learn that theirs failed.
    {
        std::lock_guard lock(s.mutex);
        s.ended = true;
        for (Shared::Write *w : s.writes)
            w->done = true;
        s.writes.clear();
    }
    s.wake.notify_all();
    hid_close(handle);
}

void HidApiDeviceIo::serveWrites(hid_device_ *handle) {
    Shared &s = *m_shared;
    std::unique_lock lock(s.mutex);
    while (!s.writes.empty()) {
        Shared::Write *w = s.writes.front();
        s.writes.pop_front();
        lock.unlock();
        const int n = hid_write(handle, reinterpret_cast<const unsigned char *>(w->report.constData()),
                                size_t(w->report.size()));
        lock.lock();
        w->result = n;
        w->done = true;
        s.wake.notify_all();
    }
}

// Runs the call on the receiver's thread and waits until it has returned, serving writes
// meanwhile. A stop ends the wait; the call is then dropped if it has not run yet.
void HidApiDeviceIo::handOver(std::function<void()> call, hid_device_ *handle) {
    std::shared_ptr<Shared> shared = m_shared;
    quint64 ticket;
    {
        std::lock_guard lock(shared->mutex);
        ticket = ++shared->handedOver;
    }
    const bool queued = QMetaObject::invokeMethod(
        m_receiver,
        [shared, ticket, call] {
            bool stopped;
            {
                std::lock_guard lock(shared->mutex);
                stopped = shared->stop;
            }
            if (!stopped)
                call();
            std::lock_guard lock(shared->mutex);
            shared->handled = ticket;
            shared->wake.notify_all();
        },
        Qt::QueuedConnection);
    if (!queued)
        return;
    std::unique_lock lock(shared->mutex);
    while (shared->handled < ticket && !shared->stop) {
        if (!shared->writes.empty()) {
            lock.unlock();
            serveWrites(handle);
            lock.lock();
            continue;
        }
        shared->wake.wait(lock);
    }
}
