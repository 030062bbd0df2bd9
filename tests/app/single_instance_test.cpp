/*
 * Checks how one running copy of the program is kept per user and executable, and how later starts
 * hand it a file to open. The early tests cover the plain functions that parse arguments, build
 * keys and prepare the private folder. The later ones follow the working order: a copy acquires
 * the lock, listens on a local socket, and receives macro lines sent to that socket, which arrive
 * as a signal once the event loop runs. One test repeats this with real processes, and the last
 * compares the desktop entry with the file type description.
 */
#include "app/single_instance.h"
#include "tests/support/qt_printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

// Processes events until done() holds or the time is up.
template <typename F> bool WaitFor(F done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // The condition is tested before the clock, so one that already holds succeeds without
        // processing an event.
        if (clock.elapsed() > ms)
            return false;
        // The call returns when nothing is pending, so this loop polls; the 20 ms cap brings a
        // busy round back to the clock.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

mode_t ModeOf(const QString& path)
{
    // Zeroed first, so a path that lstat cannot read gives mode 0 and fails a comparison with
    // 0700. A link is examined itself, not its target.
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    // The mask drops the file type bits and leaves the permissions.
    return st.st_mode & 0777;
}

} // namespace

TEST(SingleInstance, OpenMacroParsing)
{
    using app::ParseOpenMacro;
    EXPECT_EQ(ParseOpenMacro({QStringLiteral("Open:/a/b.sdb")}), QStringLiteral("/a/b.sdb"));
    // With two macros the first one wins.
    EXPECT_EQ(ParseOpenMacro({QStringLiteral("Open:/a.sdb"), QStringLiteral("Open:/b.sdb")}),
              QStringLiteral("/a.sdb"));
    // A macro with nothing after the colon gives an empty path, which differs from nullopt, the
    // answer when there is no macro.
    EXPECT_EQ(ParseOpenMacro({QStringLiteral("Open:")}), QString());
    // The prefix must match in case and stand at the very start of the argument.
    EXPECT_EQ(ParseOpenMacro({QStringLiteral("open:/a.sdb")}), std::nullopt);
    EXPECT_EQ(ParseOpenMacro({QStringLiteral("OPEN:/a.sdb")}), std::nullopt);
    EXPECT_EQ(ParseOpenMacro({QStringLiteral(" Open:/a.sdb")}), std::nullopt);
    EXPECT_EQ(ParseOpenMacro({}), std::nullopt);
}

TEST(SingleInstance, DroppedFilesAndShellArguments)
{
    using app::DroppedProjectFile;
    // The extension is matched without regard to case, but the path comes back as it was given.
    EXPECT_EQ(DroppedProjectFile({QStringLiteral("/a/x.txt"), QStringLiteral("/a/p.SDB")}),
              QStringLiteral("/a/p.SDB"));
    // A ".sdd" file stands for the project beside it: "/a/p.Sdd" gives "/a/p.sdb", and being first
    // it wins over "/a/q.sdb".
    EXPECT_EQ(DroppedProjectFile({QStringLiteral("/a/p.Sdd"), QStringLiteral("/a/q.sdb")}),
              QStringLiteral("/a/p.sdb"));
    EXPECT_EQ(DroppedProjectFile({QStringLiteral("/a/x.txt"), QStringLiteral("/a/y")}),
              std::nullopt);
    // Quotes are stripped from both ends even when their numbers differ, here two in front and one
    // behind; a quote inside the text stays.
    EXPECT_EQ(app::TrimShellArgument(QStringLiteral("\"\"/a b/c.sdb\"")),
              QStringLiteral("/a b/c.sdb"));
    EXPECT_EQ(app::TrimShellArgument(QStringLiteral("/a\"b")), QStringLiteral("/a\"b"));
    EXPECT_EQ(app::TrimShellArgument(QStringLiteral("\"\"")), QString());
}

TEST(SingleInstance, KeysDependOnTheExecutableAndTheUser)
{
    // Equal inputs must give equal keys, or a second copy would look for a different lock from the
    // one the first copy holds.
    const QString a = app::InstanceKey(QStringLiteral("/opt/q/quonkvzru"), QStringLiteral("ivan"));
    EXPECT_EQ(a, app::InstanceKey(QStringLiteral("/opt/q/quonkvzru"), QStringLiteral("ivan")));
    EXPECT_NE(a,
              app::InstanceKey(QStringLiteral("/home/ivan/q/quonkvzru"), QStringLiteral("ivan")));
    EXPECT_NE(a, app::InstanceKey(QStringLiteral("/opt/q/quonkvzru"), QStringLiteral("petr")));
    // Only safe characters reach the file name.
    const QString odd = app::InstanceKey(QStringLiteral("/x"), QStringLiteral("a/../b c"));
    EXPECT_FALSE(odd.contains(QLatin1Char('/')));
    EXPECT_FALSE(odd.contains(QLatin1Char(' ')));
}

TEST(SingleInstance, ThePrivateFolderIsTheUsersAlone)
{
    QTemporaryDir root;
    const QString fresh = root.path() + QStringLiteral("/fresh");
    EXPECT_TRUE(app::EnsurePrivateFolder(fresh));
    EXPECT_EQ(ModeOf(fresh), 0700u);

    const QString wide = root.path() + QStringLiteral("/wide");
    // The umask may cut the mode given to mkdir, so chmod follows to make the folder really open
    // to everyone before it is narrowed.
    ASSERT_EQ(::mkdir(QFile::encodeName(wide).constData(), 0777), 0);
    ::chmod(QFile::encodeName(wide).constData(), 0777);
    EXPECT_TRUE(app::EnsurePrivateFolder(wide));
    EXPECT_EQ(ModeOf(wide), 0700u);

    // A link planted in the folder's place is not followed.
    const QString link = root.path() + QStringLiteral("/link");
    // The target is the folder accepted above, so the refusal can come just from the link itself.
    ASSERT_TRUE(QFile::link(fresh, link));
    QString error;
    EXPECT_FALSE(app::EnsurePrivateFolder(link, &error));
    EXPECT_FALSE(error.isEmpty());

    const QString file = root.path() + QStringLiteral("/file");
    // The temporary QFile creates the file and closes it at the end of the statement, leaving an
    // ordinary file where a folder is wanted.
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_FALSE(app::EnsurePrivateFolder(file));
}

TEST(SingleInstance, TheRuntimeFolderComesFromXdgRuntimeDir)
{
    QTemporaryDir root;
    const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.path()));
    const QString folder = app::InstanceFolder();
    // Put back before the checks, so nothing later in this process works with the temporary
    // folder.
    qputenv("XDG_RUNTIME_DIR", old);
    EXPECT_EQ(folder, root.path() + QStringLiteral("/quonkvzru"));
    // This also shows that InstanceFolder creates the folder, since a missing one would give mode
    // 0.
    EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST(SingleInstance, TheSecondCopyFindsTheLockHeld)
{
    QTemporaryDir root;
    // Held by pointer so that the test can destroy it, and so release the lock, while the other
    // instances live on.
    auto first = std::make_unique<app::SingleInstance>(root.path(), QStringLiteral("k"));
    ASSERT_TRUE(first->Acquire());
    app::SingleInstance second(root.path(), QStringLiteral("k"));
    EXPECT_FALSE(second.Acquire());
    // Listening requires the lock; otherwise a second copy could take over the socket name of the
    // first.
    EXPECT_FALSE(second.Listen());
    // Another executable has another key.
    app::SingleInstance other(root.path(), QStringLiteral("other"));
    EXPECT_TRUE(other.Acquire());
    // The lock goes with its holder. The second instance is still alive here, but its failed
    // attempt does not block the third.
    first.reset();
    app::SingleInstance third(root.path(), QStringLiteral("k"));
    EXPECT_TRUE(third.Acquire());
}

TEST(SingleInstance, TheOpenMacroReachesTheRunningCopy)
{
    QTemporaryDir root;
    app::SingleInstance instance(root.path(), QStringLiteral("k"));
    ASSERT_TRUE(instance.Acquire());
    // A socket file left by a crashed copy does not stand in the way.
    QFile stale(instance.ServerName());
    // Created after Acquire and before Listen, so Listen itself has to deal with a file already
    // standing at the socket's name.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ASSERT_TRUE(instance.Listen());
    // Neither the group nor others have any permission on the socket under the default options.
    EXPECT_EQ(ModeOf(instance.ServerName()) & 0077, 0u);

    QStringList received;
    QObject::connect(&instance, &app::SingleInstance::MacroReceived,
                     [&](const QStringList& lines) { received = lines; });
    // Sender and receiver share this thread, so a true result does not mean the signal has come
    // yet; the event loop in WaitFor delivers it. The Cyrillic file name checks that the text
    // survives the trip.
    ASSERT_TRUE(app::SingleInstance::SendMacro(instance.ServerName(),
                                               QString::fromUtf8("Open:/home/u/План.sdb")));
    ASSERT_TRUE(WaitFor([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList{QString::fromUtf8("Open:/home/u/План.sdb")});
    // With no socket at that path the send reports failure.
    EXPECT_FALSE(app::SingleInstance::SendMacro(root.path() + QStringLiteral("/none"),
                                                QStringLiteral("Open:x"), 200));
}

TEST(SingleInstance, AConnectionOfAnotherUserIsRefused)
{
    // Root is needed because the child process below switches to another account.
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    QTemporaryDir root;
    // A folder anyone may enter, and a socket anyone may connect to: only the peer check
    // stands between another user and the program.
    ::chmod(QFile::encodeName(root.path()).constData(), 0777);
    app::SingleInstance instance(root.path(), QStringLiteral("k"));
    ASSERT_TRUE(instance.Acquire());
    ASSERT_TRUE(instance.Listen(QLocalServer::WorldAccessOption));
    int refused = 0;
    QStringList received;
    QObject::connect(&instance, &app::SingleInstance::PeerRefused, [&] { ++refused; });
    QObject::connect(&instance, &app::SingleInstance::MacroReceived,
                     [&](const QStringList& lines) { received = lines; });

    // Encoded before the fork, so the child can work with plain system calls and leave Qt alone.
    const QByteArray socketPath = QFile::encodeName(instance.ServerName());
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is changed first, because after giving up root the process could no longer
        // change it. The exit codes 2, 3 and 4 tell the parent which step failed, and _exit skips
        // the cleanup that belongs to the parent.
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The structure is zeroed and the last byte is left out of the copy, so the path stays
        // terminated.
        std::strncpy(address.sun_path, socketPath.constData(), sizeof(address.sun_path) - 1);
        // The kernel queues the connection on the listening socket, so this succeeds before the
        // parent has looked at the peer; the refusal comes afterwards.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            ::_exit(3);
        const char line[] = "Open:/tmp/evil.sdb\n";
        // The terminating zero is not sent; the newline ends the macro.
        if (::write(fd, line, sizeof(line) - 1) < 0)
            ::_exit(4);
        ::sleep(1);
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    // The child keeps its connection open for a second after writing, while the parent runs its
    // event loop and examines the peer.
    EXPECT_TRUE(WaitFor([&] { return refused > 0; }));
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // One more round of events gives a line that slipped through the chance to show up before the
    // list is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.isEmpty());

    // The same user still gets through.
    ASSERT_TRUE(app::SingleInstance::SendMacro(instance.ServerName(), QStringLiteral("Open:/a")));
    EXPECT_TRUE(WaitFor([&] { return !received.isEmpty(); }));
}

namespace {

// The real program, started offscreen with its own program and runtime folders.
class ProgramProcess {
public:
    ProgramProcess(const QString& executable, const QString& programDir, const QString& runtime)
    {
        // Starts from the environment of the test, so whatever the program needs to run is kept
        // and just three variables are replaced.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUONKVZRU_PROGRAM_DIR"), programDir);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        process.setProcessEnvironment(env);
        process.setProgram(executable);
        process.start();
    }
    ~ProgramProcess()
    {
        // Also covers a test that leaves early on a failed assertion. Waiting after the kill ends
        // the program before the temporary folders, declared earlier in the test, are removed.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QProcess process;
};

QString SocketIn(const QString& runtime)
{
    // Qt lists sockets under the System filter; without it the folder would seem empty.
    const QStringList sockets = QDir(runtime + QStringLiteral("/quonkvzru"))
                                    .entryList({QStringLiteral("*.socket")}, QDir::System);
    // A missing folder gives an empty string as well, so callers can poll before the program has
    // created it.
    return sockets.isEmpty() ? QString()
                             : runtime + QStringLiteral("/quonkvzru/") + sockets.first();
}

} // namespace

TEST(SingleInstance, ASecondStartOfTheProgramEndsAtOnce)
{
    QTemporaryDir programDir;
    QTemporaryDir runtime;
    const QString exe = QStringLiteral(QUONKVZRU_EXE);
    ASSERT_TRUE(QFileInfo::exists(exe)) << exe.toStdString();

    ProgramProcess first(exe, programDir.path(), runtime.path());
    ASSERT_TRUE(first.process.waitForStarted(10000));
    // A socket means that the first copy already holds the lock. Starting the second copy sooner
    // could let it win the race.
    ASSERT_TRUE(WaitFor([&] { return !SocketIn(runtime.path()).isEmpty(); }, 20000))
        << "the first copy did not start its socket";

    // Same executable, user and runtime folder, hence the same key as the first copy.
    ProgramProcess second(exe, programDir.path(), runtime.path());
    ASSERT_TRUE(second.process.waitForFinished(10000));
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_EQ(first.process.state(), QProcess::Running);

    // The running copy takes the macro (and, with no project subsystem yet, opens nothing).
    EXPECT_TRUE(app::SingleInstance::SendMacro(SocketIn(runtime.path()),
                                               QStringLiteral("Open:/tmp/none.sdb")));

    // A copy of the program in another folder runs on its own.
    QTemporaryDir otherFolder;
    const QString copy = otherFolder.path() + QStringLiteral("/quonkvzru");
    ASSERT_TRUE(QFile::copy(exe, copy));
    // Makes sure the owner may execute the copy, whatever permissions it received.
    QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner);
    // The program and runtime folders are shared with the first copy, so the path of the
    // executable is what sets the two apart.
    ProgramProcess other(copy, programDir.path(), runtime.path());
    ASSERT_TRUE(other.process.waitForStarted(10000));
    // A false result means that the process was still running after two seconds.
    EXPECT_FALSE(other.process.waitForFinished(2000));
    EXPECT_EQ(other.process.state(), QProcess::Running);
    // One socket belongs to the first copy and one to the copy in the other folder; the second
    // start left none.
    EXPECT_EQ(QDir(runtime.path() + QStringLiteral("/quonkvzru"))
                  .entryList({QStringLiteral("*.socket")}, QDir::System)
                  .size(),
              2);
}

TEST(DesktopIntegration, TheDesktopEntryAndTheProjectTypeAgree)
{
    const QString source = QStringLiteral(KVZ_SOURCE_DIR);
    QFile desktop(source + QStringLiteral("/resources/desktop/quonkvzru.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    // The newlines on both sides demand a whole line, so a longer key such as "TryExec" or extra
    // arguments would not match.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=quonkvzru %f\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nMimeType=application/x-quonkvzru-project;\n")));

    QFile mime(source + QStringLiteral("/resources/desktop/quonkvzru-project.xml"));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&mime);
    QString type;
    QStringList globs;
    // A parse error also ends this loop, which is why hasError is checked after it.
    while (!xml.atEnd()) {
        // End tags and text are passed over, so an element counts once.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("mime-type"))
            type = xml.attributes().value(QStringLiteral("type")).toString();
        else if (xml.name() == QLatin1String("glob"))
            globs << xml.attributes().value(QStringLiteral("pattern")).toString();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(type, QStringLiteral("application/x-quonkvzru-project"));
    // Comparing the whole list makes a second pattern fail the test as well as a missing one.
    EXPECT_EQ(globs, QStringList{QStringLiteral("*.sdb")});
}
