// A station button's own file (caption, station name, link) and the fixplay.tmp marker.
// Input: the button's index, the caption length, then the file.
#include <QByteArray>

#include "fuzz_input.h"
#include "stations/station_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::Input in(data, size);
    const int index = in.byte() % 20;
    const int maxCaption = static_cast<int8_t>(in.byte());
    const std::string_view rest = in.rest();
    const QByteArray bytes(rest.data(), qsizetype(rest.size()));

    const ButtonFile f = parseButtonFile(bytes, index, maxCaption);
    FUZZ_CHECK(f.caption.size() <= std::max(0, maxCaption));
    FUZZ_CHECK(!f.url.contains('\r') && !f.url.contains('\n'));
    FUZZ_CHECK(!f.name.contains(QLatin1Char('\r')) && !f.name.contains(QLatin1Char('\n')));
    parseFixPlay(bytes);
    return 0;
}
