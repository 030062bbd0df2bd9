#pragma once

// A small file system of a test's own (tmpfs), for what a real disk does when it is full or
// read-only; root ignores a folder's permissions, so these are the ways that hold for root too.
// It is mounted in a mount namespace private to the test process, so that nothing of it
// outlives the process (a crashed test leaves no mount behind on the machine).

#include <QString>
#include <QTemporaryDir>

namespace kvz::test {

class ScratchMount {
public:
    explicit ScratchMount(qint64 bytes);
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    // Empty when mounted, else why not (no right to mount).
    [[nodiscard]] QString Failure() const { return failure_; }
    [[nodiscard]] QString Path() const { return dir_.path(); }
    // Takes every byte still free with a file of its own; false when it could not.
    bool Fill();
    // From now on nothing on it can be written or removed.
    bool MakeReadOnly();

private:
    QTemporaryDir dir_;
    QString failure_;
    bool mounted_ = false;
};

} // namespace kvz::test
