#pragma once
#include <functional>
#include <map>
#include <vector>

#include "kest/ElementModelShape.h"
#include "kest/ElementParameters.h"
#include "kest/ElementPosition.h"
#include "kest/GraphicsNode.h"

namespace kest {

class IElement;

class ElementPosition final : public IElementPosition {
public:
    explicit ElementPosition(const ElementId& planeId) : m_planeId(planeId) {}
    ElementId GetAssociatedPlaneId() const override { return m_planeId; }
    void SetAssociatedPlaneId(const ElementId& id) override { m_planeId = id; }

private:
    ElementId m_planeId;
};

class ElementModelShape final : public IElementModelShape {
public:
    explicit ElementModelShape(IElement& owner) : m_owner(owner) {}
    const IGraphicsElementShape* GetGraphicsElementShape() const override { return m_shape.get(); }
    void SetGraphicsElementShape(OwnerPtr<IGraphicsElementShape> shape) override;
    OwnerPtr<IGraphicsElementShape> TransferGraphicsElementShape() override { return std::move(m_shape); }
    RegenDataId GetGraphicsElementShapeRdId() const override;

private:
    IElement& m_owner;
    OwnerPtr<IGraphicsElementShape> m_shape;
};

class ElementParameterBindings final : public IElementParameterBindings {
public:
    const std::vector<Entry>& GetEntries() const override { return m_entries; }
    void AddEntry(const Entry& entry) override { m_entries.push_back(entry); }

private:
    std::vector<Entry> m_entries;
};

// A parameter the element answers from its own state.
struct NativeParameter {
    std::function<OwnerPtr<IParameter>()> Get;
    std::function<bool(const IParameter&)> Set;
};

class ElementParameters final : public IElementParameters {
public:
    explicit ElementParameters(IElement& owner) : m_owner(owner) {}

    std::vector<const IParameter*> GetStoredParameters() const override;
    bool AddParameter(OwnerPtr<IParameter> parameter) override;
    OwnerPtr<IParameter> GetParameterById(int parameterId) const override;
    OwnerPtr<IParameter> GetParameterByUid(const UniIdentity& uid) const override;
    bool SetParameter(const IParameter* parameter, bool addIfMissing) override;
    IElementParameterBindings* GetParameterBindings() override { return &m_bindings; }
    const IElementParameterBindings* GetParameterBindings() const override { return &m_bindings; }

    void AddNative__(const UniIdentity& uid, NativeParameter native);

private:
    int IdOf(const UniIdentity& uid) const;
    void Changed();
    IElement& m_owner;
    std::vector<OwnerPtr<IParameter>> m_stored;
    std::map<int, NativeParameter> m_native;
    ElementParameterBindings m_bindings;
};

}  // namespace kest
