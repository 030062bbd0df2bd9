/*
 * Keeps the text and code of the engine's last failure together under one mutex, each new failure
 * replacing the one before, and sorts errno values into failure kinds.
 */
#include "engine/engine_error.h"

#include <cerrno>

namespace engine {

QString ErrorObject::Description() const
{
    std::lock_guard lock(mutex_);
    return description_;
}

int ErrorObject::Code() const
{
    std::lock_guard lock(mutex_);
    return code_;
}

void ErrorObject::Set(const QString& text, int code)
{
    std::lock_guard lock(mutex_);
    description_ = text;
    code_ = code;
}

ErrorKind ErrorObject::Kind() const
{
    std::lock_guard lock(mutex_);
    // Set takes any number as a code, so one outside the enum's range is reported as Other instead
    // of being cast to a kind that does not exist.
    if (code_ < int(ErrorKind::None) || code_ > int(ErrorKind::Io))
        return ErrorKind::Other;
    return ErrorKind(code_);
}

void ErrorObject::Set(const Failure& failure)
{
    // Takes no lock itself: the other Set locks, and a std::mutex must not be locked twice by one
    // thread.
    Set(failure.text, int(failure.kind));
}

void ErrorObject::Clear()
{
    std::lock_guard lock(mutex_);
    description_.clear();
    code_ = 0;
}

ErrorKind SystemErrorKind(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ErrorKind::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return ErrorKind::NoAccess;
    case ENOENT:
    case ENOTDIR:
        return ErrorKind::FileMissing;
    case EBUSY:
    case ETXTBSY:
        return ErrorKind::InUse;
    case EIO:
        return ErrorKind::Io;
    default:
        return ErrorKind::Other;
    }
}

ErrorObject& EngineError()
{
    static ErrorObject error;
    return error;
}

} // namespace engine
