/*
 * Keeps one copy of the program per executable and user and hands a path to the copy that already
 * runs. InstanceFolder and InstanceKey give the folder and the base name shared by the lock file
 * and the socket. Acquire must succeed before Listen, because the lock is what entitles a copy to
 * replace the socket file. SendMacro writes one line to that socket; on the other side Accept
 * checks the peer, Read collects the line and MacroReceived carries it out, ready for
 * ParseOpenMacro.
 */
#include "app/single_instance.h"

#include "common/file_routines.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QVariant>

#include <cerrno>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {
namespace {

// The most one connection may send, 65,536 bytes; Read aborts above it, so a client that sends no
// line break cannot grow the buffer without end.
constexpr int kMaxMacroBytes = 64 * 1024;

} // namespace

// "Open:/a/b.sdb" gives "/a/b.sdb" and "open:/a/b.sdb" gives nothing. "Open:" alone gives an empty
// path, which differs from nothing, so the caller must test for it.
std::optional<QString> ParseOpenMacro(const QStringList& lines)
{
    if (lines.isEmpty())
        return std::nullopt;
    const QString& first = lines.first();
    if (!first.startsWith(QLatin1String("Open:"), Qt::CaseSensitive))
        return std::nullopt;
    return first.mid(5);
}

// "plan.SDD" loses its last four characters and becomes "plan.sdb". Whether that file exists is
// not checked.
std::optional<QString> DroppedProjectFile(const QStringList& paths)
{
    for (const QString& path : paths) {
        const QString ext = common::FileExtLower(path);
        if (ext == QLatin1String(".sdb"))
            return path;
        if (ext == QLatin1String(".sdd"))
            return path.left(path.size() - 4) + QStringLiteral(".sdb");
    }
    return std::nullopt;
}

// Quotes inside the text stay. The bounds cannot cross, so an argument made only of quotes gives
// an empty text.
QString TrimShellArgument(const QString& argument)
{
    qsizetype begin = 0;
    qsizetype end = argument.size();
    while (begin < end && argument[begin] == QLatin1Char('"'))
        ++begin;
    while (end > begin && argument[end - 1] == QLatin1Char('"'))
        --end;
    return argument.mid(begin, end - begin);
}

// Creates first and examines afterwards, so a folder that another copy makes at the same moment is
// accepted through EEXIST and still goes through the same checks. Only the last level is created;
// the parent must exist.
bool EnsurePrivateFolder(const QString& folder, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (folder.isEmpty())
        return fail(QStringLiteral("no runtime folder"));
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return fail(QStringLiteral("cannot create ") + folder);
    struct stat st {};
    // lstat: a symbolic link planted in the place of the folder is refused, not followed.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fail(folder + QStringLiteral(" is not a folder"));
    // Ownership is settled before the mode is changed.
    if (st.st_uid != ::getuid())
        return fail(folder + QStringLiteral(" belongs to another user"));
    // 0077 picks the group and other bits: mode 0755 leaves 0055 and is narrowed, 0700 leaves zero
    // and needs no change.
    if ((st.st_mode & 0077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return fail(QStringLiteral("cannot make ") + folder + QStringLiteral(" private"));
    return true;
}

QString InstanceFolder(QString* error)
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty()) {
        if (error)
            *error = QStringLiteral("no runtime folder");
        return {};
    }
    const QString folder = QDir(base).filePath(QStringLiteral("quonkvzru"));
    if (!EnsurePrivateFolder(folder, error))
        return {};
    return folder;
}

// Hashing turns a path of any length, slashes included, into plain hex. Twenty of the forty digits
// are kept, which helps the socket path stay within the short limit of Unix sockets. A user "a.b"
// appears as "ab".
QString InstanceKey(const QString& canonicalExecutable, const QString& userName)
{
    const QByteArray hash =
        QCryptographicHash::hash(canonicalExecutable.toUtf8(), QCryptographicHash::Sha1).toHex();
    // Only safe characters of the user name go into a file name.
    QString user;
    for (const QChar c : userName) {
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'))
            user.append(c);
    }
    return QStringLiteral("instance-") + user + QLatin1Char('-') +
           QString::fromLatin1(hash.left(20));
}

QString CanonicalExecutable()
{
    // The kernel's link is resolved to the real file, so starts through different symbolic links
    // share one key.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString CurrentUserName()
{
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    // An account without an entry in the user database is named by its number.
    return QString::number(::getuid());
}

// A failed query counts as another user.
bool PeerIsSameUser(qintptr socketDescriptor)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

SingleInstance::SingleInstance(const QString& folder, const QString& key, QObject* parent)
    : QObject(parent), folder_(folder), key_(key)
{
}

// The server closes here, before the members are destroyed and lock_ is released, so a new copy
// cannot take the lock while this socket is still served.
SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
}

bool SingleInstance::Acquire()
{
    lock_ = std::make_unique<QLockFile>(QDir(folder_).filePath(key_ + QStringLiteral(".lock")));
    // Never stale by age; a lock whose process has gone is taken over.
    lock_->setStaleLockTime(0);
    // Does not wait. False means the lock was not obtained for whatever reason; dropping lock_
    // then makes Listen refuse.
    if (lock_->tryLock(0))
        return true;
    lock_.reset();
    return false;
}

QString SingleInstance::ServerName() const
{
    // A full path makes Qt place the socket in the private folder and not in its default temporary
    // one.
    return QDir(folder_).filePath(key_ + QStringLiteral(".socket"));
}

bool SingleInstance::Listening() const
{
    return server_ && server_->isListening();
}

// May be called again: the server object and its connection are made once. Without the lock it
// returns false, since removing the socket file would cut off the copy that runs.
bool SingleInstance::Listen(QLocalServer::SocketOptions options)
{
    if (!lock_ || !lock_->isLocked())
        return false;
    if (!server_) {
        server_ = new QLocalServer(this);
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::Accept);
    }
    // The options take effect at listen, so they must be set before it.
    server_->setSocketOptions(options);
    // The lock is held: a socket file left behind by a crashed copy is ours to replace.
    QLocalServer::removeServer(ServerName());
    return server_->listen(ServerName());
}

void SingleInstance::Accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // The peer is checked before any of its data is read.
        if (!PeerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            Q_EMIT PeerRefused();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket, false); });
        // A client may write and leave at once; this last read takes what remains and accepts a
        // line without a line break.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            Read(socket, true);
            socket->deleteLater();
        });
        // Data that came in before readyRead was connected might raise no further signal, so it is
        // read now.
        if (socket->bytesAvailable() > 0)
            Read(socket, false);
    }
}

// Takes one line per connection. The partial text and the done mark live as properties on the
// socket, so several clients can send at the same time without mixing.
void SingleInstance::Read(QLocalSocket* socket, bool finished)
{
    if (socket->property("kvzDone").toBool())
        return;
    QByteArray buffer = socket->property("kvzBuffer").toByteArray() + socket->readAll();
    if (buffer.size() > kMaxMacroBytes) {
        socket->setProperty("kvzDone", true);
        socket->abort();
        return;
    }
    const qsizetype newline = buffer.indexOf('\n');
    if (newline < 0 && !finished) {
        socket->setProperty("kvzBuffer", buffer);
        return;
    }
    // Marked done before the signal and the disconnect, because disconnecting can call Read again
    // and would deliver the line twice.
    socket->setProperty("kvzDone", true);
    // "Open:/a.sdb" followed by CR LF arrives without both; bytes after the first line break are
    // discarded.
    QString text = QString::fromUtf8(newline < 0 ? buffer : buffer.left(newline));
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    // An empty line that was really sent is reported; a connection closed without any text is not.
    if (!text.isEmpty() || newline >= 0)
        Q_EMIT MacroReceived(QStringList{text});
    if (!finished)
        socket->disconnectFromServer();
}

// The line must not contain a line break, as the receiver stops at the first. Each wait has its
// own timeout, so the call may last up to three times timeoutMs. True means the bytes were
// written, not that the macro was carried out.
bool SingleInstance::SendMacro(const QString& serverName, const QString& line, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(line.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    // The socket may already be closed, and Qt does not allow waiting in that state.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

} // namespace app
