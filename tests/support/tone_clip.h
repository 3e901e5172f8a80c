#pragma once
// Short encoded tone clips made with the ffmpeg command-line tool, for test servers.
#include <string>

namespace tone {

// `seconds` of a sine at `hz` encoded with the given ffmpeg output arguments
// (e.g. "-c:a libmp3lame -b:a 128k -f mp3"); empty when ffmpeg is missing or fails.
std::string encodedClip(int hz, double seconds, const std::string& ffmpegArgs);

}  // namespace tone
