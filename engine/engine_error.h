#pragma once

#include <QString>

#include <mutex>

namespace engine {

// The one engine error object: every failing member returns false or null and leaves its
// text here, which the program's messages append. Guarded, because the map's drawing and the
// wall pass run engine calls on worker threads.
class ErrorObject {
public:
    QString Description() const;
    int Code() const;
    void Set(const QString& text, int code = 1);
    void Clear();

private:
    mutable std::mutex mutex_;
    QString description_;
    int code_ = 0;
};

ErrorObject& EngineError();

// Shorthand for failing members: records the text and returns the given value.
template <typename T> T Fail(const QString& text, T result)
{
    EngineError().Set(text);
    return result;
}

} // namespace engine
