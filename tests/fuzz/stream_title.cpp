// The title cut out of a metadata block, its length cap, and both decodings of its bytes.
#include "playback/stream_title.h"

#include <QByteArray>
#include <QString>

#include "fuzz_input.h"
#include "platform/codepage.h"
#include "playback/title_cut.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::Input in(data, size);
    const std::string_view meta = in.rest();
    const QByteArray bytes(meta.data(), qsizetype(meta.size()));

    const auto raw = titles::cutStreamTitle(meta);
    const auto title = cutStreamTitle(bytes);
    FUZZ_CHECK(raw.has_value() == title.has_value());
    if (raw) {
        FUZZ_CHECK(raw->data() >= meta.data() &&
                   raw->data() + raw->size() <= meta.data() + meta.size());
        FUZZ_CHECK(title->size() <= kMaxTitleBytes);
        FUZZ_CHECK(std::string_view(title->constData(), size_t(title->size())) ==
                   raw->substr(0, size_t(title->size())));
        // A cut title ends before the start of a character, never inside one.
        if (!title->isEmpty() && size_t(title->size()) < raw->size())
            FUZZ_CHECK((static_cast<unsigned char>((*raw)[size_t(title->size())]) & 0xC0) != 0x80);
        decodeStreamText(*title, true);
        decodeStreamText(*title, false);
    }

    // Every 8-bit byte is a character, and the text goes back to the same number of bytes.
    const QString ansi = codepage::fromAnsi(bytes);
    FUZZ_CHECK(ansi.size() == bytes.size());
    FUZZ_CHECK(codepage::toAnsi(ansi).size() == bytes.size());
    codepage::toAnsi(QString::fromUtf8(bytes));
    return 0;
}
