#pragma once
#include <string>

#include "kest/Element.h"
#include "kest/ExternalObject.h"
#include "kest/Math.h"
#include "kest/OwnerPtr.h"

namespace kest {

class IDocument;
class IGraphicsElementShape;

// A text of annotation placed in the model.
class KEST_API IAnnotationText : public IElement {
public:
    ~IAnnotationText() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;
    // Null without a document.
    static IAnnotationText* Create(IDocument* document, const std::wstring& text, const Vector3d& position);

    virtual const std::wstring& GetText() const = 0;
    virtual void SetText(const std::wstring& text) = 0;
    virtual Vector3d GetPosition() const = 0;
};

// A line drawn by hand (a detail line); its model shape is the line.
class KEST_API IDrawingLine : public IElement {
public:
    ~IDrawingLine() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;
    // Null without a document.
    static IDrawingLine* Create(IDocument* document, const Vector3d& start, const Vector3d& end);

    virtual Vector3d GetStartPoint() const = 0;
    virtual Vector3d GetEndPoint() const = 0;
};

// An element that is nothing but its graphics (its model shape).
class KEST_API IPureGraphicsElement : public IElement {
public:
    ~IPureGraphicsElement() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;
    // Null without a document; a null shape leaves the element without graphics.
    static IPureGraphicsElement* Create(IDocument* document, OwnerPtr<IGraphicsElementShape> shape);
};

// An annotation text on a sheet: the external object of a generic element.
class KEST_API IDrawingAnnotationText : public IExternalObject {
public:
    ~IDrawingAnnotationText() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;
    // Not yet bound: hand it to a generic element.
    static OwnerPtr<IDrawingAnnotationText> Create(const std::wstring& text, const Vector3d& position);

    virtual const std::wstring& GetText() const = 0;
    virtual Vector3d GetPosition() const = 0;
};

}  // namespace kest
