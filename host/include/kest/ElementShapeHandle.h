#pragma once
#include <map>
#include <string>

#include "kest/DbObject.h"
#include "kest/Element.h"
#include "kest/KestApi.h"
#include "kest/Math.h"
#include "kest/OwnerPtr.h"

namespace kest {

class ICalculatorCollection;
class IDocument;
class IElementMoveContext;
class IElementParentReporter;
class IGraphicsElementShape;
class IModelView;

// Named texts handed to a command the host runs.
class KEST_API CommandParameters {
public:
    void Set(const std::wstring& name, const std::wstring& value) { m_values[name] = value; }
    // Empty when absent.
    std::wstring Get(const std::wstring& name) const;
    bool IsEmpty() const { return m_values.empty(); }

private:
    std::map<std::wstring, std::wstring> m_values;
};

// What a shape handle does: its graphics, its parents and its command. A
// module object kept by the handle element and stored with it.
class KEST_API IElementShapeHandleBehavior : public IDbObject {
public:
    ~IElementShapeHandleBehavior() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    virtual IDocument* GetDocument() const = 0;
    virtual ElementId GetElementShapeHandleId() const = 0;
    virtual bool SetElementShapeHandleId(const ElementId& id) = 0;
    // The one view the handle belongs to, or the invalid id for every view.
    virtual ElementId GetModelViewId() const = 0;
    virtual bool Translate(const IElementMoveContext& context) = 0;
    virtual void GetCalculators(ICalculatorCollection* calculators) const = 0;
    virtual void ReportParents(IElementParentReporter& reporter) const = 0;
    virtual void UpdatePosition() = 0;
    virtual void UpdatePositionIndexInMasterElement() = 0;
    // Moves `point` to the nearest point of the handle, or leaves it.
    virtual void GetNearestPoint(Vector3d& point) const = 0;
    // The handle's graphics in the view; null for none.
    virtual OwnerPtr<IGraphicsElementShape> CreateGrahicsElementShapeInModelView(const IModelView* modelView) = 0;
    virtual bool FinishEditing() = 0;
    // False: no command for the picked object.
    virtual bool GetHandleCommandString(const IObject* pickedObject, std::wstring& command,
                                        CommandParameters& parameters) const = 0;
};

// A grip of another element (its master) that the user drags in a view.
class KEST_API IElementShapeHandle : public IElement {
public:
    ~IElementShapeHandle() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    // A handle of the master element with the behaviour, which learns the
    // handle's id; null without a document or behaviour.
    static IElementShapeHandle* Create(IDocument* document, const ElementId& masterElementId,
                                       OwnerPtr<IElementShapeHandleBehavior> behavior);
    // The host's own factory, the one Create uses until another is installed.
    static IElementShapeHandle* CreateByHost(IDocument* document, const ElementId& masterElementId,
                                             OwnerPtr<IElementShapeHandleBehavior> behavior);
    using Factory = IElementShapeHandle* (*)(IDocument* document, const ElementId& masterElementId,
                                             OwnerPtr<IElementShapeHandleBehavior> behavior);
    // Installs the factory Create goes through (null: the host's own) and
    // answers the one it replaces.
    static Factory SetCreationFactory(Factory factory);

    virtual ElementId GetMasterElementId() const = 0;
    virtual Vector3d GetPosition() const = 0;
    virtual void SetPosition(const Vector3d& position) = 0;
    virtual IElementShapeHandleBehavior* GetBehavior() = 0;
    virtual const IElementShapeHandleBehavior* GetBehavior() const = 0;
};

}  // namespace kest
