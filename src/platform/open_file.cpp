#include "platform/open_file.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "platform/default_app.h"

namespace platform {

void openWithDefaultApplication(const QString& file, const QString& mimeType) {
    const QString path = QFileInfo(file).absoluteFilePath();
    const defaultapp::XdgPaths xdg = defaultapp::XdgPaths::fromEnvironment();
    if (const auto app = defaultapp::findDefaultApplication(mimeType, xdg)) {
        std::optional<QStringList> command = defaultapp::commandLine(*app, path);
        // A console program (a text editor such as vim) runs in the system's terminal.
        if (command && app->terminal) {
            const QString terminal =
                QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
            if (terminal.isEmpty())
                command.reset();
            else
                command = QStringList{terminal, QStringLiteral("-e")} + *command;
        }
        if (command) {
            const QString program = command->takeFirst();
            if (QProcess::startDetached(program, *command)) return;
        }
    }
    // No usable default: the file is opened by its own type.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace platform
