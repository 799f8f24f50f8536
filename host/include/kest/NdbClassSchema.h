#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "kest/ElementId.h"
#include "kest/Guid.h"
#include "kest/Math.h"
#include "kest/NdbObject.h"
#include "kest/OwnerPtr.h"

namespace kest {

class IDocument;
class IElement;

// The host's one-byte boolean.
using Bool = bool;

// Storage kinds: the four values that describe how a property is held.
enum NdbSchemaType : int { NST_Value = 1, NST_ElementId = 2, NST_WString = 3, NST_UniIdentity = 4, NST_RawPointer = 7 };
enum NdbIntOrFloat : int {
    NIF_None = 0,
    NIF_Double = 2,
    NIF_Bool = 3,
    NIF_Pointer = 6,
    NIF_PlainBytes = 9,
    NIF_Id64 = 10
};

struct NdbStorageKind {
    int SchemaType = 0;
    int IntOrFloat = 0;
    int IntBase = 0;
    size_t Size = 0;
    bool operator==(const NdbStorageKind&) const = default;
};

// The values an enumeration names, from Min to Max; none when not Declared.
// A property holds and stores any value of its size: what a value outside the
// names means is the enumeration's owner's to say.
struct NdbValueRange {
    bool Declared = false;
    int64_t Min = 0;
    int64_t Max = 0;
    bool operator==(const NdbValueRange&) const = default;
};

struct NdbPropertySchema {
    std::string Name;
    std::string TypeString;
    NdbStorageKind Kind;
    size_t Offset = 0;
    uint32_t Attributes = 0;
    NdbValueRange Range;
};

class KEST_API NdbClassSchema {
public:
    // Plain function pointers, not std::function: a std::function made by a
    // module runs that module's code when it is destroyed, which crashes once
    // the module has been unloaded and the host drops or replaces the schema.
    using Factory = OwnerPtr<NdbObject> (*)();

    NdbClassSchema(const ClassId& parentId, const ClassId& classId, std::string parentName, std::string className,
                   Factory factory, const Guid& moduleGuid, std::string moduleName, size_t objectSize);

    // The layout version the class writes: the highest change registered for
    // it before the schema (1 without changes).
    int GetLayoutVersion() const { return m_layoutVersion; }

    // Appends a property; answers the schema type registered, or 0 (with the
    // warning "pClassSchema是空？") when `schema` is null.
    static int AddPropertySchema(int schemaType, int intOrFloat, int intBase, size_t size, NdbClassSchema* schema,
                                 const std::string& name, const std::string& typeString, size_t offset,
                                 uint32_t attributes, const NdbValueRange& range = {});

    const ClassId& GetParentClassId() const { return m_parentId; }
    const ClassId& GetClassId() const { return m_classId; }
    const std::string& GetParentName() const { return m_parentName; }
    const std::string& GetClassName() const { return m_className; }
    const Guid& GetModuleGuid() const { return m_moduleGuid; }
    const std::string& GetModuleName() const { return m_moduleName; }
    size_t GetObjectSize() const { return m_objectSize; }
    const std::vector<NdbPropertySchema>& GetProperties() const { return m_properties; }
    const NdbPropertySchema* FindProperty(const std::string& name) const;
    OwnerPtr<NdbObject> CreateObject() const { return m_factory ? m_factory() : nullptr; }

private:
    ClassId m_parentId;
    ClassId m_classId;
    std::string m_parentName;
    std::string m_className;
    Factory m_factory;
    Guid m_moduleGuid;
    std::string m_moduleName;
    size_t m_objectSize = 0;
    int m_layoutVersion = 1;
    std::vector<NdbPropertySchema> m_properties;
    friend class NdbClassSchemaLibraryOfCode;
};

// The schemas registered by code, one per class id.
class KEST_API NdbClassSchemaLibraryOfCode {
public:
    static NdbClassSchemaLibraryOfCode* GetInstance();

    NdbClassSchema* CreateClassSchema(const ClassId& parentId, const ClassId& classId, const std::string& parentName,
                                      const std::string& className, NdbClassSchema::Factory factory,
                                      const Guid& moduleGuid, const std::string& moduleName, size_t objectSize);
    const NdbClassSchema* GetSchema(const ClassId& classId) const;
    const NdbClassSchema* GetSchemaByText(const std::string& classIdText) const;
    // In the order of registration.
    const std::vector<NdbClassSchema*>& GetSchemas() const { return m_order; }

    // The module (ModuleLoader) whose loading registered the class's schema;
    // 0 for the application or an unknown class.
    int GetRegisteringModule(const ClassId& classId) const;
    // Removes the schemas `module` registered; answers how many. Calls no
    // code of the module.
    size_t WithdrawModule(int module);

private:
    std::map<ClassId, OwnerPtr<NdbClassSchema>> m_schemas;
    std::vector<NdbClassSchema*> m_order;
    std::map<ClassId, int> m_modules;
};

// Storage kind deduced from a member's type.
template <class T, class = void>
struct NdbStorageKindOf;
template <>
struct NdbStorageKindOf<double> {
    static constexpr NdbStorageKind value{NST_Value, NIF_Double, 0, 8};
};
template <>
struct NdbStorageKindOf<Bool> {
    static constexpr NdbStorageKind value{NST_Value, NIF_Bool, 1, 1};
};
template <class E>
struct NdbStorageKindOf<E, std::enable_if_t<std::is_enum_v<E> && sizeof(E) == 4>> {
    static constexpr NdbStorageKind value{NST_Value, NIF_PlainBytes, 1, 4};
};
template <>
struct NdbStorageKindOf<Vector3d> {
    static constexpr NdbStorageKind value{NST_Value, NIF_PlainBytes, 1, sizeof(Vector3d)};
};
template <>
struct NdbStorageKindOf<Box3d> {
    static constexpr NdbStorageKind value{NST_Value, NIF_PlainBytes, 1, sizeof(Box3d)};
};
template <>
struct NdbStorageKindOf<ElementId> {
    static constexpr NdbStorageKind value{NST_ElementId, NIF_Id64, 1, 8};
};
template <>
struct NdbStorageKindOf<std::wstring> {
    static constexpr NdbStorageKind value{NST_WString, NIF_None, 0, sizeof(std::wstring)};
};
template <>
struct NdbStorageKindOf<UniIdentity> {
    static constexpr NdbStorageKind value{NST_UniIdentity, NIF_None, 0, sizeof(UniIdentity)};
};
template <class P>
struct NdbStorageKindOf<P*> {
    static constexpr NdbStorageKind value{NST_RawPointer, NIF_Pointer, 4, sizeof(void*)};
};

// The range a property of type T is registered with: none, unless T is an
// enumeration whose declaration specialises this, by deriving from NdbEnumRange.
template <class T>
struct NdbValueRangeOf {
    static constexpr NdbValueRange value{};
};

// An enumeration's values, from its first to its last enumerator.
template <class E, E First, E Last>
struct NdbEnumRange {
    static_assert(std::is_enum_v<E> && First <= Last);
    static constexpr NdbValueRange value{true, static_cast<int64_t>(First), static_cast<int64_t>(Last)};
};

// Registers a member as a property with the kind and range its type implies;
// answers the schema type registered (0 when the schema is null).
template <class Member>
int InferTypeAndAddPropertySchema(NdbClassSchema* schema, const std::string& name, const std::string& typeString,
                                  size_t offset, uint32_t attributes) {
    constexpr NdbStorageKind kind = NdbStorageKindOf<Member>::value;
    return NdbClassSchema::AddPropertySchema(kind.SchemaType, kind.IntOrFloat, kind.IntBase, kind.Size, schema, name,
                                             typeString, offset, attributes, NdbValueRangeOf<Member>::value);
}

}  // namespace kest
