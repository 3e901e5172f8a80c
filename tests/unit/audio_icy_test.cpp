// The ICY metadata parser: audio bytes come out unchanged, metadata blocks become events at
// the right audio offset, garbage and oversized blocks vanish, for every split of the input.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "audio/icy_parser.h"
#include "icy.h"

namespace {

using audio::IcyParser;

// n audio bytes of a recognisable pattern that includes binary values.
std::string audioBytes(size_t n, int seed) {
    std::string s;
    // Different seeds give different byte sequences, so audio that is misplaced or duplicated
    // between pieces shows up in the comparison.
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 7 + seed * 31) & 0xFF));
    return s;
}

std::string block(const std::string& text) {
    return testsupport::icyBlock(text);
}
// The length byte is given by hand, so the block's declared size and its content can be set apart
// from what block() would produce.
std::string rawBlock(unsigned lengthByte, const std::string& content) {
    return testsupport::icyRawBlock(int(lengthByte), content);
}

// Holds everything the parser handed out: audio bytes joined together, each metadata text with its
// audio offset, and the count of skipped blocks. operator== compares a whole case at once.
struct Result {
    std::string audio;
    std::vector<std::pair<std::string, uint64_t>> meta;
    uint64_t skipped = 0;
    bool operator==(const Result& o) const {
        return audio == o.audio && meta == o.meta && skipped == o.skipped;
    }
};

// cuts are absolute, ascending positions; each piece runs from the previous cut to the next one,
// and the remainder is fed last. Empty cuts feed everything in one call, and a cut at 0 feeds an
// empty piece first.
Result run(uint64_t metaint, size_t maxBlock, const std::string& input,
           const std::vector<size_t>& cuts) {
    Result r;
    IcyParser p(
        metaint,
        [&](const uint8_t* d, size_t n) { r.audio.append(reinterpret_cast<const char*>(d), n); },
        [&](const std::string& text, uint64_t off) { r.meta.emplace_back(text, off); }, maxBlock);
    size_t pos = 0;
    for (size_t cut : cuts) {
        p.feed(reinterpret_cast<const uint8_t*>(input.data()) + pos, cut - pos);
        pos = cut;
    }
    p.feed(reinterpret_cast<const uint8_t*>(input.data()) + pos, input.size() - pos);
    r.skipped = p.skippedBlocks();
    // The parser's own audio byte count must match what it actually delivered.
    EXPECT_EQ(p.audioBytes(), r.audio.size());
    return r;
}

struct Case {
    const char* name;
    uint64_t metaint;
    size_t maxBlock;
    std::string input;
    Result expected;
};

// With metaint 8 and 8-byte audio pieces, a block follows every eight audio bytes. An expected
// offset counts the audio bytes before the block, e.g. t2 after a0 + a1 + a2 is at 24.
std::vector<Case> cases() {
    const std::string a0 = audioBytes(8, 0), a1 = audioBytes(8, 1), a2 = audioBytes(8, 2),
                      a3 = audioBytes(5, 3);
    const std::string t1 = "StreamTitle='Artist - Song';StreamUrl='';";
    const std::string t2 = "StreamTitle='Second';";
    const std::string exact16 = "StreamTitle='ab'";  // 16 bytes: no padding at all
    const std::string cp1251 = "StreamTitle='\xCF\xF0\xE8\xE2\xE5\xF2';";
    const size_t big = IcyParser::kMaxBlockBytes;
    // A length byte of 0 announces an empty block: it is consumed with neither an event nor a
    // skip.
    const std::string z(1, '\0');  // a zero-length block
    std::vector<Case> c;
    // With metaint 0 there is no metadata, so bytes such as 0x05 that could look like a length
    // byte pass through as audio.
    c.push_back(
        {"no metadata in the stream", 0, big, a0 + a1 + "\x05\x01", {a0 + a1 + "\x05\x01", {}, 0}});
    c.push_back({"zero-length blocks", 8, big, a0 + z + a1 + z + a2 + z, {a0 + a1 + a2, {}, 0}});
    c.push_back({"one title with padding",
                 8,
                 big,
                 a0 + block(t1) + a1 + z + a3,
                 {a0 + a1 + a3, {{t1, 8}}, 0}});
    c.push_back({"titles at two offsets",
                 8,
                 big,
                 a0 + block(t1) + a1 + z + a2 + block(t2) + a3,
                 {a0 + a1 + a2 + a3, {{t1, 8}, {t2, 24}}, 0}});
    c.push_back(
        {"block without padding", 8, big, a0 + block(exact16) + a1, {a0 + a1, {{exact16, 8}}, 0}});
    c.push_back({"8-bit title text", 8, big, a0 + block(cp1251) + a1, {a0 + a1, {{cp1251, 8}}, 0}});
    c.push_back({"block of NULs only", 8, big, a0 + rawBlock(1, "") + a1, {a0 + a1, {}, 1}});
    // The garbage is dropped by its announced length, so the parser stays in step and still finds
    // t2 at offset 16.
    c.push_back({"binary garbage block",
                 8,
                 big,
                 a0 + rawBlock(2, audioBytes(32, 9)) + a1 + block(t2) + a2,
                 {a0 + a1 + a2, {{t2, 16}}, 1}});
    c.push_back(
        {"text without key=", 8, big, a0 + block("just some words") + a1, {a0 + a1, {}, 1}});
    c.push_back({"NUL inside the text",
                 8,
                 big,
                 a0 + rawBlock(2, std::string("StreamTitle='a'\0;junk", 21)) + a1,
                 {a0 + a1, {}, 1}});
    // maxBlock 32 is below this block's size: the block is skipped and the next one is still
    // parsed.
    c.push_back({"oversized block",
                 8,
                 32,
                 a0 + block(std::string("StreamTitle='") + std::string(40, 'x') + "';") + a1 +
                     block(t2) + a2,
                 {a0 + a1 + a2, {{t2, 16}}, 1}});
    // 13 + (big − 15) + 2 characters give exactly big bytes, filling the block.
    c.push_back({"largest block the length byte allows",
                 8,
                 big,
                 a0 + block("StreamTitle='" + std::string(big - 15, 'y') + "';") + a1,
                 {a0 + a1, {{"StreamTitle='" + std::string(big - 15, 'y') + "';", 8}}, 0}});
    // The audio before the cut is delivered; the partial block yields nothing.
    c.push_back({"stream ends inside a block", 8, big, a0 + block(t1).substr(0, 10), {a0, {}, 0}});
    c.push_back({"stream ends at the length byte", 8, big, a0, {a0, {}, 0}});
    return c;
}

TEST(IcyParser, TableOneShot) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.metaint, c.maxBlock, c.input, {}), c.expected);
    }
}

TEST(IcyParser, EverySplitAndByteByByteGiveTheSameResult) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // Every one-cut split costs a full run per byte, so only inputs up to 200 bytes get this
        // part.
        if (c.input.size() > 200) continue;  // the large block gets the byte-by-byte run only
        for (size_t cut = 0; cut <= c.input.size(); ++cut) {
            SCOPED_TRACE(cut);
            ASSERT_EQ(run(c.metaint, c.maxBlock, c.input, {cut}), c.expected);
        }
    }
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        std::vector<size_t> every;
        // Cuts at 1 through size − 1 plus the final feed give one byte per call.
        for (size_t i = 1; i < c.input.size(); ++i) every.push_back(i);
        EXPECT_EQ(run(c.metaint, c.maxBlock, c.input, every), c.expected);
    }
}

TEST(IcyParser, CleanBlockRules) {
    struct Row {
        std::string raw;
        bool ok;
        std::string text;
    };
    // From these rows: trailing NULs are stripped, a key must start with a letter and may contain
    // '_', '-' and digits, and tab is allowed while \x01 is not.
    const std::vector<Row> rows = {
        {std::string("StreamTitle='x';\0\0\0", 19), true, "StreamTitle='x';"},
        {"StreamUrl='http://a/b';", true, "StreamUrl='http://a/b';"},
        {"stream_title-2='x'", true, "stream_title-2='x'"},
        {std::string(16, '\0'), false, ""},
        {"='no key'", false, ""},
        {"1Title='x'", false, ""},
        {"StreamTitle 'x'", false, ""},
        {"StreamTitle='a\x01'", false, ""},
        {"StreamTitle='tab\there'", true, "StreamTitle='tab\there'"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.raw);
        std::string text;
        EXPECT_EQ(IcyParser::cleanBlock(r.raw, text), r.ok);
        if (r.ok) {
            EXPECT_EQ(text, r.text);
        }
    }
}

}  // namespace
