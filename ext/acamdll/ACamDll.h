/*
 * ACamDll: register access to a USB camera's controller over I2C.
 *
 * ALC_Initialize looks for the controller and opens it (1 = found and opened).
 * The other calls report success in the low byte of their result (non-zero =
 * done). ALC_ProcConfigureI2C takes the bus (mode 32) or lets it go (mode 120);
 * the read and write calls move `length` bytes between the controller and
 * `buffer`. ALC_UnInitialize closes what ALC_Initialize opened.
 *
 * The program loads the library at run time and uses it from one thread at a time.
 */
#ifndef ACAMDLL_ACAMDLL_H
#define ACAMDLL_ACAMDLL_H

#ifdef __cplusplus
extern "C" {
#endif

#define ALC_API __attribute__((visibility("default")))

#define ALC_BUS_TAKE 32
#define ALC_BUS_RELEASE 120

ALC_API int ALC_Initialize(void);
ALC_API int ALC_ProcConfigureI2C(int mode, int reserved);
ALC_API int ALC_ProcReadFromI2C(int address, int length, unsigned char* buffer);
ALC_API int ALC_ProcWriteToI2C(int address, int length, unsigned char* buffer);
ALC_API void ALC_UnInitialize(void);

typedef int (*ALC_InitializeFn)(void);
typedef int (*ALC_ProcConfigureI2CFn)(int mode, int reserved);
typedef int (*ALC_ProcReadFromI2CFn)(int address, int length, unsigned char* buffer);
typedef int (*ALC_ProcWriteToI2CFn)(int address, int length, unsigned char* buffer);
typedef void (*ALC_UnInitializeFn)(void);

#ifdef __cplusplus
}
#endif

#endif
