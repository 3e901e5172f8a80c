// Finding the desktop's default application for a type in a temporary XDG tree, and the
// command line that an Exec line gives for a file.
#include "platform/default_app.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <initializer_list>
#include <utility>

namespace {

using defaultapp::DesktopEntry;
using defaultapp::XdgPaths;

// Builds the text of a minimal application entry: a [Desktop Entry] group with Type=Application, a
// Name and the given Exec line, followed by the extra lines exactly as passed, so extra must end
// each of its own lines with "\n", as in app("h %f", "Hidden=true\n").
QByteArray app(const char* exec, const char* extra = "") {
    return QByteArray("[Desktop Entry]\nType=Application\nName=App\nExec=") + exec + "\n" + extra;
}

// One file written into the temporary tree before a lookup; the test creates any parent folders
// the path needs, so a nested path such as usr/applications/kde/editor.desktop works.
struct File {
    const char* path;  // under the tree: config/, etc/ (config dirs), data/, usr/ (data dirs)
    QByteArray content;
};

// One lookup scenario: the files to write and the file that findDefaultApplication should pick.
// The expected path is compared with the found path after the tree root is cut off, and an empty
// string means the lookup found nothing.
struct LookupCase {
    const char* name;
    std::vector<File> files;
    const char* expected;  // the chosen .desktop file under the tree; "" for none
};

// Two valid entries that differ only in their program, so the chosen file's path alone shows which
// list or cache won.
const QByteArray kA = app("a %f"), kB = app("b %f");

// Every case asks for text/plain. A dashed ID such as kde-editor.desktop is expected to resolve to
// kde/editor.desktop. TryExec=/nonexistent/t is an absolute path, so it fails whatever PATH holds.
const LookupCase kLookupCases[] = {
    {"the user's default wins over the distribution's",
     {{"config/mimeapps.list", "[Default Applications]\ntext/plain=a.desktop;\n"},
      {"usr/applications/mimeapps.list", "[Default Applications]\ntext/plain=b.desktop\n"},
      {"usr/applications/a.desktop", kA},
      {"usr/applications/b.desktop", kB}},
     "usr/applications/a.desktop"},
    {"the desktop's own list comes before the common one of its folder",
     {{"config/mimeapps.list", "[Default Applications]\ntext/plain=a.desktop\n"},
      {"config/gnome-mimeapps.list", "[Default Applications]\ntext/plain=b.desktop\n"},
      {"usr/applications/a.desktop", kA},
      {"usr/applications/b.desktop", kB}},
     "usr/applications/b.desktop"},
    {"a later folder's desktop list loses to an earlier common one",
     {{"config/mimeapps.list", "[Default Applications]\ntext/plain=a.desktop\n"},
      {"etc/gnome-mimeapps.list", "[Default Applications]\ntext/plain=b.desktop\n"},
      {"usr/applications/a.desktop", kA},
      {"usr/applications/b.desktop", kB}},
     "usr/applications/a.desktop"},
    {"an application that is not installed gives way to the next of its list",
     {{"config/mimeapps.list", "[Default Applications]\ntext/plain=gone.desktop;b.desktop;\n"},
      {"usr/applications/b.desktop", kB}},
     "usr/applications/b.desktop"},
    {"and to the next list",
     {{"config/mimeapps.list", "[Default Applications]\ntext/plain=gone.desktop\n"},
      {"data/applications/mimeapps.list", "[Default Applications]\ntext/plain=a.desktop\n"},
      {"usr/applications/a.desktop", kA}},
     "usr/applications/a.desktop"},
    {"hidden, non-application, Exec-less and missing-TryExec entries do not count",
     {{"config/mimeapps.list",
       "# comment\n[Default Applications]\ntext/plain=h.desktop;l.desktop;n.desktop;t.desktop;"
       "a.desktop\n"},
      {"usr/applications/h.desktop", app("h %f", "Hidden=true\n")},
      {"usr/applications/l.desktop", "[Desktop Entry]\nType=Link\nExec=l %f\n"},
      {"usr/applications/n.desktop", "[Desktop Entry]\nType=Application\nName=N\n"},
      {"usr/applications/t.desktop", app("t %f", "TryExec=/nonexistent/t\n")},
      {"usr/applications/a.desktop", kA}},
     "usr/applications/a.desktop"},
    {"an ID with a dash may name a file in a subfolder",
     {{"config/mimeapps.list", "[Default Applications]\ntext/plain=kde-editor.desktop\n"},
      {"usr/applications/kde/editor.desktop", kA}},
     "usr/applications/kde/editor.desktop"},
    {"the user's applications folder shadows the system's",
     {{"config/mimeapps.list", "[Default Applications]\ntext/plain=a.desktop\n"},
      {"data/applications/a.desktop", kA},
      {"usr/applications/a.desktop", kA}},
     "data/applications/a.desktop"},
    {"without a default the installed applications' cache answers",
     {{"usr/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=a.desktop;b.desktop;\n"},
      {"usr/applications/a.desktop", kA},
      {"usr/applications/b.desktop", kB}},
     "usr/applications/a.desktop"},
    {"an added association comes before the cache",
     {{"config/mimeapps.list", "[Added Associations]\ntext/plain=b.desktop;\n"},
      {"usr/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=a.desktop;b.desktop;\n"},
      {"usr/applications/a.desktop", kA},
      {"usr/applications/b.desktop", kB}},
     "usr/applications/b.desktop"},
    {"a removed association drops the cache's entry",
     {{"config/mimeapps.list", "[Removed Associations]\ntext/plain=a.desktop;\n"},
      {"usr/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=a.desktop;b.desktop;\n"},
      {"usr/applications/a.desktop", kA},
      {"usr/applications/b.desktop", kB}},
     "usr/applications/b.desktop"},
    {"other types do not count",
     {{"config/mimeapps.list", "[Default Applications]\ntext/html=a.desktop\n"},
      {"usr/applications/mimeinfo.cache", "[MIME Cache]\ntext/html=a.desktop;\n"},
      {"usr/applications/a.desktop", kA}},
     ""},
    {"nothing at all", {}, ""},
};

// Each case gets its own temporary tree, so files left by one case cannot change the answer of the
// next. SCOPED_TRACE adds the case's name to any failure inside the loop.
TEST(DefaultApp, FindsTheDefaultApplicationOfAType) {
    for (const LookupCase& c : kLookupCases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tree;
        ASSERT_TRUE(tree.isValid());
        const QString root = tree.path() + QLatin1Char('/');
        for (const File& f : c.files) {
            const QString path = root + QLatin1String(f.path);
            // mkpath creates every missing folder on the way, which the nested kde/ case needs.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(f.content);
        }
        // Every XDG location points into the tree, so the host's own lists and applications cannot
        // leak into the answer. x-cinnamon comes first among the desktops, but no case writes a
        // list for it, so gnome-mimeapps.list is the only desktop-specific list any case can hit.
        XdgPaths xdg;
        xdg.configHome = root + QStringLiteral("config");
        xdg.configDirs = {root + QStringLiteral("etc")};
        xdg.dataHome = root + QStringLiteral("data");
        xdg.dataDirs = {root + QStringLiteral("usr")};
        xdg.desktops = {QStringLiteral("x-cinnamon"), QStringLiteral("gnome")};
        xdg.path = QStringLiteral("/usr/bin:/bin");
        const auto found = defaultapp::findDefaultApplication(QStringLiteral("text/plain"), xdg);
        // The found file is an absolute path, and root ends with a slash. Cutting root.size()
        // characters therefore turns "<root>/usr/applications/a.desktop" into
        // "usr/applications/a.desktop".
        const QString got = found ? found->file.mid(root.size()) : QString();
        EXPECT_EQ(got.toStdString(), c.expected);
    }
}

// One Exec line and the argument list commandLine should make from it. An empty optional means the
// line must be refused.
struct ExecCase {
    const char* exec;                              // as written in the .desktop file
    std::optional<std::vector<const char*>> args;  // "FILE" stands for the file
};

// Taken together, the cases show how each field code is expanded. %f, %F, %u and %U become the
// file. %c becomes the name, %k the entry's path, and %i expands to two arguments, --icon and the
// icon. %d, %D, %n, %N, %v and %m vanish, and %% is a literal percent sign. A line is refused for
// an unclosed quote, an unknown code, a trailing lone %, an empty line, or an empty program.
const ExecCase kExecCases[] = {
    {"gedit %U", {{"gedit", "FILE"}}},
    {R"("/opt/My Editor/ed" --new-window %f)", {{"/opt/My Editor/ed", "--new-window", "FILE"}}},
    {"mousepad", {{"mousepad", "FILE"}}},  // no file code: the file comes last
    {"ed --title=%c %k %u", {{"ed", "--title=Editor", "/apps/ed.desktop", "FILE"}}},
    {"ed %i %F", {{"ed", "--icon", "text-editor", "FILE"}}},
    {"ed %d %D %n %N %v %m %f", {{"ed", "FILE"}}},
    {"ed 100%% %f", {{"ed", "100%", "FILE"}}},
    {R"(ed "a b" "" %f)", {{"ed", "a b", "", "FILE"}}},
    // String escapes first (\\ is one backslash, \s a blank), then the quoting rules.
    {R"(ed "say \\"hi\\" \\$5 \\`x\\` \\\\" %f)", {{"ed", R"(say "hi" $5 `x` \)", "FILE"}}},
    {R"(ed\s-x %f)", {{"ed", "-x", "FILE"}}},
    {"  ed   %f  ", {{"ed", "FILE"}}},
    {R"(ed "open %f)", std::nullopt},
    {"ed %z", std::nullopt},
    {"ed %", std::nullopt},
    {"", std::nullopt},
    {R"("" %f)", std::nullopt},
};

// The file path holds Cyrillic letters and blanks, so any expansion that splits or re-encodes it
// would fail the comparison.
TEST(DefaultApp, ExecLineGivesProgramAndArguments) {
    const QString file = QStringLiteral("/home/u/Мои списки/Best list.txt");
    for (const ExecCase& c : kExecCases) {
        SCOPED_TRACE(c.exec);
        DesktopEntry e;
        e.file = QStringLiteral("/apps/ed.desktop");
        e.exec = QString::fromUtf8(c.exec);
        e.name = QStringLiteral("Editor");
        e.icon = QStringLiteral("text-editor");
        const auto got = defaultapp::commandLine(e, file);
        if (!c.args) {
            // gtest evaluates the streamed message only when the check fails, and here that means
            // got has a value, so dereferencing it is sound.
            EXPECT_FALSE(got.has_value()) << got->join(QLatin1Char('|')).toStdString();
            continue;
        }
        ASSERT_TRUE(got.has_value());
        QStringList want;
        for (const char* a : *c.args)
            want << (QByteArray(a) == "FILE" ? file : QString::fromUtf8(a));
        EXPECT_EQ(*got, want);
    }
}

// Only the [Desktop Entry] group is read: the Exec of the [Desktop Action new] group that precedes
// it is ignored, and Name[ru] does not replace Name. TryExec=sh is searched for in the given
// colon-separated folders, so the missing /nonexistent folder is passed over and sh is found in
// /bin.
TEST(DefaultApp, ReadsTheEntryOfAnInstalledApplication) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/vim.desktop");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(
        "[Desktop Action new]\nExec=other\n[Desktop Entry]\nName=Vim\nName[ru]=Вим\n"
        "Type=Application\nTryExec=sh\nExec=vim %F\nTerminal=true\nIcon=gvim\n");
    out.close();
    const auto e = defaultapp::readDesktopEntry(path, QStringLiteral("/nonexistent:/bin:/usr/bin"));
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->exec, QStringLiteral("vim %F"));
    EXPECT_EQ(e->name, QStringLiteral("Vim"));
    EXPECT_EQ(e->icon, QStringLiteral("gvim"));
    EXPECT_TRUE(e->terminal);
    // With only a missing folder to search, TryExec cannot be found and the whole entry is
    // rejected.
    EXPECT_FALSE(defaultapp::readDesktopEntry(path, QStringLiteral("/nonexistent")).has_value());
}

}  // namespace
