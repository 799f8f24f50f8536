#pragma once
#include <string>
#include <vector>

#include "kest/DbObject.h"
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
class KEST_API IElementBasicInformation {
public:
    virtual ~IElementBasicInformation();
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
class KEST_API IExternalDataComponent {
public:
    virtual ~IExternalDataComponent();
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
    virtual IElementBasicInformation* GetBasicInformation() = 0;
    virtual const IElementBasicInformation* GetBasicInformation() const = 0;
    virtual IExternalDataComponent* GetExternalDataComponent() = 0;
    virtual const IExternalDataComponent* GetExternalDataComponent() const = 0;
    // The element this one is hosted by (a wall for a door), or the invalid id.
    virtual ElementId GetHostElementId() const = 0;
    virtual void SetHostElementId(const ElementId& id) = 0;

    // Components; any may be missing (null).
    virtual IElementPosition* GetElementPosition() = 0;
    virtual const IElementPosition* GetElementPosition() const = 0;
    // Takes ownership; a null pointer removes the component.
    virtual void SetElementPosition(OwnerPtr<IElementPosition> position) = 0;
    virtual IElementModelShape* GetElementModelShape() = 0;
    virtual const IElementModelShape* GetElementModelShape() const = 0;
    virtual IElementParameters* GetElementParameters() = 0;
    virtual const IElementParameters* GetElementParameters() const = 0;
};

}  // namespace kest
