#pragma once
#include "files/ElementStorage.h"
#include "files/HostObjects.h"
#include "kest/GraphicsNode.h"
#include "kest/OwnerPtr.h"
#include "files/HostValues.h"

namespace kest {

// What every graphics node holds besides its geometry.
template <class Interface>
class GraphicsNodeBase : public Interface {
public:
    const char* ObjectKind() const override { return Interface::ClassType(); }
    GraphicsNodeId GetId() const override { return m_id; }
    void SetId(const GraphicsNodeId& id) override { m_id = id; }
    ElementId GetGraphicsStyleId() const override { return m_styleId; }
    void SetGraphicsStyleId(const ElementId& id) override { m_styleId = id; }
    bool IsSnappable() const override { return m_snappable; }
    void SetIsSnappable(bool snappable) override { m_snappable = snappable; }

protected:
    // For clones: the id, the style and the snapping setting.
    template <class Node>
    OwnerPtr<Node> WithNodeFields(OwnerPtr<Node> copy) const {
        copy->SetId(m_id);
        copy->SetGraphicsStyleId(m_styleId);
        copy->SetIsSnappable(m_snappable);
        return copy;
    }

private:
    GraphicsNodeId m_id;
    ElementId m_styleId;
    bool m_snappable = true;
};

// The values every stored graphics node begins with: its id, its graphics
// style and its snapping setting. The node type follows from its kind.
inline void SaveNodeFields(const IGraphicsNode& node, HostValues& values) {
    PutHostWhole(values, "NodeId", node.GetId().AsInt());
    PutHostValue(values, "GraphicsStyleId", "ElementId", node.GetGraphicsStyleId());
    PutHostValue(values, "IsSnappable", "Bool", node.IsSnappable());
}

template <class Node>
OwnerPtr<Node> LoadNodeFields(OwnerPtr<Node> node, const HostValues& values) {
    node->SetId(GraphicsNodeId(static_cast<int32_t>(HostValueOr(values, "NodeId", -1.0))));
    node->SetGraphicsStyleId(HostValueOr(values, "GraphicsStyleId", ElementId::InvalidID));
    node->SetIsSnappable(HostValueOr(values, "IsSnappable", true));
    return node;
}

}  // namespace kest
