#pragma once
#include <string>

#include "kest/ElementId.h"
#include "kest/Guid.h"
#include "kest/KestApi.h"
#include "kest/Object.h"
#include "kest/OwnerPtr.h"

namespace kest {

class IDocument;

enum class ParameterStorageType : int32_t { Invalid = 0, Double = 1, Bool = 2, Int = 4, String = 6, ElementId = 8 };
enum class ParameterUnitType : int32_t { NoUnit = 1, Length = 2, Angle = 3 };
enum class ParameterDisplayType : int32_t { TextBox = 10, ComboBox = 16 };
enum class ParameterProcessType : int32_t { Invalid = 0, GeneralParameter = 3, DerivedParameter = 4 };

// Three flags of a parameter; their meaning for the panel is the host's.
struct KEST_API ParameterAttributes {
    ParameterAttributes() = default;
    ParameterAttributes(bool userVisible, bool shared, bool modifiable)
        : IsUserVisible(userVisible), IsShared(shared), IsModifiable(modifiable) {}
    bool IsUserVisible = false;
    bool IsShared = false;
    bool IsModifiable = false;
    bool operator==(const ParameterAttributes&) const = default;
};

// The stored value of a parameter, by kind.
class KEST_API IParameterValueStorage : public IObject {
public:
    ~IParameterValueStorage() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;
    virtual OwnerPtr<IParameterValueStorage> Clone() const = 0;
};

class KEST_API IParameterValueElementId : public IParameterValueStorage {
public:
    ~IParameterValueElementId() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;
    virtual ElementId GetValue() const = 0;
    virtual void SetValue(const ElementId& id) = 0;
};

// A value the property panel shows and edits, described by a definition.
class KEST_API IParameter {
public:
    virtual ~IParameter();

    // A parameter of the definition `definitionUid`, whose integer id comes
    // from the document's parameter-definition library.
    static OwnerPtr<IParameter> CreateParameter(IDocument* document, ParameterStorageType storageType,
                                                const ParameterAttributes& attributes, const UniIdentity& definitionUid,
                                                ParameterProcessType processType);
    // A parameter that stands for none.
    static OwnerPtr<IParameter> CreateInvalidParameter();
    static bool IsValidParameter(const IParameter* parameter);
    static bool IsValidParameter(const OwnerPtr<IParameter>& parameter) { return IsValidParameter(parameter.get()); }

    virtual bool IsValid() const = 0;
    virtual int GetParameterDefinitionId() const = 0;
    virtual const UniIdentity& GetParameterDefinitionUid() const = 0;
    virtual ParameterStorageType GetStorageType() const = 0;
    virtual const ParameterAttributes& GetAttributes() const = 0;
    virtual ParameterProcessType GetProcessType() const = 0;
    virtual OwnerPtr<IParameter> Clone() const = 0;

    // Values. A setter answers false (and changes nothing) when the value
    // does not fit the storage type; integers and booleans convert.
    virtual bool SetValueAsString(const std::wstring& value) = 0;
    virtual std::wstring GetValueAsString() const = 0;
    virtual bool SetValueAsElementId(const ElementId& value) = 0;
    virtual ElementId GetValueAsElementId() const = 0;
    virtual bool SetValueAsInt(int value) = 0;
    virtual int GetValueAsInt() const = 0;
    virtual bool SetValueAsBool(bool value) = 0;
    virtual bool GetValueAsBool() const = 0;
    virtual bool SetValueAsDouble(double value) = 0;
    virtual double GetValueAsDouble() const = 0;
    virtual const IParameterValueStorage* GetParameterValueStorage() const = 0;
};

}  // namespace kest
