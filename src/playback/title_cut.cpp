/*
 * Finds the StreamTitle value in raw metadata bytes with only the standard library and returns a
 * view into them.
 */
#include "playback/title_cut.h"

#include <algorithm>

namespace titles {

std::optional<std::string_view> cutStreamTitle(std::string_view metadata) {
    static constexpr std::string_view key = "StreamTitle=";
    const size_t at = metadata.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    // The character after "StreamTitle=" is the opening quote.
    const size_t start = std::min(at + key.size() + 1, metadata.size());
    // The first "';" after the value ends it: "StreamTitle='Song';StreamUrl='x';" gives "Song".
    const size_t close = metadata.find("';", start);
    if (close != std::string_view::npos) return metadata.substr(start, close - start);
    std::string_view rest = metadata.substr(start);
    if (!rest.empty() && rest.back() == '\'') rest.remove_suffix(1);
    return rest;
}

}  // namespace titles
