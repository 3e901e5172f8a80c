// Pure parts of the engine: volume slides, the spectrum of a block, container sniffing and
// the drift control that keeps the network buffer level steady.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "audio/fft.h"
#include "audio/format_sniff.h"
#include "audio/stream.h"
#include "audio/volume_slide.h"

using namespace audio;

TEST(VolumeSlide, RampsLinearlyInAmplitudeAndANewSlideStartsWhereTheOldOneStands) {
    VolumeSlide v(1.0f);
    EXPECT_FLOAT_EQ(1.0f, v.valueAt(0));
    v.slide(0.0f, 1000, 100);
    EXPECT_FLOAT_EQ(1.0f, v.valueAt(100));
    EXPECT_NEAR(0.75f, v.valueAt(350), 1e-6);
    EXPECT_NEAR(0.5f, v.valueAt(600), 1e-6);
    EXPECT_TRUE(v.sliding(600));
    // Replaced half way: from 0.5 up to 1.0 over 100 ms.
    v.slide(1.0f, 100, 600);
    EXPECT_NEAR(0.5f, v.valueAt(600), 1e-6);
    EXPECT_NEAR(0.75f, v.valueAt(650), 1e-6);
    EXPECT_FLOAT_EQ(1.0f, v.valueAt(700));
    EXPECT_FALSE(v.sliding(700));
    EXPECT_FLOAT_EQ(1.0f, v.valueAt(100000));
}

TEST(VolumeSlide, SetStopsASlideAndLevelsAreClamped) {
    VolumeSlide v(0.2f);
    v.slide(1.0f, 300, 0);
    v.set(0.4f);
    EXPECT_FLOAT_EQ(0.4f, v.valueAt(100));
    v.set(3.0f);
    EXPECT_FLOAT_EQ(1.0f, v.valueAt(0));
    v.slide(-1.0f, 0, 0);  // zero time: at once
    EXPECT_FLOAT_EQ(0.0f, v.valueAt(0));
}

TEST(Fft, SinePeaksAtItsBinWithHalfItsAmplitude) {
    for (size_t n : {1024u, 2048u, 4096u, 8192u}) {
        const double rate = 44100;
        const size_t bin = n / 16;  // a frequency on a bin centre
        const double hz = double(bin) * rate / double(n);
        std::vector<float> s(n), out(n / 2);
        for (size_t i = 0; i < n; ++i)
            s[i] = float(0.8 * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
        hannMagnitudes(s.data(), n, out.data());
        size_t best = 0;
        for (size_t k = 0; k < out.size(); ++k)
            if (out[k] > out[best]) best = k;
        EXPECT_EQ(bin, best) << n;
        EXPECT_NEAR(0.4, out[bin], 0.01) << n;  // Hann halves a full-scale sine's 1.0
        EXPECT_LT(out[bin + 8], 0.001) << n;    // far bins stay empty
        EXPECT_LT(out[0], 0.001) << n;
    }
}

// Every bin of every size against a direct transform of the same windowed block of noise
// (the fast transform splits one half-size complex transform into the real spectrum, where
// bins 0 and n/2 − k mirror each other).
TEST(Fft, MatchesADirectTransformInEveryBin) {
    uint32_t seed = 12345;
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23);
    };
    for (size_t n : {2u, 4u, 8u, 64u, 1024u, 2048u}) {
        std::vector<float> s(n), out(n / 2);
        for (float& v : s) v = noise() + 0.3f;  // an offset fills bin 0 as well
        hannMagnitudes(s.data(), n, out.data());
        for (size_t k = 0; k < n / 2; ++k) {
            double re = 0, im = 0;
            for (size_t i = 0; i < n; ++i) {
                const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n));
                const double a = 2 * std::numbers::pi * double(k * i % n) / double(n);
                re += w * s[i] * std::cos(a);
                im -= w * s[i] * std::sin(a);
            }
            const double expected = std::sqrt(re * re + im * im) * 2.0 / double(n);
            ASSERT_NEAR(expected, out[k], 1e-4 + 1e-4 * expected) << "n " << n << " bin " << k;
        }
    }
}

// The decoder's warm-up silence at the start of a joined stream: exact zeros only, every
// channel, never beyond the limit.
TEST(LeadingSilence, CountsExactZeroFramesUpToTheLimit) {
    struct Case {
        std::vector<float> stereo;
        size_t limit;
        size_t expected;
    } cases[] = {
        {{0, 0, 0, 0, 0.5f, 0.5f, 0, 0}, 10, 2},  // sound from the third frame
        {{0, 0, 0, 0.001f, 0, 0}, 10, 1},         // one channel is enough to be heard
        {{1e-30f, 0, 0, 0}, 10, 0},               // quiet is not silent
        {{0, 0, 0, 0, 0, 0}, 10, 3},              // all silent: the whole block
        {{0, 0, 0, 0, 0, 0}, 2, 2},               // but never past the limit
        {{}, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, silentFrames(c.stereo.data(), c.stereo.size() / 2, 2, c.limit))
            << c.stereo.size() << " samples, limit " << c.limit;
}

TEST(Fft, SilenceGivesZeros) {
    std::vector<float> s(1024, 0.0f), out(512, 1.0f);
    hannMagnitudes(s.data(), s.size(), out.data());
    for (float v : out) EXPECT_EQ(0.0f, v);
}

TEST(FormatSniff, TellsContainersFromTheirFirstBytes) {
    auto bytes = [](std::initializer_list<int> l) {
        std::vector<uint8_t> v;
        for (int b : l) v.push_back(uint8_t(b));
        return v;
    };
    std::vector<uint8_t> oggFlac(28 + 5, 0);
    std::memcpy(oggFlac.data(), "OggS", 4);
    oggFlac[26] = 1;  // one segment
    std::memcpy(oggFlac.data() + 28,
                "\x7f"
                "FLAC",
                5);
    std::vector<uint8_t> oggVorbis = oggFlac;
    std::memcpy(oggVorbis.data() + 28, "\x01vorb", 5);
    const std::string html = "  <!DOCTYPE html><html>";
    const std::string native = "fLaC\0\0\0\x22";
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        std::string contentType;
        Container container;
        bool flac;
    } cases[] = {
        {"mp3 frame", bytes({0xFF, 0xFB, 0x90, 0x64}), "audio/mpeg", Container::Mp3, false},
        {"adts frame", bytes({0xFF, 0xF1, 0x50, 0x80}), "audio/aac", Container::Adts, false},
        {"id3 then mp3", bytes({'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0, 0xFF, 0xFB}), "",
         Container::Mp3, false},
        {"native flac", std::vector<uint8_t>(native.begin(), native.end()), "audio/flac",
         Container::Flac, true},
        {"flac in ogg", oggFlac, "application/ogg", Container::Ogg, true},
        {"vorbis in ogg", oggVorbis, "application/ogg", Container::Ogg, false},
        {"html page", std::vector<uint8_t>(html.begin(), html.end()), "audio/mpeg", Container::Html,
         false},
        {"mid-frame mp3", bytes({0x12, 0x34}), "audio/mpeg", Container::Mp3, false},
        {"mid-frame aac+", bytes({0x12, 0x34}), "audio/aacp", Container::Adts, false},
        {"unknown", bytes({0x12, 0x34}), "application/octet-stream", Container::Unknown, false},
    };
    for (const auto& c : cases) {
        const Sniffed s = sniffStream(c.data.data(), c.data.size(), c.contentType);
        EXPECT_EQ(int(c.container), int(s.container)) << c.name;
        EXPECT_EQ(c.flac, s.flac) << c.name;
    }
}

TEST(DriftControl, CorrectsOnlyWhenTheLevelWandersOffAndStopsNearTheTarget) {
    DriftControl d;
    const uint32_t rate = 44100;
    const size_t block = 4410;                                                     // 0.1 s
    EXPECT_EQ(0, d.update(0.5, block, rate));                                      // target 0.5
    for (int i = 0; i < 100; ++i) EXPECT_EQ(0, d.update(0.55, block, rate)) << i;  // within band
    int mode = 0;
    for (int i = 0; i < 600 && mode == 0; ++i) mode = d.update(0.9, block, rate);
    EXPECT_EQ(-1, mode);  // too full: play a little faster
    for (int i = 0; i < 600 && mode != 0; ++i) mode = d.update(0.5, block, rate);
    EXPECT_EQ(0, mode);
    for (int i = 0; i < 600 && mode == 0; ++i) mode = d.update(0.1, block, rate);
    EXPECT_EQ(1, mode);  // running low: a little slower
}

TEST(DriftControl, ALowStartAimsAtAQuarterOfTheBuffer) {
    DriftControl d;
    d.update(0.05, 4410, 44100);
    int mode = 0;
    for (int i = 0; i < 600 && mode == 0; ++i) mode = d.update(0.05, 4410, 44100);
    EXPECT_EQ(1, mode);
}

// The drift control's frame loop on blocks of every size a decoder hands over (MP3, FLAC,
// Opus, the largest FLAC block) in both directions: the output is the input with exactly
// every 1000th frame repeated or dropped, and never more frames than the output was sized
// for (the buffer below is exactly that size, so a write past it shows under the sanitizers).
TEST(DriftControl, FrameLoopRepeatsOrDropsExactlyEveryThousandthFrame) {
    const size_t sizes[] = {1, 999, 1000, 1001, 1152, 4096, 5760, 65535};
    const uint32_t channelCounts[] = {1, 2, 8};
    const size_t startCounts[] = {0, 1, 500, 999};
    for (size_t frames : sizes) {
        for (uint32_t ch : channelCounts) {
            std::vector<float> in(frames * ch);
            for (size_t i = 0; i < in.size(); ++i) in[i] = float(i % 65521) / 65521.0f;
            for (int mode : {-1, 0, 1}) {
                for (size_t start : startCounts) {
                    const std::string where = "frames " + std::to_string(frames) + " channels " +
                                              std::to_string(ch) + " mode " + std::to_string(mode) +
                                              " counter " + std::to_string(start);
                    // Frame i is the 1000th since the count began when start + i + 1 is a
                    // multiple of 1000: it is played twice (repeat) or not at all (drop).
                    std::vector<float> want;
                    for (size_t i = 0; i < frames; ++i) {
                        const bool hit = mode != 0 && (start + i + 1) % 1000 == 0;
                        const int copies = !hit ? 1 : mode > 0 ? 2 : 0;
                        for (int k = 0; k < copies; ++k)
                            want.insert(want.end(), in.begin() + std::ptrdiff_t(i * ch),
                                        in.begin() + std::ptrdiff_t((i + 1) * ch));
                    }
                    const size_t count = mode != 0 ? (start + frames) % 1000 : start;
                    const size_t room = audio::driftOutputFrames(frames, mode, start);
                    ASSERT_EQ(want.size(), room * ch) << where;
                    std::vector<float> out(room * ch);
                    size_t counter = start;
                    const size_t written = audio::driftCopy(in.data(), frames, ch, mode, counter,
                                                            1.0f, 1.0f, out.data());
                    ASSERT_EQ(room, written) << where;
                    EXPECT_EQ(count, counter) << where;
                    EXPECT_TRUE(out == want) << where;
                }
            }
        }
    }
}

TEST(DriftControl, FrameLoopRampsTheGainAcrossTheBlock) {
    const std::vector<float> in(8 * 2, 1.0f);
    std::vector<float> out(in.size());
    size_t counter = 0;
    ASSERT_EQ(8u, audio::driftCopy(in.data(), 8, 2, 0, counter, 0.0f, 1.0f, out.data()));
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(float(i) / 8.0f, out[i * 2]) << i;
        EXPECT_FLOAT_EQ(float(i) / 8.0f, out[i * 2 + 1]) << i;
    }
}

TEST(MetaInbox, RepeatsAreDroppedAndAFloodKeepsTheOldestAndTheNewest) {
    MetaInbox inbox;
    inbox.push({"StreamTitle='A';", 10});
    inbox.push({"StreamTitle='A';", 20});  // no news
    inbox.push({"StreamTitle='B';", 30});
    inbox.push({"StreamTitle='A';", 40});  // a change back is news
    ASSERT_EQ(3u, inbox.events.size());
    EXPECT_EQ(10u, inbox.events[0].audioOffset);
    EXPECT_EQ(30u, inbox.events[1].audioOffset);
    EXPECT_EQ(40u, inbox.events[2].audioOffset);

    MetaInbox flood;
    for (uint64_t i = 0; i < 100000; ++i)
        flood.push({"StreamTitle='" + std::to_string(i) + "';", i});
    ASSERT_EQ(MetaInbox::kMaxPending, flood.events.size());
    for (size_t i = 0; i + 1 < flood.events.size(); ++i) EXPECT_EQ(i, flood.events[i].audioOffset);
    EXPECT_EQ(99999u, flood.events.back().audioOffset);
    EXPECT_EQ("StreamTitle='99999';", flood.events.back().text);
}
