/* The controller library stand-in. No maker's controller registers or UVC
   extension-unit selectors are known, and writing guessed ones could change an
   unknown camera, so it reports that no controller can be reached: every call
   fails and touches nothing. The maker's camera keys still arrive through the
   V4L2 controls, and brightness falls back to the software gain. */
#include "ext/acamdll/ACamDll.h"

int ALC_Initialize(void) {
    return 0;
}

int ALC_ProcConfigureI2C(int mode, int reserved) {
    (void)mode;
    (void)reserved;
    return 0;
}

int ALC_ProcReadFromI2C(int address, int length, unsigned char* buffer) {
    (void)address;
    (void)length;
    (void)buffer;
    return 0;
}

int ALC_ProcWriteToI2C(int address, int length, unsigned char* buffer) {
    (void)address;
    (void)length;
    (void)buffer;
    return 0;
}

void ALC_UnInitialize(void) {}
