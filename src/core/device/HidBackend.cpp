/*
 * Hands each device from devices() to the caller's handler with its index, stopping early on
 * false.
 */
#include "HidBackend.h"

void HidBackend::enumerate(const std::function<bool(HidBackendDevice *, int)> &handler) const {
    const QList<HidBackendDevice *> list = devices();
    for (int i = 0; i < list.size(); ++i)
        if (!handler(list[i], i))
            return;
}
