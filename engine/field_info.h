#pragma once

#include <QString>

#include <vector>

namespace engine {

// Field kinds. The program creates 1, 10 and 12; the system fields use 4 and 7.
enum FieldTypeCode : int {
    kFieldBoolean = 1,  // stored 0/1, read as "1"/"0"
    kFieldInteger = 4,  // QmID, QmUserID
    kFieldDouble = 7,   // QmArea, QmPerimeter
    kFieldText = 10,    // text with a size in characters (recorded, never used to cut a value)
    kFieldLongText = 12 // text without a size
};

// The engine's own fields, present in every vector dataset before the created ones.
inline constexpr const char* kFieldQmID = "QmID";
inline constexpr const char* kFieldQmUserID = "QmUserID";
inline constexpr const char* kFieldQmArea = "QmArea";
inline constexpr const char* kFieldQmPerimeter = "QmPerimeter";
inline constexpr int kSystemFieldCount = 4;

// A field description: filled by the program for CreateField, handed out as a copy.
struct FieldInfo {
    QString Name;
    int FieldType = kFieldText;
    int Size = 0; // only for kind 10
    QString DatasetName;
    bool IsSystem = false;
};

// A copy of a dataset's fields in their order: the system fields, then the created ones.
class FieldInfos {
public:
    FieldInfos() = default;
    explicit FieldInfos(std::vector<FieldInfo> fields) : fields_(std::move(fields)) {}

    int Count() const { return static_cast<int>(fields_.size()); }
    // 1-based; null when out of range.
    const FieldInfo* Item(int index) const
    {
        return index >= 1 && index <= Count() ? &fields_[static_cast<std::size_t>(index - 1)]
                                              : nullptr;
    }
    // By name, in any case; null when absent.
    const FieldInfo* Item(const QString& name) const
    {
        for (const FieldInfo& f : fields_)
            if (f.Name.compare(name, Qt::CaseInsensitive) == 0)
                return &f;
        return nullptr;
    }
    const std::vector<FieldInfo>& Data() const { return fields_; }

private:
    std::vector<FieldInfo> fields_;
};

} // namespace engine
