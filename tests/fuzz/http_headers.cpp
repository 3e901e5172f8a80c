// The header lines of an answer as the download thread receives them (one call per line,
// line end included), then what the player reads from them.
#include "audio/http_headers.h"

#include <string>

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::Input in(data, size);
    std::string_view text = in.rest();
    audio::ResponseHeaders h;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const size_t n = end == std::string_view::npos ? text.size() : end + 1;
        h.addLine(text.substr(0, n));
        text.remove_prefix(n);
    }
    FUZZ_CHECK(h.lines.size() <= audio::ResponseHeaders::kMaxLines);
    for (const std::string& line : h.lines)
        FUZZ_CHECK(!line.empty() && line.back() != '\r' && line.back() != '\n');
    FUZZ_CHECK(h.metaint() <= audio::ResponseHeaders::kMaxMetaint);
    const int kbps = h.bitrateKbps();
    FUZZ_CHECK(kbps == 0 || (kbps >= audio::ResponseHeaders::kMinKbps &&
                             kbps <= audio::ResponseHeaders::kMaxKbps));
    if (const auto type = h.value("content-type")) FUZZ_CHECK(type->size() < size);
    return 0;
}
