#ifndef ORVEX_DECODE_H
#define ORVEX_DECODE_H
/* The playback decoder, libdecode.so: five calls that a camera maker's
   decoder offers as well, so that one can replace ours, and a sixth,
   decode_seek, that such a decoder may lack (its clips then play without
   seeking).

   A source is a local video file (MP4/MOV or MPEG) or an RTSP URL
   ("rtsp://host:port/path"). After decode_open the library decodes it from
   its start on a thread of its own and calls the callback once per picture:
   a file at playing pace from its timestamps, a live stream as pictures
   arrive. When a file ends the callbacks simply stop (until a seek). */

#ifdef __cplusplus
extern "C" {
#endif

/* One decoded picture: width x height pixels of 3 bytes, red, green, blue,
   rows without padding; the first row in memory is the bottom row of the
   picture. Valid only during the callback. */
typedef struct decode_callback {
    int width;
    int height;
    unsigned char* pixels;
} decode_callback;

typedef void (*decode_callback_fn)(const decode_callback* picture);

/* The clip's length in whole seconds (rounded), 0 when the file has no video
   or cannot be read. */
int decode_getlength(const char* path);

/* Opens the source and starts the callbacks; returns a handle (0 or above),
   -1 when the source cannot be opened or holds no video. */
int decode_open(const char* path, decode_callback_fn callback);

/* No callback starts once decode_pause returns, and none is still running
   (unless it is called from the callback itself), until decode_restart or
   one picture after a decode_seek. */
int decode_pause(int handle);

/* Callbacks resume where they stopped, at playing pace from that moment. */
int decode_restart(int handle);

/* Moves a file's playing to `milliseconds` from its start: the pictures
   before that point are decoded but not passed on, and playing goes on from
   there at playing pace, also after the file had ended. While paused, the
   picture at that point is passed on once and the pause holds. A point past
   the end gives no more pictures. 0, or -1 for an unknown handle or a live
   stream. */
int decode_seek(int handle, int milliseconds);

/* Ends the decoding; interrupts a blocking read. Once it returns no callback
   runs or can start (unless it is called from the callback itself). The
   results of pause, restart and close are 0, or -1 for an unknown handle. */
int decode_close(int handle);

#ifdef __cplusplus
}
#endif

#endif
