/*
 * Rectilib: remapping tables ("maps") for pictures taken through a fish-eye lens.
 *
 * A map has nDstWidth × nDstHeight entries, row by row from the top, each row left to
 * right. Each entry is two 16-bit unsigned values: the source column, then the source
 * row. The entry (0, 0) means the output pixel has no source pixel. The caller allocates
 * the map (4 bytes per output pixel) and clears it; the library only computes maps.
 *
 * Every map function returns 1 when it wrote the map and 0 when it rejected its
 * parameters, in which case the map is left untouched. No function checks the map
 * address or its size, but whatever the parameters, no function writes outside a map of
 * nDstWidth × nDstHeight entries (nothing at all when either size is not positive).
 * Source positions that fall outside the source picture, or beyond what 16 bits can hold,
 * become (0, 0) (RLB_CreateDewap2Map and RLB_CreatDewap2Map180: (column, 0) when only
 * the row is outside).
 *
 * The functions keep no state and may run on several threads at once.
 */
#ifndef RECTILIB_RECTILIB_H
#define RECTILIB_RECTILIB_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define RLB_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define RLB_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

#define RLB_API __attribute__((visibility("default")))

/* The parameter record: 48 bytes, little-endian, cleared by the caller before filling. */
typedef struct _TDewapDataFormat {
    int32_t nReserved;   /* not read */
    int32_t nEdgeMargin; /* non-zero: narrow the rows of RLB_CreatDewapMap */
    int32_t nSrcWidth;   /* camera picture size in pixels */
    int32_t nSrcHeight;
    int32_t nDstWidth; /* output picture (map) size */
    int32_t nDstHeight;
    int32_t nOffsetX; /* shift of the lens circle in the camera picture */
    int32_t nOffsetY;
    uint16_t wAngleA; /* degrees */
    uint16_t wAngleB; /* degrees */
    uint16_t wRadius; /* lens circle radius in pixels */
    uint8_t byUnused[10];
} TDewapDataFormat;

RLB_STATIC_ASSERT(sizeof(TDewapDataFormat) == 48, "the record is 48 bytes");
RLB_STATIC_ASSERT(offsetof(TDewapDataFormat, nEdgeMargin) == 4, "nEdgeMargin at 4");
RLB_STATIC_ASSERT(offsetof(TDewapDataFormat, nSrcWidth) == 8, "nSrcWidth at 8");
RLB_STATIC_ASSERT(offsetof(TDewapDataFormat, nSrcHeight) == 12, "nSrcHeight at 12");
RLB_STATIC_ASSERT(offsetof(TDewapDataFormat, nDstWidth) == 16, "nDstWidth at 16");
RLB_STATIC_ASSERT(offsetof(TDewapDataFormat, nDstHeight) == 20, "nDstHeight at 20");
RLB_STATIC_ASSERT(offsetof(TDewapDataFormat, nOffsetX) == 24, "nOffsetX at 24");
RLB_STATIC_ASSERT(offsetof(TDewapDataFormat, nOffsetY) == 28, "nOffsetY at 28");
RLB_STATIC_ASSERT(offsetof(TDewapDataFormat, wAngleA) == 32, "wAngleA at 32");
RLB_STATIC_ASSERT(offsetof(TDewapDataFormat, wAngleB) == 34, "wAngleB at 34");
RLB_STATIC_ASSERT(offsetof(TDewapDataFormat, wRadius) == 36, "wRadius at 36");

/*
 * Two stacked half-circle panoramas of a lens circle centred at (R + nOffsetX,
 * R + nOffsetY) in a source of the output's size; rows run from angle B at the top of
 * each half toward angle A. With nEdgeMargin set, rows are narrowed by a margin that
 * grows toward the rows of angle B. Always returns 1.
 */
RLB_API int RLB_CreatDewapMap(const TDewapDataFormat* params, uint16_t* map);

/*
 * One half-sphere panorama in the upper half of the map, mirrored into the lower half
 * about the row 2 × (R + nOffsetY). With an odd height the last row has no mirror row
 * and is (0, 0). Always returns 1.
 */
RLB_API int RLB_CteatDewapMap180(const TDewapDataFormat* params, uint16_t* map);

/* Always returns 0. */
RLB_API int RLB_GetTextHAngle(void);

/*
 * A full-turn panorama: output row j samples the circle of radius R × cos(e) about
 * (R + nOffsetX, R + nOffsetY), where e runs from angle B at the top row toward angle A
 * at the bottom. The column angle is θ = 2π × column / nDstWidth: column 0 samples the
 * circle's leftmost point and the row runs on through its top, right and bottom, ending
 * one step short of a full turn. Rejects nDstWidth ≤ 0, nDstHeight ≤ 0, R = 0 and B < A.
 */
RLB_API int RLB_CreatDewap2Map360(const TDewapDataFormat* params, uint16_t* map);

/*
 * Like RLB_CreateDewap2Map without the limit radius, with the source radius
 * R × sin((90 − A) × r × K / nDstWidth). Rejects nDstWidth ≤ 0, nDstHeight ≤ 0, R = 0,
 * A > 90 and B > 90.
 */
RLB_API int RLB_CreatDewap2Map180(const TDewapDataFormat* params, uint16_t* map);

/*
 * A centred picture whose distance from the centre is proportional to the viewing
 * angle, made from a camera picture in which it is proportional to the sine of that
 * angle: output distance r takes source distance R × sin(r / R) about the source centre
 * (nSrcWidth / 2 + nOffsetX, nSrcHeight / 2 + nOffsetY). Outputs at least
 * trunc(R × K × A + 1) from the centre (K = 0.017453292) are (0, 0). Rejects nDstWidth ≤ 0,
 * nDstHeight ≤ 0, R = 0, A > 90 and B > 90; B is not otherwise used.
 */
RLB_API int RLB_CreateDewap2Map(const TDewapDataFormat* params, uint16_t* map);

#ifdef __cplusplus
}
#endif

#endif
