#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kest/ElementId.h"
#include "kest/KestApi.h"
#include "kest/Math.h"
#include "kest/Object.h"
#include "kest/OwnerPtr.h"

namespace kest {

// A number a builder gives a graphics node so that it can find the node again.
class KEST_API GraphicsNodeId {
public:
    constexpr GraphicsNodeId() = default;
    constexpr explicit GraphicsNodeId(int32_t id) : m_id(id) {}
    constexpr int32_t AsInt() const { return m_id; }
    constexpr bool IsValid() const { return m_id >= 0; }
    constexpr auto operator<=>(const GraphicsNodeId&) const = default;

private:
    int32_t m_id = -1;
};

enum class GraphicsNodeType : int32_t { ElementShape = 1, Curve3d = 6, Text = 25, RichText = 26 };

// One node of an element's graphics.
class KEST_API IGraphicsNode : public IObject {
public:
    ~IGraphicsNode() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    virtual GraphicsNodeType GetType() const = 0;
    virtual GraphicsNodeId GetId() const = 0;
    virtual void SetId(const GraphicsNodeId& id) = 0;
    // The graphics style element the node is drawn with, or the invalid id.
    virtual ElementId GetGraphicsStyleId() const = 0;
    virtual void SetGraphicsStyleId(const ElementId& id) = 0;
    // Whether snapping finds points on the node; true for a new node.
    virtual bool IsSnappable() const = 0;
    virtual void SetIsSnappable(bool snappable) = 0;
    virtual Box3d GetBox() const = 0;
    virtual OwnerPtr<IGraphicsNode> CloneNode() const = 0;
    // Moves the node, and everything it holds, by the offset.
    virtual void Translate(const Vector3d& offset) = 0;
};

// The graphics of an element: child nodes in order, drawn on a render layer.
class KEST_API IGraphicsElementShape : public IGraphicsNode {
public:
    ~IGraphicsElementShape() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    static OwnerPtr<IGraphicsElementShape> Create(int renderLayer);

    virtual int GetRenderLayer() const = 0;
    virtual void AddChild(OwnerPtr<IGraphicsNode> child) = 0;
    virtual std::vector<const IGraphicsNode*> GetChildren() const = 0;
    virtual std::vector<IGraphicsNode*> GetChildren() = 0;
    // The children one by one, without a list made for the asking.
    virtual size_t GetChildCount() const = 0;
    virtual const IGraphicsNode* GetChild(size_t index) const = 0;
    // The box is what was last set (empty for a new shape); the children do not change it.
    virtual void SetBox(const Box3d& box) = 0;
    // Whether a viewport may clip the shape; true for a new shape.
    virtual bool IsClippable() const = 0;
    virtual void SetIsClippable(bool clippable) = 0;
    // The graphics style ids of the shape and every node below it, in tree order, each once.
    virtual std::vector<ElementId> GetReferencedElementIds() const = 0;
    virtual OwnerPtr<IGraphicsElementShape> Clone() const = 0;
};

}  // namespace kest
