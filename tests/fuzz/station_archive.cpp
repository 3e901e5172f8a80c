// MyStations.inf, the station archive: the links after its header lines.
#include "stations/station_archive.h"

#include <QByteArray>

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> links = archive::entries(bytes);
    FUZZ_CHECK(links.size() <= bytes.count('\n') + bytes.count('\r') + 1);
    for (const QByteArray& link : links) FUZZ_CHECK(!link.contains('\r') && !link.contains('\n'));
    return 0;
}
