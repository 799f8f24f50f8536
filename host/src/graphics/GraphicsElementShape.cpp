/*
 * Holds a group of graphics nodes as one node: the shape owns its children, and moving it, cloning
 * it or collecting its style ids works down through them. Its box is a value the caller sets, not
 * one computed from the children, so adding a child leaves it as it was. The stored fields are
 * described by a schema that begins with the common ones from NodeFields, and a static
 * registration pairs that schema with a factory for blank shapes.
 */
#include <algorithm>

#include "foundation/HostClassType.h"
#include "graphics/GraphicsNodeBase.h"

namespace kest {

IGraphicsNode::~IGraphicsNode() = default;
KEST_DEFINE_CLASS_TYPE(IGraphicsNode, "kest::IGraphicsNode")
void* IGraphicsNode::QueryObject(const char* kind) const {
    // The result is this object's address as an IGraphicsNode, so a receiver must cast it back to
    // that type before any other. The cast drops const; a caller that asked through a const node
    // has to keep to that itself.
    return kind != nullptr && kind == ClassType() ? const_cast<void*>(static_cast<const void*>(this)) : nullptr;
}

KEST_DEFINE_INTERFACE(IGraphicsElementShape, "kest::IGraphicsElementShape", IGraphicsNode)

const HostSchema<IGraphicsNode>& NodeFields() {
    using Node = IGraphicsNode;
    // The fields are reached through the interface because they are private to GraphicsNodeBase,
    // which is a different class for each interface. One schema can therefore serve shapes and
    // texts alike.
    static const HostSchema<Node> s_schema =
        HostSchema<Node>(Node::ClassType())
            .Access<int32_t>(
                "NodeId", [](const Node& n) { return n.GetId().AsInt(); },
                [](Node& n, int32_t id) { n.SetId(GraphicsNodeId(id)); })
            .Access<ElementId>(
                "GraphicsStyleId", [](const Node& n) { return n.GetGraphicsStyleId(); },
                [](Node& n, const ElementId& id) { n.SetGraphicsStyleId(id); })
            .Access<bool>(
                "IsSnappable", [](const Node& n) { return n.IsSnappable(); },
                [](Node& n, bool snappable) { n.SetIsSnappable(snappable); });
    return s_schema;
}

namespace {

class GraphicsElementShape final : public GraphicsNodeBase<IGraphicsElementShape> {
public:
    explicit GraphicsElementShape(int renderLayer) : m_renderLayer(renderLayer) {}

    GraphicsNodeType GetType() const override { return GraphicsNodeType::ElementShape; }
    Box3d GetBox() const override { return m_box; }
    int GetRenderLayer() const override { return m_renderLayer; }
    void AddChild(OwnerPtr<IGraphicsNode> child) override {
        // A null child is dropped silently, because the loops over m_children call through each
        // entry without a check.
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
    size_t GetChildCount() const override { return m_children.size(); }
    const IGraphicsNode* GetChild(size_t index) const override {
        return index < m_children.size() ? m_children[index].get() : nullptr;
    }
    void SetBox(const Box3d& box) override { m_box = box; }
    void Translate(const Vector3d& offset) override {
        // The children move by the same offset as the box, so their coordinates are not relative
        // to the shape.
        m_box.Translate(offset);
        for (auto& c : m_children) c->Translate(offset);
    }
    bool IsClippable() const override { return m_clippable; }
    void SetIsClippable(bool clippable) override { m_clippable = clippable; }

    std::vector<ElementId> GetReferencedElementIds() const override {
        std::vector<ElementId> ids;
        // The shape's own style comes first, then those below it, depth first: a shape of style 7
        // with children of styles 9 and 7 gives 7, 9.
        Collect(*this, ids);
        return ids;
    }

    OwnerPtr<IGraphicsElementShape> Clone() const override {
        // The clone keeps the source's node id as well as its style. Each child is copied by its
        // own CloneNode, so the clone owns a separate tree.
        auto copy = WithNodeFields(OwnerPtr<GraphicsElementShape>(new GraphicsElementShape(m_renderLayer)));
        copy->m_box = m_box;
        copy->m_clippable = m_clippable;
        for (const auto& c : m_children) copy->m_children.push_back(c->CloneNode());
        return OwnerPtr<IGraphicsElementShape>(copy.release());
    }
    OwnerPtr<IGraphicsNode> CloneNode() const override { return Clone(); }

private:
    static void Add(ElementId id, std::vector<ElementId>& ids) {
        // The linear search keeps ids in the order first met, which sorting would lose.
        if (id.IsValid() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    static void Collect(const IGraphicsNode& node, std::vector<ElementId>& ids) {
        Add(node.GetGraphicsStyleId(), ids);
        // For a node that is not a shape the cast gives null, which ends the loop at its first
        // test.
        const auto* shape = ObjectCast<IGraphicsElementShape>(&node);
        for (size_t i = 0; shape && i < shape->GetChildCount(); ++i) Collect(*shape->GetChild(i), ids);
    }

public:
    // Stored without its children, which have slots of their own.
    static const HostSchema<GraphicsElementShape>& Schema() {
        using S = GraphicsElementShape;
        static const HostSchema<S> s_schema = HostSchema<S>(IGraphicsElementShape::ClassType())
                                                  .Include(NodeFields())
                                                  .Member("RenderLayer", &S::m_renderLayer)
                                                  .Member("Box", &S::m_box)
                                                  .Member("IsClippable", &S::m_clippable);
        return s_schema;
    }
    static OwnerPtr<GraphicsElementShape> Fresh() {
        // The layer is one of the schema's fields, so 0 is only a starting value.
        return OwnerPtr<GraphicsElementShape>(new GraphicsElementShape(0));
    }

private:
    int m_renderLayer;
    Box3d m_box;
    bool m_clippable = true;
    std::vector<OwnerPtr<IGraphicsNode>> m_children;
};

// Every node answering the kind "kest::IGraphicsElementShape" is this host's.
const HostObjectRegistration<IGraphicsNode> s_shapeKind(GraphicsElementShape::Schema(), &GraphicsElementShape::Fresh);

}  // namespace

OwnerPtr<IGraphicsElementShape> IGraphicsElementShape::Create(int renderLayer) {
    return OwnerPtr<IGraphicsElementShape>(new GraphicsElementShape(renderLayer));
}

}  // namespace kest
