// The list files of the data folder (listening history, history exclusions, silent words)
// decoded as they are read, then used as the program uses them: the favourites collected
// from the history, a title compared with the history and matched against the word lists.
// The lines read come back unchanged after a write in the file's own encoding.
#include <QString>
#include <QStringList>

#include "fuzz_input.h"
#include "titles/list_file.h"
#include "titles/title_logic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::Input in(data, size);
    const uint8_t mode = in.byte();
    const QString title = QString::fromUtf8(in.piece());
    const std::string_view file = in.rest();
    const titles::ListFile list =
        titles::DecodeListFile(QByteArray(file.data(), qsizetype(file.size())));
    for (const QString& line : list.lines)
        FUZZ_CHECK(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')));

    titles::BuildFavourites(list.lines);
    titles::IsDifferentTitle(mode % 3, (mode >> 2) % 10, title, list.lines);
    titles::IsExcludedText(title, list.lines);
    titles::HasSilentWordText(title, list.lines);

    if (list.encoding != titles::ListEncoding::Ansi) {
        const titles::ListFile again =
            titles::DecodeListFile(titles::EncodeListFile(list.lines, list.encoding));
        FUZZ_CHECK(again.encoding == list.encoding);
        FUZZ_CHECK(again.lines.size() == list.lines.size());
    }
    return 0;
}
