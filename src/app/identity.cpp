#include "app/identity.h"

#include "version.h"

QString GetProductName() {
    return QStringLiteral("Tembrola");
}
QString GetVersion() {
    return QStringLiteral(TEMBROLA_VERSION_TEXT);
}
QString GetWinVer() {
    return QStringLiteral("10");
}
