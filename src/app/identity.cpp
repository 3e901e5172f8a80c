/*
 * Returns fixed identity texts: the product name, the build's version macro text and system
 * generation "10".
 */
#include "app/identity.h"

#include "version.h"

QString GetProductName() {
    return QStringLiteral("Tembrola");
}
QString readProgramVersion() {
    return QStringLiteral(TEMBROLA_VERSION_TEXT);
}
QString systemVersionName() {
    return QStringLiteral("10");
}
