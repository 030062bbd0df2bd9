#include "engine/engine_error.h"

namespace engine {

void ErrorObject::Set(const QString& text, int code)
{
    description_ = text;
    code_ = code;
}

void ErrorObject::Clear()
{
    description_.clear();
    code_ = 0;
}

ErrorObject& EngineError()
{
    static ErrorObject error;
    return error;
}

} // namespace engine
