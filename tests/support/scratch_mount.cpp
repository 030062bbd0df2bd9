/*
 * Mounts a size-limited tmpfs over a temporary folder, inside a mount namespace private to the
 * process. Construction stops at the first step that fails and keeps its reason as text; the
 * read-only switch and the destructor act only after a successful mount.
 */
#include "tests/support/scratch_mount.h"

#include <QFile>

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace kvz::test {
namespace {

// The process's own mount namespace, once: mounts made in it are seen by no other process
// and go with this one.
QString PrivateMounts()
{
    static const QString failure = []() -> QString {
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("no mount namespace of its own: ") +
                   QString::fromLocal8Bit(std::strerror(errno));
        // A new namespace takes over the propagation of the old one, so shared mounts would still
        // reach other processes until the whole tree is made private.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("mounts not private: ") +
                   QString::fromLocal8Bit(std::strerror(errno));
        return QString();
    }();
    return failure;
}

} // namespace

ScratchMount::ScratchMount(qint64 bytes)
{
    failure_ = PrivateMounts();
    if (!failure_.isEmpty())
        return;
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                options.constData()) != 0) {
        failure_ =
            QStringLiteral("tmpfs not mounted: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    mounted_ = true;
}

ScratchMount::~ScratchMount()
{
    // The body runs before dir_ removes its folder, so the mount is gone by then. Detaching works
    // even while a file on it is open.
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

bool ScratchMount::Fill()
{
    QFile filler(dir_.filePath(QStringLiteral(".filler")));
    // Unbuffered, so that a full file system shows in the result of the write itself, which ends
    // the loops below.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
    // The last pieces smaller than a block.
    while (filler.write(block.left(1)) == 1) {
    }
    filler.close();
    return true;
}

bool ScratchMount::MakeReadOnly()
{
    return mounted_ && ::mount(nullptr, QFile::encodeName(dir_.path()).constData(), nullptr,
                               MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

} // namespace kvz::test
