#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include <QLocalServer>

class QLocalSocket;

namespace app {

// The path of a "System" macro: the first line, when its first five characters are exactly
// "Open:", gives the rest of that line; any other macro gives nothing.
[[nodiscard]] std::optional<QString> ParseOpenMacro(const QStringList& lines);

// The project a drop opens: the first dropped name whose extension is ".sdb" or ".sdd" (any
// case; an ".sdd" stands for the ".sdb" of the same name). Nothing when none is.
[[nodiscard]] std::optional<QString> DroppedProjectFile(const QStringList& paths);

// The command-line path without its leading and trailing double quotes.
[[nodiscard]] QString TrimShellArgument(const QString& argument);

// The user's private folder for the instance lock and socket: $XDG_RUNTIME_DIR/quonkvzru (or
// the runtime folder Qt makes when that is unset), mode 0700 and owned by the user. Empty,
// with the reason in error, when such a folder cannot be had.
[[nodiscard]] QString InstanceFolder(QString* error = nullptr);
// Creates the folder when missing, narrows it to 0700, and checks that the user owns it.
[[nodiscard]] bool EnsurePrivateFolder(const QString& folder, QString* error = nullptr);

// The name of the instance of one executable for one user: a copy started from another
// folder gets another name and runs on its own.
[[nodiscard]] QString InstanceKey(const QString& canonicalExecutable, const QString& userName);
// The running program's canonical executable path and its user name.
[[nodiscard]] QString CanonicalExecutable();
[[nodiscard]] QString CurrentUserName();

// True when the process at the other end of the connected local socket runs as this user.
[[nodiscard]] bool PeerIsSameUser(qintptr socketDescriptor);

// One running copy per executable and user. The first copy holds a lock file and serves a
// local socket on which the "Open:" macro arrives; a second copy finds the lock held and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    SingleInstance(const QString& folder, const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first copy (it now holds the lock).
    [[nodiscard]] bool Acquire();
    // Starts the socket of the first copy (needs the application object). The socket file is
    // the user's alone; the peer check refuses other users whatever the options.
    bool Listen(QLocalServer::SocketOptions options = QLocalServer::UserAccessOption);

    [[nodiscard]] QString ServerName() const;
    [[nodiscard]] bool Listening() const;

    // Sends a macro line to the running copy; false when none answers.
    static bool SendMacro(const QString& serverName, const QString& line, int timeoutMs = 2000);

Q_SIGNALS:
    // A macro from a client of the same user: its lines.
    void MacroReceived(const QStringList& lines);
    // A connection refused because its peer runs as another user.
    void PeerRefused();

private:
    void Accept();
    void Read(QLocalSocket* socket, bool finished);

    QString folder_;
    QString key_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace app
