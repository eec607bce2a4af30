/* A WiFi camera library stand-in that keeps a brightness level like the camera
   does: reads of value 4117 answer the level (after an optional delay), writes
   of value 4160 set it. The tests steer and inspect it through the fake_
   functions, reached by opening the same module. */
#include <pthread.h>
#include <time.h>

#define MAX_WRITES 64

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static int level;
static int readDelayMs;
static int reads;
static int writes[MAX_WRITES];
static int writeCount;

void fake_reset(int startLevel, int delayMs) {
    pthread_mutex_lock(&lock);
    level = startLevel;
    readDelayMs = delayMs;
    reads = 0;
    writeCount = 0;
    pthread_mutex_unlock(&lock);
}

int fake_reads(void) {
    pthread_mutex_lock(&lock);
    const int count = reads;
    pthread_mutex_unlock(&lock);
    return count;
}

/* Copies up to `max` written values into `out`; returns how many were written. */
int fake_writes(int* out, int max) {
    pthread_mutex_lock(&lock);
    const int count = writeCount;
    for (int i = 0; i < count && i < max; ++i)
        out[i] = writes[i];
    pthread_mutex_unlock(&lock);
    return count;
}

int ML_StartPreview(const char* address) {
    (void)address;
    return 0;
}

int ML_GetVideoFrame(int preview, unsigned char* buffer, int* length) {
    (void)preview;
    (void)buffer;
    (void)length;
    return 0;
}

void ML_StopPreview(int preview) {
    (void)preview;
}

int ML_SendGetKeyStatus(const char* address) {
    (void)address;
    return 0;
}

int ML_SendGetDeviceValue(const char* address, int valueId) {
    (void)address;
    pthread_mutex_lock(&lock);
    ++reads;
    const int delayMs = readDelayMs;
    pthread_mutex_unlock(&lock);
    if (delayMs > 0) {
        struct timespec pause = {delayMs / 1000, (long)(delayMs % 1000) * 1000000L};
        nanosleep(&pause, NULL);
    }
    pthread_mutex_lock(&lock);
    const int value = valueId == 4117 ? level : -1;
    pthread_mutex_unlock(&lock);
    return value;
}

void ML_SendSetDeviceValue(const char* address, int valueId, int value) {
    (void)address;
    pthread_mutex_lock(&lock);
    if (valueId == 4160) {
        level = value;
        if (writeCount < MAX_WRITES)
            writes[writeCount] = value;
        ++writeCount;
    }
    pthread_mutex_unlock(&lock);
}
