#pragma once
#include "kest/Guid.h"
#include "kest/KestApi.h"
#include "kest/NdbValue.h"
#include "kest/Object.h"
#include "kest/OwnerPtr.h"

namespace kest {

// Writes an object to its stored form and back, through its class schema.
class KEST_API ISerializationBehavior {
public:
    virtual ~ISerializationBehavior();
    virtual NdbObjectMemoryModelGroupNode Serialize(const NdbObject* object) const = 0;
    // False when the node holds values the schema does not know or that do not fit.
    virtual bool Unserialize(NdbObject* object, const NdbObjectMemoryModelGroupNode& node) const = 0;
};

// Copies an object: a new object from the class factory with every
// registered property copied.
class KEST_API ICloneBehavior {
public:
    virtual ~ICloneBehavior();
    virtual OwnerPtr<NdbObject> Clone(const NdbObject* object) const = 0;
};

class KEST_API IDbObject : public IObject {
public:
    ~IDbObject() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;
    virtual Guid GetClassGuid() const = 0;
    virtual const ISerializationBehavior* GetSerializationBehavior() const = 0;
    virtual const ICloneBehavior* GetCloneBehavior() const = 0;
};

// Database objects that live inside an element and have no element id.
class KEST_API INoElementIdDbObject : public IDbObject {
public:
    ~INoElementIdDbObject() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;
};

class KEST_API DbObjectUtils {
public:
    static Guid GetClassGuidThroughBuiltInMethod(const NdbObject* object);
    static const ISerializationBehavior* GetBuiltInSerializationBehavior(const NdbObject* object);
    static const ICloneBehavior* GetBuiltInCloneBehavior(const NdbObject* object);
};

}  // namespace kest
