// What an answer is (from its type, link and first bytes) and the links of an M3U/PLS text.
// Input: Content-Type, NUL, link, NUL, a flag byte, then the body.
#include "audio/playlist.h"

#include <string>

#include "fuzz_input.h"

namespace {

bool isWebLink(const std::string& s) {
    if (!(s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0)) return false;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::Input in(data, size);
    const std::string_view type = in.piece();
    const std::string url(in.piece());
    const bool complete = in.byte() & 1;
    const std::string_view body = in.rest();

    const audio::BodyKind kind = audio::classifyBody(type, url, body, complete);
    if (complete) FUZZ_CHECK(kind != audio::BodyKind::NeedMore);

    const std::vector<std::string> links = audio::parsePlaylist(body, url);
    FUZZ_CHECK(links.size() <= audio::kPlaylistMaxEntries);
    for (const std::string& link : links) FUZZ_CHECK(isWebLink(link));

    const std::string resolved = audio::resolveUrl(url, std::string(type));
    FUZZ_CHECK(resolved.empty() || isWebLink(resolved));
    return 0;
}
