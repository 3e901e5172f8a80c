#include "platform/terminal_text.h"

namespace terminaltext {

namespace {

bool continuation(unsigned char b, unsigned char lo = 0x80, unsigned char hi = 0xbf) {
    return b >= lo && b <= hi;
}

// The length of the valid UTF-8 sequence of two bytes or more at the start of `s`, its code
// point in `cp`; 0 when there is none (a stray byte, an overlong form, a surrogate, a value
// beyond U+10FFFF, a cut sequence).
size_t utf8Sequence(std::string_view s, char32_t& cp) {
    const auto at = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = at(0);
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xbf;  // the second byte's range
    if (b >= 0xc2 && b <= 0xdf) {
        n = 2;
        cp = b & 0x1f;
    } else if (b >= 0xe0 && b <= 0xef) {
        n = 3;
        cp = b & 0x0f;
        if (b == 0xe0) lo = 0xa0;
        if (b == 0xed) hi = 0x9f;
    } else if (b >= 0xf0 && b <= 0xf4) {
        n = 4;
        cp = b & 0x07;
        if (b == 0xf0) lo = 0x90;
        if (b == 0xf4) hi = 0x8f;
    } else {
        return 0;
    }
    if (s.size() < n || !continuation(at(1), lo, hi)) return 0;
    for (size_t i = 1; i < n; ++i) {
        if (!continuation(at(i))) return 0;
        cp = (cp << 6) | (at(i) & 0x3f);
    }
    return n;
}

void appendEscaped(std::string& out, unsigned value) {
    static const char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[(value >> 4) & 0xf];
    out += digits[value & 0xf];
}

}  // namespace

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b == 0x7f) {
            appendEscaped(out, b);
            ++i;
        } else if (b < 0x80) {
            out += char(b);
            ++i;
        } else if (char32_t cp = 0; const size_t n = utf8Sequence(text.substr(i), cp)) {
            if (cp >= 0x80 && cp <= 0x9f)
                appendEscaped(out, unsigned(cp));
            else
                out.append(text.substr(i, n));
            i += n;
        } else {
            if (b <= 0x9f)
                appendEscaped(out, b);
            else
                out += char(b);
            ++i;
        }
    }
    return out;
}

}  // namespace terminaltext
