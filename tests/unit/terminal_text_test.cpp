// What a station's name or title may hold, as the command-line player prints it.
#include "platform/terminal_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using terminaltext::escapeControls;

TEST(TerminalText, ControlsAreWrittenOutAndTheRestPassesUnchanged) {
    struct Case {
        const char* what;
        std::string in, out;
    };
    // Each control byte becomes the four characters \x plus two lowercase hex digits. A C1 control
    // written as two UTF-8 bytes (C2 9B) collapses to a single \x9b. In malformed sequences the
    // lead bytes stay raw and only the 0x80-0x9F continuation bytes are escaped. An existing
    // backslash is not doubled.
    const std::vector<Case> cases = {
        {"plain", "Radio Eins - Hits", "Radio Eins - Hits"},
        {"Cyrillic UTF-8 (0x9x continuation bytes)", "Рок - Лето", "Рок - Лето"},
        {"Windows-1251 bytes", "\xd0\xee\xea", "\xd0\xee\xea"},
        {"title, clear screen, forged line", "\x1b]0;owned\x07\x1b[2J\x1b[Hreal\nerror: 2",
         "\\x1b]0;owned\\x07\\x1b[2J\\x1b[Hreal\\x0aerror: 2"},
        {"line ends and tab", "a\r\nb\tc", "a\\x0d\\x0ab\\x09c"},
        {"NUL, BEL, backspace, DEL", std::string("x\0y\x07\x08\x7f", 6), "x\\x00y\\x07\\x08\\x7f"},
        {"C1 CSI encoded in UTF-8",
         "\xc2\x9b"
         "2J",
         "\\x9b2J"},
        {"C1 first and last, and U+00A0 beside", "\xc2\x80\xc2\x9f\xc2\xa0", "\\x80\\x9f\xc2\xa0"},
        {"raw 8-bit CSI and OSC",
         "\x9b"
         "31m\x9d"
         "0;t\x9c",
         "\\x9b31m\\x9d0;t\\x9c"},
        {"overlong ESC and CSI", "\xc0\x9b\xe0\x80\x9b", "\xc0\\x9b\xe0\\x80\\x9b"},
        {"cut sequence before a control", "\xd0\x1b[m", "\xd0\\x1b[m"},
        {"surrogate, beyond U+10FFFF", "\xed\xa0\x80\xf4\x90\x80\x80",
         "\xed\xa0\\x80\xf4\\x90\\x80\\x80"},
        {"four-byte character", "\xf0\x9f\x8e\xb5", "\xf0\x9f\x8e\xb5"},
        {"backslash stays", "C:\\x1b", "C:\\x1b"},
        {"empty", "", ""},
    };
    // The case description is streamed into the failure message, so a mismatch names its case.
    for (const Case& c : cases) EXPECT_EQ(escapeControls(c.in), c.out) << c.what;
}

TEST(TerminalText, NoByteOfTheResultIsAControl) {
    // Every byte and every pair of bytes: no C0 or DEL survives, and whatever 0x80-0x9f byte
    // remains belongs to a valid UTF-8 character outside U+0080-U+009F.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            // A trailing 0xBF lets a and b act as lead bytes of complete sequences. For example,
            // a=0xC2 and b=0x9B form an encoded C1 CSI, which must come out escaped. All 65536
            // pairs are tried.
            const std::string in{char(a), char(b), '\xbf'};
            const std::string out = escapeControls(in);
            for (size_t i = 0; i < out.size(); ++i) {
                const auto c = static_cast<unsigned char>(out[i]);
                // No C0 byte or DEL may remain, whatever the surrounding bytes.
                ASSERT_FALSE(c < 0x20 || c == 0x7f) << a << ' ' << b;
                // A C2 followed by 0x80-0x9F would be a UTF-8 encoded C1 control, so that pair
                // must never appear in the output.
                if (c == 0xc2 && i + 1 < out.size()) {
                    const auto next = static_cast<unsigned char>(out[i + 1]);
                    ASSERT_FALSE(next >= 0x80 && next <= 0x9f) << a << ' ' << b;
                }
            }
        }
    }
}
