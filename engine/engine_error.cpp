#include "engine/engine_error.h"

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

void ErrorObject::Clear()
{
    std::lock_guard lock(mutex_);
    description_.clear();
    code_ = 0;
}

ErrorObject& EngineError()
{
    static ErrorObject error;
    return error;
}

} // namespace engine
