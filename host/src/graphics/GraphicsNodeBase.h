#pragma once
#include "files/HostObjects.h"
#include "kest/GraphicsNode.h"
#include "kest/OwnerPtr.h"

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
    // The style first, so that the id and the flag share one word.
    ElementId m_styleId;
    GraphicsNodeId m_id;
    bool m_snappable = true;
};

// The fields every stored graphics node begins with: its id, its graphics
// style and its snapping setting. The node type follows from its kind.
const HostSchema<IGraphicsNode>& NodeFields();

}  // namespace kest
