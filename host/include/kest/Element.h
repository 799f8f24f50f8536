#pragma once
#include <string>
#include <vector>

#include "kest/DbObject.h"
#include "kest/ElementComponent.h"
#include "kest/ElementId.h"
#include "kest/Guid.h"
#include "kest/OwnerPtr.h"

namespace kest {

class IDocument;
class IElement;
class IExternalData;
class IExternalObject;
class IElementPosition;
class IElementModelShape;
class IElementParameters;

// Name, category, implementation and type of an element.
class KEST_API IElementBasicInformation : public IElementComponent {
public:
    ~IElementBasicInformation() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;
    virtual const std::wstring& GetName() const = 0;
    virtual void SetName(const std::wstring& name) = 0;
    virtual const UniIdentity& GetCategoryUid() const = 0;
    virtual void SetCategoryUid(const UniIdentity& uid) = 0;
    virtual const UniIdentity& GetImplementationUid() const = 0;
    virtual void SetImplementationUid(const UniIdentity& uid) = 0;
    virtual ElementId GetTypeId() const = 0;
    virtual void SetTypeId(const ElementId& typeId) = 0;
    // The element of the type id in the same document, or null.
    virtual IElement* GetType() = 0;
    virtual const IElement* GetType() const = 0;
};

// Data objects owned by the element under text keys.
class KEST_API IExternalDataComponent : public IElementComponent {
public:
    ~IExternalDataComponent() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;
    // Takes ownership, binds the data to the element and replaces any data under the key.
    virtual bool SetExternalData(const std::wstring& key, OwnerPtr<IExternalData> data) = 0;
    virtual IExternalData* GetExternalData(const std::wstring& key) = 0;
    virtual const IExternalData* GetExternalData(const std::wstring& key) const = 0;
    virtual bool DeleteExternalData(const std::wstring& key) = 0;
    virtual std::vector<std::wstring> GetKeys() const = 0;
};

class KEST_API IElement : public IDbObject {
public:
    ~IElement() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    virtual ElementId GetElementId() const = 0;
    virtual IDocument* GetDocument() const = 0;
    // The element this one is hosted by (a wall for a door), or the invalid id.
    virtual ElementId GetHostElementId() const = 0;
    virtual void SetHostElementId(const ElementId& id) = 0;

    // Components by interface kind (the interned T::ClassType()); null when
    // the element holds none of that kind.
    virtual IElementComponent* GetComponent(const char* kind) = 0;
    virtual const IElementComponent* GetComponent(const char* kind) const = 0;
    // Takes ownership and binds the component to this element; null removes
    // the component of that kind. False, and nothing held changes, when the
    // component does not answer `kind`. A component of a persisted class is
    // saved and opened with the element.
    virtual bool SetComponent(const char* kind, OwnerPtr<IElementComponent> component) = 0;
    // Takes the component of `kind` out of its slot, no longer bound; null when there is none.
    virtual OwnerPtr<IElementComponent> TransferComponent(const char* kind) = 0;

    // By the interface T, whose ClassType() is the kind.
    template <class T>
    T* GetComponent() {
        return ObjectCast<T>(GetComponent(T::ClassType()));
    }
    template <class T>
    const T* GetComponent() const {
        return ObjectCast<T>(GetComponent(T::ClassType()));
    }
    template <class T>
    bool SetComponent(OwnerPtr<T> component) {
        return SetComponent(T::ClassType(), TransferOwnership<IElementComponent>(std::move(component)));
    }

    // The components callers name; any may be missing (null).
    IElementBasicInformation* GetBasicInformation() { return GetComponent<IElementBasicInformation>(); }
    const IElementBasicInformation* GetBasicInformation() const { return GetComponent<IElementBasicInformation>(); }
    IExternalDataComponent* GetExternalDataComponent() { return GetComponent<IExternalDataComponent>(); }
    const IExternalDataComponent* GetExternalDataComponent() const { return GetComponent<IExternalDataComponent>(); }
    IElementPosition* GetElementPosition();
    const IElementPosition* GetElementPosition() const;
    // Takes ownership; a null pointer removes the component.
    bool SetElementPosition(OwnerPtr<IElementPosition> position);
    IElementModelShape* GetElementModelShape();
    const IElementModelShape* GetElementModelShape() const;
    IElementParameters* GetElementParameters();
    const IElementParameters* GetElementParameters() const;
};

}  // namespace kest
