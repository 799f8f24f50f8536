#pragma once
// The persisted-class convention. A class names its property table in
// QIM_PERSISTED_CLASS; QIM_PERSISTED_CLASS_DEFINE in its source file gives the
// namespace, the class id and the faces its kind query answers. The macros
// only form names; the bodies are the templates of qim::persisted.
//
// A property table is a macro taking (P, C) that calls, per property,
//   P(C, kind, Type, Name, "type string", getter, setter, default)
// kind:    PLAIN      a stored value
//          RD         a stored value with a regeneration-data id (needs an owner line)
//          OWNER      the owner link pOwnerElement, a stored kest::IElement*; generates the
//                     owner face (SetOwnerElement, GetOwnerElement), GetDocument, GetOwnerElementId
//          WEAK_OWNER a weak reference to the owner, not stored; generates the owner face
//          RAW_OWNER  a plain pointer to the owner, not stored; generates the owner face
//          NOATTR     stored with attribute word 0 and without the raw-pointer check
// getter:  VAL (const, by value), VAL_MUT (non-const, by value), REF (const reference), NONE
// setter:  SET (void), SET_BOOL (answers true), NONE (no public setter, or one written by hand)
// default: NONE       value-initialised (zero) and left so by InitializeObject
//          CTOR(v)    the member's initialiser, set before the constructor body
//          INIT(v)    InitializeObject writes v through the notifying write
//          STORE(v)   InitializeObject stores v directly, without notification
// Raw pointers other than kest::IElement* and kest::IDocument* raise the
// registration assertion; an OWNER line must be a kest::IElement*.
// An enumeration property is registered with its type's range, which the
// enumeration declares once, at global scope, with QIM_ENUM_RANGE.
#include <atomic>
#include <cstddef>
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
#include "kest/Object.h"
#include "kest/OwnerPtr.h"
#include "kest/Regeneration.h"
#include "kest/UniqueString.h"

namespace qim::persisted {

// "class " followed by the qualified name of the run-time type.
QIM_DRAWING_LAYOUT_EXPORT std::string RuntimeClassName(const std::type_info& type);
// Raises the declaration assertion when `qualifiedName` is not the run-time name of `type`.
QIM_DRAWING_LAYOUT_EXPORT void CheckDeclaredName(const std::type_info& type, const char* qualifiedName,
                                                 const char* file, int line, const char* function);
// Raises the assertion for a raw pointer property other than the two admitted
// ones; the function named is the property's registration function of `qualifiedClass`.
QIM_DRAWING_LAYOUT_EXPORT void CheckNotRawPointer(int schemaType, const char* file, int line,
                                                  const char* qualifiedClass, const char* property);
// The developer assertion: the host's assert when enabled, its log otherwise.
QIM_DRAWING_LAYOUT_EXPORT void RaiseAssertion(const char* text, const char* file, int line, const char* function);
QIM_DRAWING_LAYOUT_EXPORT const kest::Guid& ModuleGuid();
QIM_DRAWING_LAYOUT_EXPORT const char* ModuleName();
// Interns `qualifiedName` as a class-type string.
QIM_DRAWING_LAYOUT_EXPORT const char* InternClassType(const char* qualifiedName);

QIM_DRAWING_LAYOUT_EXPORT kest::ElementId OwnerElementId(const kest::IElement* owner);
QIM_DRAWING_LAYOUT_EXPORT kest::IDocument* OwnerDocument(const kest::IElement* owner);
// Tell the owner's regenerator that the data is read, or that it changed;
// nothing without owner or document.
QIM_DRAWING_LAYOUT_EXPORT void ValidateDataUse(const kest::IElement* owner, const kest::RegenDataId& id);
QIM_DRAWING_LAYOUT_EXPORT void MarkData(const kest::IElement* owner, const kest::RegenDataId& id);

// The kinds of a property-table line.
enum class Kind { PLAIN, RD, OWNER, WEAK_OWNER, RAW_OWNER, NOATTR };

constexpr bool IsStored(Kind kind) { return kind != Kind::WEAK_OWNER && kind != Kind::RAW_OWNER; }

template <class T>
constexpr bool IsAdmittedPointer = std::is_same_v<T, kest::IElement*> || std::is_same_v<T, kest::IDocument*>;

// ---- kind query -------------------------------------------------------------

// One direct base and the kinds it answers after its own, each reached through it.
template <class Base, class... Ancestors>
struct Face {
    static constexpr size_t KindCount = 1 + sizeof...(Ancestors);

    static void Fill(const char** kinds) {
        *kinds++ = Base::ClassType();
        ((*kinds++ = Ancestors::ClassType()), ...);
    }

    // `kinds` holds this face's kinds in Fill's order.
    template <class Self>
    static void* Query(const Self* self, const char* kind, const char* const* kinds) {
        const Base* base = self;
        if (kind == kinds[0]) return const_cast<void*>(static_cast<const void*>(base));
        size_t i = 1;
        void* found = nullptr;
        ((found = kind == kinds[i++] && !found ? Reach<Ancestors>(base) : found), ...);
        return found;
    }

private:
    template <class Ancestor>
    static void* Reach(const Base* base) {
        return const_cast<void*>(static_cast<const void*>(static_cast<const Ancestor*>(base)));
    }
};

// The interned kinds of a class and of its faces, in query order, built once.
template <class Self, class... Faces>
struct KindTable {
    static inline std::atomic<const char* const*> Ready{nullptr};

    static const char* const* Get() {
        if (const char* const* kinds = Ready.load(std::memory_order_acquire)) return kinds;
        return Build();
    }

private:
    [[gnu::noinline, gnu::cold]] static const char* const* Build() {
        static const char* s_kinds[1 + (Faces::KindCount + ...)];
        static const bool s_filled = [] {
            const char** next = s_kinds;
            *next++ = Self::ClassType();
            ((Faces::Fill(next), next += Faces::KindCount), ...);
            return true;
        }();
        (void)s_filled;
        Ready.store(s_kinds, std::memory_order_release);
        return s_kinds;
    }
};

// The class's own kind, then each face in declaration order, compared by
// pointer with the kinds of the table.
template <class Self, class... Faces>
void* FlatQuery(const Self* self, const char* kind) {
    if (kind == nullptr) return nullptr;
    const char* const* kinds = KindTable<Self, Faces...>::Get();
    if (kind == kinds[0]) return const_cast<void*>(static_cast<const void*>(self));
    size_t next = 1;
    void* found = nullptr;
    ((found = found ? found : Faces::Query(self, kind, kinds + next), next += Faces::KindCount), ...);
    return found;
}

// ---- accessors --------------------------------------------------------------

// The data index of property `Name` of class Self, asked of the host once.
template <class Name, class Self>
int RegenDataIndex() {
    static const int s_index = kest::IRegeneratorDataIdCreator::CreateRegenDataId(Name::Text, Self::NdbClassName);
    return s_index;
}

template <class Name, class Self>
kest::RegenDataId RegenId(const Self* self) {
    return {OwnerElementId(self->NdbOwner__()).AsInt64(), RegenDataIndex<Name, Self>(), -1};
}

template <Kind K, class Name, class Self>
void ValidateUse(const Self* self) {
    if constexpr (K == Kind::RD) ValidateDataUse(self->NdbOwner__(), RegenId<Name>(self));
}

template <Kind K, class Name, class Self>
void MarkChanged(const Self* self) {
    if constexpr (K == Kind::RD) MarkData(self->NdbOwner__(), RegenId<Name>(self));
}

template <Kind K, class Name, class Self, class T>
const T& Read(const Self* self, const T& member) {
    ValidateUse<K, Name>(self);
    return member;
}

// Validation and pre-change notification; the caller writes and no post-change follows.
template <Kind K, class Name, class Self, class T>
T& OpenWrite(Self* self, T& member) {
    ValidateUse<K, Name>(self);
    kest::NdbDataChangeUtils::ValidatePropertyChange(self);
    kest::NdbDataChangeUtils::NotifyElementPreChange(self);
    return member;
}

// The notifying write: validate (whatever it answers), before, assign, after.
template <class Self, class T>
void NotifyingWrite(Self* self, T& member, const T& value) {
    kest::NdbDataChangeUtils::ValidatePropertyChange(self);
    kest::NdbDataChangeUtils::NotifyElementPreChange(self);
    member = value;
    kest::NdbDataChangeUtils::NotifyElementPostChange(self);
}

// The public setter: the notifying write, then the mark.
template <Kind K, class Name, class Self, class T>
void Write(Self* self, T& member, const T& value) {
    NotifyingWrite(self, member, value);
    MarkChanged<K, Name>(self);
}

// ---- registration -----------------------------------------------------------

template <Kind K, class T, class Self>
void AddProperty(const char* name, const char* typeString, size_t offset, const char* file, int line) {
    static_assert(K != Kind::OWNER || std::is_same_v<T, kest::IElement*>, "the owner link is a kest::IElement*");
    static_assert(IsStored(K), "an unstored owner has no property");
    static_assert(!std::is_enum_v<T> || kest::NdbValueRangeOf<T>::value.Declared,
                  "an enumeration property needs its type's range: declare it with QIM_ENUM_RANGE");
    const int schemaType = kest::InferTypeAndAddPropertySchema<T>(Self::GetStaticClassSchema(), name, typeString,
                                                                  offset, K == Kind::NOATTR ? 0u : 0x111u);
    if constexpr (K != Kind::NOATTR && !IsAdmittedPointer<T>)
        CheckNotRawPointer(schemaType, file, line, Self::NdbQualifiedName(), name);
}

// The owner face's store: a plain pointer, or a weak reference.
inline void BindOwner(kest::IElement*& link, kest::IElement* owner) { link = owner; }
inline void BindOwner(kest::WeakPtr<kest::IElement>& link, kest::IElement* owner) { link.Reset(owner); }

// Runs the registration functions of a class's stored properties in order;
// the list ends with null.
using AddFunction = void (*)();
inline void AddFrom(const AddFunction* chain, int index) {
    if (chain[index]) chain[index]();
}

// ---- factory ----------------------------------------------------------------

// A new object from the default constructor. Every table member is
// value-initialised by its declaration, so what the constructor leaves reads as
// zero in every build; storage filled before the constructor would not do
// (an optimiser may drop stores made before an object's lifetime begins).
template <class T>
kest::OwnerPtr<kest::NdbObject> Create() {
    return kest::OwnerPtr<kest::NdbObject>(new T());
}

}  // namespace qim::persisted

// clang-format off

// ---- enumeration ranges ---------------------------------------------------------

// At global scope after enumeration E: its values run from E::First to E::Last.
#define QIM_ENUM_RANGE(E, First, Last) \
    template <>                        \
    struct kest::NdbValueRangeOf<E> : kest::NdbEnumRange<E, E::First, E::Last> {}

// ---- class identity -----------------------------------------------------------

// In the class body, with the class's property table (QIM_PERSISTED_NO_PROPERTIES
// for none). Leaves the access public.
#define QIM_PERSISTED_CLASS(Cls, Table)                                            \
public:                                                                            \
    static constexpr const char* NdbClassName = #Cls;                              \
    static const char* NdbQualifiedName();                                         \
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
    void InitializeObject();                                                       \
private:                                                                           \
    static kest::NdbClassSchema* ms_pNdbClassSchema;                               \
    static void AddNdbFirstProperty();                                             \
    static void AddNdbPropertyAfter(int index);                                    \
    enum NdbPropertyIndex : int { Table(QIM_PP_INDEX, _) NdbPropertyCount };       \
    Table(QIM_PP_NAME, _)                                                          \
protected:                                                                         \
    Table(QIM_PP_MEMBER, _)                                                        \
    Table(QIM_PP_DECLARE, _)                                                       \
public:

// The table of a class without properties.
#define QIM_PERSISTED_NO_PROPERTIES(P, C)

// One face of the kind query: a direct base, then the kinds that base answers
// after its own, in its order.
#define QIM_FACE(...) qim::persisted::Face<__VA_ARGS__>

// In the source file, in the class's namespace. `ns` and `Cls` form the
// declared name, which registration checks against the run-time type; the
// faces follow the bases in declaration order.
#define QIM_PERSISTED_CLASS_DEFINE(ns, Cls, classIdText, Table, ...)                                      \
    kest::NdbClassSchema* Cls::ms_pNdbClassSchema = nullptr;                                              \
    const char* Cls::NdbQualifiedName() { return #ns "::" #Cls; }                                         \
    const kest::ClassId& Cls::GetClassId() {                                                              \
        static const kest::ClassId s_id(classIdText);                                                     \
        return s_id;                                                                                      \
    }                                                                                                     \
    const char* Cls::ClassType() {                                                                        \
        static const char* const s_kind = qim::persisted::InternClassType(#ns "::" #Cls);                 \
        return s_kind;                                                                                    \
    }                                                                                                     \
    void* Cls::QueryObject(const char* kind) const {                                                      \
        return qim::persisted::FlatQuery<Cls, __VA_ARGS__>(this, kind);                                   \
    }                                                                                                     \
    void Cls::AddNdbSchema() {                                                                            \
        qim::persisted::CheckDeclaredName(typeid(Cls), #ns "::" #Cls, __FILE__, __LINE__,                 \
                                          #ns "::" #Cls "::AddNdbSchema");                                \
        qim::persisted::CheckDeclaredName(typeid(kest::NdbObjectSchematic), "kest::NdbObjectSchematic",   \
                                          __FILE__, __LINE__, #ns "::" #Cls "::AddNdbSchema");            \
        ms_pNdbClassSchema = kest::NdbClassSchemaLibraryOfCode::GetInstance()->CreateClassSchema(         \
            kest::NdbObjectSchematic::GetClassId(), GetClassId(), "kest::NdbObjectSchematic", #Cls,       \
            kest::NdbClassSchema::Factory(&Cls::CreateNdbObject), qim::persisted::ModuleGuid(),           \
            qim::persisted::ModuleName(), sizeof(Cls));                                                   \
        AddNdbFirstProperty();                                                                            \
    }                                                                                                     \
    kest::OwnerPtr<kest::NdbObject> Cls::CreateNdbObject() { return qim::persisted::Create<Cls>(); }      \
    kest::NdbClassSchema* Cls::GetStaticClassSchema() { return ms_pNdbClassSchema; }                      \
    const char* Cls::ObjectKind() const { return ClassType(); }                                           \
    const kest::NdbClassSchema* Cls::GetClassSchema() const { return ms_pNdbClassSchema; }                \
    bool Cls::CheckClassInheritanceRelationship() const { return true; }                                  \
    kest::Guid Cls::GetClassGuid() const {                                                                \
        return kest::DbObjectUtils::GetClassGuidThroughBuiltInMethod(this);                               \
    }                                                                                                     \
    const kest::ISerializationBehavior* Cls::GetSerializationBehavior() const {                           \
        return kest::DbObjectUtils::GetBuiltInSerializationBehavior(this);                                \
    }                                                                                                     \
    const kest::ICloneBehavior* Cls::GetCloneBehavior() const {                                           \
        return kest::DbObjectUtils::GetBuiltInCloneBehavior(this);                                        \
    }                                                                                                     \
    void Cls::InitializeObject() { Table(QIM_PP_INITIALIZE, Cls) }                                        \
    void Cls::AddNdbFirstProperty() { AddNdbPropertyAfter(-1); }                                          \
    void Cls::AddNdbPropertyAfter(int index) {                                                            \
        static constexpr qim::persisted::AddFunction s_chain[] = {Table(QIM_PP_CHAIN, Cls) nullptr};      \
        qim::persisted::AddFrom(s_chain, index + 1);                                                      \
    }                                                                                                     \
    Table(QIM_PP_DEFINE, Cls)

// ---- per line: declarations -----------------------------------------------------

// A property type as one type name, so that const applies to the whole of a pointer type.
#define QIM_PP_T(T) std::type_identity_t<T>
#define QIM_PP_KIND(kind) qim::persisted::Kind::kind

// A default as its way and its value: NONE, CTOR(v), INIT(v), STORE(v).
#define QIM_PP_DEF_NONE NONE, ()
#define QIM_PP_DEF_CTOR(...) CTOR, (__VA_ARGS__)
#define QIM_PP_DEF_INIT(...) INIT, (__VA_ARGS__)
#define QIM_PP_DEF_STORE(...) STORE, (__VA_ARGS__)
#define QIM_PP_EXPAND(...) __VA_ARGS__
#define QIM_PP_UNPAREN(...) __VA_ARGS__

#define QIM_PP_INDEX(C, kind, T, N, ts, get, set, def) QIM_PP_INDEX_##kind(N)
#define QIM_PP_INDEX_PLAIN(N) NdbIndex_##N,
#define QIM_PP_INDEX_RD(N) NdbIndex_##N,
#define QIM_PP_INDEX_OWNER(N) NdbIndex_##N,
#define QIM_PP_INDEX_NOATTR(N) NdbIndex_##N,
#define QIM_PP_INDEX_WEAK_OWNER(N)
#define QIM_PP_INDEX_RAW_OWNER(N)

// The property name as a type, for the templates.
#define QIM_PP_NAME(C, kind, T, N, ts, get, set, def) \
    struct NdbName_##N { static constexpr const char* Text = #N; };

// Every stored member is value-initialised unless its default is CTOR(v).
#define QIM_PP_MEMBER(C, kind, T, N, ts, get, set, def) \
    QIM_PP_MEMBER_##kind(T, N, QIM_PP_EXPAND(QIM_PP_CTOR_VALUE QIM_PP_EXPAND((QIM_PP_DEF_##def))))
#define QIM_PP_CTOR_VALUE(how, value) QIM_PP_CTOR_##how value
#define QIM_PP_CTOR_NONE()
#define QIM_PP_CTOR_CTOR(...) __VA_ARGS__
#define QIM_PP_CTOR_INIT(...)
#define QIM_PP_CTOR_STORE(...)
#define QIM_PP_MEMBER_PLAIN(T, N, init) QIM_PP_T(T) N{init};
#define QIM_PP_MEMBER_RD(T, N, init) QIM_PP_T(T) N{init};
#define QIM_PP_MEMBER_OWNER(T, N, init) QIM_PP_T(T) N{init};
#define QIM_PP_MEMBER_NOATTR(T, N, init) QIM_PP_T(T) N{init};
#define QIM_PP_MEMBER_WEAK_OWNER(T, N, init) kest::WeakPtr<std::remove_pointer_t<T>> N;
#define QIM_PP_MEMBER_RAW_OWNER(T, N, init) QIM_PP_T(T) N{init};

#define QIM_PP_DECLARE(C, kind, T, N, ts, get, set, def) QIM_PP_DECLARE_##kind(T, N, get, set)
#define QIM_PP_DECLARE_STORED(T, N, get, set)              \
protected:                                                 \
    const QIM_PP_T(T)& Get##N##__() const;                 \
    QIM_PP_T(T)& Get##N##FW__();                           \
    void Set##N##__(const QIM_PP_T(T)& value);             \
public:                                                    \
    QIM_PP_DECL_GET_##get(T, N)                            \
    QIM_PP_DECL_SET_##set(T, N)                            \
private:                                                   \
    static void AddNdb##N##Property();                     \
public:
#define QIM_PP_DECLARE_PLAIN QIM_PP_DECLARE_STORED
#define QIM_PP_DECLARE_NOATTR QIM_PP_DECLARE_STORED
#define QIM_PP_DECLARE_RD(T, N, get, set)                  \
    QIM_PP_DECLARE_STORED(T, N, get, set)                  \
    kest::RegenDataId Get##N##RdId() const;                \
    void Mark##N##RdId();                                  \
private:                                                   \
    void ValidateRegenData##N##Use() const;                \
public:
#define QIM_PP_DECLARE_OWNER(T, N, get, set)               \
    QIM_PP_DECLARE_STORED(T, N, get, set)                  \
    QIM_PP_DECLARE_OWNER_FACE()                            \
    kest::IDocument* GetDocument() const;                  \
    kest::ElementId GetOwnerElementId() const;             \
    kest::IElement* NdbOwner__() const { return N; }
#define QIM_PP_DECLARE_WEAK_OWNER(T, N, get, set)          \
    QIM_PP_DECLARE_OWNER_FACE()                            \
    kest::IElement* NdbOwner__() const { return N.Get(); }
#define QIM_PP_DECLARE_RAW_OWNER(T, N, get, set)           \
    QIM_PP_DECLARE_OWNER_FACE()                            \
    kest::IElement* NdbOwner__() const { return N; }
#define QIM_PP_DECLARE_OWNER_FACE()                        \
public:                                                    \
    bool SetOwnerElement(kest::IElement* owner) override;  \
    kest::IElement* GetOwnerElement() override;            \
    const kest::IElement* GetOwnerElement() const override;

#define QIM_PP_DECL_GET_VAL(T, N) QIM_PP_T(T) Get##N() const;
#define QIM_PP_DECL_GET_VAL_MUT(T, N) QIM_PP_T(T) Get##N();
#define QIM_PP_DECL_GET_REF(T, N) const QIM_PP_T(T)& Get##N() const;
#define QIM_PP_DECL_GET_NONE(T, N)
#define QIM_PP_DECL_SET_SET(T, N) void Set##N(const QIM_PP_T(T)& value);
#define QIM_PP_DECL_SET_SET_BOOL(T, N) bool Set##N(const QIM_PP_T(T)& value);
#define QIM_PP_DECL_SET_NONE(T, N)

// ---- per line: definitions ------------------------------------------------------

#define QIM_PP_CHAIN(C, kind, T, N, ts, get, set, def) QIM_PP_CHAIN_##kind(C, N)
#define QIM_PP_CHAIN_PLAIN(C, N) &C::AddNdb##N##Property,
#define QIM_PP_CHAIN_RD(C, N) &C::AddNdb##N##Property,
#define QIM_PP_CHAIN_OWNER(C, N) &C::AddNdb##N##Property,
#define QIM_PP_CHAIN_NOATTR(C, N) &C::AddNdb##N##Property,
#define QIM_PP_CHAIN_WEAK_OWNER(C, N)
#define QIM_PP_CHAIN_RAW_OWNER(C, N)

#define QIM_PP_INITIALIZE(C, kind, T, N, ts, get, set, def) \
    QIM_PP_EXPAND(QIM_PP_INIT_WITH QIM_PP_EXPAND((N, QIM_PP_DEF_##def)))
#define QIM_PP_INIT_WITH(N, how, value) QIM_PP_INIT_##how(N, QIM_PP_UNPAREN value)
#define QIM_PP_INIT_NONE(N, ...)
#define QIM_PP_INIT_CTOR(N, ...)
#define QIM_PP_INIT_INIT(N, ...) qim::persisted::NotifyingWrite(this, N, QIM_PP_T(decltype(N))(__VA_ARGS__));
#define QIM_PP_INIT_STORE(N, ...) N = __VA_ARGS__;

#define QIM_PP_DEFINE(C, kind, T, N, ts, get, set, def) QIM_PP_DEFINE_##kind(C, kind, T, N, ts, get, set)
#define QIM_PP_DEFINE_STORED(C, kind, T, N, ts, get, set)                                               \
    const QIM_PP_T(T)& C::Get##N##__() const { return N; }                                              \
    QIM_PP_T(T)& C::Get##N##FW__() { return qim::persisted::OpenWrite<QIM_PP_KIND(kind), NdbName_##N>(this, N); } \
    void C::Set##N##__(const QIM_PP_T(T)& value) { qim::persisted::NotifyingWrite(this, N, value); }  \
    void C::AddNdb##N##Property() {                                                                     \
        qim::persisted::AddProperty<QIM_PP_KIND(kind), QIM_PP_T(T), C>(#N, ts, offsetof(C, N), __FILE__, __LINE__); \
        AddNdbPropertyAfter(NdbIndex_##N);                                                              \
    }                                                                                                   \
    QIM_PP_DEFINE_GET_##get(C, kind, T, N)                                                              \
    QIM_PP_DEFINE_SET_##set(C, kind, T, N)
#define QIM_PP_DEFINE_PLAIN QIM_PP_DEFINE_STORED
#define QIM_PP_DEFINE_NOATTR QIM_PP_DEFINE_STORED
#define QIM_PP_DEFINE_RD(C, kind, T, N, ts, get, set)                                                   \
    QIM_PP_DEFINE_STORED(C, kind, T, N, ts, get, set)                                                   \
    kest::RegenDataId C::Get##N##RdId() const { return qim::persisted::RegenId<NdbName_##N>(this); }    \
    void C::Mark##N##RdId() { qim::persisted::MarkChanged<QIM_PP_KIND(RD), NdbName_##N>(this); }         \
    void C::ValidateRegenData##N##Use() const { qim::persisted::ValidateUse<QIM_PP_KIND(RD), NdbName_##N>(this); }
#define QIM_PP_DEFINE_OWNER(C, kind, T, N, ts, get, set)                                                \
    QIM_PP_DEFINE_STORED(C, kind, T, N, ts, get, set)                                                   \
    QIM_PP_DEFINE_OWNER_FACE(C, N)                                                                      \
    kest::IDocument* C::GetDocument() const { return qim::persisted::OwnerDocument(N); }                \
    kest::ElementId C::GetOwnerElementId() const { return qim::persisted::OwnerElementId(N); }
#define QIM_PP_DEFINE_WEAK_OWNER(C, kind, T, N, ts, get, set) QIM_PP_DEFINE_OWNER_FACE(C, N)
#define QIM_PP_DEFINE_RAW_OWNER(C, kind, T, N, ts, get, set) QIM_PP_DEFINE_OWNER_FACE(C, N)
#define QIM_PP_DEFINE_OWNER_FACE(C, N)                                                                  \
    bool C::SetOwnerElement(kest::IElement* owner) {                                                    \
        qim::persisted::BindOwner(N, owner);                                                            \
        return true;                                                                                    \
    }                                                                                                   \
    kest::IElement* C::GetOwnerElement() { return NdbOwner__(); }                                       \
    const kest::IElement* C::GetOwnerElement() const { return NdbOwner__(); }

#define QIM_PP_DEFINE_GET_VAL(C, kind, T, N) \
    QIM_PP_T(T) C::Get##N() const { return qim::persisted::Read<QIM_PP_KIND(kind), NdbName_##N>(this, N); }
#define QIM_PP_DEFINE_GET_VAL_MUT(C, kind, T, N) \
    QIM_PP_T(T) C::Get##N() { return qim::persisted::Read<QIM_PP_KIND(kind), NdbName_##N>(this, N); }
#define QIM_PP_DEFINE_GET_REF(C, kind, T, N) \
    const QIM_PP_T(T)& C::Get##N() const { return qim::persisted::Read<QIM_PP_KIND(kind), NdbName_##N>(this, N); }
#define QIM_PP_DEFINE_GET_NONE(C, kind, T, N)
#define QIM_PP_DEFINE_SET_SET(C, kind, T, N) \
    void C::Set##N(const QIM_PP_T(T)& value) { qim::persisted::Write<QIM_PP_KIND(kind), NdbName_##N>(this, N, value); }
#define QIM_PP_DEFINE_SET_SET_BOOL(C, kind, T, N)                                      \
    bool C::Set##N(const QIM_PP_T(T)& value) {                                         \
        qim::persisted::Write<QIM_PP_KIND(kind), NdbName_##N>(this, N, value);         \
        return true;                                                                   \
    }
#define QIM_PP_DEFINE_SET_NONE(C, kind, T, N)

// clang-format on
