// The station buttons' context menus and what their commands do: the start-up station, the
// per-button files, the station archive behind "URLBox" and the button sets with their
// backups. The files are the stations layer's; the menus, dialogs and boxes are shown here.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QWindow>

#include "app/application.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/open_file.h"
#include "playback/display_trace.h"
#include "stations/button_sets.h"
#include "stations/station_archive.h"
#include "ui/hints.h"
#include "ui/tray.h"

namespace {

QString buttonFilePath(const QString& dataFolder, int index) {
    return buttonsets::buttonFolder(dataFolder) + QString::number(index) + QStringLiteral(".ini");
}

// While a dialog is open, a window kept above all others steps down from that layer, so
// the dialog is not hidden behind it; it goes back up afterwards. Neither moves nor resizes
// the window.
class TopmostPause {
public:
    TopmostPause(QWidget* window, bool topmost) {
        if (!topmost || !window->windowHandle()) return;
        handle_ = window->windowHandle();
        if (!(handle_->flags() & Qt::WindowStaysOnTopHint)) {
            handle_ = nullptr;
            return;
        }
        handle_->setFlag(Qt::WindowStaysOnTopHint, false);
    }
    ~TopmostPause() {
        if (handle_) handle_->setFlag(Qt::WindowStaysOnTopHint, true);
    }
    TopmostPause(const TopmostPause&) = delete;
    TopmostPause& operator=(const TopmostPause&) = delete;

private:
    QWindow* handle_ = nullptr;
};

}  // namespace

void Application::wireStations() {
    archive_ = std::make_unique<StationArchive>();
    connect(archive_.get(), &StationArchive::fileMissing, this,
            [this] { window_->setStationButtonEnabled(StationPresets::ArchiveButton, false); });
    connect(archive_.get(), &StationArchive::readFinished, this, &Application::onArchiveRead);

    MainWindow* w = window_.get();
    connect(w, &MainWindow::stationButtonRightClicked, this, [this](int index, const QPoint& at) {
        if (index == StationPresets::ArchiveButton)
            openArchiveButtonMenu(at);
        else
            openStationButtonMenu(index, at);
    });
    const MainWindow::Actions& a = w->actions();
    connect(a.chooseStartupStationAction, &QAction::triggered, this,
            &Application::chooseStartupStation);
    connect(a.editStationButtonAction, &QAction::triggered, this, &Application::editStationButton);
    connect(a.reloadStationButtonsAction, &QAction::triggered, this, &Application::restartProgram);
    connect(a.restoreStationButtonAction, &QAction::triggered, this,
            &Application::restoreStationButton);
    connect(a.saveButtonSetAction, &QAction::triggered, this, &Application::saveButtonSet);
    connect(a.loadButtonSetAction, &QAction::triggered, this, &Application::loadButtonSet);
    connect(a.restoreDefaultButtonSetAction, &QAction::triggered, this,
            &Application::restoreDefaultButtonSet);
    connect(a.editArchiveAction, &QAction::triggered, this, &Application::editArchive);
}

// ---- The station buttons' menu -------------------------------------------------------------

void Application::openStationButtonMenu(int index, const QPoint& globalPos) {
    if (!StationPresets::isButton(index) || index == StationPresets::ArchiveButton) return;
    editedButton_ = index;
    editedCaption_ = window_->stationCaption(index);
    if (index == 14) editedCaption_ = QStringLiteral("Душевное радио");
    if (index == 16) editedCaption_ = QStringLiteral("АвтоРадио");
    editedName_ = stations_.row(index).name;
    window_->setStationMenuButtonName(editedCaption_);
    QDir().mkpath(buttonsets::buttonFolder(dataFolder()));
    QDir().mkpath(buttonsets::backupFolder(dataFolder()));
    const MainWindow::Actions& a = window_->actions();
    a.restoreStationButtonAction->setEnabled(
        QFileInfo::exists(buttonFilePath(dataFolder(), index)));
    a.chooseStartupStationAction->setChecked(index == settings.AutoPlayStation);
    traceDisplay("StationMenu", QString::number(index) + (a.restoreStationButtonAction->isEnabled()
                                                              ? QStringLiteral(" restore")
                                                              : QStringLiteral(" restore greyed")));
    window_->stationButtonMenu()->popup(globalPos);
}

void Application::chooseStartupStation() {
    settings.AutoPlayStation = editedButton_;
    try {
        writeSettings();
    } catch (const SettingsIoError& e) {
        QMessageBox::critical(window_.get(), ProductName, e.message());
    }
}

void Application::editStationButton() {
    const int index = editedButton_;
    // The logo buttons keep their logo: their files start with an empty caption.
    QString caption = editedCaption_;
    if (index == 14 || index == 16) caption.clear();
    QDir().mkpath(buttonsets::buttonFolder(dataFolder()));
    const QString path = buttonFilePath(dataFolder(), index);
    if (!QFileInfo::exists(path)) {
        const QByteArray text = codepage::toAnsi(caption) + "\r\n" + codepage::toAnsi(editedName_) +
                                "\r\n" + stations_.row(index).url + "\r\n";
        writeFileAtomically(path, text);  // a failure leaves the editor an empty file to open
    }
    platform::openInTextEditor(path);
}

void Application::restoreStationButton() {
    QFile::remove(buttonFilePath(dataFolder(), editedButton_));
    restartProgram();
}

// ---- The station archive -----------------------------------------------------------------

void Application::readArchive() {
    archive_->read(dataFolder(), false);
}

void Application::openArchiveButtonMenu(const QPoint& globalPos) {
    // A deleted archive comes back from the default at once; nothing plays.
    if (!QFileInfo::exists(archive::filePath(dataFolder()))) {
        archive_->setReloadPending(false);
        readArchive();
    }
    traceDisplay("ArchiveMenu", QString());
    window_->archiveButtonMenu()->popup(globalPos);
}

void Application::editArchive() {
    const QString path = archive::filePath(dataFolder());
    if (!QFileInfo::exists(path)) return;
    archive_->setReloadPending(true);
    platform::openInTextEditor(path);
}

// The archive button's station: its last link, read again first when the user has opened
// the file for editing since.
void Application::connectArchiveStation() {
    // A link the desktop asked to open plays in place of the archive's.
    if (!openedLink_.isEmpty()) {
        traceDisplay("ArchiveLink", QString::fromLatin1(openedLink_));
        player_.startConnection(openedLink_);
        return;
    }
    if (archive_->reloadPending()) {
        archive_->read(dataFolder(), true);
        return;
    }
    // The list is complete before it is used: a start-up that plays the button comes before
    // the start-up's read on the worker has handed its list over.
    if (archive_->isReading() || !archive_->hasLinks()) archive_->readNow(dataFolder());
    playArchiveLink();
}

void Application::onArchiveRead(bool play) {
    window_->setStationButtonEnabled(StationPresets::ArchiveButton, true);
    // The press that asked for the read still waits for its station.
    if (play && player_.station() == StationPresets::ArchiveButton && player_.isConnecting())
        playArchiveLink();
}

void Application::playArchiveLink() {
    if (!archive_->hasLinks()) {
        // Nothing to play: said once the press has shown its own display.
        QMetaObject::invokeMethod(this, &Application::reportArchiveEmpty, Qt::QueuedConnection);
        return;
    }
    traceDisplay("ArchiveLink", QString::fromLatin1(archive_->lastLink()));
    player_.startConnection(archive_->lastLink());
}

void Application::reportArchiveEmpty() {
    if (player_.station() != StationPresets::ArchiveButton || !player_.isConnecting()) return;
    tray_->stopAnimation();
    tray_->setHint(ProductName);
    player_.scheduleOutputRelease();
    window_->showStationNormal(StationPresets::ArchiveButton);
    window_->setStationButtonDown(StationPresets::ArchiveButton, false);
    player_.setConnecting(false);
    const QString text = QStringLiteral("В архиве радиостанций\r\nнет ни одной ссылки");
    window_->showStationText(text);
    traceDisplay("stationText", window_->stationText());
}

// ---- Button sets ---------------------------------------------------------------------------

QString Application::askButtonSetFile(bool save) {
    const int style = settings.TypeOpenDialog;
    if (style != 0 && style != 1) return {};
    const bool classic = style == 0;
    QFileDialog dialog(window_.get());
    dialog.setObjectName(QString::fromLatin1(
        save ? (classic ? "classicSaveButtonSetDialog" : "saveButtonSetDialog")
             : (classic ? "classicOpenButtonSetDialog" : "openButtonSetDialog")));
    dialog.setOption(QFileDialog::DontUseNativeDialog, classic);
    // The name shown is the text before the last parentheses; the mask is in them.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setDirectory(dataFolder());
    dialog.setDefaultSuffix(QStringLiteral("btn"));
    const QString name = classic ? QStringLiteral("Файл набора кнопок (*.btn) ")
                                 : QStringLiteral("Файл набора кнопок ");
    if (save) {
        dialog.setWindowTitle(
            QStringLiteral("Выберите каталог для сохранения набора кнопок Tembrola"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(name + QStringLiteral("(*.btn)"));
        dialog.selectFile(QStringLiteral("TBButtons"));
    } else {
        dialog.setWindowTitle(QStringLiteral("Выберите файл с набором кнопок Tembrola"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        // Backups ("….btn.backup") are offered too.
        dialog.setNameFilter(name + QStringLiteral("(*.btn*)"));
        if (!classic) dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Загрузить"));
    }
    TopmostPause pause(window_.get(), settings.TopMost == 1);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

void Application::showStationsBox(int icon, const QString& title, const QString& text, bool owned) {
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), title, text, QMessageBox::Ok,
                    owned ? window_.get() : nullptr);
    traceDisplay("Box", title);
    box.exec();
}

void Application::saveButtonSet() {
    const QString file = askButtonSetFile(true);
    if (file.isEmpty()) return;
    QString error;
    switch (buttonsets::packButtonSet(dataFolder(), file, settings.BackUpCount, &error)) {
        case buttonsets::PackResult::Written:
            showStationsBox(QMessageBox::Information, QStringLiteral(" Сохранение прошло успешно!"),
                            QStringLiteral("Создана копия\nтекущего набора кнопок."));
            break;
        case buttonsets::PackResult::NoFiles:
            showStationsBox(QMessageBox::Warning, QStringLiteral(" Операция прервана!"),
                            QStringLiteral("В каталоге нет ни одной\nконфигурации кнопок!"));
            break;
        case buttonsets::PackResult::Failed:
            showStationsBox(QMessageBox::Critical, QStringLiteral(" Ошибка сохранения!"),
                            QStringLiteral("Не удалось записать набор кнопок:\n") + error);
            break;
    }
}

// Packs the current set into the main backup and empties StationsBtn; false (after the error
// box) when the backup could not be written, and then nothing was deleted.
bool Application::backUpButtonFiles(bool* filesRemoved) {
    QString error;
    const buttonsets::BackUpResult r =
        buttonsets::backUpAndClearButtonFiles(dataFolder(), settings.BackUpCount, &error);
    if (r.pack == buttonsets::PackResult::Failed) {
        showStationsBox(
            QMessageBox::Critical, QStringLiteral(" Ошибка!"),
            QStringLiteral("Не удалось сохранить резервную копию\nнабора кнопок:\n") + error);
        return false;
    }
    if (filesRemoved) *filesRemoved = r.filesRemoved;
    return true;
}

void Application::loadButtonSet() {
    const QString file = askButtonSetFile(false);
    if (!file.isEmpty()) loadButtonSetFile(file);
}

void Application::loadButtonSetFile(const QString& file) {
    // The chosen file is read and checked whole before the current set is touched, and the
    // new set takes the place of the current one whole or not at all.
    QString error;
    const std::optional<buttonsets::ButtonSet> set = buttonsets::readButtonSet(file, &error);
    if (!set) {
        showStationsBox(QMessageBox::Critical, QStringLiteral(" Ошибка загрузки!"),
                        QStringLiteral("Файл не является набором кнопок\nили повреждён:\n") +
                            QDir::toNativeSeparators(file) + QStringLiteral("\n(") + error +
                            QLatin1Char(')'));
        return;
    }
    switch (buttonsets::installButtonSet(*set, dataFolder(), settings.BackUpCount, &error)) {
        case buttonsets::InstallResult::Installed:
            break;
        case buttonsets::InstallResult::BackupFailed:
            showStationsBox(
                QMessageBox::Critical, QStringLiteral(" Ошибка!"),
                QStringLiteral("Не удалось сохранить резервную копию\nнабора кнопок:\n") + error);
            return;
        case buttonsets::InstallResult::WriteFailed:
            showStationsBox(QMessageBox::Critical, QStringLiteral(" Ошибка загрузки!"),
                            QStringLiteral("Не удалось записать файлы кнопок в\n") +
                                QDir::toNativeSeparators(buttonsets::buttonFolder(dataFolder())) +
                                QStringLiteral("\n(") + error + QLatin1Char(')'));
            return;
    }
    showStationsBox(
        QMessageBox::Information, QStringLiteral(" Успешная загрузка!"),
        QStringLiteral("Выбранный набор кнопок загружен.\nПрограмма будет перезапущена!"), false);
    restartProgram();
}

void Application::restoreDefaultButtonSet() {
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral(" Внимание!"),
        QStringLiteral("Вы действительно хотите\nвосстановить набор кнопок\nрадиостанций "
                       "по умолчанию?"),
        QMessageBox::Yes | QMessageBox::No, window_.get());
    box.setDefaultButton(QMessageBox::No);
    traceDisplay("Box", box.windowTitle());
    if (box.exec() != QMessageBox::Yes) return;
    bool removed = false;
    if (!backUpButtonFiles(&removed)) return;
    if (removed) restartProgram();
}
