#ifndef ORVEX_ML_CAMERA_H
#define ORVEX_ML_CAMERA_H
/* The WiFi camera library, libml_camera.so: six calls that a camera maker's
   library offers as well, so that one can replace ours.

   An address is the camera's dotted IPv4 address, optionally followed by
   ":port" (the port is 80 without it). The camera answers HTTP on that port:
     GET /stream              multipart/x-mixed-replace, one JPEG picture a part
     GET /key                 the pending key press as a decimal number, reported once
     GET /value?id=N          device value N as a decimal number
     GET /value?id=N&set=V    sets device value N to V
   Every call may come from several threads at once and returns within a
   bounded time: ML_StartPreview 1.5 s, a key or value request 1 s,
   ML_GetVideoFrame 100 ms. */

#ifdef __cplusplus
extern "C" {
#endif

/* The buffer a caller hands to ML_GetVideoFrame holds this many bytes. */
#define ML_FRAME_BUFFER_SIZE 2097152

/* Device value identifiers. */
#define ML_VALUE_BRIGHTNESS 4117     /* read: brightness level 0 to 100 */
#define ML_VALUE_SET_BRIGHTNESS 4160 /* write: new brightness level */
#define ML_VALUE_MODE 4164           /* read: camera mode number, above 0 when there is one */

/* Key codes of ML_SendGetKeyStatus; 0 or negative is no press. */
#define ML_KEY_PICTURE 1
#define ML_KEY_RECORD 2

/* Starts the picture stream; returns its handle, 0 when it did not start. */
int ML_StartPreview(const char* address);

/* Waits at most 100 ms for a picture newer than the last one this handle
   returned and copies the newest complete JPEG picture into `buffer`. `length`
   holds the buffer's size (ML_FRAME_BUFFER_SIZE when it is null, not positive
   or larger) and is not written. Returns the picture's size in bytes, or 0
   when there is none or it does not fit. */
int ML_GetVideoFrame(int preview, unsigned char* buffer, int* length);

/* Ends the stream. An unknown handle does nothing. Safe while another thread
   is inside ML_GetVideoFrame for the same handle, which then returns 0. */
void ML_StopPreview(int preview);

/* The camera's pending key press: ML_KEY_PICTURE or ML_KEY_RECORD, 0 for
   none, negative when the camera did not answer. */
int ML_SendGetKeyStatus(const char* address);

/* Device value `valueId`; negative when the camera did not answer. */
int ML_SendGetDeviceValue(const char* address, int valueId);

/* Sets device value `valueId`. */
void ML_SendSetDeviceValue(const char* address, int valueId, int value);

#ifdef __cplusplus
}
#endif

#endif
