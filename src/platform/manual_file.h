#pragma once
// Where the user manual of this copy of the program lies.
#include <QString>

namespace manual {

struct Manual {
    QString file;      // absolute; empty when there is no manual
    QString mimeType;  // the type the desktop opens it as
};

// The manual for a binary in exeFolder (a path ending with "/"); the first that exists wins:
//   Help.mht beside the binary, a manual put there by hand or by a distributor;
//   manual/index.html beside it: a portable copy, which carries the folder along, and the
//   build tree;
//   the installed manual, share/doc/tembrola/manual/index.html of the prefix whose bin folder
//   holds the binary.
Manual locate(const QString& exeFolder);

}  // namespace manual
