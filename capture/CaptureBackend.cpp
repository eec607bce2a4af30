/*
 * Decides whether a newly listed camera is a remembered one: the kind must match, then the serial
 * number, otherwise the port.
 */
#include "capture/CaptureBackend.h"

bool SameCamera(const DeviceInfo& known, const DeviceInfo& found) {
    if (known.vidPid != found.vidPid || (known.vidPid.empty() && known.name != found.name)) {
        return false;
    }
    if (!known.serial.empty() && !found.serial.empty()) {
        return known.serial == found.serial;
    }
    return !known.port.empty() && known.port == found.port;
}
