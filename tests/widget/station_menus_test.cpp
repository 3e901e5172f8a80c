// The station buttons' context menus: the start-up station, a button's own file, the
// URLBox archive menu, and the button sets with their dialogs, boxes and backups.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "app/application.h"
#include "app_parts.h"
#include "platform/codepage.h"
#include "stations/button_sets.h"
#include "stations/station_archive.h"
#include "test_files.h"
#include "test_zip.h"
#include "url_catcher.h"
#include "wait.h"

namespace {

using testsupport::spinUntil;

using testsupport::UrlCatcher;

// Answers the modal dialogs and boxes that come up while it lives, one call per window.
class ModalAnswerer {
public:
    explicit ModalAnswerer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
        timer_.setInterval(30);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w == last_) return;
            last_ = w;
            answer_(w);
        });
        timer_.start();
    }

private:
    std::function<void(QWidget*)> answer_;
    QTimer timer_;
    QPointer<QWidget> last_;
};

// The application with its restarts counted instead of made.
class CountingApp : public Application {
public:
    CountingApp() : Application(Creation::FormOnly) {}
    void restartProgram() override { ++restarts; }
    int restarts = 0;
};

struct Box {
    QString title, text;
};

class StationMenus : public ::testing::Test {
protected:
    QTemporaryDir dir, desktop;
    UrlCatcher catcher;
    QByteArray oldPath, oldDataDirs, oldDataHome, oldConfigHome;
    std::unique_ptr<CountingApp> app;
    QList<Box> boxes;  // the boxes shown, in order

    QString data() const { return dir.path() + QLatin1Char('/'); }
    QString btn(int i) const { return data() + "StationsBtn/" + QString::number(i) + ".ini"; }

    void SetUp() override {
        // No desktop to open files with: what would be opened is caught.
        oldPath = qgetenv("PATH");
        oldDataDirs = qgetenv("XDG_DATA_DIRS");
        oldDataHome = qgetenv("XDG_DATA_HOME");
        oldConfigHome = qgetenv("XDG_CONFIG_HOME");
        for (const char* v : {"PATH", "XDG_DATA_DIRS", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            qputenv(v, desktop.path().toUtf8());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        start();
    }
    void TearDown() override {
        app.reset();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        qputenv("PATH", oldPath);
        qputenv("XDG_DATA_DIRS", oldDataDirs);
        qputenv("XDG_DATA_HOME", oldDataHome);
        qputenv("XDG_CONFIG_HOME", oldConfigHome);
    }
    void start() {
        app.reset();
        app = std::make_unique<CountingApp>();
        app->settingsContext.exeFolder = dir.path();
        app->settingsContext.documentsFolder = dir.path() + "/Documents";
        app->start();
        // The start-up read of the archive.
        ASSERT_TRUE(spinUntil([&] { return !app->archive().isReading(); }, 5000));
    }
    void put(const QString& path, const QByteArray& bytes) {
        ASSERT_TRUE(testsupport::writeFile(path, bytes));
    }
    QByteArray read(const QString& path) const { return testsupport::readFile(path); }
    std::map<QString, QByteArray> tree() const {
        std::map<QString, QByteArray> files;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            if (!p.endsWith("/Settings.ini")) files[p] = read(p);
        }
        return files;
    }
    void rightClick(int index) {
        QToolButton* b = stationButton(*app, index);
        const QPointF local(b->width() / 2.0, b->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, local, b->mapToGlobal(local), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(b, &press);
    }
    // A box is recorded and answered with its default button (Ok, or No for a question);
    // `yes` answers a question with Yes.
    void answerBox(QWidget* w, bool yes = false) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) return;
        boxes.append({box->windowTitle(), box->text()});
        QAbstractButton* b = yes ? box->button(QMessageBox::Yes) : nullptr;
        if (!b) b = box->defaultButton();
        if (!b) b = box->buttons().value(0);
        b->click();
    }
    // Picks `file` in the set dialog and records its looks.
    QString dialogTitle, dialogFilter, dialogAccept;
    bool dialogNative = true;
    void answerDialog(QWidget* w, const QString& file) {
        auto* d = qobject_cast<QFileDialog*>(w);
        if (!d) return;
        dialogTitle = d->windowTitle();
        dialogFilter = d->nameFilters().join('|');
        dialogAccept = d->labelText(QFileDialog::Accept);
        dialogNative = !d->testOption(QFileDialog::DontUseNativeDialog);
        // The dialog loads its folder in the background and may put its own name back
        // meanwhile: the name is typed into its field until the dialog names the file.
        d->setDirectory(QFileInfo(file).path());
        spinUntil(
            [&] {
                if (d->selectedFiles().value(0) == file) return true;
                if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    edit->setText(QFileInfo(file).fileName());
                else
                    d->selectFile(file);
                return false;
            },
            3000);
        static_cast<QDialog*>(d)->accept();
    }
    // Runs a command while dialogs and boxes are answered.
    void run(QAction* action, const QString& file, bool yes = false) {
        ModalAnswerer answerer([&](QWidget* w) {
            if (qobject_cast<QFileDialog*>(w))
                answerDialog(w, file);
            else
                answerBox(w, yes);
        });
        action->trigger();
    }
    const MainWindow::Actions& actions() { return app->window().actions(); }
};

TEST_F(StationMenus, ARightClickOpensTheButtonsMenuWithItsState) {
    QMenu* menu = app->window().stationButtonMenu();
    rightClick(2);
    EXPECT_TRUE(spinUntil([&] { return menu->isVisible(); }, 2000));
    EXPECT_EQ(app->editedButton(), 2);
    EXPECT_EQ(app->editedCaption(), QStringLiteral("Маруся"));
    EXPECT_TRUE(QFileInfo(data() + "StationsBtn").isDir());
    EXPECT_TRUE(QFileInfo(data() + "StationsBtn_BackUp").isDir());
    // No file of its own: "Восстановить кнопку" is greyed.
    EXPECT_FALSE(actions().restoreStationButtonAction->isEnabled());
    EXPECT_EQ(actions().chooseStartupStationAction->isChecked(),
              app->settings.AutoPlayStation == 2);
    menu->hide();

    // A file of its own: "Восстановить кнопку" is offered; 16 has a logo only.
    put(btn(16), "\r\nАвто\r\nhttp://x/\r\n");
    rightClick(16);
    EXPECT_TRUE(actions().restoreStationButtonAction->isEnabled());
    EXPECT_EQ(app->editedCaption(), QStringLiteral("АвтоРадио"));
    menu->hide();

    // "Включать автоматически" makes it the start-up station, in the file at once.
    rightClick(7);
    EXPECT_FALSE(actions().chooseStartupStationAction->isChecked());
    actions().chooseStartupStationAction->trigger();
    menu->hide();
    EXPECT_EQ(app->settings.AutoPlayStation, 7);
    EXPECT_TRUE(read(data() + "Settings.ini").contains("AutoPlayStation=7"));
    rightClick(7);
    EXPECT_TRUE(actions().chooseStartupStationAction->isChecked());
    menu->hide();
}

// The pointer moved over the open menu's items, as the window system reports it: the two
// hints that name the button carry its caption in brackets (the logo buttons: their
// stations' names), the others do not, and closing the menu gives the line back.
TEST_F(StationMenus, TheMenusHintsNameTheButtonWhileThePointerIsOverThem) {
    QMenu* menu = app->window().stationButtonMenu();
    QLabel* line = part<QLabel>(*app, "statusLineText");
    const struct {
        int button;
        const char* name;
    } cases[] = {{7, "Maximum"}, {14, "Душевное радио"}, {16, "АвтоРадио"}};
    const struct {
        QAction* MainWindow::Actions::*item;
        const char* hint;
        bool named;
    } items[] = {
        {&MainWindow::Actions::editStationButtonAction, "Изменить станцию на кнопке", true},
        {&MainWindow::Actions::reloadStationButtonsAction,
         "Обновить станцию на кнопке после изменения", false},
        {&MainWindow::Actions::chooseStartupStationAction, "Включать при запуске кнопку", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        QCursor::setPos(stationButton(*app, c.button)->mapToGlobal(QPoint(3, 3)));
        rightClick(c.button);
        ASSERT_TRUE(spinUntil([&] { return menu->isVisible(); }, 2000));
        for (const auto& i : items) {
            QAction* item = actions().*i.item;
            QCursor::setPos(menu->mapToGlobal(menu->actionGeometry(item).center()));
            const QString expected =
                QStringLiteral(" ") + QString::fromUtf8(i.hint) +
                (i.named ? QStringLiteral(" [%1]").arg(QString::fromUtf8(c.name)) : QString());
            EXPECT_TRUE(spinUntil([&] { return line->text() == expected; }, 1000))
                << i.hint << ": " << line->text().toStdString();
        }
        // Closed: the last item's hint goes (what the pointer is over then may show its own).
        menu->hide();
        EXPECT_FALSE(line->text().contains(QStringLiteral("Включать при запуске кнопку")))
            << line->text().toStdString();
    }
}

TEST_F(StationMenus, EditingAButtonWritesItsFileOnceAndOpensIt) {
    const struct {
        int index;
        QByteArray expected;
    } cases[] = {
        {5, codepage::toAnsi(QStringLiteral("МАРТ\r\nРадио Март Хиты 80-90-х\r\n")) +
                "http://ice.radiomart.ru:8000/mart_hits128\r\n"},
        // A logo button's file starts with an empty caption, so it keeps its logo.
        {14, codepage::toAnsi(QStringLiteral("\r\nДушевное радио 105.7 FM\r\n")) +
                 "http://dusha.hostingradio.ru:8000/dushevnoe128\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        catcher.urls.clear();
        rightClick(c.index);
        app->window().stationButtonMenu()->hide();
        actions().editStationButtonAction->trigger();
        EXPECT_EQ(read(btn(c.index)), c.expected);
        ASSERT_TRUE(spinUntil([&] { return !catcher.urls.isEmpty(); }, 3000));
        EXPECT_EQ(catcher.urls.first().toLocalFile(), btn(c.index));
    }
    // An existing file is not changed.
    put(btn(5), "Mine\r\n");
    actions().editStationButtonAction->trigger();
    EXPECT_EQ(read(btn(5)), "Mine\r\n");
    // "Восстановить кнопку" deletes it and restarts; so does "Обновить кнопки", only.
    rightClick(5);
    app->window().stationButtonMenu()->hide();
    EXPECT_EQ(app->restarts, 0);
    actions().restoreStationButtonAction->trigger();
    EXPECT_FALSE(QFileInfo::exists(btn(5)));
    EXPECT_EQ(app->restarts, 1);
    actions().reloadStationButtonsAction->trigger();
    EXPECT_EQ(app->restarts, 2);
}

TEST_F(StationMenus, TheArchiveIsCreatedAtStartAndAgainFromItsMenuWithoutPlaying) {
    const QString path = archive::filePath(data());
    EXPECT_EQ(read(path), archive::defaultText());
    EXPECT_EQ(app->archive().links(), archive::entries(archive::defaultText()));
    EXPECT_TRUE(stationButton(*app, 4)->isEnabled());

    QFile::remove(path);
    rightClick(4);
    EXPECT_TRUE(app->window().archiveButtonMenu()->isVisible());
    ASSERT_TRUE(spinUntil([&] { return !app->archive().isReading(); }, 5000));
    EXPECT_EQ(read(path), archive::defaultText());
    EXPECT_TRUE(stationButton(*app, 4)->isEnabled());
    EXPECT_FALSE(app->player().isConnecting());
    app->window().archiveButtonMenu()->hide();

    // "Редактировать": the file opens and the next press reads it again.
    EXPECT_FALSE(app->archive().reloadPending());
    actions().editArchiveAction->trigger();
    EXPECT_TRUE(app->archive().reloadPending());
    ASSERT_TRUE(spinUntil([&] { return !catcher.urls.isEmpty(); }, 3000));
    EXPECT_EQ(catcher.urls.first().toLocalFile(), path);
    // Another reading (the settings read again) takes the new list and clears the flag.
    put(path, archive::defaultText() + "\r\nhttp://127.0.0.1:1/new");
    app->readArchive();
    ASSERT_TRUE(spinUntil([&] { return !app->archive().isReading(); }, 5000));
    EXPECT_EQ(app->archive().lastLink(), "http://127.0.0.1:1/new");
    EXPECT_FALSE(app->archive().reloadPending());
    // A file cut to its header leaves the list as it was.
    put(path, archive::defaultText().left(200));
    app->readArchive();
    ASSERT_TRUE(spinUntil([&] { return !app->archive().isReading(); }, 5000));
    EXPECT_EQ(app->archive().lastLink(), "http://127.0.0.1:1/new");
}

TEST_F(StationMenus, SavingASetAsksForAFileAndReportsWhatHappened) {
    const QString file = data() + "sets/mine.btn";
    QDir().mkpath(data() + "sets");
    // Nothing to save.
    rightClick(0);
    app->window().stationButtonMenu()->hide();
    run(actions().saveButtonSetAction, file);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, QStringLiteral(" Операция прервана!"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("В каталоге нет ни одной\nконфигурации кнопок!"));
    EXPECT_FALSE(QFileInfo::exists(file));

    put(btn(2), "Two\r\n");
    put(btn(15), "Fifteen\r\n");
    put(buttonsets::mainBackupPath(data()), "old main backup");
    for (int style : {0, 1}) {
        SCOPED_TRACE(style);
        boxes.clear();
        QFile::remove(file);
        app->settings.TypeOpenDialog = style;
        run(actions().saveButtonSetAction, file);
        EXPECT_EQ(dialogTitle,
                  QStringLiteral("Выберите каталог для сохранения набора кнопок Tembrola"));
        EXPECT_EQ(dialogNative, style == 1);
        EXPECT_TRUE(dialogFilter.endsWith("(*.btn)")) << dialogFilter.toStdString();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].title, QStringLiteral(" Сохранение прошло успешно!"));
        EXPECT_EQ(boxes[0].text, QStringLiteral("Создана копия\nтекущего набора кнопок."));
        QString error;
        const auto set = buttonsets::readButtonSet(file, &error);
        ASSERT_TRUE(set) << error.toStdString();
        ASSERT_EQ(set->entries.size(), 2);
        EXPECT_EQ(set->entries[0].name, "2.ini");
        EXPECT_EQ(set->entries[1].name, "15.ini");
    }
    // Each saving also moved the main backup into a numbered copy.
    EXPECT_EQ(read(buttonsets::backupCopyPath(data(), 1)), "old main backup");
    EXPECT_EQ(read(buttonsets::backupCopyPath(data(), 2)), "old main backup");

    // Any other dialog style: no dialog, nothing happens.
    boxes.clear();
    QFile::remove(file);
    app->settings.TypeOpenDialog = 2;
    run(actions().saveButtonSetAction, file);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(StationMenus, LoadingASetReplacesTheButtonsAndKeepsThePreviousSetInTheBackup) {
    // The set to load: buttons 1 and 9.
    put(btn(1), "One\r\n");
    put(btn(9), "Nine\r\n");
    const QString file = data() + "loaded.btn";
    ASSERT_EQ(buttonsets::packButtonSet(data(), file, 10), buttonsets::PackResult::Written);
    QDir(data() + "StationsBtn").removeRecursively();
    QDir(data() + "StationsBtn_BackUp").removeRecursively();
    // The set in place: buttons 3 and 12.
    put(btn(3), "Three\r\n");
    put(btn(12), "Twelve\r\n");
    rightClick(0);
    app->window().stationButtonMenu()->hide();

    app->settings.TypeOpenDialog = 1;
    run(actions().loadButtonSetAction, file);
    EXPECT_EQ(dialogTitle, QStringLiteral("Выберите файл с набором кнопок Tembrola"));
    EXPECT_EQ(dialogAccept, QStringLiteral("Загрузить"));
    EXPECT_TRUE(dialogFilter.endsWith("(*.btn*)")) << dialogFilter.toStdString();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, QStringLiteral(" Успешная загрузка!"));
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("Выбранный набор кнопок загружен.\nПрограмма будет перезапущена!"));
    EXPECT_EQ(QDir(data() + "StationsBtn").entryList(QDir::Files), (QStringList{"1.ini", "9.ini"}));
    EXPECT_EQ(app->restarts, 1);
    const auto backup = buttonsets::readButtonSet(buttonsets::mainBackupPath(data()));
    ASSERT_TRUE(backup);
    ASSERT_EQ(backup->entries.size(), 2);
    EXPECT_EQ(backup->entries[0].name, "3.ini");
    EXPECT_EQ(backup->entries[1].name, "12.ini");
}

// Waits for a load that should never block: when it has not returned after a while, the
// FIFO it may be stuck opening or reading gets a writer that closes at once, which ends the
// wait, and the load counts as hung.
class HangGuard {
public:
    explicit HangGuard(const QString& path)
        : path_(QFile::encodeName(path)), thread_([this] { watch(); }) {}
    ~HangGuard() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    bool hung() const { return hung_; }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (cv_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; })) return;
        hung_ = true;
        while (!done_) {
            const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
            cv_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; });
        }
    }
    QByteArray path_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::atomic<bool> hung_{false};
    std::thread thread_;
};

// Keeps the process's address space within what it uses now plus 1 GiB while it lives, so
// a reader that never stops fails with bad_alloc instead of taking the machine's memory.
class AddressSpaceCap {
public:
    AddressSpaceCap() {
        ::getrlimit(RLIMIT_AS, &old_);
        std::ifstream statm("/proc/self/statm");
        unsigned long long pages = 0;
        statm >> pages;
        rlimit cap = old_;
        cap.rlim_cur = rlim_t(pages * ::sysconf(_SC_PAGESIZE) + (1ull << 30));
        if (old_.rlim_cur == RLIM_INFINITY || cap.rlim_cur < old_.rlim_cur)
            ::setrlimit(RLIMIT_AS, &cap);
    }
    ~AddressSpaceCap() { ::setrlimit(RLIMIT_AS, &old_); }

private:
    rlimit old_{};
};

// Files that are no button set, or one that cannot be put in place whole: StationsBtn, the
// backups and the rest of the data folder stay byte for byte as they were, the error box
// says why, and the program does not restart.
TEST_F(StationMenus, ABadSetFileChangesNothingAndRestartsNothing) {
    put(btn(3), "Three\r\n");
    put(btn(12), "Twelve\r\n");
    put(data() + "StationsBtn/notes.txt", "mine");
    put(buttonsets::mainBackupPath(data()), "old main backup");
    rightClick(0);
    app->window().stationButtonMenu()->hide();

    QTemporaryDir inputs;
    const QString in = inputs.path() + '/';
    ASSERT_EQ(::mkfifo(QFile::encodeName(in + "fifo.btn").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", in + "zero.btn"));
    ASSERT_TRUE(QDir().mkpath(in + "folder.btn"));
    put(in + "big.btn", QByteArray(buttonsets::MaxArchiveSize + 1, 'P'));
    ASSERT_TRUE(
        testsupport::writeZip(in + "document.btn", {{"[Content_Types].xml", "<Types/>"},
                                                    {"_rels/.rels", "<Relationships/>"},
                                                    {"word/document.xml", "<w:document/>"}}));
    ASSERT_TRUE(testsupport::writeZip(
        in + "long-name.btn",
        {{"1.ini", "One\r\n"}, {QByteArray(300, 'n') + ".ini", "x"}, {"9.ini", "Nine\r\n"}}));
    ASSERT_TRUE(testsupport::writeZip(in + "damaged.btn", {{"1.ini", "One\r\nTwo\r\n"}}));
    QByteArray damaged = read(in + "damaged.btn");
    damaged[40] = char(damaged[40] ^ 0x5A);  // inside the entry's compressed bytes
    put(in + "damaged.btn", damaged);
    put(in + "not-zip.btn", "PK\x03\x04 this is not a button set");

    // The names in the data folder, and every file and folder of the button and backup
    // folders (links as links) with its bytes.
    const auto snapshot = [&] {
        std::map<std::string, std::string> entries;
        const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        for (const QString& name : QDir(dir.path()).entryList(all))
            if (name != "Settings.ini") entries[name.toStdString()] = "";
        for (const char* folder : {"StationsBtn", "StationsBtn_BackUp"}) {
            QDirIterator it(data() + folder, all, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString p = it.next();
                const QFileInfo fi(p);
                entries[QDir(dir.path()).relativeFilePath(p).toStdString()] =
                    fi.isSymLink() ? "link to " + fi.symLinkTarget().toStdString()
                    : fi.isDir()   ? "folder"
                                   : read(p).toStdString();
            }
        }
        return entries;
    };

    for (const char* file : {"fifo.btn", "zero.btn", "folder.btn", "big.btn", "document.btn",
                             "long-name.btn", "damaged.btn", "not-zip.btn"}) {
        SCOPED_TRACE(file);
        boxes.clear();
        app->restarts = 0;
        const auto before = snapshot();
        {
            const AddressSpaceCap cap;
            const HangGuard guard(in + file);
            ModalAnswerer answerer([&](QWidget* w) { answerBox(w); });
            app->loadButtonSetFile(in + file);
            EXPECT_FALSE(guard.hung());
        }
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].title, QStringLiteral(" Ошибка загрузки!"));
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(QFileInfo::exists(data() + "fixplay.tmp"));
        EXPECT_EQ(app->restarts, 0);
    }
}

TEST_F(StationMenus, RestoringTheDefaultSetAsksFirstAndRestartsOnlyWhenFilesWentAway) {
    rightClick(0);
    app->window().stationButtonMenu()->hide();
    put(btn(6), "Six\r\n");
    // No: nothing happens.
    run(actions().restoreDefaultButtonSetAction, QString());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, QStringLiteral(" Внимание!"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Вы действительно хотите\nвосстановить набор "
                                            "кнопок\nрадиостанций по умолчанию?"));
    EXPECT_TRUE(QFileInfo::exists(btn(6)));
    EXPECT_EQ(app->restarts, 0);
    // Yes: packed into the main backup and deleted.
    boxes.clear();
    run(actions().restoreDefaultButtonSetAction, QString(), true);
    EXPECT_FALSE(QFileInfo::exists(btn(6)));
    const auto backup = buttonsets::readButtonSet(buttonsets::mainBackupPath(data()));
    ASSERT_TRUE(backup);
    EXPECT_EQ(backup->entries.size(), 1);
    EXPECT_EQ(app->restarts, 1);
    // With nothing to delete: no restart.
    boxes.clear();
    run(actions().restoreDefaultButtonSetAction, QString(), true);
    EXPECT_EQ(app->restarts, 1);
    // Without a backup folder the backup fails and nothing is deleted.
    put(btn(8), "Eight\r\n");
    QDir(data() + "StationsBtn_BackUp").removeRecursively();
    boxes.clear();
    run(actions().restoreDefaultButtonSetAction, QString(), true);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1].title, QStringLiteral(" Ошибка!"));
    EXPECT_TRUE(QFileInfo::exists(btn(8)));
    EXPECT_EQ(app->restarts, 1);
}

}  // namespace
