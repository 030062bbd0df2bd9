#pragma once

#include <QString>

namespace engine {

// The one engine error object: every failing member returns false or null and leaves its
// text here, which the program's messages append.
class ErrorObject {
public:
    const QString& Description() const { return description_; }
    int Code() const { return code_; }
    void Set(const QString& text, int code = 1);
    void Clear();

private:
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
