/*
 * Splits an ICY stream into audio and metadata: metaint audio bytes, one length byte, that many
 * times 16 bytes of metadata, then audio again. feed drives an Audio, Length, Block state machine
 * whose state survives between calls, so a boundary may fall anywhere inside a chunk. Blocks
 * larger than maxBlockBytes are consumed without being stored and count as skipped. With metaint 0
 * every byte is passed on as audio.
 */
#include "audio/icy_parser.h"

#include <algorithm>
#include <cctype>

namespace audio {

IcyParser::IcyParser(uint64_t metaint, AudioFn onAudio, MetaFn onMeta, size_t maxBlockBytes)
    : metaint_(metaint),
      onAudio_(std::move(onAudio)),
      onMeta_(std::move(onMeta)),
      maxBlock_(maxBlockBytes),
      untilMeta_(metaint) {}

bool IcyParser::cleanBlock(std::string_view raw, std::string& text) {
    // Strip the NUL padding at the end; a NUL left inside means binary data.
    size_t end = raw.size();
    while (end > 0 && raw[end - 1] == '\0') --end;
    std::string_view t = raw.substr(0, end);
    if (t.empty()) return false;
    for (unsigned char c : t) {
        // Any control character other than tab, CR or LF rejects the block.
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n') return false;
    }
    // Metadata is a list of key='value'; pairs: it starts with a key made of letters,
    // digits and '_' or '-', followed by '='.
    if (!((t[0] >= 'A' && t[0] <= 'Z') || (t[0] >= 'a' && t[0] <= 'z'))) return false;
    size_t i = 1;
    while (i < t.size() && (std::isalnum(static_cast<unsigned char>(t[i])) || t[i] == '_' ||
                            t[i] == '-'))
        ++i;
    if (i >= t.size() || t[i] != '=') return false;
    text.assign(t);
    return true;
}

void IcyParser::finishBlock() {
    if (blockSkip_) {
        ++skipped_;
    } else if (!block_.empty()) {
        std::string text;
        if (cleanBlock(block_, text)) {
            ++blocks_;
            // audioTotal_ is the number of audio bytes that came before this block.
            if (onMeta_) onMeta_(text, audioTotal_);
        } else {
            ++skipped_;
        }
    }
    block_.clear();
    blockSkip_ = false;
    state_ = State::Audio;
    untilMeta_ = metaint_;
}

void IcyParser::feed(const uint8_t* data, size_t n) {
    if (metaint_ == 0) {
        if (n && onAudio_) onAudio_(data, n);
        audioTotal_ += n;
        return;
    }
    size_t pos = 0;
    while (pos < n) {
        switch (state_) {
        case State::Audio: {
            // With metaint 8192 and a first chunk of 10000 bytes, 8192 go to onAudio_ and the byte
            // at 8192 is read as the length.
            size_t take = static_cast<size_t>(std::min<uint64_t>(untilMeta_, n - pos));
            if (take && onAudio_) onAudio_(data + pos, take);
            audioTotal_ += take;
            untilMeta_ -= take;
            pos += take;
            if (untilMeta_ == 0) state_ = State::Length;
            break;
        }
        case State::Length: {
            // A length byte of 2 means 32 bytes; 0 means no metadata this interval, and audio
            // resumes without finishBlock, so no counter changes.
            blockLeft_ = static_cast<size_t>(data[pos++]) * 16;
            block_.clear();
            // An oversized block is still read to its end so the stream stays aligned to the next
            // interval.
            blockSkip_ = blockLeft_ > maxBlock_;
            if (blockLeft_ == 0) {
                state_ = State::Audio;
                untilMeta_ = metaint_;
            } else {
                if (!blockSkip_) block_.reserve(blockLeft_);
                state_ = State::Block;
            }
            break;
        }
        case State::Block: {
            size_t take = std::min(blockLeft_, n - pos);
            if (!blockSkip_) block_.append(reinterpret_cast<const char*>(data + pos), take);
            blockLeft_ -= take;
            pos += take;
            // finishBlock resets untilMeta_ to a full interval.
            if (blockLeft_ == 0) finishBlock();
            break;
        }
        }
    }
}

}  // namespace audio
