// The two decoders of the engine: MP3 through libmpg123 in the engine itself, everything
// else through the FFmpeg module. Both must give the same stream parameters and byte
// positions for the same MPEG audio, whatever pieces the network hands over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/decoder.h"
#include "audio/format_sniff.h"
#include "test_paths.h"
#include "tone_clip.h"

namespace {

struct Decoded {
    bool opened = false;
    uint32_t rate = 0, channels = 0;
    int64_t bitrate = 0;
    size_t frames = 0;
    double sumSquares = 0;
    std::vector<uint64_t> positions;
    audio::Decoder::Step last = audio::Decoder::Step::Audio;
    uint64_t bytesRead = 0;
};

// Decodes bytes handed over in uneven pieces (1 to 997 bytes), as a network buffer does.
Decoded decodeAll(audio::Container container, const char* demuxer, const std::string& bytes) {
    Decoded r;
    auto dec = audio::createDecoder(container);
    if (!dec) return r;
    size_t at = 0, piece = 0;
    auto read = [&](uint8_t* dst, int n) -> int {
        piece = piece % 997 + 1;
        const size_t k = std::min({size_t(n), piece, bytes.size() - at});
        std::copy_n(bytes.data() + at, k, dst);
        at += k;
        return int(k);
    };
    r.opened = dec->open(read, demuxer);
    if (!r.opened) {
        r.bytesRead = at;
        return r;
    }
    r.rate = dec->rate();
    r.channels = dec->channels();
    r.bitrate = dec->nominalBitrate();
    auto onAudio = [&](const float* d, size_t frames, uint32_t, uint32_t ch, uint64_t pos) {
        for (size_t i = 0; i < frames * ch; ++i) r.sumSquares += double(d[i]) * d[i];
        r.frames += frames;
        r.positions.push_back(pos);
    };
    for (int i = 0; i < 100000 && r.last == audio::Decoder::Step::Audio; ++i)
        r.last = dec->next(onAudio);
    r.bytesRead = dec->bytesRead();
    return r;
}

double rms(const Decoded& d) {
    return std::sqrt(d.sumSquares / double(std::max<size_t>(1, d.frames * d.channels)));
}

TEST(AudioDecoder, Mpg123AndFfmpegModuleAgreeOnMp3) {
    const std::string clip = tone::encodedClip(440, 2.0, "-c:a libmp3lame -b:a 128k -f mp3");
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the test clip";
    const Decoded mpg = decodeAll(audio::Container::Mp3, "mp3", clip);
    const Decoded ff = decodeAll(audio::Container::Unknown, "mp3", clip);
    for (const Decoded* d : {&mpg, &ff}) {
        const char* who = d == &mpg ? "libmpg123" : "FFmpeg module";
        ASSERT_TRUE(d->opened) << who;
        EXPECT_EQ(44100u, d->rate) << who;
        EXPECT_EQ(2u, d->channels) << who;
        EXPECT_EQ(128000, d->bitrate) << who;
        EXPECT_EQ(audio::Decoder::Step::End, d->last) << who;
        EXPECT_EQ(clip.size(), d->bytesRead) << who;
        EXPECT_NEAR(88200.0, double(d->frames), 3 * 1152.0) << who;
        EXPECT_GT(rms(*d), 0.03) << who;  // the tone, not silence
        ASSERT_FALSE(d->positions.empty()) << who;
        EXPECT_TRUE(std::is_sorted(d->positions.begin(), d->positions.end())) << who;
        EXPECT_GT(d->positions.back(), clip.size() * 9 / 10) << who;
        EXPECT_LT(d->positions.back(), clip.size()) << who;
    }
    EXPECT_NEAR(rms(mpg), rms(ff), 0.005);
    // The byte positions tie metadata to the audio: both decoders place the frames alike.
    EXPECT_EQ(ff.positions.front(), mpg.positions.front());
    EXPECT_EQ(ff.positions.back(), mpg.positions.back());
}

TEST(AudioDecoder, Mpg123FindsItsWayThroughCutsAndGarbage) {
    const std::string clip = tone::encodedClip(440, 2.0, "-c:a libmp3lame -b:a 128k -f mp3");
    ASSERT_FALSE(clip.empty());
    // A radio stream joined in the middle of a frame, with a damaged stretch later on.
    std::string cut = clip.substr(clip.size() / 5);
    std::string garbage(3000, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919u) >> 3);
    cut.insert(cut.size() / 2, garbage);
    const Decoded d = decodeAll(audio::Container::Mp3, "mp3", cut);
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(44100u, d.rate);
    EXPECT_EQ(audio::Decoder::Step::End, d.last);
    EXPECT_GT(d.frames, size_t(44100));
}

TEST(AudioDecoder, BytesThatAreNoMpegAudioAreRefusedAfterABoundedRead) {
    std::string text;
    while (text.size() < 1024 * 1024) text += "<p>This is no audio at all.</p>\n";
    const Decoded d = decodeAll(audio::Container::Mp3, "mp3", text);
    EXPECT_FALSE(d.opened);
    EXPECT_LT(d.bytesRead, size_t(256 * 1024));
}

// Where the module may come from: only folders and files that no other user can change.
TEST(AudioDecoder, ModulesLoadOnlyFromFoldersAndFilesOthersCannotChange) {
    namespace fs = std::filesystem;
    const fs::path base =
        fs::temp_directory_path() / ("tembrola-trust-" + std::to_string(getpid()));
    fs::create_directories(base);
    struct Case {
        const char* name;
        bool folder;
        mode_t mode;
        bool trusted;
    } cases[] = {
        {"own folder 0755", true, 0755, true},
        {"own folder 0700", true, 0700, true},
        {"folder anyone may write to", true, 0777, false},
        {"folder its group may write to", true, 0775, false},
        {"sticky folder open to all (like the temporary folder)", true, 01777, false},
        {"own file 0644", false, 0644, true},
        {"file anyone may write to", false, 0666, false},
        {"file its group may write to", false, 0664, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = base / c.name;
        if (c.folder)
            fs::create_directory(p);
        else
            std::ofstream(p) << "x";
        ASSERT_EQ(0, chmod(p.c_str(), c.mode));
        EXPECT_EQ(c.trusted, audio::isTrustedModulePath(p.string()));
    }
    EXPECT_FALSE(audio::isTrustedModulePath((base / "missing").string()));
    EXPECT_TRUE(audio::isTrustedModulePath("/usr/lib"));  // root's
    if (geteuid() == 0) {
        // Another user's folder, even one only its owner may write to.
        const fs::path theirs = base / "someone else's";
        fs::create_directory(theirs);
        ASSERT_EQ(0, chown(theirs.c_str(), 65534, 65534));
        ASSERT_EQ(0, chmod(theirs.c_str(), 0755));
        EXPECT_FALSE(audio::isTrustedModulePath(theirs.string()));
    }
    fs::remove_all(base);
}

}  // namespace
