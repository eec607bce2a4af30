/* A controller library that lacks ALC_UnInitialize: the loader must refuse it. */
int ALC_Initialize(void) {
    return 1;
}

int ALC_ProcConfigureI2C(int mode, int reserved) {
    (void)mode;
    (void)reserved;
    return 1;
}

int ALC_ProcReadFromI2C(int address, int length, unsigned char* buffer) {
    (void)address;
    (void)length;
    (void)buffer;
    return 1;
}

int ALC_ProcWriteToI2C(int address, int length, unsigned char* buffer) {
    (void)address;
    (void)length;
    (void)buffer;
    return 1;
}
