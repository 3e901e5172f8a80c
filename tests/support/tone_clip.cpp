/*
 * Makes a test clip by having ffmpeg's lavfi sine source write a stereo 44100 Hz file at a fresh
 * temporary path, then reads that file back as bytes and deletes it.
 */
#include "tone_clip.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tone {

std::string encodedClip(int hz, double seconds, const std::string& ffmpegArgs) {
    char path[] = "/tmp/tembrola-clip-XXXXXX";
    // mkstemp fills in the XXXXXX and creates the file, so the name is unique; the descriptor is
    // closed because ffmpeg opens the path itself and -y lets it overwrite.
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    const std::string cmd =
        "timeout 60 ffmpeg -hide_banner -nostdin -loglevel error -y -f lavfi -i "
        "sine=frequency=" +
        std::to_string(hz) + ":sample_rate=44100:duration=" + std::to_string(seconds) + " -ac 2 " +
        ffmpegArgs + " " + path;
    std::string out;
    // A nonzero exit, for example when timeout stops ffmpeg after 60 s, leaves out empty.
    if (std::system(cmd.c_str()) == 0) {
        std::ifstream in(path, std::ios::binary);
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::remove(path);
    return out;
}

}  // namespace tone
