#pragma once
#include "kest/Guid.h"
#include "kest/KestApi.h"

namespace kest {

class IElement;
class NdbClassSchema;

// Base of every object the object database stores.
class KEST_API NdbObject {
public:
    NdbObject();
    NdbObject(const NdbObject&);
    // An object's identity (its owner binding) is not copied.
    NdbObject& operator=(const NdbObject&) { return *this; }  // NOLINT(bugprone-unhandled-self-assignment)

    static const char* ClassType();  // "kest::NdbObject"

    virtual const char* ObjectKind() const = 0;
    virtual void* QueryObject(const char* kind) const;
    // The object that owns this one in the database: the element it is bound to.
    virtual NdbObject* GetTopOwnerObject() const;
    virtual const NdbClassSchema* GetClassSchema() const = 0;
    virtual bool CheckClassInheritanceRelationship() const = 0;
    virtual bool IsComplete() const { return m_isComplete; }
    virtual void SetIsComplete(bool complete) { m_isComplete = complete; }
    virtual void* GetContaineeData() { return nullptr; }
    virtual ~NdbObject();

    // Host bookkeeping: the element this object was bound to (as external
    // object, external data or component). Change notifications of the object
    // are recorded against it.
    IElement* GetHostElement__() const { return m_pHostElement; }
    void SetHostElement__(IElement* element) { m_pHostElement = element; }

private:
    IElement* m_pHostElement = nullptr;
    bool m_isComplete = true;
};

// Base of objects whose stored layout is a registered class schema.
class KEST_API NdbObjectSchematic : public NdbObject {
public:
    static const ClassId& GetClassId();
    static const char* ClassType();  // "kest::NdbObjectSchematic"

    void* QueryObject(const char* kind) const override;
    virtual void OnCloned() {}
    virtual void OnUnserialized() {}
};

// The address of the complete object, the base of every property offset.
KEST_API const char* NdbObjectBaseAddress(const NdbObject* object);

}  // namespace kest
