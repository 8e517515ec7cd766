#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A stand-in for the hidapi library: a shared library that defines the hidapi functions the
// program calls, with the signatures of <hidapi/hidapi.h>, over a bus of pretend devices that the
// test sets up through the functions below (same process). It is stricter than a real bus in one
// way: every call on a device handle checks that no other call on the same handle is running, and
// counts the overlaps, since hidapi is not safe to use from two threads on one handle.
namespace HidApiDouble {

using Bytes = std::vector<std::uint8_t>;

// What a device does with one output report: refuse it (the write fails) or take it, and answer
// the data bytes of one input report (without the report ID) or nothing.
struct Answer {
    bool accepted = true;
    std::optional<Bytes> reply;
};
using Responder = std::function<Answer(const Bytes &report)>;

struct Device {
    std::string path;
    unsigned short vendorId = 0, productId = 0, releaseNumber = 0;
    std::wstring manufacturer, product, serialNumber;
    // Null: the device takes every write and never answers.
    Responder responder;
};

// Forgets every device, handle, switch and count. Handles still open keep failing safely.
void reset();

// Plugs a device in at the end of the list; a device already on that path is unplugged first.
void plug(const Device &device);
// The device leaves the list; reads on its open handles fail, as they do on an unplugged device.
void unplug(const std::string &path);

// The next `count` enumerations fail (they answer no list at all).
void failEnumerations(int count);
// Opening the device fails with this reason (no permission, say); empty: it opens again.
void setOpenError(const std::string &path, const std::wstring &reason);
// Writes to the device fail while set.
void setWritesFail(const std::string &path, bool fail);
// Each reply becomes readable this many milliseconds after the write that asked for it.
void setReplyDelayMs(const std::string &path, int delayMs);

// Calls on one handle that ran while another call on the same handle had not returned, and calls
// on a handle after it was closed.
int overlappingCalls();
int callsAfterClose();
// Handles opened and not closed yet.
int openHandles();
// Writes the device has taken, replies it sent, and enumerations run.
int writesTaken(const std::string &path);
int enumerations();

} // namespace HidApiDouble
