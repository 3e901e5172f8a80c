#pragma once
// Recognises the container of a radio stream from its first bytes (and its Content-Type
// when the bytes say nothing), so the decoder starts without a long probe.
#include <cstddef>
#include <cstdint>
#include <string>

namespace audio {

enum class Container { Unknown, Mp3, Adts, Ogg, Flac, Html };

struct Sniffed {
    Container container = Container::Unknown;
    bool flac = false;  // native FLAC or FLAC in Ogg
};

Sniffed sniffStream(const uint8_t* data, size_t size, const std::string& contentType);

// FFmpeg demuxer name for a container; nullptr for Unknown and Html, which are never
// decoded.
const char* demuxerName(Container c);

}  // namespace audio
