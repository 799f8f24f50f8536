#include <algorithm>

#include "files/HostValues.h"
#include "foundation/HostClassType.h"
#include "graphics/GraphicsNodeBase.h"

namespace kest {

IGraphicsNode::~IGraphicsNode() = default;
KEST_DEFINE_CLASS_TYPE(IGraphicsNode, "kest::IGraphicsNode")
void* IGraphicsNode::QueryObject(const char* kind) const {
    return kind != nullptr && kind == ClassType() ? const_cast<void*>(static_cast<const void*>(this)) : nullptr;
}

KEST_DEFINE_INTERFACE(IGraphicsElementShape, "kest::IGraphicsElementShape", IGraphicsNode)

namespace {

class GraphicsElementShape final : public GraphicsNodeBase<IGraphicsElementShape> {
public:
    explicit GraphicsElementShape(int renderLayer) : m_renderLayer(renderLayer) {}

    GraphicsNodeType GetType() const override { return GraphicsNodeType::ElementShape; }
    Box3d GetBox() const override { return m_box; }
    int GetRenderLayer() const override { return m_renderLayer; }
    void AddChild(OwnerPtr<IGraphicsNode> child) override {
        if (child) m_children.push_back(std::move(child));
    }
    std::vector<const IGraphicsNode*> GetChildren() const override {
        std::vector<const IGraphicsNode*> result;
        for (const auto& c : m_children) result.push_back(c.get());
        return result;
    }
    std::vector<IGraphicsNode*> GetChildren() override {
        std::vector<IGraphicsNode*> result;
        for (auto& c : m_children) result.push_back(c.get());
        return result;
    }
    void SetBox(const Box3d& box) override { m_box = box; }
    bool IsClippable() const override { return m_clippable; }
    void SetIsClippable(bool clippable) override { m_clippable = clippable; }

    std::vector<ElementId> GetReferencedElementIds() const override {
        std::vector<ElementId> ids;
        Collect(*this, ids);
        return ids;
    }

    OwnerPtr<IGraphicsElementShape> Clone() const override {
        auto copy = WithNodeFields(OwnerPtr<GraphicsElementShape>(new GraphicsElementShape(m_renderLayer)));
        copy->m_box = m_box;
        copy->m_clippable = m_clippable;
        for (const auto& c : m_children) copy->m_children.push_back(c->CloneNode());
        return OwnerPtr<IGraphicsElementShape>(copy.release());
    }
    OwnerPtr<IGraphicsNode> CloneNode() const override { return Clone(); }

private:
    static void Add(ElementId id, std::vector<ElementId>& ids) {
        if (id.IsValid() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    static void Collect(const IGraphicsNode& node, std::vector<ElementId>& ids) {
        Add(node.GetGraphicsStyleId(), ids);
        if (const auto* shape = ObjectCast<IGraphicsElementShape>(&node))
            for (const IGraphicsNode* child : shape->GetChildren()) Collect(*child, ids);
    }

public:
    // Stored without its children, which have slots of their own.
    static void Save(const IGraphicsNode& node, HostValues& values) {
        const auto& shape = static_cast<const GraphicsElementShape&>(node);
        SaveNodeFields(shape, values);
        PutHostWhole(values, "RenderLayer", shape.m_renderLayer);
        PutHostValue(values, "Box", "kest::Box3d", shape.m_box);
        PutHostValue(values, "IsClippable", "Bool", shape.m_clippable);
    }
    static OwnerPtr<IGraphicsNode> Make(const HostValues& values) {
        auto shape = OwnerPtr<GraphicsElementShape>(
            new GraphicsElementShape(static_cast<int>(HostValueOr(values, "RenderLayer", 0.0))));
        shape->m_box = HostValueOr(values, "Box", Box3d());
        shape->m_clippable = HostValueOr(values, "IsClippable", true);
        return LoadNodeFields(OwnerPtr<IGraphicsNode>(shape.release()), values);
    }

private:
    int m_renderLayer;
    Box3d m_box;
    bool m_clippable = true;
    std::vector<OwnerPtr<IGraphicsNode>> m_children;
};

// Every node answering the kind "kest::IGraphicsElementShape" is this host's.
const HostObjectRegistration<IGraphicsNode> s_shapeKind(IGraphicsElementShape::ClassType(), &GraphicsElementShape::Save,
                                                        &GraphicsElementShape::Make);

}  // namespace

OwnerPtr<IGraphicsElementShape> IGraphicsElementShape::Create(int renderLayer) {
    return OwnerPtr<IGraphicsElementShape>(new GraphicsElementShape(renderLayer));
}

}  // namespace kest
