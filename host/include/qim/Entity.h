#pragma once
#include <string>
#include <vector>

#include "kest/ElementId.h"
#include "kest/Guid.h"
#include "kest/KestApi.h"

namespace qim {

// An object of the building model seen as an entity with an element behind it.
class KEST_API IEntity {
public:
    IEntity() = default;
    IEntity(const IEntity&) = default;
    IEntity& operator=(const IEntity&) = default;
    static const char* ClassType();  // "qim::IEntity"
    virtual const char* ObjectKind() const = 0;
    virtual void* QueryObject(const char* kind) const;
    virtual ~IEntity();

    virtual kest::ElementId GetElementId() = 0;
    virtual const kest::UniIdentity& GetCategoryUid() const = 0;
    virtual const std::wstring& GetName() const = 0;
    virtual std::vector<kest::ElementId> GetHostElementIds() = 0;
};

// An entity that is a type of other entities.
class KEST_API ITypeEntity : public IEntity {
public:
    ITypeEntity() = default;
    ITypeEntity(const ITypeEntity&) = default;
    ITypeEntity& operator=(const ITypeEntity&) = default;
    ~ITypeEntity() override;
    static const char* ClassType();  // "qim::ITypeEntity"
    void* QueryObject(const char* kind) const override;
};

}  // namespace qim
