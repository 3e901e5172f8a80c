#pragma once
// Helpers of the parsers' fuzz targets: one input cut into the several arguments a parser
// takes, and a check that stops the run (a finding) when a parser breaks a promise.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzzinput {

class Input {
public:
    Input(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

    // The next byte as a small number; 0 once the input is used up.
    uint8_t byte() {
        if (rest_.empty()) return 0;
        const auto b = static_cast<uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return b;
    }
    // The bytes up to the next NUL (the NUL is dropped), or all that is left.
    std::string_view piece() {
        const size_t end = rest_.find('\0');
        const std::string_view p = rest_.substr(0, end);
        rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
        return p;
    }
    std::string_view rest() {
        const std::string_view r = rest_;
        rest_ = {};
        return r;
    }
    bool empty() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

}  // namespace fuzzinput

// A broken promise of the parser: reported like a crash, so the input is kept.
#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)
