#pragma once
// In-band ICY metadata. When a client asks with "Icy-MetaData: 1", the server answers with
// "icy-metaint: N" and then puts one metadata block after every N audio bytes: a length
// byte L, then L × 16 bytes of text such as "StreamTitle='Artist - Song';StreamUrl='';",
// padded with NUL bytes. L = 0 (the usual case) means "no change".
//
// IcyParser is a state machine without any network code: it is fed the body bytes in chunks
// of any size, split anywhere (inside the length byte, inside a block), hands the audio
// bytes on and reports each metadata block together with the number of audio bytes that
// came before it. A block whose text is not plausible metadata (binary bytes, no "key="
// at its start, a NUL inside the text) or that is larger than the configured limit is
// dropped: it never reaches the audio side and produces no event.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace audio {

class IcyParser {
public:
    using AudioFn = std::function<void(const uint8_t* data, size_t n)>;
    using MetaFn = std::function<void(const std::string& text, uint64_t audioOffset)>;

    static constexpr size_t kMaxBlockBytes = 255 * 16;  // the largest block a length byte can announce

    // metaint 0 means the stream carries no metadata: every byte is audio.
    // maxBlockBytes: blocks announcing more bytes than this are skipped.
    IcyParser(uint64_t metaint, AudioFn onAudio, MetaFn onMeta,
              size_t maxBlockBytes = kMaxBlockBytes);

    void feed(const uint8_t* data, size_t n);

    uint64_t audioBytes() const { return audioTotal_; }  // audio bytes handed on so far
    uint64_t metaBlocks() const { return blocks_; }      // non-empty blocks reported
    uint64_t skippedBlocks() const { return skipped_; }  // blocks dropped as garbage/oversized

    // Puts the block text without its NUL padding into `text` and returns true, or returns
    // false when the block is empty or not metadata.
    static bool cleanBlock(std::string_view raw, std::string& text);

private:
    enum class State { Audio, Length, Block };
    void finishBlock();

    uint64_t metaint_;
    AudioFn onAudio_;
    MetaFn onMeta_;
    size_t maxBlock_;
    State state_ = State::Audio;
    uint64_t untilMeta_;      // audio bytes left before the next length byte
    size_t blockLeft_ = 0;    // block bytes still to come
    bool blockSkip_ = false;  // the current block is oversized: consume, do not keep
    std::string block_;
    uint64_t audioTotal_ = 0;
    uint64_t blocks_ = 0;
    uint64_t skipped_ = 0;
};

}  // namespace audio
