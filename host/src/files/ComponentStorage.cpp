// An element's components in a document file, as host objects: the position,
// the model shape's graphics tree (one slot per node, in tree order), the
// stored parameters and the parameter bindings.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "files/ElementStorage.h"
#include "files/HostObjects.h"
#include "files/HostValues.h"
#include "kest/Document.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParameters.h"
#include "kest/ElementPosition.h"
#include "kest/ParameterDefinition.h"

namespace kest {

namespace {

const std::string kPositionSlot = "Component:Position";
const std::string kShapeSlot = "Component:ModelShape";
const std::string kParameterPrefix = "Component:Parameter:";
const std::string kBindingPrefix = "Component:Binding:";
const char* const kPositionKind = "kest::IElementPosition";
const char* const kParameterKind = "kest::IParameter";
const char* const kBindingKind = "kest::IElementParameterBindings";

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// ---- position ----

HostValues PositionValues(const IElementPosition& position) {
    HostValues values;
    PutHostValue(values, "AssociatedPlaneId", "ElementId", position.GetAssociatedPlaneId());
    return values;
}

RestoreResult RestorePosition(IElement& element, const std::string& kind, const HostValues& values) {
    if (kind != kPositionKind) return RestoreResult::WrongKind;
    element.SetElementPosition(
        IElementPosition::Create(HostValueOr(values, "AssociatedPlaneId", ElementId::InvalidID)));
    return RestoreResult::Restored;
}

// ---- graphics tree ----
// The root is "Component:ModelShape"; a node's children follow it as
// "<its slot>/<index>", so that every parent is read before its children.

void ListNode(const IGraphicsNode& node, const std::string& slot, std::vector<HeldObject>& held) {
    HeldObject object{slot, nullptr, {}, {}};
    if (const auto* codec = HostObjectCodecs<IGraphicsNode>::Get().Find(node.ObjectKind())) {
        object.HostKind = node.ObjectKind();
        codec->SaveValues(node, object.HostValues);
    }
    held.push_back(std::move(object));
    const auto* shape = ObjectCast<IGraphicsElementShape>(&node);
    if (!shape) return;
    int index = 0;
    for (const IGraphicsNode* child : shape->GetChildren())
        ListNode(*child, slot + "/" + std::to_string(index++), held);
}

// The shape that is to hold the node of `path` ("/2/0"), which must be its next child.
IGraphicsElementShape* ParentOf(IGraphicsElementShape& root, const std::string& path) {
    IGraphicsElementShape* parent = &root;
    for (size_t at = 0; at < path.size();) {
        if (path[at] != '/') return nullptr;
        char* end = nullptr;
        const long index = std::strtol(path.c_str() + at + 1, &end, 10);
        const size_t next = static_cast<size_t>(end - path.c_str());
        if (next == at + 1 || index < 0) return nullptr;
        std::vector<IGraphicsNode*> children = parent->GetChildren();
        if (next == path.size()) return static_cast<size_t>(index) == children.size() ? parent : nullptr;
        if (static_cast<size_t>(index) >= children.size()) return nullptr;
        parent = ObjectCast<IGraphicsElementShape>(children[index]);
        if (!parent) return nullptr;
        at = next;
    }
    return nullptr;
}

RestoreResult RestoreNode(IElement& element, const std::string& slot, const std::string& kind,
                          const HostValues& values) {
    IElementModelShape* modelShape = element.GetElementModelShape();
    const auto* codec = HostObjectCodecs<IGraphicsNode>::Get().Find(kind);
    OwnerPtr<IGraphicsNode> node = codec ? codec->MakeObject(values) : nullptr;
    if (!modelShape) return RestoreResult::UnknownSlot;
    if (!node) return RestoreResult::WrongKind;
    if (slot == kShapeSlot) {
        IGraphicsElementShape* shape = ObjectCast<IGraphicsElementShape>(node.get());
        if (!shape) return RestoreResult::WrongKind;
        node.release();
        modelShape->SetGraphicsElementShape(OwnerPtr<IGraphicsElementShape>(shape));
        return RestoreResult::Restored;
    }
    OwnerPtr<IGraphicsElementShape> root = modelShape->TransferGraphicsElementShape();
    IGraphicsElementShape* parent = root ? ParentOf(*root, slot.substr(kShapeSlot.size())) : nullptr;
    if (parent) parent->AddChild(std::move(node));
    modelShape->SetGraphicsElementShape(std::move(root));
    return parent ? RestoreResult::Restored : RestoreResult::UnknownSlot;
}

// ---- parameters ----
// Definition ids are the document's own, handed out on first ask: a
// parameter is stored by its definition's uid and gets its id again on reading.

HostValues ParameterValues(const IParameter& parameter) {
    HostValues values;
    PutHostValue(values, "DefinitionUid", "kest::UniIdentity", parameter.GetParameterDefinitionUid());
    PutHostWhole(values, "StorageType", parameter.GetStorageType());
    PutHostValue(values, "IsUserVisible", "Bool", parameter.GetAttributes().IsUserVisible);
    PutHostValue(values, "IsShared", "Bool", parameter.GetAttributes().IsShared);
    PutHostValue(values, "IsModifiable", "Bool", parameter.GetAttributes().IsModifiable);
    PutHostWhole(values, "ProcessType", parameter.GetProcessType());
    PutHostValue(values, "Number", "double", parameter.GetValueAsDouble());
    const bool text = parameter.GetStorageType() == ParameterStorageType::String;
    PutHostValue(values, "Text", "std::wstring", text ? parameter.GetValueAsString() : std::wstring());
    PutHostValue(values, "ElementIdValue", "ElementId", parameter.GetValueAsElementId());
    return values;
}

bool FitsInt(double number) {
    return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max() &&
           number == std::floor(number);
}

// False when the stored value cannot be the parameter's (an integer out of range).
bool SetStoredValue(IParameter& parameter, const HostValues& values) {
    const double number = HostValueOr(values, "Number", 0.0);
    switch (parameter.GetStorageType()) {
        case ParameterStorageType::Double: parameter.SetValueAsDouble(number); break;
        case ParameterStorageType::Bool: parameter.SetValueAsBool(number != 0.0); break;
        case ParameterStorageType::Int:
            if (!FitsInt(number)) return false;
            parameter.SetValueAsInt(static_cast<int>(number));
            break;
        case ParameterStorageType::String:
            parameter.SetValueAsString(HostValueOr(values, "Text", std::wstring()));
            break;
        case ParameterStorageType::ElementId:
            parameter.SetValueAsElementId(HostValueOr(values, "ElementIdValue", ElementId::InvalidID));
            break;
        default: break;
    }
    return true;
}

RestoreResult RestoreParameter(IElement& element, const std::string& kind, const HostValues& values) {
    IElementParameters* parameters = element.GetElementParameters();
    if (!parameters) return RestoreResult::UnknownSlot;
    if (kind != kParameterKind) return RestoreResult::WrongKind;
    const ParameterAttributes attributes(HostValueOr(values, "IsUserVisible", false),
                                         HostValueOr(values, "IsShared", false),
                                         HostValueOr(values, "IsModifiable", false));
    OwnerPtr<IParameter> parameter = IParameter::CreateParameter(
        element.GetDocument(), static_cast<ParameterStorageType>(HostValueOr(values, "StorageType", 0.0)), attributes,
        HostValueOr(values, "DefinitionUid", UniIdentity::InvalidUid),
        static_cast<ParameterProcessType>(HostValueOr(values, "ProcessType", 0.0)));
    if (!IParameter::IsValidParameter(parameter)) return RestoreResult::WrongKind;
    if (!SetStoredValue(*parameter, values)) return RestoreResult::BadValue;
    return parameters->AddParameter(std::move(parameter)) ? RestoreResult::Restored : RestoreResult::WrongKind;
}

// A binding keeps its id as stored when the library does not know the id's uid.
HostValues BindingValues(const IElement& element, const IElementParameterBindings::Entry& entry) {
    IParameterDefinitionLibrary* library = IParameterDefinitionLibrary::Get(element.GetDocument());
    HostValues values;
    PutHostValue(values, "ParameterUid", "kest::UniIdentity",
                 library ? library->GetParameterDefinitionUidById(entry.ParameterId) : UniIdentity::InvalidUid);
    PutHostWhole(values, "ParameterId", entry.ParameterId);
    PutHostValue(values, "SourceElementId", "ElementId", entry.SourceElementId);
    return values;
}

RestoreResult RestoreBinding(IElement& element, const std::string& kind, const HostValues& values) {
    IElementParameters* parameters = element.GetElementParameters();
    IElementParameterBindings* bindings = parameters ? parameters->GetParameterBindings() : nullptr;
    if (!bindings) return RestoreResult::UnknownSlot;
    if (kind != kBindingKind) return RestoreResult::WrongKind;
    IElementParameterBindings::Entry entry;
    entry.ParameterId = static_cast<int>(HostValueOr(values, "ParameterId", -1.0));
    const UniIdentity uid = HostValueOr(values, "ParameterUid", UniIdentity::InvalidUid);
    IParameterDefinitionLibrary* library = IParameterDefinitionLibrary::Get(element.GetDocument());
    if (library && uid.IsValid()) entry.ParameterId = library->GetParameterDefinitionIdByUid(uid);
    entry.SourceElementId = HostValueOr(values, "SourceElementId", ElementId::InvalidID);
    bindings->AddEntry(entry);
    return RestoreResult::Restored;
}

// Templates of the component kinds, from empty components.
struct ComponentKinds {
    ComponentKinds() {
        HostObjectKinds::Get().Register(kPositionKind,
                                        [] { return PositionValues(*IElementPosition::Create(ElementId())); });
        HostObjectKinds::Get().Register(kParameterKind, [] {
            return ParameterValues(*IParameter::CreateParameter(nullptr, ParameterStorageType::Double, {}, {}, {}));
        });
        HostObjectKinds::Get().Register(kBindingKind, [] {
            HostValues values;
            PutHostValue(values, "ParameterUid", "kest::UniIdentity", UniIdentity::InvalidUid);
            PutHostValue(values, "ParameterId", "double", -1.0);
            PutHostValue(values, "SourceElementId", "ElementId", ElementId::InvalidID);
            return values;
        });
    }
};
const ComponentKinds s_componentKinds;

}  // namespace

void ListComponents(const IElement& element, std::vector<HeldObject>& held) {
    if (const IElementPosition* position = element.GetElementPosition())
        held.push_back({kPositionSlot, nullptr, kPositionKind, PositionValues(*position)});
    const IElementModelShape* modelShape = element.GetElementModelShape();
    if (const IGraphicsElementShape* shape = modelShape ? modelShape->GetGraphicsElementShape() : nullptr)
        ListNode(*shape, kShapeSlot, held);
    const IElementParameters* parameters = element.GetElementParameters();
    if (!parameters) return;
    int index = 0;
    for (const IParameter* parameter : parameters->GetStoredParameters())
        held.push_back(
            {kParameterPrefix + std::to_string(index++), nullptr, kParameterKind, ParameterValues(*parameter)});
    const IElementParameterBindings* bindings = parameters->GetParameterBindings();
    if (!bindings) return;
    index = 0;
    for (const auto& entry : bindings->GetEntries())
        held.push_back(
            {kBindingPrefix + std::to_string(index++), nullptr, kBindingKind, BindingValues(element, entry)});
}

RestoreResult RestoreComponent(IElement& element, const std::string& slot, const std::string& kind,
                               const HostValues& values) {
    if (slot == kPositionSlot) return RestorePosition(element, kind, values);
    if (StartsWith(slot, kShapeSlot)) return RestoreNode(element, slot, kind, values);
    if (StartsWith(slot, kParameterPrefix)) return RestoreParameter(element, kind, values);
    if (StartsWith(slot, kBindingPrefix)) return RestoreBinding(element, kind, values);
    return RestoreResult::UnknownSlot;
}

}  // namespace kest
