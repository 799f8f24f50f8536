#pragma once
#include <set>
#include <string>
#include <vector>

#include "kest/ElementId.h"
#include "kest/Guid.h"
#include "kest/KestApi.h"
#include "kest/Math.h"

namespace kest {
class IDocument;
}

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

// An entity drawn on a sheet or in a model view: it knows its document and
// the view it belongs to, and answers whether and how it is transformed.
class KEST_API IDrawingEntity : public IEntity {
public:
    IDrawingEntity() = default;
    IDrawingEntity(const IDrawingEntity&) = default;
    IDrawingEntity& operator=(const IDrawingEntity&) = default;
    ~IDrawingEntity() override;
    static const char* ClassType();  // "qim::IDrawingEntity"
    void* QueryObject(const char* kind) const override;

    virtual kest::IDocument* GetDocument() const = 0;
    virtual kest::ElementId GetModelViewId() const = 0;
    virtual void SetModelViewId(kest::ElementId modelViewId) = 0;
    virtual bool Transform(const kest::Matrix4d& matrix) = 0;
    virtual bool CanBeRotated() const = 0;
    virtual bool CanBeMove() const = 0;
    virtual bool TransformWithHostElements(const kest::Matrix4d& matrix,
                                           const std::set<kest::ElementId>& hostElementIds) = 0;
};

}  // namespace qim
