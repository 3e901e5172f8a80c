// The ICY metadata parser fed one stream in pieces of random sizes: whatever the split, the
// audio bytes and metadata blocks that come out are those of the stream fed in one piece,
// and no block that comes out is empty, holds a NUL or exceeds the limit.
// Input: metaint byte, block limit byte, piece sizes up to a NUL, then the stream.
#include <string>
#include <utility>
#include <vector>

#include "audio/icy_parser.h"
#include "fuzz_input.h"

namespace {

struct Output {
    std::string audio;
    std::vector<std::pair<std::string, uint64_t>> meta;
    uint64_t skipped = 0;
    bool operator==(const Output& o) const {
        return audio == o.audio && meta == o.meta && skipped == o.skipped;
    }
};

Output run(uint64_t metaint, size_t maxBlock, std::string_view sizes, std::string_view stream) {
    Output out;
    audio::IcyParser parser(
        metaint,
        [&](const uint8_t* p, size_t n) { out.audio.append(reinterpret_cast<const char*>(p), n); },
        [&](const std::string& text, uint64_t offset) {
            FUZZ_CHECK(!text.empty() && text.size() <= maxBlock);
            FUZZ_CHECK(text.find('\0') == std::string::npos);
            FUZZ_CHECK(offset == out.audio.size());
            out.meta.emplace_back(text, offset);
        },
        maxBlock);
    const auto* p = reinterpret_cast<const uint8_t*>(stream.data());
    size_t left = stream.size();
    for (unsigned char s : sizes) {
        const size_t n = std::min<size_t>(s, left);
        parser.feed(p, n);
        p += n;
        left -= n;
    }
    parser.feed(p, left);
    FUZZ_CHECK(parser.audioBytes() == out.audio.size());
    FUZZ_CHECK(parser.metaBlocks() == out.meta.size());
    out.skipped = parser.skippedBlocks();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::Input in(data, size);
    const uint64_t metaint = in.byte() % 48;  // 0: a stream without metadata
    const uint8_t limit = in.byte();
    const size_t maxBlock = limit == 0 ? audio::IcyParser::kMaxBlockBytes : size_t{limit} * 4;
    const std::string_view sizes = in.piece();
    const std::string_view stream = in.rest();
    const Output whole = run(metaint, maxBlock, {}, stream);
    FUZZ_CHECK(run(metaint, maxBlock, sizes, stream) == whole);
    if (metaint == 0) FUZZ_CHECK(whole.audio == stream && whole.meta.empty());
    return 0;
}
