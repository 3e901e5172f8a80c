// The program's own options file (Tembrola.conf beside Settings.ini, whose 30 lines stay as they
// are) and the one option it holds so far: a desktop notification for each new title.
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>
#include <QUrl>
#include <cstdio>

#include "app/application.h"
#include "playback/display_trace.h"
#include "shell/title_notifier.h"
#include "titles/titles_controller.h"

namespace {
const QString OptionsFileName = QStringLiteral("Tembrola.conf");
const QString NotifyNewSongKey = QStringLiteral("NotifyNewSong");
const QString OptionsHeader =
    QStringLiteral("# Tembrola's options beside Settings.ini, one \"Key=value\" a line");
}  // namespace

void Application::wireNotifications() {
    titleNotifier_ = std::make_unique<TitleNotifier>();
    connect(this, &Application::titleAnnounced, titleNotifier_.get(), &TitleNotifier::announce);
    connect(window_->actions().notifyNewSongAction, &QAction::triggered, this,
            &Application::setNotifyNewSong);
}

QString Application::optionsPath() const {
    return dataFolder() + OptionsFileName;
}

void Application::readOptions() {
    options_.setPath(optionsPath());
    QString error;
    if (!options_.load(&error))
        std::fprintf(stderr, "tembrola: %s cannot be read, the options are at their defaults: %s\n",
                     qPrintable(options_.path()), qPrintable(error));
    for (const QString& problem : options_.problems())
        std::fprintf(stderr, "tembrola: %s: %s, ignored\n", qPrintable(options_.path()),
                     qPrintable(problem));
    const bool notify = options_.boolValue(NotifyNewSongKey, false);
    window_->actions().notifyNewSongAction->setChecked(notify);
    titleNotifier_->setEnabled(notify);
}

// The item has toggled itself. The file is read again first, so that it keeps whatever else it
// holds now, edits made since the start included.
void Application::setNotifyNewSong(bool on) {
    titleNotifier_->setEnabled(on);
    window_->actions().notifyNewSongAction->setChecked(on);
    traceDisplay("NotifyNewSong", on ? QStringLiteral("1") : QStringLiteral("0"));
    options_.setPath(optionsPath());
    QString error;
    if (!options_.load(&error)) {
        std::fprintf(stderr, "tembrola: %s cannot be read, the choice holds until the exit: %s\n",
                     qPrintable(options_.path()), qPrintable(error));
        return;
    }
    if (options_.serialize().isEmpty())
        options_.parse(OptionsHeader.toUtf8() + '\n');  // a new file
    options_.setBool(NotifyNewSongKey, on);
    options_.save();  // a failure is logged; the option holds for this run
}

// A title the repeat detection has just recorded as new (blank titles and those with an
// exclusion word it never records) is announced, unless it holds a silent word: an
// advertisement, whether the auto-mute has silenced it or the radio was muted already.
void Application::announceTitle(const QString& station) {
    if (!titleNotifier_->isEnabled()) return;
    if (volume_.autoMuted() || (titles_ && titles_->hasSilentWord())) return;
    QString icon = stationLogoUrl(player_.station());
    if (icon.isEmpty()) icon = programIconUrl();
    emit titleAnnounced(station, player_.trackTitle(), icon);
}

// The program's icon as a picture in the user's cache folder, for desktops that do not know
// the icon by name (a portable copy has no icon in the theme).
QString Application::programIconUrl() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty()) return QStringLiteral("tembrola");
    const QString path = folder + QStringLiteral("/tembrola-icon.png");
    if (!QFileInfo::exists(path)) {
        const QIcon icon(QStringLiteral(":/icons/tembrola.svg"));
        if (icon.isNull() || !QDir().mkpath(folder) || !icon.pixmap(64, 64).save(path, "PNG"))
            return QStringLiteral("tembrola");
    }
    return QUrl::fromLocalFile(path).toString();
}
