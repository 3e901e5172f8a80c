// The update server's version file: its text compared with versions of ours, and the download
// link built from it. Input: a version of ours, NUL, then the file's body.
#include <QString>

#include "fuzz_input.h"
#include "platform/update_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::Input in(data, size);
    const std::string_view ours = in.piece();
    const std::string_view body = in.rest();
    const QString current = QString::fromUtf8(ours.data(), qsizetype(ours.size()));
    const QString server = QString::fromUtf8(body.data(), qsizetype(body.size()));

    // No version is newer than itself, and of two versions at most one is the newer.
    FUZZ_CHECK(!update::isNewerVersion(server, server));
    FUZZ_CHECK(!(update::isNewerVersion(current, server) && update::isNewerVersion(server, current)));

    const QString site = QStringLiteral("http://127.0.0.1:8000");
    for (const bool portable : {false, true}) {
        const QString link = update::downloadLink(site, server, portable);
        FUZZ_CHECK(link.startsWith(site + QStringLiteral("/wavedeck/Tembrola")));
        FUZZ_CHECK(link.endsWith(QStringLiteral(".zip")));
    }
    return 0;
}
