/*
 * Builds ICY byte streams for tests: metadata blocks whose length byte counts 16-byte units, and
 * audio with such a block after every metaint bytes.
 */
#include "icy.h"

namespace testsupport {

std::string icyRawBlock(int units, const std::string& text) {
    std::string b(1, static_cast<char>(units));
    const size_t size = size_t(units) * 16;
    b += text.substr(0, size);
    // Zero padding up to units * 16 bytes; longer text is cut there.
    b.append(size - std::min(size, text.size()), '\0');
    return b;
}

std::string icyBlock(const std::string& text) {
    // Rounds up: 20 bytes of text give 2 units and a 33-byte block; empty text gives the lone 0
    // byte.
    return icyRawBlock(int((text.size() + 15) / 16), text);
}

std::string icyInterleave(const std::string& audio, size_t metaint,
                          const std::map<size_t, std::string>& blocks) {
    std::string out;
    for (size_t i = 0; i * metaint < audio.size(); ++i) {
        out += audio.substr(i * metaint, metaint);
        // A trailing partial piece gets no block: 10 bytes with metaint 4 give blocks after pieces
        // 0 and 1, then 2 bytes alone.
        if ((i + 1) * metaint > audio.size()) break;
        const auto it = blocks.find(i);
        out += it == blocks.end() ? icyBlock({}) : it->second;
    }
    return out;
}

}  // namespace testsupport
