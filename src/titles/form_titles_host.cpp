/*
 * Implements the titles host over MainWindow. Getters read window fields. Each operation calls its
 * hook when one is set, and otherwise falls back to the window's own action, timer or group box,
 * or does nothing. Every widget pointer is checked before use, so a window lacking a control
 * simply skips that step.
 */
#include "titles/form_titles_host.h"

#include <QMessageBox>

namespace titles {

namespace {

// The play-time line of the spectrum group at zero: 36 blanks, "[", 9 blanks, "]", 3 blanks,
// "Play Time ", "0:00:00.0" and two blanks.
QString PlayTimeZeroCaption() {
    // The line is 36+1+9+1+3+10+9+2 = 71 characters long.
    return QString(36, QLatin1Char(' ')) + QLatin1Char('[') + QString(9, QLatin1Char(' ')) +
           QLatin1Char(']') + QString(3, QLatin1Char(' ')) + QStringLiteral("Play Time ") +
           QStringLiteral("0:00:00.0") + QStringLiteral("  ");
}

}  // namespace

QString FormTitlesHost::dataFolder() const {
    // Without the hook, the data folder is an empty string.
    return dataFolderHook ? dataFolderHook() : QString();
}

QString FormTitlesHost::shownTitle() const {
    // Falls back to trackTitle when there is no title label.
    return form_.titleText ? form_.titleText->text() : form_.trackTitle;
}

void FormTitlesHost::setHistorySettingChanged(bool on) {
    if (historySettingChangedHook) historySettingChangedHook(on);
}

void FormTitlesHost::muteToggle() {
    if (muteToggleHook) {
        muteToggleHook();
    } else if (QAction* n9 = form_.toggleMuteAction) {
        n9->trigger();
    }
}

void FormTitlesHost::openAsText(const QString& path) {
    if (openAsTextHook) openAsTextHook(path);
}

void FormTitlesHost::writeSettings() {
    if (writeSettingsHook) writeSettingsHook();
}

void FormTitlesHost::updateSettings() {
    if (updateSettingsHook) updateSettingsHook();
}

void FormTitlesHost::disableCopyCommand() {
    if (disableCopyHook) {
        disableCopyHook();
    } else if (QAction* n7 = form_.copyTitleAction) {
        n7->setEnabled(false);
        // Icon 13 is applied only when the icon list holds at least 14 entries; otherwise the
        // action is just disabled.
        if (form_.menuIcons.size() > 13) n7->setIcon(form_.menuIcons.at(13));
    }
}

void FormTitlesHost::setFavouriteButtonEnabled(bool on) {
    if (form_.favouriteButton) form_.favouriteButton->setEnabled(on);
}

void FormTitlesHost::setPlayTimeRunning(bool on) {
    QTimer* t = form_.playTimeTick;
    if (!t) return;
    if (!on) {
        t->stop();
    } else if (!t->isActive()) {
        // Checking isActive first matters because QTimer::start on a running timer restarts its
        // interval.
        t->start();  // an enabled timer keeps its rhythm
    }
}

void FormTitlesHost::resetPlayTimeCaption() {
    if (form_.spectrumViewGroup) form_.spectrumViewGroup->setTitle(PlayTimeZeroCaption());
}

void FormTitlesHost::setHistoryItemChecked(bool on) {
    if (QAction* n23 = form_.keepHistoryAction) {
        const QSignalBlocker block(n23);  // a programmatic re-check is no user command
        n23->setChecked(on);
    }
}

void FormTitlesHost::setHistoryItemImage(int imageList2Index) {
    if (QAction* n23 = form_.keepHistoryAction;
        n23 && imageList2Index >= 0 && imageList2Index < form_.menuIcons.size()) {
        n23->setIcon(form_.menuIcons.at(imageList2Index));
    }
}

bool FormTitlesHost::askYesNo(const QString& caption, const QString& text) {
    // A lone CR breaks the line in the message text; Qt breaks lines at LF.
    QString shown = text;
    // CR LF is replaced first; otherwise it would become two line breaks. Example: "a\r\nb\rc"
    // becomes "a\nb\nc".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(QMessageBox::Warning, caption, shown, QMessageBox::Yes | QMessageBox::No,
                    &form_);
    // No is the default, so Enter declines. Only an explicit Yes returns true; closing the box
    // returns false.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace titles
