/* A decoder library with only the five calls a camera maker's decoder has: no
   decode_seek. Every clip is 10 s long and plays no picture. */
#include "ext/decode/decode.h"

int decode_getlength(const char* path) {
    (void)path;
    return 10;
}

int decode_open(const char* path, decode_callback_fn callback) {
    (void)path;
    (void)callback;
    return 0;
}

int decode_pause(int handle) {
    return handle == 0 ? 0 : -1;
}

int decode_restart(int handle) {
    return handle == 0 ? 0 : -1;
}

int decode_close(int handle) {
    return handle == 0 ? 0 : -1;
}
