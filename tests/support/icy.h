#pragma once
// ICY metadata as a radio server interleaves it with the audio: after every `metaint` bytes
// of audio one block, a length byte (in units of 16 bytes) and the text padded with zeros.
#include <cstddef>
#include <map>
#include <string>

namespace testsupport {

// One metadata block holding text ("StreamTitle='...';"); the empty text gives the single
// zero byte of "no change".
std::string icyBlock(const std::string& text);

// A block whose length byte says `units` whatever the text, padded or cut to units * 16
// bytes: for malformed blocks.
std::string icyRawBlock(int units, const std::string& text);

// The audio with a block after every whole piece of metaint bytes: blocks[i] (made with
// icyBlock or icyRawBlock) after piece i, the empty block after the others.
std::string icyInterleave(const std::string& audio, size_t metaint,
                          const std::map<size_t, std::string>& blocks);

// "StreamTitle='title';"
inline std::string streamTitle(const std::string& title) {
    return "StreamTitle='" + title + "';";
}

}  // namespace testsupport
