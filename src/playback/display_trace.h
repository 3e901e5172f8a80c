#pragma once
// For end-to-end tests: when TEMBROLA_DISPLAY_TRACE names a file, every change of the
// title and station displays (and a few other events of the station road) is appended to
// it as one line "<what>\t<text>" with line breaks shown as "|". Nothing otherwise.
#include <QString>

void traceDisplay(const QString& what, const QString& text);
