/*
 * Runs a headless LibreOffice as a child process and carries out the wrapper's operations on it
 * over UNO. CreateDesktop calls Start, which reuses a living office or takes a profile folder,
 * launches soffice with a fresh pipe name and polls that pipe until the remote context answers.
 * From then on objects travel as Variants holding a UNO reference: As asks such a reference for
 * the interface an operation needs, and Call turns UNO exceptions into OfficeError. The process,
 * the profile lock and the connection live in Impl, while a process-wide table of process groups
 * lets a signal handler end the offices. StopProcess is the common way down, for failed starts as
 * well as for Terminate and Shutdown.
 */
#include "office/uno_office.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XFrames.hpp>
#include <com/sun/star/frame/XFramesSupplier.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/sheet/CellDeleteMode.hpp>
#include <com/sun/star/sheet/CellInsertMode.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeMovement.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/exc_hlp.hxx>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <csignal>
#include <unistd.h>
#include <utility>
#include <vector>

namespace office {

namespace css = com::sun::star;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

#ifndef KVZ_LO_PROGRAM_DIR
// Has to be a string literal, because FindSoffice joins "/soffice" to it at compile time. A build
// may define its own folder.
#define KVZ_LO_PROGRAM_DIR "/usr/lib/libreoffice/program"
#endif

// Both string types hold UTF-16, so the units are copied without conversion. Passing the length
// keeps embedded zero characters.
rtl::OUString U(const QString& s)
{
    return rtl::OUString(reinterpret_cast<const sal_Unicode*>(s.utf16()),
                         static_cast<sal_Int32>(s.size()));
}

QString Q(const rtl::OUString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getStr()), s.getLength());
}

// Holds the plain XInterface, so one type serves desktops, documents, sheets, cells, cursors and
// bookmarks alike; the specific interface is asked for at each use.
struct UnoObject : VariantData {
    explicit UnoObject(Reference<css::uno::XInterface> r) : ref(std::move(r)) {}
    Reference<css::uno::XInterface> ref;
};

Variant Wrap(const Reference<css::uno::XInterface>& ref)
{
    // A null reference becomes an empty Variant, so callers can test IsEmpty instead of meeting a
    // wrapper around nothing.
    if (!ref.is())
        return {};
    return Variant(std::make_shared<UnoObject>(ref));
}

// Fails in two ways: an unbound object raises OfficeError here, while an object without the
// interface T makes UNO_QUERY_THROW raise a UNO exception. The second kind is translated only
// inside Call, so the usual place for As is within a Call lambda.
template <class T> Reference<T> As(const Variant& v)
{
    const UnoObject* object = v.As<UnoObject>();
    if (!object || !object->ref.is())
        throw OfficeError(QStringLiteral("The office object is not bound"));
    return Reference<T>(object->ref, UNO_QUERY_THROW);
}

// Runs one call of the office; its exceptions become OfficeError with the exception's type.
template <class F> auto Call(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const css::uno::Exception& e) {
        // The handler sees only the base class Exception. getCaughtException recovers the
        // exception as thrown, so the text can start with the real type, such as
        // com.sun.star.lang.DisposedException; it works only inside a catch block. An OfficeError
        // thrown by f passes through unchanged.
        const css::uno::Any caught = cppu::getCaughtException();
        QString text = Q(caught.getValueTypeName());
        if (!e.Message.isEmpty())
            text += QStringLiteral(": ") + Q(e.Message);
        throw OfficeError(text);
    }
}

css::uno::Sequence<css::beans::PropertyValue> ToUno(const PropertyList& properties)
{
    css::uno::Sequence<css::beans::PropertyValue> result(static_cast<sal_Int32>(properties.size()));
    // The sequence already has its final size, so one pointer walks it and the properties keep
    // their order.
    css::beans::PropertyValue* out = result.getArray();
    for (const PropertyValue& p : properties) {
        out->Name = U(p.Name);
        switch (p.Value.typeId()) {
        case QMetaType::Bool:
            out->Value <<= p.Value.toBool();
            break;
        case QMetaType::Int: {
            // A small number goes as a short: the office reads MacroExecutionMode as one,
            // and a short widens to every longer integer the office may expect.
            const int n = p.Value.toInt();
            // For example 0 and 32767 go as shorts, and 40000 goes as a 32-bit integer.
            if (n >= -32768 && n <= 32767)
                out->Value <<= static_cast<sal_Int16>(n);
            else
                out->Value <<= static_cast<sal_Int32>(n);
            break;
        }
        case QMetaType::Double:
            out->Value <<= p.Value.toDouble();
            break;
        // A value of another type, not only a QString, is sent as its text.
        default:
            out->Value <<= U(p.Value.toString());
            break;
        }
        ++out;
    }
    return result;
}

// The cell itself, or the first cell of a range.
Reference<css::table::XCell> CellOf(const Variant& v)
{
    const UnoObject* object = v.As<UnoObject>();
    if (!object || !object->ref.is())
        throw OfficeError(QStringLiteral("The office object is not bound"));
    // A plain query leaves the reference null when the object is not a cell, which is the cue to
    // treat it as a range below.
    Reference<css::table::XCell> cell(object->ref, UNO_QUERY);
    if (cell.is())
        return cell;
    Reference<css::table::XCellRange> range(object->ref, UNO_QUERY_THROW);
    // The position counts from the range's own corner, so for B3:D5 this is B3.
    return range->getCellByPosition(0, 0);
}

// The local UNO runtime, bootstrapped once per process. It must find the office's
// fundamentalrc through URE_BOOTSTRAP, or the first remote call crashes the client.
Reference<css::uno::XComponentContext> LocalContext(const QString& programDir, QString& error)
{
    static Reference<css::uno::XComponentContext> context;
    // Only a successful bootstrap is kept. After a failure the next call tries again; after a
    // success a different programDir has no effect.
    if (context.is())
        return context;
    // A value already in the environment wins. It has to be set before the bootstrap below, which
    // reads it.
    if (!qEnvironmentVariableIsSet("URE_BOOTSTRAP"))
        qputenv("URE_BOOTSTRAP",
                QByteArray("vnd.sun.star.pathname:") + QFile::encodeName(programDir) +
                    QByteArray("/fundamentalrc"));
    try {
        context = cppu::defaultBootstrap_InitialComponentContext();
    } catch (const css::uno::Exception& e) {
        error = QStringLiteral("UNO bootstrap: ") + Q(e.Message);
    }
    return context;
}

// The process groups of the offices this process runs, for the signal handler, which may only
// read them and call kill.
constexpr int kMaxOffices = 16;
// Zero marks a free slot, and static storage starts all of them at zero.
std::atomic<pid_t> runningOffices[kMaxOffices];

void RegisterOffice(pid_t group)
{
    for (std::atomic<pid_t>& slot : runningOffices) {
        pid_t empty = 0;
        // A failed exchange writes the slot's current value into its first argument, so that
        // variable is set afresh for each slot. When all slots are taken the group goes
        // unrecorded, and the signal handler does not reach it.
        if (slot.compare_exchange_strong(empty, group))
            return;
    }
}

void UnregisterOffice(pid_t group)
{
    for (std::atomic<pid_t>& slot : runningOffices) {
        pid_t mine = group;
        // Clears just the slots holding this group; the others fail the comparison and keep their
        // value.
        slot.compare_exchange_strong(mine, 0);
    }
}

extern "C" void EndOfficesAndProcess(int signal)
{
    // The office holds nothing of the user's: its documents are copies of templates.
    for (std::atomic<pid_t>& slot : runningOffices) {
        const pid_t group = slot.load();
        // The test for a positive group matters: kill with 0 would hit this program's own process
        // group. A negative argument addresses the whole group, launcher and office together.
        if (group > 0)
            ::kill(-group, SIGKILL);
    }
    // The handler was reset on entry: the signal, held until it returns, ends the process as
    // it would have.
    ::raise(signal);
}

// TakeProfile and EndAbandonedOffices both go through this, so they look under the same root.
QString ProfileRootOf(const UnoOfficeOptions& options)
{
    return options.ProfileRoot.isEmpty()
               ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                     QStringLiteral("/office")
               : options.ProfileRoot;
}

// Used both for the launch argument and for the prefix searched in /proc. The two must be encoded
// alike, or running offices would not be recognised.
QString ProfileUrl(const QString& folder)
{
    return QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded);
}

// The running processes whose command line starts an office on a profile folder under root,
// each with that folder (found by the profile argument the office was started with).
std::vector<std::pair<pid_t, QString>> OfficesUnder(const QString& root)
{
    static const QByteArray argument = "-env:UserInstallation=";
    const QByteArray prefix = argument + ProfileUrl(root).toUtf8() + "/profile-";
    std::vector<std::pair<pid_t, QString>> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = static_cast<pid_t>(entry.toInt(&number));
        // Entries of /proc that are not numbers, such as "self", are no processes of their own,
        // and this program must not find itself.
        if (!number || pid <= 0 || pid == ::getpid())
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // A process may end between the listing and this open, or be unreadable; it is passed
        // over.
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // The kernel separates the arguments with zero bytes, so spaces inside an argument do not
        // split it.
        for (const QByteArray& arg : cmdline.readAll().split('\0'))
            if (arg.startsWith(prefix)) {
                found.emplace_back(pid,
                                   QUrl(QString::fromUtf8(arg.mid(argument.size()))).toLocalFile());
                // One entry for each process is enough. A launcher and its child can both carry
                // the argument, so one office may still appear as two processes.
                break;
            }
    }
    return found;
}

QString UniquePipeName()
{
    // The process id separates programs running side by side, the counter separates starts within
    // one program, and the random part separates a later program that gets the same id. Process
    // 4120 on its second start might get quonkvzru-4120-2-00a3f19c.
    static int counter = 0;
    return QStringLiteral("quonkvzru-%1-%2-%3")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter)
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

} // namespace

// Everything one bridge owns. The two remote references are valid only while the process runs, so
// StopProcess drops them with it; the profile lock and folder stay, and a restart uses the same
// profile.
struct UnoOffice::Impl {
    UnoOfficeOptions options;
    std::unique_ptr<QProcess> process;
    // Held from the first successful TakeProfile until this structure is destroyed, which keeps
    // other programs off the folder even between two runs of the office.
    std::unique_ptr<QLockFile> profileLock;
    QString profileFolder;
    QString lastError;
    // The office's component context. Once it is set, the polling loop in Start ends.
    Reference<css::uno::XComponentContext> remote;
    Reference<css::frame::XDesktop2> desktop;

    bool Alive()
    {
        if (!desktop.is() || !process || process->state() != QProcess::Running)
            return false;
        try {
            // The result is not needed. The round trip itself shows whether the connection still
            // answers, which the state of the process alone does not.
            desktop->getComponents();
            return true;
        } catch (const css::uno::Exception&) {
            return false;
        }
    }

    // A profile folder that no other running office uses: the first free slot under the
    // root, kept for later runs so that only the first start pays for a new profile. An office
    // still running on it was left by a killed run: it goes first.
    bool TakeProfile()
    {
        if (profileLock)
            return true;
        const QString root = ProfileRootOf(options);
        if (!QDir().mkpath(root)) {
            lastError = QStringLiteral("Cannot create the office profile folder ") + root;
            return false;
        }
        for (int slot = 0; slot < 64; ++slot) {
            const QString folder = root + QStringLiteral("/profile-%1").arg(slot);
            // The lock file lies beside the folder, as in profile-0.lock next to profile-0, so it
            // can be taken before the folder exists.
            auto lock = std::make_unique<QLockFile>(folder + QStringLiteral(".lock"));
            // Zero switches off expiry by age, since an office may well run longer than
            // QLockFile's default limit. A lock whose owning process has died can still be taken
            // over.
            lock->setStaleLockTime(0);
            if (lock->tryLock(0)) {
                profileLock = std::move(lock);
                profileFolder = folder;
                // The kill comes after the lock is held: by then no living program claims the
                // slot, so an office found on it is a leftover. The search returns offices of all
                // slots, and the comparison keeps those on other folders alive.
                for (const auto& [pid, profile] : OfficesUnder(root))
                    if (profile == folder)
                        ::kill(pid, SIGKILL);
                return true;
            }
        }
        lastError = QStringLiteral("Every office profile folder under ") + root + " is in use";
        return false;
    }

    void StopProcess()
    {
        // The references go first, while the process they lead into may still be there.
        remote.clear();
        desktop.clear();
        if (!process)
            return;
        // Read before the wait, because QProcess reports 0 once the process has finished, and both
        // the group kill and the unregistering need the number.
        const auto group = static_cast<pid_t>(process->processId());
        // An office asked to quit gets 15 seconds to do so. After that the group is killed, with
        // up to 5 more seconds for QProcess to see the end.
        if (process->state() != QProcess::NotRunning && !process->waitForFinished(15000)) {
            // soffice runs as the child of a launcher; the whole group goes.
            if (group > 0)
                ::kill(-group, SIGKILL);
            process->kill();
            process->waitForFinished(5000);
        }
        process.reset();
        if (group > 0)
            UnregisterOffice(group);
    }
};

// Only stores the options; the office starts with the first Start or CreateDesktop.
UnoOffice::UnoOffice(UnoOfficeOptions options) : d_(std::make_unique<Impl>())
{
    d_->options = std::move(options);
}

UnoOffice::~UnoOffice()
{
    Shutdown();
}

QString UnoOffice::FindSoffice(const QString& given)
{
    // A path given by the caller is final: if it is not executable the result is empty, with no
    // fallback to the search path or the built-in folder.
    if (!given.isEmpty())
        return QFileInfo(given).isExecutable() ? given : QString();
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (!onPath.isEmpty())
        return onPath;
    const QString built = QStringLiteral(KVZ_LO_PROGRAM_DIR "/soffice");
    return QFileInfo(built).isExecutable() ? built : QString();
}

bool UnoOffice::Start()
{
    Impl& d = *d_;
    // Makes repeated calls cheap and lets several document objects share one office. Otherwise the
    // remains of an earlier one are removed before a new launch.
    if (d.Alive())
        return true;
    d.StopProcess();
    d.lastError.clear();

    const QString soffice = FindSoffice(d.options.SofficePath);
    if (soffice.isEmpty()) {
        d.lastError = QStringLiteral("LibreOffice (soffice) is not installed");
        return false;
    }
    // The soffice on the search path is often a symbolic link. Resolving it first gives the real
    // program folder, where LocalContext expects fundamentalrc.
    const QString programDir = QFileInfo(QFileInfo(soffice).canonicalFilePath()).absolutePath();
    const Reference<css::uno::XComponentContext> local = LocalContext(programDir, d.lastError);
    if (!local.is())
        return false;
    // Taken before the launch, since the profile folder is one of the arguments.
    if (!d.TakeProfile())
        return false;

    // The same name goes into --accept here and into the connect string below; the two must agree
    // for the resolver to find this office.
    const QString pipe = UniquePipeName();
    d.process = std::make_unique<QProcess>();
    d.process->setProgram(soffice);
    d.process->setArguments({
        QStringLiteral("--headless"),
        QStringLiteral("--invisible"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nologo"),
        QStringLiteral("--nodefault"),
        QStringLiteral("--nolockcheck"),
        QStringLiteral("-env:UserInstallation=") + ProfileUrl(d.profileFolder),
        QStringLiteral("--accept=pipe,name=") + pipe + QStringLiteral(";urp;"),
    });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Numbers show as the locale says ("41.0" under C, "41,0" under ru_RU): pin it to the
    // program's "." decimals; UTF-8 keeps Cyrillic file names intact.
    for (const QString& key : environment.keys())
        if (key.startsWith(QLatin1String("LC_")) || key == QLatin1String("LANGUAGE"))
            environment.remove(key);
    // Inserted after the loop, which would otherwise remove LC_ALL again.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    d.process->setProcessEnvironment(environment);
    // Its own process group, so that a hanging office goes with its launcher.
    d.process->setChildProcessModifier([] { ::setsid(); });
    // The folder must exist before the start, because the log file is opened inside it.
    QDir().mkpath(d.profileFolder);
    // Its output goes to a file: an unread pipe would block it once full.
    d.process->setProcessChannelMode(QProcess::MergedChannels);
    d.process->setStandardOutputFile(d.profileFolder + QStringLiteral("/soffice.log"));
    d.process->start();
    // On failure nothing has been registered yet, so dropping the QProcess is enough. After
    // RegisterOffice below, every failure leaves through StopProcess.
    if (!d.process->waitForStarted(10000)) {
        d.lastError = QStringLiteral("Cannot start ") + soffice + QStringLiteral(": ") +
                      d.process->errorString();
        d.process.reset();
        return false;
    }
    RegisterOffice(static_cast<pid_t>(d.process->processId()));

    // Names the pipe, the urp protocol and the object wanted from the other side, the office's
    // component context.
    const rtl::OUString connect =
        U(QStringLiteral("uno:pipe,name=") + pipe + QStringLiteral(";urp;StarOffice.ComponentContext"));
    // The resolver belongs to the local runtime, so it exists before there is a connection to the
    // office.
    Reference<css::bridge::XUnoUrlResolver> resolver;
    try {
        resolver.set(local->getServiceManager()->createInstanceWithContext(
                         rtl::OUString("com.sun.star.bridge.UnoUrlResolver"), local),
                     UNO_QUERY_THROW);
    } catch (const css::uno::Exception& e) {
        d.lastError = QStringLiteral("UnoUrlResolver: ") + Q(e.Message);
        d.StopProcess();
        return false;
    }
    QDeadlineTimer deadline(d.options.StartTimeoutMs);
    // Until the office has opened its pipe, resolve throws, and that is the normal case for the
    // first rounds. The deadline is looked at only after a failed try, so at least one try is made
    // even with a timeout of 0; between tries the loop sleeps 100 ms.
    while (!d.remote.is()) {
        try {
            d.remote.set(resolver->resolve(connect), UNO_QUERY_THROW);
        } catch (const css::uno::Exception&) {
            if (d.process->state() != QProcess::Running) {
                d.lastError = QStringLiteral("soffice ended before it could be reached");
                d.StopProcess();
                return false;
            }
            if (deadline.hasExpired()) {
                // Whole seconds: a timeout of 2500 ms is reported as 2 s.
                d.lastError = QStringLiteral("soffice did not answer within %1 s")
                                  .arg(d.options.StartTimeoutMs / 1000);
                d.StopProcess();
                return false;
            }
            QThread::msleep(100);
        }
    }
    try {
        d.desktop = css::frame::Desktop::create(d.remote);
    } catch (const css::uno::Exception& e) {
        d.lastError = QStringLiteral("com.sun.star.frame.Desktop: ") + Q(e.Message);
        d.StopProcess();
        return false;
    }
    return true;
}

void UnoOffice::Shutdown()
{
    Impl& d = *d_;
    // The polite request comes first and StopProcess then waits for it to take effect. Without a
    // desktop only the cleanup runs, so a second call does no harm.
    if (d.desktop.is()) {
        try {
            d.desktop->terminate();
        } catch (const css::uno::Exception&) {
            // The office quits while it answers; the bridge goes with it.
        }
    }
    d.StopProcess();
}

int UnoOffice::EndAbandonedOffices()
{
    int ended = 0;
    // Walks the processes found under this bridge's profile root, including those of other
    // programs, and lets the lock decide which may be ended.
    for (const auto& [pid, folder] : OfficesUnder(ProfileRootOf(d_->options))) {
        // A profile is held by the program that uses it; a lock taken here means nobody does.
        QLockFile lock(folder + QStringLiteral(".lock"));
        lock.setStaleLockTime(0);
        // Offices of living programs, this one included, are skipped here, because their lock is
        // still held.
        if (!lock.tryLock(0))
            continue;
        // Counts processes that received the signal, so an office with a separate launcher can add
        // two.
        if (::kill(pid, SIGKILL) == 0)
            ++ended;
        lock.unlock();
    }
    return ended;
}

// Makes a remote call when the process runs, so it costs more than reading a flag.
bool UnoOffice::IsRunning() const
{
    return d_->Alive();
}

// The id of the process launched, which is also the id of its group; 0 when there is none.
qint64 UnoOffice::ProcessId() const
{
    return d_->process ? d_->process->processId() : 0;
}

// Empty until a profile has been taken, and unchanged when the office stops.
QString UnoOffice::ProfileFolder() const
{
    return d_->profileFolder;
}

QVariant UnoOffice::ObjectProperty(const Variant& object, const QString& name)
{
    return Call([&]() -> QVariant {
        const css::uno::Any value = As<css::beans::XPropertySet>(object)->getPropertyValue(U(name));
        switch (value.getValueTypeClass()) {
        case css::uno::TypeClass_BOOLEAN:
            return *static_cast<const sal_Bool*>(value.getValue()) != 0;
        // UNO does not extract an enum into a number with >>=, so its 32-bit value is read
        // directly.
        case css::uno::TypeClass_ENUM:
            return *static_cast<const sal_Int32*>(value.getValue());
        case css::uno::TypeClass_STRING:
            return Q(*static_cast<const rtl::OUString*>(value.getValue()));
        default: {
            double number = 0;
            // Shorts, longs and floats all widen to double here, so a property holding the short 3
            // returns 3.0. A value that does not convert gives an invalid QVariant.
            if (value >>= number)
                return number;
            return {};
        }
        }
    });
}

Variant UnoOffice::CreateDesktop()
{
    // A failed start is reported as an empty Variant, not as an exception; LastConnectError then
    // has the reason.
    if (!Start())
        return {};
    return Wrap(d_->desktop);
}

void EndOfficesOnSignals()
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction current {};
        // A signal the program was started to ignore, as under nohup, stays ignored.
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = EndOfficesAndProcess;
        sigemptyset(&action.sa_mask);
        // Restores the default action on entry to the handler, so the signal raised at its end
        // terminates the process instead of calling the handler again.
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

// Describes the last Start that had to launch an office; empty when that one succeeded.
QString UnoOffice::LastConnectError() const
{
    return d_->lastError;
}

Variant UnoOffice::LoadComponentFromURL(const Variant& desktop, const QString& url,
                                        const QString& targetFrame, int searchFlags,
                                        const PropertyList& properties)
{
    // The caller's Hidden value is replaced by true and the other properties keep their order.
    // From Hidden=false, AsTemplate, ReadOnly and MacroExecutionMode the office gets Hidden=true
    // followed by the same three.
    PropertyList hidden;
    for (const PropertyValue& p : properties)
        if (p.Name != QLatin1String("Hidden"))
            hidden.push_back(p);
    hidden.insert(hidden.begin(), MakePropertyValue(QStringLiteral("Hidden"), true));
    return Call([&] {
        auto loader = As<css::frame::XComponentLoader>(desktop);
        return Wrap(loader->loadComponentFromURL(U(url), U(targetFrame), searchFlags,
                                                 ToUno(hidden)));
    });
}

std::vector<Variant> UnoOffice::Components(const Variant& desktop)
{
    // Returns open components of every kind, so a caller looking for one type of document has to
    // filter them, as FindOpenDocument does with SupportsService.
    return Call([&] {
        std::vector<Variant> result;
        auto access = As<css::frame::XDesktop>(desktop)->getComponents();
        auto items = access->createEnumeration();
        while (items->hasMoreElements()) {
            Reference<css::uno::XInterface> item(items->nextElement(), UNO_QUERY);
            if (item.is())
                result.push_back(Wrap(item));
        }
        return result;
    });
}

int UnoOffice::FrameCount(const Variant& desktop)
{
    return Call([&] {
        return static_cast<int>(
            As<css::frame::XFramesSupplier>(desktop)->getFrames()->getCount());
    });
}

// An unbound desktop raises OfficeError before anything is stopped. Otherwise the process is ended
// and the bridge's references dropped even if the office broke off its answer; the next
// CreateDesktop launches a new one.
void UnoOffice::Terminate(const Variant& desktop)
{
    try {
        As<css::frame::XDesktop>(desktop)->terminate();
    } catch (const css::uno::Exception&) {
        // The office quits while it answers.
    }
    d_->StopProcess();
}

bool UnoOffice::SupportsService(const Variant& object, const QString& service)
{
    return Call([&] {
        const UnoObject* o = object.As<UnoObject>();
        // Both an empty Variant and an object without XServiceInfo answer false, so a scan over
        // mixed components can go on past them.
        if (!o)
            return false;
        Reference<css::lang::XServiceInfo> info(o->ref, UNO_QUERY);
        return info.is() && info->supportsService(U(service));
    });
}

// Empty for a document that has not been stored yet. The component must be a document model, so
// callers check its service first.
QString UnoOffice::URL(const Variant& document)
{
    return Call([&] { return Q(As<css::frame::XModel>(document)->getURL()); });
}

void UnoOffice::SetTitle(const Variant& document, const QString& title)
{
    Call([&] { As<css::frame::XTitle>(document)->setTitle(U(title)); });
}

void UnoOffice::SetVisible(const Variant& document, bool)
{
    // No screen to show it on; the document must exist all the same.
    Call([&] { As<css::frame::XModel>(document); });
}

void UnoOffice::StoreAsURL(const Variant& document, const QString& url,
                           const PropertyList& properties)
{
    // storeAsURL makes the new file the document's own location, so URL returns it afterwards.
    Call([&] { As<css::frame::XStorable>(document)->storeAsURL(U(url), ToUno(properties)); });
}

void UnoOffice::StoreToURL(const Variant& document, const QString& url,
                           const PropertyList& properties)
{
    // storeToURL writes a copy and leaves the document's location as it was, which suits exports.
    Call([&] { As<css::frame::XStorable>(document)->storeToURL(U(url), ToUno(properties)); });
}

void UnoOffice::Close(const Variant& document)
{
    // If something in the office objects, the call fails with OfficeError; true hands the duty of
    // closing the document later to whoever objected.
    Call([&] { As<css::util::XCloseable>(document)->close(true); });
}

int UnoOffice::SheetCount(const Variant& document)
{
    return Call([&] {
        // The sheets come as a container by name, so counting them and taking one by position need
        // the index interface.
        Reference<css::container::XIndexAccess> sheets(
            As<css::sheet::XSpreadsheetDocument>(document)->getSheets(), UNO_QUERY_THROW);
        return static_cast<int>(sheets->getCount());
    });
}

Variant UnoOffice::SheetByIndex(const Variant& document, int index)
{
    return Call([&] {
        Reference<css::container::XIndexAccess> sheets(
            As<css::sheet::XSpreadsheetDocument>(document)->getSheets(), UNO_QUERY_THROW);
        // Indexes run from 0 to SheetCount - 1; one outside makes the office throw, which arrives
        // as OfficeError.
        Reference<css::sheet::XSpreadsheet> sheet(sheets->getByIndex(index), UNO_QUERY_THROW);
        return Wrap(sheet);
    });
}

QString UnoOffice::SheetName(const Variant& sheet)
{
    return Call([&] { return Q(As<css::container::XNamed>(sheet)->getName()); });
}

// Column comes before row, both from 0 and relative to the range: (2, 0) on a sheet is C1, and (1,
// 2) on B3:D5 is C5.
Variant UnoOffice::CellByPosition(const Variant& range, int column, int row)
{
    return Call(
        [&] { return Wrap(As<css::table::XCellRange>(range)->getCellByPosition(column, row)); });
}

// A name such as "B3:D5" gives a range of several cells. The text, formula and value methods
// accept it too and work on B3, through CellOf.
Variant UnoOffice::CellRangeByName(const Variant& sheet, const QString& name)
{
    return Call(
        [&] { return Wrap(As<css::table::XCellRange>(sheet)->getCellRangeByName(U(name))); });
}

// Gives the text as the cell shows it, formatted, where GetValue gives the bare number.
QString UnoOffice::GetString(const Variant& cell)
{
    return Call([&] {
        Reference<css::text::XText> text(CellOf(cell), UNO_QUERY_THROW);
        return Q(text->getString());
    });
}

// Stores plain text, so "12" or "=A1" stays a string. SetFormula is the one that interprets its
// input.
void UnoOffice::SetString(const Variant& cell, const QString& value)
{
    Call([&] {
        Reference<css::text::XText> text(CellOf(cell), UNO_QUERY_THROW);
        text->setString(U(value));
    });
}

QString UnoOffice::GetFormula(const Variant& cell)
{
    return Call([&] { return Q(CellOf(cell)->getFormula()); });
}

void UnoOffice::SetFormula(const Variant& cell, const QString& formula)
{
    // The office parses the text: "=A1*2" becomes a formula and "12" a number.
    Call([&] { CellOf(cell)->setFormula(U(formula)); });
}

double UnoOffice::GetValue(const Variant& cell)
{
    // A text cell yields 0, so the result alone does not tell text from a real zero.
    return Call([&] { return CellOf(cell)->getValue(); });
}

void UnoOffice::SetValue(const Variant& cell, double value)
{
    Call([&] { CellOf(cell)->setValue(value); });
}

// Numbers count from 0 and both ends are included: B3:D5 on the first sheet gives {0, 1, 2, 3, 4},
// and a single cell has equal start and end.
TOOCellRangeAddress UnoOffice::GetRangeAddress(const Variant& cellOrRange)
{
    return Call([&] {
        const css::table::CellRangeAddress a =
            As<css::sheet::XCellRangeAddressable>(cellOrRange)->getRangeAddress();
        return TOOCellRangeAddress{a.Sheet, a.StartColumn, a.StartRow, a.EndColumn, a.EndRow};
    });
}

namespace {
// The reverse of GetRangeAddress. UNO keeps the sheet number in 16 bits, hence the cast.
css::table::CellRangeAddress ToUno(const TOOCellRangeAddress& a)
{
    return css::table::CellRangeAddress(static_cast<sal_Int16>(a.Sheet), a.StartColumn,
                                        a.StartRow, a.EndColumn, a.EndRow);
}
} // namespace

// The mode is handed over by number and not checked here, so it must be a value of CellInsertMode.
// RemoveRange uses CellDeleteMode instead, where the same number means another direction: 1 shifts
// cells down on insertion and up on removal.
void UnoOffice::InsertCells(const Variant& sheet, const TOOCellRangeAddress& address, int mode)
{
    Call([&] {
        As<css::sheet::XCellRangeMovement>(sheet)->insertCells(
            ToUno(address), static_cast<css::sheet::CellInsertMode>(mode));
    });
}

void UnoOffice::RemoveRange(const Variant& sheet, const TOOCellRangeAddress& address, int mode)
{
    Call([&] {
        As<css::sheet::XCellRangeMovement>(sheet)->removeRange(
            ToUno(address), static_cast<css::sheet::CellDeleteMode>(mode));
    });
}

int UnoOffice::TableCount(const Variant& document)
{
    return Call([&] {
        // As with sheets, the tables are supplied by name and queried for access by position.
        Reference<css::container::XIndexAccess> tables(
            As<css::text::XTextTablesSupplier>(document)->getTextTables(), UNO_QUERY_THROW);
        return static_cast<int>(tables->getCount());
    });
}

Variant UnoOffice::TableByIndex(const Variant& document, int index)
{
    return Call([&] {
        Reference<css::container::XIndexAccess> tables(
            As<css::text::XTextTablesSupplier>(document)->getTextTables(), UNO_QUERY_THROW);
        Reference<css::text::XTextTable> table(tables->getByIndex(index), UNO_QUERY_THROW);
        return Wrap(table);
    });
}

Variant UnoOffice::CreateCursorByCellName(const Variant& table, const QString& cellName)
{
    // The cell name is the table's own, such as "A1", and the cursor starts in that cell.
    return Call([&] {
        return Wrap(As<css::text::XTextTable>(table)->createCursorByCellName(U(cellName)));
    });
}

int UnoOffice::TableRowCount(const Variant& table)
{
    return Call(
        [&] { return static_cast<int>(As<css::text::XTextTable>(table)->getRows()->getCount()); });
}

void UnoOffice::InsertTableRows(const Variant& table, int index, int count)
{
    // The new rows go in before the row at index, counted from 0; an index equal to the row count
    // appends them.
    Call([&] { As<css::text::XTextTable>(table)->getRows()->insertByIndex(index, count); });
}

void UnoOffice::RemoveTableRows(const Variant& table, int index, int count)
{
    Call([&] { As<css::text::XTextTable>(table)->getRows()->removeByIndex(index, count); });
}

// Each call makes a new cursor over the body text, independent of the view and of other cursors.
Variant UnoOffice::CreateTextCursor(const Variant& document)
{
    return Call([&] {
        return Wrap(As<css::text::XTextDocument>(document)->getText()->createTextCursor());
    });
}

Variant UnoOffice::ViewCursor(const Variant& document)
{
    return Call([&] {
        // The view cursor belongs to the window's controller and not to the model. A document
        // without a controller therefore fails here with OfficeError.
        Reference<css::text::XTextViewCursorSupplier> supplier(
            As<css::frame::XModel>(document)->getCurrentController(), UNO_QUERY_THROW);
        return Wrap(supplier->getViewCursor());
    });
}

// With expand the text passed over is added to the selection; without it the cursor just moves.
// Model and view cursors both offer XTextCursor, so the movement methods serve either.
void UnoOffice::GotoStart(const Variant& cursor, bool expand)
{
    Call([&] { As<css::text::XTextCursor>(cursor)->gotoStart(expand); });
}

void UnoOffice::GotoEnd(const Variant& cursor, bool expand)
{
    Call([&] { As<css::text::XTextCursor>(cursor)->gotoEnd(expand); });
}

void UnoOffice::CollapseToEnd(const Variant& cursor)
{
    // Drops the selection and leaves the cursor at its end, so text inserted next follows the
    // selected text.
    Call([&] { As<css::text::XTextCursor>(cursor)->collapseToEnd(); });
}

QStringList UnoOffice::BookmarkNames(const Variant& document)
{
    return Call([&] {
        QStringList names;
        const auto all = As<css::text::XBookmarksSupplier>(document)->getBookmarks();
        for (const rtl::OUString& name : all->getElementNames())
            names << Q(name);
        return names;
    });
}

Variant UnoOffice::BookmarkByName(const Variant& document, const QString& name)
{
    return Call([&] {
        // An unknown name makes getByName throw, which reaches the caller as OfficeError;
        // BookmarkNames tells beforehand which names exist.
        Reference<css::text::XTextContent> bookmark(
            As<css::text::XBookmarksSupplier>(document)->getBookmarks()->getByName(U(name)),
            UNO_QUERY_THROW);
        return Wrap(bookmark);
    });
}

QString UnoOffice::GetAnchorString(const Variant& bookmark)
{
    // The anchor is the stretch of text the bookmark covers; a bookmark set at a single point
    // gives an empty string.
    return Call([&] { return Q(As<css::text::XTextContent>(bookmark)->getAnchor()->getString()); });
}

void UnoOffice::SetAnchorString(const Variant& bookmark, const QString& text)
{
    // Replaces the whole covered text, not just part of it.
    Call([&] { As<css::text::XTextContent>(bookmark)->getAnchor()->setString(U(text)); });
}

} // namespace office
