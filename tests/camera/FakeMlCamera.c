/* A stand-in for the WiFi camera library at its C interface: it answers from
   fixed values so the loader's forwarding can be checked, and counts the
   previews started (FakeStartCount, for the tests alone). Built twice; with
   FAKE_INCOMPLETE the stop call is missing. */
#include <stdatomic.h>
#include <string.h>

#include "ext/ml_camera/ml_camera.h"

static const unsigned char kPicture[] = {0xFF, 0xD8, 0xFF, 0xD9};
/* Atomic: the live source calls stop and the key status from different threads. */
static atomic_int stopped;
static atomic_int starts;

int FakeStartCount(void) {
    return starts;
}

int ML_StartPreview(const char* address) {
    ++starts;
    return strcmp(address, "127.0.0.1:8554") == 0 ? 7 : 0;
}

int ML_GetVideoFrame(int preview, unsigned char* buffer, int* length) {
    if (preview != 7)
        return 0;
    if (*length < (int)sizeof kPicture)
        return (int)sizeof kPicture; /* more than fits */
    memcpy(buffer, kPicture, sizeof kPicture);
    return (int)sizeof kPicture;
}

#ifndef FAKE_INCOMPLETE
void ML_StopPreview(int preview) {
    stopped = preview;
}
#endif

int ML_SendGetKeyStatus(const char* address) {
    (void)address;
    return stopped == 7 ? 2 : 1;
}

int ML_SendGetDeviceValue(const char* address, int valueId) {
    (void)address;
    return valueId == 4164 ? 3 : -1;
}

void ML_SendSetDeviceValue(const char* address, int valueId, int value) {
    (void)address;
    (void)valueId;
    (void)value;
}
