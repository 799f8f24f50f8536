/*
 * Implements parameters: typed values tied to a definition uid and id, with a storage type fixed
 * at construction. CreateParameter gets the id from the document's definition library and builds a
 * Parameter, whose constructor picks a value object to match the storage type. Setters and getters
 * test the storage type before they cast to that object, so the two must stay in step. A setter
 * called for the wrong storage type returns false and changes nothing, while a getter falls back
 * to an empty, zero or invalid value.
 */
#include "kest/Parameter.h"

#include <cwchar>
#include <string>

#include "foundation/HostClassType.h"
#include "kest/ParameterDefinition.h"

namespace kest {

IParameterValueStorage::~IParameterValueStorage() = default;
KEST_DEFINE_CLASS_TYPE(IParameterValueStorage, "kest::IParameterValueStorage")
void* IParameterValueStorage::QueryObject(const char* kind) const {
    // Kinds are compared as pointers, not as text, so a caller must pass the pointer that
    // ClassType() returns; an equal string stored elsewhere does not match. A null kind gives
    // null.
    return kind != nullptr && kind == ClassType() ? const_cast<void*>(static_cast<const void*>(this)) : nullptr;
}

KEST_DEFINE_INTERFACE(IParameterValueElementId, "kest::IParameterValueElementId", IParameterValueStorage)

namespace {

// Values other than element ids share one plain storage.
struct PlainValue final : public IParameterValueStorage {
    const char* ObjectKind() const override { return IParameterValueStorage::ClassType(); }
    OwnerPtr<IParameterValueStorage> Clone() const override {
        return OwnerPtr<IParameterValueStorage>(new PlainValue(*this));
    }
    // Serves Int, Bool and Double storage alike; an Int of 42 is kept as 42.0 and cast back when
    // read.
    double Number = 0.0;
    std::wstring Text;
};

struct ElementIdValue final : public IParameterValueElementId {
    const char* ObjectKind() const override { return IParameterValueElementId::ClassType(); }
    OwnerPtr<IParameterValueStorage> Clone() const override {
        return OwnerPtr<IParameterValueStorage>(new ElementIdValue(*this));
    }
    ElementId GetValue() const override { return Value; }
    void SetValue(const ElementId& id) override { Value = id; }
    ElementId Value;
};

class Parameter final : public IParameter {
public:
    Parameter() = default;
    Parameter(ParameterStorageType storage, const ParameterAttributes& attributes, const UniIdentity& uid, int id,
              ParameterProcessType process)
        : m_valid(true), m_storage(storage), m_attributes(attributes), m_uid(uid), m_id(id), m_process(process) {
        // This choice is what makes the static casts in Plain() and the element id accessors
        // valid; m_storage has no setter, so it holds for the object's life.
        if (storage == ParameterStorageType::ElementId)
            m_value.reset(new ElementIdValue());
        else
            m_value.reset(new PlainValue());
    }
    // The value object is cloned, so a copy can be changed without touching its source. A
    // default-constructed parameter has no value object, hence the null test.
    Parameter(const Parameter& o)
        : IParameter(),
          m_valid(o.m_valid),
          m_storage(o.m_storage),
          m_attributes(o.m_attributes),
          m_uid(o.m_uid),
          m_id(o.m_id),
          m_process(o.m_process),
          m_value(o.m_value ? o.m_value->Clone() : nullptr) {}

    bool IsValid() const override { return m_valid; }
    int GetParameterDefinitionId() const override { return m_id; }
    const UniIdentity& GetParameterDefinitionUid() const override { return m_uid; }
    ParameterStorageType GetStorageType() const override { return m_storage; }
    const ParameterAttributes& GetAttributes() const override { return m_attributes; }
    ParameterProcessType GetProcessType() const override { return m_process; }
    OwnerPtr<IParameter> Clone() const override { return OwnerPtr<IParameter>(new Parameter(*this)); }

    bool SetValueAsString(const std::wstring& value) override {
        if (m_storage != ParameterStorageType::String) return false;
        Plain()->Text = value;
        return true;
    }
    // Numbers are converted too: Bool true gives "1", Int 42 gives "42", and Double 2.5 gives
    // "2.500000" because std::to_wstring prints six decimals. Invalid storage gives an empty
    // string.
    std::wstring GetValueAsString() const override {
        switch (m_storage) {
            case ParameterStorageType::String: return Plain()->Text;
            case ParameterStorageType::Int:
            case ParameterStorageType::Bool: return std::to_wstring(static_cast<long long>(Plain()->Number));
            case ParameterStorageType::Double: return std::to_wstring(Plain()->Number);
            case ParameterStorageType::ElementId: return std::to_wstring(GetValueAsElementId().AsInt64());
            default: return {};
        }
    }
    bool SetValueAsElementId(const ElementId& value) override {
        auto* v = m_storage == ParameterStorageType::ElementId ? static_cast<ElementIdValue*>(m_value.get()) : nullptr;
        if (!v) return false;
        v->Value = value;
        return true;
    }
    ElementId GetValueAsElementId() const override {
        return m_storage == ParameterStorageType::ElementId ? static_cast<const ElementIdValue*>(m_value.get())->Value
                                                            : ElementId::InvalidID;
    }
    bool SetValueAsInt(int value) override { return SetNumber(value, true); }
    // Double storage is cut toward zero, so 2.9 reads as 2 and -2.9 as -2.
    int GetValueAsInt() const override { return IsNumeric() ? static_cast<int>(Plain()->Number) : 0; }
    bool SetValueAsBool(bool value) override { return SetNumber(value ? 1.0 : 0.0, true); }
    bool GetValueAsBool() const override { return IsNumeric() && Plain()->Number != 0.0; }
    bool SetValueAsDouble(double value) override { return SetNumber(value, false); }
    double GetValueAsDouble() const override { return IsNumeric() ? Plain()->Number : 0.0; }
    const IParameterValueStorage* GetParameterValueStorage() const override { return m_value.get(); }

private:
    bool IsNumeric() const {
        return m_storage == ParameterStorageType::Int || m_storage == ParameterStorageType::Bool ||
               m_storage == ParameterStorageType::Double;
    }
    // Integers and booleans go to integer or boolean storage, doubles to double storage.
    bool SetNumber(double value, bool integral) {
        // The second test rejects a mismatch in both directions: SetValueAsInt on Double storage
        // compares true with true, SetValueAsDouble on Int storage false with false. Int and Bool
        // are not told apart, so SetValueAsInt(5) on Bool storage keeps 5.0, which reads as true.
        if (!IsNumeric() || integral == (m_storage == ParameterStorageType::Double)) return false;
        Plain()->Number = value;
        return true;
    }
    // The cast is unchecked, so call this after m_storage has been found to be String or numeric.
    // With ElementId storage the object has another type, and a default-constructed parameter has
    // none.
    PlainValue* Plain() const { return static_cast<PlainValue*>(m_value.get()); }

    bool m_valid = false;
    ParameterStorageType m_storage = ParameterStorageType::Invalid;
    ParameterAttributes m_attributes;
    UniIdentity m_uid;
    int m_id = -1;
    ParameterProcessType m_process = ParameterProcessType::Invalid;
    OwnerPtr<IParameterValueStorage> m_value;
};

}  // namespace

IParameter::~IParameter() = default;

OwnerPtr<IParameter> IParameter::CreateParameter(IDocument* document, ParameterStorageType storageType,
                                                 const ParameterAttributes& attributes,
                                                 const UniIdentity& definitionUid, ParameterProcessType processType) {
    IParameterDefinitionLibrary* library = IParameterDefinitionLibrary::Get(document);
    // Failure yields an invalid parameter object rather than null, so callers test with
    // IsValidParameter. Returning before the id lookup matters too, since
    // ParameterDefinitionLibrary gives an unknown uid a new id when asked.
    if (!library || storageType == ParameterStorageType::Invalid) return CreateInvalidParameter();
    const int id = library->GetParameterDefinitionIdByUid(definitionUid);
    return OwnerPtr<IParameter>(new Parameter(storageType, attributes, definitionUid, id, processType));
}

OwnerPtr<IParameter> IParameter::CreateInvalidParameter() { return OwnerPtr<IParameter>(new Parameter()); }

bool IParameter::IsValidParameter(const IParameter* parameter) { return parameter && parameter->IsValid(); }

}  // namespace kest
