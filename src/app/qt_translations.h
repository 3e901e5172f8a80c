#pragma once
// Qt's own texts (standard buttons, file dialogs) in the user's language. The program's own
// texts are Russian already and are not translated.
#include <QLocale>

// Loads Qt's translations for `locale` from Qt's translations folder and installs them on
// the application; false when there are none for that language (English stays).
bool installQtTranslations(const QLocale& locale = QLocale());
