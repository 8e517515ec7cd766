/*
 * Implements the hidapi C functions over an in-memory table of simulated devices, so code linked
 * against hidapi talks to test responders instead of hardware. Tests plug and unplug devices and
 * set faults through the HidApiDouble namespace; hid_enumerate lists the plugged ones,
 * hid_open_path hands out handles, hid_write passes each report to the device's responder and
 * queues any reply, and hid_read_timeout delivers queued replies once their delay has passed. All
 * shared state is guarded by g_mutex, with g_wake waking blocked readers whenever something
 * changes. HandleCall counts overlapping calls on one handle and calls on a closed handle, which
 * tests read back through overlappingCalls and callsAfterClose.
 */
#include "HidApiDouble.h"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <memory>
#include <mutex>

using Clock = std::chrono::steady_clock;

namespace {

// Put in front of every reply report.
constexpr std::uint8_t ReportId = 1;
// Replies are padded with zeros or cut to this many data bytes.
constexpr size_t ReportDataSize = 64;

// A queued reply is not readable before due.
struct PendingReport {
    Clock::time_point due;
    HidApiDouble::Bytes bytes; // report ID first
};

// Held by shared_ptr, so an open handle keeps its device after unplug; plugged false then makes
// every read and write on it fail. A non-empty openError makes opening fail, and writesTaken
// counts only writes the responder accepted.
struct DeviceState {
    HidApiDouble::Device info;
    bool plugged = true;
    std::wstring openError;
    bool writesFail = false;
    // Replies become readable this many milliseconds after the write that produced them.
    int replyDelayMs = 1;
    int writesTaken = 0;
    std::deque<PendingReport> input;
};

// Everything below is guarded by g_mutex; g_wake tells waiting readers that something changed.
std::mutex g_mutex;
std::condition_variable g_wake;
// Paths are unique here, since plug unplugs any earlier device at the same path.
std::vector<std::shared_ptr<DeviceState>> g_devices; // plugged in, in list order
// Every device plugged since the last reset, in plug order, so counters stay readable after
// unplug.
std::vector<std::shared_ptr<DeviceState>> g_everPlugged;
// How many of the next hid_enumerate calls fail.
int g_failEnumerations = 0;
int g_enumerations = 0;
int g_openHandles = 0;
std::wstring g_globalError;

// Atomic, so HandleCall counts without g_mutex, which the calls take only after it.
std::atomic<int> g_overlappingCalls{0};
std::atomic<int> g_callsAfterClose{0};

std::shared_ptr<DeviceState> findPlugged(const std::string &path) {
    for (const auto &d : g_devices)
        if (d->info.path == path)
            return d;
    return nullptr;
}

// Newest first, so after a replug the latest state for a path is found.
std::shared_ptr<DeviceState> findAny(const std::string &path) {
    for (auto it = g_everPlugged.rbegin(); it != g_everPlugged.rend(); ++it)
        if ((*it)->info.path == path)
            return *it;
    return nullptr;
}

// Caller holds g_mutex. Waking readers lets a blocked hid_read_timeout on the unplugged device
// return -1 at once.
void unplugLocked(const std::string &path) {
    const auto d = findPlugged(path);
    if (!d)
        return;
    d->plugged = false;
    g_devices.erase(std::find(g_devices.begin(), g_devices.end(), d));
    g_wake.notify_all();
}

wchar_t *copyWide(const std::wstring &text) {
    // calloc zero-fills, which supplies the terminator; hid_free_enumeration releases the copy
    // with free.
    auto *copy = static_cast<wchar_t *>(std::calloc(text.size() + 1, sizeof(wchar_t)));
    std::wmemcpy(copy, text.c_str(), text.size());
    return copy;
}

} // namespace

// One open handle. Handles are never freed before the process ends, so that a call on a closed
// handle is counted instead of touching freed memory.
struct hid_device_ {
    std::shared_ptr<DeviceState> device;
    std::atomic<int> inCall{0};
    std::atomic<bool> closed{false};
    std::wstring error = L"Success";
};

namespace {

// Every handle opened in the process stays here; reset does not clear it.
std::vector<std::unique_ptr<hid_device_>> g_handles;

// Marks a call on a handle for its whole duration and counts any overlap with another one.
class HandleCall {
public:
    explicit HandleCall(hid_device_ *handle) : m_handle(handle) {
        // fetch_add returns the count before this call, so nonzero means another call is still
        // running on the handle. Overlaps are only counted, never blocked.
        if (m_handle->inCall.fetch_add(1) != 0)
            ++g_overlappingCalls;
        if (m_handle->closed.load())
            ++g_callsAfterClose;
    }
    ~HandleCall() { m_handle->inCall.fetch_sub(1); }
    HandleCall(const HandleCall &) = delete;
    HandleCall &operator=(const HandleCall &) = delete;

private:
    hid_device_ *m_handle;
};

} // namespace

namespace HidApiDouble {

void reset() {
    std::lock_guard lock(g_mutex);
    // Handles left open keep their device, unplugged and with nobody behind it any more.
    for (const auto &d : g_everPlugged) {
        d->plugged = false;
        // The responder is released as well, so nothing of an earlier test's controller is kept.
        d->info.responder = nullptr;
    }
    g_devices.clear();
    g_everPlugged.clear();
    g_failEnumerations = 0;
    g_enumerations = 0;
    g_openHandles = 0;
    g_globalError.clear();
    g_overlappingCalls = 0;
    g_callsAfterClose = 0;
    g_wake.notify_all();
}

void plug(const Device &device) {
    std::lock_guard lock(g_mutex);
    // A device already at this path is unplugged first, so the new state starts with no faults
    // set.
    unplugLocked(device.path);
    auto state = std::make_shared<DeviceState>();
    state->info = device;
    g_devices.push_back(state);
    g_everPlugged.push_back(state);
}

void unplug(const std::string &path) {
    std::lock_guard lock(g_mutex);
    unplugLocked(path);
}

void failEnumerations(int count) {
    std::lock_guard lock(g_mutex);
    // Sets rather than adds: the next count enumerations fail.
    g_failEnumerations = count;
}

void setOpenError(const std::string &path, const std::wstring &reason) {
    std::lock_guard lock(g_mutex);
    // Only a plugged device is changed, and a later plug at the same path starts without the
    // setting.
    if (const auto d = findPlugged(path))
        d->openError = reason;
}

void setWritesFail(const std::string &path, bool fail) {
    std::lock_guard lock(g_mutex);
    if (const auto d = findPlugged(path))
        d->writesFail = fail;
}

void setReplyDelayMs(const std::string &path, int delayMs) {
    std::lock_guard lock(g_mutex);
    if (const auto d = findPlugged(path))
        d->replyDelayMs = delayMs;
}

int overlappingCalls() {
    return g_overlappingCalls.load();
}

int callsAfterClose() {
    return g_callsAfterClose.load();
}

int openHandles() {
    std::lock_guard lock(g_mutex);
    return g_openHandles;
}

int writesTaken(const std::string &path) {
    std::lock_guard lock(g_mutex);
    const auto d = findAny(path);
    // Found among unplugged devices too, so a test can count writes after pulling the device.
    return d ? d->writesTaken : 0;
}

int enumerations() {
    std::lock_guard lock(g_mutex);
    return g_enumerations;
}

} // namespace HidApiDouble

// The hidapi functions, exactly as <hidapi/hidapi.h> declares them.
extern "C" {

int HID_API_EXPORT HID_API_CALL hid_init(void) {
    return 0;
}

int HID_API_EXPORT HID_API_CALL hid_exit(void) {
    return 0;
}

struct hid_device_info HID_API_EXPORT *HID_API_CALL hid_enumerate(unsigned short vendor_id,
                                                                  unsigned short product_id) {
    std::lock_guard lock(g_mutex);
    // Counts every call, failing ones included.
    ++g_enumerations;
    if (g_failEnumerations > 0) {
        --g_failEnumerations;
        g_globalError = L"Couldn't enumerate the HID devices";
        return nullptr;
    }
    // next always points at the link to fill, so the list keeps g_devices order.
    hid_device_info *first = nullptr, **next = &first;
    for (const auto &d : g_devices) {
        const HidApiDouble::Device &i = d->info;
        // A zero vendor or product ID matches any device.
        if ((vendor_id && vendor_id != i.vendorId) || (product_id && product_id != i.productId))
            continue;
        auto *info = static_cast<hid_device_info *>(std::calloc(1, sizeof(hid_device_info)));
        info->path = strdup(i.path.c_str());
        info->vendor_id = i.vendorId;
        info->product_id = i.productId;
        info->release_number = i.releaseNumber;
        info->serial_number = copyWide(i.serialNumber);
        info->manufacturer_string = copyWide(i.manufacturer);
        info->product_string = copyWide(i.product);
        info->bus_type = HID_API_BUS_USB;
        *next = info;
        next = &info->next;
    }
    // An empty result is not a failure but leaves a message for hid_error(NULL).
    g_globalError = first ? L"Success" : L"No HID devices found in the system.";
    return first;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info *devs) {
    while (devs) {
        hid_device_info *next = devs->next;
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

HID_API_EXPORT hid_device *HID_API_CALL hid_open_path(const char *path) {
    std::lock_guard lock(g_mutex);
    // Failures report through hid_error(NULL); a handle keeps its device state alive even if the
    // device is unplugged later.
    const auto d = findPlugged(path);
    if (!d) {
        g_globalError = L"No such device";
        return nullptr;
    }
    if (!d->openError.empty()) {
        g_globalError = d->openError;
        return nullptr;
    }
    auto handle = std::make_unique<hid_device_>();
    handle->device = d;
    g_handles.push_back(std::move(handle));
    ++g_openHandles;
    g_globalError = L"Success";
    return g_handles.back().get();
}

int HID_API_EXPORT HID_API_CALL hid_write(hid_device *dev, const unsigned char *data, size_t length) {
    // Marked before the lock is taken, so a call waiting on g_mutex while another runs on the same
    // handle still counts as overlapping.
    HandleCall call(dev);
    std::lock_guard lock(g_mutex);
    DeviceState &d = *dev->device;
    if (dev->closed || !d.plugged || d.writesFail) {
        dev->error = L"Input/output error";
        return -1;
    }
    const HidApiDouble::Bytes report(data, data + length);
    HidApiDouble::Answer answer;
    // The responder runs under g_mutex, so it must not call back into these functions.
    if (d.info.responder)
        answer = d.info.responder(report);
    if (!answer.accepted) {
        dev->error = L"Broken pipe";
        return -1;
    }
    ++d.writesTaken;
    if (answer.reply) {
        // A reply becomes a 65-byte report: ID 1, then at most 64 data bytes, the rest zero.
        HidApiDouble::Bytes bytes(1 + ReportDataSize, 0);
        bytes[0] = ReportId;
        std::copy_n(answer.reply->begin(), std::min(answer.reply->size(), ReportDataSize), bytes.begin() + 1);
        d.input.push_back({Clock::now() + std::chrono::milliseconds(d.replyDelayMs), std::move(bytes)});
        g_wake.notify_all();
    }
    // The full length is returned as written, report ID included.
    return int(length);
}

int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device *dev, unsigned char *data, size_t length,
                                                 int milliseconds) {
    HandleCall call(dev);
    std::unique_lock lock(g_mutex);
    // A negative timeout, which hidapi treats as blocking, waits up to an hour; zero checks once
    // and returns.
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds < 0 ? 3600000 : milliseconds);
    for (;;) {
        DeviceState &d = *dev->device;
        if (dev->closed || !d.plugged) {
            dev->error = L"hid_read_timeout: device disconnected";
            return -1;
        }
        const auto now = Clock::now();
        // Only the oldest report is considered, and only once its due time has come; one report
        // per call.
        if (!d.input.empty() && d.input.front().due <= now) {
            const HidApiDouble::Bytes bytes = std::move(d.input.front().bytes);
            d.input.pop_front();
            // A buffer shorter than the report gets its start and the rest is lost.
            const size_t n = std::min(length, bytes.size());
            std::memcpy(data, bytes.data(), n);
            return int(n);
        }
        if (now >= deadline)
            return 0;
        // Sleeps until the deadline or the next due time, whichever comes first; writes, unplugs
        // and reset wake it early.
        const auto until = d.input.empty() ? deadline : std::min(deadline, d.input.front().due);
        g_wake.wait_until(lock, until);
    }
}

void HID_API_EXPORT HID_API_CALL hid_close(hid_device *dev) {
    if (!dev)
        return;
    // Closing counts as a call too, so a second close is recorded as a call after close.
    HandleCall call(dev);
    std::lock_guard lock(g_mutex);
    // exchange makes a second close leave the open count alone; the handle itself is never freed.
    if (!dev->closed.exchange(true))
        --g_openHandles;
}

HID_API_EXPORT const wchar_t *HID_API_CALL hid_error(hid_device *dev) {
    if (dev) {
        // Per-handle text, set by the last failing write or read.
        HandleCall call(dev);
        return dev->error.c_str();
    }
    std::lock_guard lock(g_mutex);
    // A per-thread copy keeps the returned pointer valid after g_mutex is released, until this
    // thread's next hid_error(NULL).
    thread_local std::wstring copy;
    copy = g_globalError;
    return copy.c_str();
}

} // extern "C"
