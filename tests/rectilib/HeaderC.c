/* The public header is plain C: this file includes it in a C compilation. */
#include "rectilib/Rectilib.h"

int RectilibHeaderSizeFromC(void);

int RectilibHeaderSizeFromC(void) {
    return (int)sizeof(TDewapDataFormat);
}
