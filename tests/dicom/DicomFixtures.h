#pragma once
// Pictures, recordings and patient folders for the archive tests.

#include <string>

#include "dicom/PacsSettings.h"

// A baseline JPEG of the moving test picture, made by ffmpeg; empty on failure.
std::string MakeJpeg(const std::string& path, int width = 320, int height = 240);
// A recording made like the recorder's (H.264 in fragmented MP4) of `frames` pictures.
bool MakeRecording(const std::string& path, int frames, int width = 320, int height = 240);
// The bytes of a file.
std::string ReadBytes(const std::string& path);
// The encapsulated bytes (all fragments after the offset table) of a DICOM
// file's pixel data, read back with DCMTK from `dicom` bytes; empty on failure.
std::string PixelFragments(const std::string& dicom);
// Settings for an archive on 127.0.0.1.
PacsSettings LoopbackSettings(int port, const std::string& calledAet = "ORTHANC");
