#pragma once
// The persisted-class convention. A class declares its identity with
// QIM_PERSISTED_CLASS and its properties with one table, one line per
// property; the macros generate the class-level members, the accessor family
// of every property and the registration chain. The matching *_DEFINE macros
// go in the class's source file.
//
// A property table is a macro taking (P, C) that calls, per property,
//   P(C, kind, Type, Name, "type string", getter, setter)
// kind:   PLAIN   a stored value
//         RD      a stored value with a regeneration-data id (needs pOwnerElement)
//         OWNER   the owner link pOwnerElement (raw pointer; adds GetDocument, GetOwnerElementId)
//         POINTER another admitted raw pointer (kest::IDocument*)
//         NOATTR  registered with attribute word 0 and without the raw-pointer check
// getter: VAL (const, by value), VAL_MUT (non-const, by value), REF (const reference), NONE
// setter: SET (void), SET_BOOL (answers true), NONE (no public setter, or one written by hand)
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <typeinfo>

#include "QimDrawingLayoutExport.h"
#include "kest/DbObject.h"
#include "kest/Document.h"
#include "kest/Element.h"
#include "kest/ElementId.h"
#include "kest/Guid.h"
#include "kest/NdbClassSchema.h"
#include "kest/NdbDataChangeUtils.h"
#include "kest/NdbObject.h"
#include "kest/OwnerPtr.h"
#include "kest/Regeneration.h"
#include "kest/UniqueString.h"

namespace qim::persisted {

// "class " followed by the qualified name of the run-time type.
QIM_DRAWING_LAYOUT_EXPORT std::string RuntimeClassName(const std::type_info& type);
// Raises the declaration assertion when `qualifiedName` is not the run-time name of `type`.
QIM_DRAWING_LAYOUT_EXPORT void CheckDeclaredName(const std::type_info& type, const char* qualifiedName,
                                                 const char* file, int line, const char* function);
// Raises the assertion for a raw pointer property other than the two admitted ones.
QIM_DRAWING_LAYOUT_EXPORT void CheckNotRawPointer(int schemaType, const char* file, int line, const char* function);
// The developer assertion: the host's assert when enabled, its log otherwise.
QIM_DRAWING_LAYOUT_EXPORT void RaiseAssertion(const char* text, const char* file, int line, const char* function);
QIM_DRAWING_LAYOUT_EXPORT const kest::Guid& ModuleGuid();
QIM_DRAWING_LAYOUT_EXPORT const char* ModuleName();

QIM_DRAWING_LAYOUT_EXPORT kest::ElementId OwnerElementId(const kest::IElement* owner);
QIM_DRAWING_LAYOUT_EXPORT kest::IDocument* OwnerDocument(const kest::IElement* owner);
// Tell the owner's regenerator that the data is read, or that it changed;
// nothing without owner or document.
QIM_DRAWING_LAYOUT_EXPORT void ValidateDataUse(const kest::IElement* owner, const kest::RegenDataId& id);
QIM_DRAWING_LAYOUT_EXPORT void MarkData(const kest::IElement* owner, const kest::RegenDataId& id);

// One base's own kind query, called without virtual dispatch. (A qualified
// call inside a fold expression is not expanded by clang 14.)
template <class Base, class Self>
void* QueryBase(const Self* self, const char* kind) {
    return self->Base::QueryObject(kind);
}

// The kind query: the class itself by pointer, then each base in declaration order.
template <class Self, class... Bases>
void* QueryThrough(const Self* self, const char* kind) {
    if (kind == nullptr) return nullptr;
    if (kind == Self::ClassType()) return const_cast<void*>(static_cast<const void*>(self));
    void* found = nullptr;
    ((found = found ? found : QueryBase<Bases>(self, kind)), ...);
    return found;
}

// A new object from the default constructor on zero-filled storage.
template <class T>
kest::OwnerPtr<kest::NdbObject> CreateZeroFilled() {
    void* storage = ::operator new(sizeof(T));
    std::memset(storage, 0, sizeof(T));
    return kest::OwnerPtr<kest::NdbObject>(new (storage) T());
}

}  // namespace qim::persisted

// ---- class identity -------------------------------------------------------

// In the class body. Leaves the access public.
#define QIM_PERSISTED_CLASS(Cls)                                                   \
public:                                                                            \
    static const kest::ClassId& GetClassId();                                      \
    static const char* ClassType();                                                \
    static void AddNdbSchema();                                                    \
    static kest::OwnerPtr<kest::NdbObject> CreateNdbObject();                      \
    static kest::NdbClassSchema* GetStaticClassSchema();                           \
    const char* ObjectKind() const override;                                       \
    void* QueryObject(const char* kind) const override;                            \
    const kest::NdbClassSchema* GetClassSchema() const override;                   \
    bool CheckClassInheritanceRelationship() const override;                       \
    kest::Guid GetClassGuid() const override;                                      \
    const kest::ISerializationBehavior* GetSerializationBehavior() const override; \
    const kest::ICloneBehavior* GetCloneBehavior() const override;                 \
                                                                                   \
private:                                                                           \
    using NdbSelf = Cls;                                                           \
    static kest::NdbClassSchema* ms_pNdbClassSchema;                               \
                                                                                   \
public:

// In the source file. `ns` and `Cls` form the declared name; the registration
// checks it against the run-time type.
#define QIM_PERSISTED_CLASS_DEFINE(ns, Cls, classIdText)                                                          \
    kest::NdbClassSchema* Cls::ms_pNdbClassSchema = nullptr;                                                      \
    const kest::ClassId& Cls::GetClassId() {                                                                      \
        static const kest::ClassId s_id(classIdText);                                                             \
        return s_id;                                                                                              \
    }                                                                                                             \
    const char* Cls::ClassType() {                                                                                \
        static const char* const s_kind = kest::UniqueString::Find(#ns "::" #Cls, true)->c_str();                 \
        return s_kind;                                                                                            \
    }                                                                                                             \
    void Cls::AddNdbSchema() {                                                                                    \
        qim::persisted::CheckDeclaredName(typeid(Cls), #ns "::" #Cls, __FILE__, __LINE__,                         \
                                          #ns "::" #Cls "::AddNdbSchema");                                        \
        qim::persisted::CheckDeclaredName(typeid(kest::NdbObjectSchematic), "kest::NdbObjectSchematic", __FILE__, \
                                          __LINE__, #ns "::" #Cls "::AddNdbSchema");                              \
        ms_pNdbClassSchema = kest::NdbClassSchemaLibraryOfCode::GetInstance()->CreateClassSchema(                 \
            kest::NdbObjectSchematic::GetClassId(), GetClassId(), "kest::NdbObjectSchematic", #Cls,               \
            kest::NdbClassSchema::Factory(&Cls::CreateNdbObject), qim::persisted::ModuleGuid(),                   \
            qim::persisted::ModuleName(), sizeof(Cls));                                                           \
        AddNdbFirstProperty();                                                                                    \
    }                                                                                                             \
    kest::OwnerPtr<kest::NdbObject> Cls::CreateNdbObject() { return qim::persisted::CreateZeroFilled<Cls>(); }    \
    kest::NdbClassSchema* Cls::GetStaticClassSchema() { return ms_pNdbClassSchema; }                              \
    const char* Cls::ObjectKind() const { return ClassType(); }                                                   \
    const kest::NdbClassSchema* Cls::GetClassSchema() const { return ms_pNdbClassSchema; }                        \
    bool Cls::CheckClassInheritanceRelationship() const { return true; }                                          \
    kest::Guid Cls::GetClassGuid() const { return kest::DbObjectUtils::GetClassGuidThroughBuiltInMethod(this); }  \
    const kest::ISerializationBehavior* Cls::GetSerializationBehavior() const {                                   \
        return kest::DbObjectUtils::GetBuiltInSerializationBehavior(this);                                        \
    }                                                                                                             \
    const kest::ICloneBehavior* Cls::GetCloneBehavior() const {                                                   \
        return kest::DbObjectUtils::GetBuiltInCloneBehavior(this);                                                \
    }

// The kind query, asking the bases in their declaration order.
#define QIM_PERSISTED_QUERY_OBJECT(Cls, ...)                               \
    void* Cls::QueryObject(const char* kind) const {                       \
        return qim::persisted::QueryThrough<Cls, __VA_ARGS__>(this, kind); \
    }

// ---- properties -----------------------------------------------------------

// In the class body, after QIM_PERSISTED_CLASS. Leaves the access public.
#define QIM_PERSISTED_PROPERTIES(Table)                                      \
private:                                                                     \
    enum NdbPropertyIndex : int { Table(QIM_PP_INDEX, _) NdbPropertyCount }; \
    static void AddNdbFirstProperty();                                       \
    static void AddNdbPropertyAfter(int index);                              \
                                                                             \
protected:                                                                   \
    Table(QIM_PP_MEMBER, _) Table(QIM_PP_DECLARE, _) public:

#define QIM_PERSISTED_NO_PROPERTIES()  \
private:                               \
    static void AddNdbFirstProperty(); \
                                       \
public:

#define QIM_PERSISTED_NO_PROPERTIES_DEFINE(Cls) \
    void Cls::AddNdbFirstProperty() {}

// In the source file.
#define QIM_PERSISTED_PROPERTIES_DEFINE(Cls, Table)                      \
    void Cls::AddNdbFirstProperty() {                                    \
        using F = void (*)();                                            \
        static constexpr F s_chain[] = {Table(QIM_PP_CHAIN_ENTRY, Cls)}; \
        s_chain[0]();                                                    \
    }                                                                    \
    void Cls::AddNdbPropertyAfter(int index) {                           \
        using F = void (*)();                                            \
        static constexpr F s_chain[] = {Table(QIM_PP_CHAIN_ENTRY, Cls)}; \
        if (index + 1 < NdbPropertyCount) s_chain[index + 1]();          \
    }                                                                    \
    Table(QIM_PP_DEFINE, Cls)

// A property type as one type name, so that const applies to the whole of a pointer type.
#define QIM_PP_T(T) std::type_identity_t<T>

#define QIM_PP_INDEX(C, kind, T, N, ts, get, set) NdbIndex_##N,
#define QIM_PP_MEMBER(C, kind, T, N, ts, get, set) T N;
#define QIM_PP_CHAIN_ENTRY(C, kind, T, N, ts, get, set) &C::AddNdb##N##Property,

#define QIM_PP_DECLARE(C, kind, T, N, ts, get, set)                                            \
protected:                                                                                     \
    const QIM_PP_T(T) & Get##N##__() const;                                                    \
    QIM_PP_T(T) & Get##N##FW__();                                                              \
    void Set##N##__(const QIM_PP_T(T) & value);                                                \
                                                                                               \
public:                                                                                        \
    QIM_PP_DECL_GET_##get(T, N) QIM_PP_DECL_SET_##set(T, N) QIM_PP_DECL_KIND_##kind(N) private \
        : static void AddNdb##N##Property();

#define QIM_PP_DECL_GET_VAL(T, N) T Get##N() const;
#define QIM_PP_DECL_GET_VAL_MUT(T, N) T Get##N();
#define QIM_PP_DECL_GET_REF(T, N) const QIM_PP_T(T) & Get##N() const;
#define QIM_PP_DECL_GET_NONE(T, N)
#define QIM_PP_DECL_SET_SET(T, N) void Set##N(const QIM_PP_T(T) & value);
#define QIM_PP_DECL_SET_SET_BOOL(T, N) bool Set##N(const QIM_PP_T(T) & value);
#define QIM_PP_DECL_SET_NONE(T, N)

#define QIM_PP_DECL_KIND_PLAIN(N)
#define QIM_PP_DECL_KIND_POINTER(N)
#define QIM_PP_DECL_KIND_NOATTR(N)
#define QIM_PP_DECL_KIND_OWNER(N)         \
    kest::IDocument* GetDocument() const; \
    kest::ElementId GetOwnerElementId() const;
#define QIM_PP_DECL_KIND_RD(N)              \
    kest::RegenDataId Get##N##RdId() const; \
    void Mark##N##RdId();                   \
                                            \
private:                                    \
    void ValidateRegenData##N##Use() const; \
                                            \
public:

#define QIM_PP_DEFINE(C, kind, T, N, ts, get, set)                                        \
    const QIM_PP_T(T) & C::Get##N##__() const { return N; }                               \
    QIM_PP_T(T) & C::Get##N##FW__() {                                                     \
        QIM_PP_VALIDATE_##kind(N) kest::NdbDataChangeUtils::ValidatePropertyChange(this); \
        kest::NdbDataChangeUtils::NotifyElementPreChange(this);                           \
        return N;                                                                         \
    }                                                                                     \
    void C::Set##N##__(const QIM_PP_T(T) & value) {                                       \
        kest::NdbDataChangeUtils::ValidatePropertyChange(this);                           \
        kest::NdbDataChangeUtils::NotifyElementPreChange(this);                           \
        N = value;                                                                        \
        kest::NdbDataChangeUtils::NotifyElementPostChange(this);                          \
    }                                                                                     \
    void C::AddNdb##N##Property() {                                                       \
        [[maybe_unused]] const int schemaType = kest::InferTypeAndAddPropertySchema<T>(   \
            ms_pNdbClassSchema, #N, ts, offsetof(C, N), QIM_PP_ATTRIBUTES_##kind);        \
        QIM_PP_CHECK_##kind(schemaType, C, N) AddNdbPropertyAfter(NdbIndex_##N);          \
    }                                                                                     \
    QIM_PP_DEFINE_GET_##get(C, kind, T, N) QIM_PP_DEFINE_SET_##set(C, kind, T, N) QIM_PP_DEFINE_KIND_##kind(C, N)

#define QIM_PP_ATTRIBUTES_PLAIN 0x111u
#define QIM_PP_ATTRIBUTES_RD 0x111u
#define QIM_PP_ATTRIBUTES_OWNER 0x111u
#define QIM_PP_ATTRIBUTES_POINTER 0x111u
#define QIM_PP_ATTRIBUTES_NOATTR 0u

#define QIM_PP_CHECK_RAW(schemaType, C, N) \
    qim::persisted::CheckNotRawPointer(schemaType, __FILE__, __LINE__, QIM_PP_QUALIFIED(C, N));
#define QIM_PP_CHECK_PLAIN QIM_PP_CHECK_RAW
#define QIM_PP_CHECK_RD QIM_PP_CHECK_RAW
#define QIM_PP_CHECK_OWNER(schemaType, C, N)
#define QIM_PP_CHECK_POINTER(schemaType, C, N)
#define QIM_PP_CHECK_NOATTR(schemaType, C, N)
#define QIM_PP_QUALIFIED(C, N) ("qim::" #C "::AddNdb" #N "Property")

#define QIM_PP_VALIDATE_PLAIN(N)
#define QIM_PP_VALIDATE_OWNER(N)
#define QIM_PP_VALIDATE_POINTER(N)
#define QIM_PP_VALIDATE_NOATTR(N)
#define QIM_PP_VALIDATE_RD(N) ValidateRegenData##N##Use();
#define QIM_PP_MARK_PLAIN(N)
#define QIM_PP_MARK_OWNER(N)
#define QIM_PP_MARK_POINTER(N)
#define QIM_PP_MARK_NOATTR(N)
#define QIM_PP_MARK_RD(N) Mark##N##RdId();

#define QIM_PP_DEFINE_GET_VAL(C, kind, T, N) \
    T C::Get##N() const { QIM_PP_VALIDATE_##kind(N) return N; }
#define QIM_PP_DEFINE_GET_VAL_MUT(C, kind, T, N) \
    T C::Get##N() { QIM_PP_VALIDATE_##kind(N) return N; }
#define QIM_PP_DEFINE_GET_REF(C, kind, T, N) \
    const QIM_PP_T(T) & C::Get##N() const { QIM_PP_VALIDATE_##kind(N) return N; }
#define QIM_PP_DEFINE_GET_NONE(C, kind, T, N)
#define QIM_PP_DEFINE_SET_SET(C, kind, T, N)    \
    void C::Set##N(const QIM_PP_T(T) & value) { \
        Set##N##__(value);                      \
        QIM_PP_MARK_##kind(N)                   \
    }
#define QIM_PP_DEFINE_SET_SET_BOOL(C, kind, T, N) \
    bool C::Set##N(const QIM_PP_T(T) & value) {   \
        Set##N##__(value);                        \
        QIM_PP_MARK_##kind(N) return true;        \
    }
#define QIM_PP_DEFINE_SET_NONE(C, kind, T, N)

#define QIM_PP_DEFINE_KIND_PLAIN(C, N)
#define QIM_PP_DEFINE_KIND_POINTER(C, N)
#define QIM_PP_DEFINE_KIND_NOATTR(C, N)
#define QIM_PP_DEFINE_KIND_OWNER(C, N)                                                   \
    kest::IDocument* C::GetDocument() const { return qim::persisted::OwnerDocument(N); } \
    kest::ElementId C::GetOwnerElementId() const { return qim::persisted::OwnerElementId(N); }
#define QIM_PP_DEFINE_KIND_RD(C, N)                                                            \
    kest::RegenDataId C::Get##N##RdId() const {                                                \
        static const int s_index = kest::IRegeneratorDataIdCreator::CreateRegenDataId(#N, #C); \
        return {GetOwnerElementId().AsInt64(), s_index, -1};                                   \
    }                                                                                          \
    void C::Mark##N##RdId() { qim::persisted::MarkData(pOwnerElement, Get##N##RdId()); }       \
    void C::ValidateRegenData##N##Use() const { qim::persisted::ValidateDataUse(pOwnerElement, Get##N##RdId()); }
