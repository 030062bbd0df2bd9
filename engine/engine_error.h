#pragma once

#include <QString>

#include <mutex>

namespace engine {

// What kind of failure the last error was, so that a program can word it in its own language
// (the texts are the engine's own, in English). The error code is the kind's number.
enum class ErrorKind {
    None = 0,
    Other = 1,
    FileMissing,   // a file or folder that must be there is not
    NotDatasource, // a file that is no datasource (or no geometry file of one)
    Damaged,       // a datasource file damaged or cut short
    NewerFormat,   // written by a newer version of the program
    Mismatched,    // catalogue and geometry file from different saves
    InUse,         // open or locked elsewhere
    DiskFull,      // no space left on the disk (or over the quota)
    NoAccess,      // no right to read or write it, or a read-only disk
    Io,            // the disk failed to read or write
};

// The kind of a failure of the system, by its errno value.
[[nodiscard]] ErrorKind SystemErrorKind(int error);

// A failure's text with its kind.
struct Failure {
    QString text;
    ErrorKind kind = ErrorKind::Other;
};

// The one engine error object: every failing member returns false or null and leaves its
// text here, which the program's messages append. Guarded, because the map's drawing and the
// wall pass run engine calls on worker threads.
class ErrorObject {
public:
    QString Description() const;
    int Code() const;
    ErrorKind Kind() const;
    void Set(const QString& text, int code = 1);
    void Set(const Failure& failure);
    void Clear();

private:
    mutable std::mutex mutex_;
    QString description_;
    int code_ = 0;
};

ErrorObject& EngineError();

// Shorthand for failing members: records the text (and kind) and returns the given value.
template <typename T> T Fail(const QString& text, T result)
{
    EngineError().Set(text);
    return result;
}
template <typename T> T Fail(const Failure& failure, T result)
{
    EngineError().Set(failure);
    return result;
}
template <typename T> T Fail(ErrorKind kind, const QString& text, T result)
{
    EngineError().Set({text, kind});
    return result;
}

} // namespace engine
