// An element's components in a document file, as host objects: the position,
// the model shape's graphics tree (one slot per node, in tree order), the
// stored parameters and the parameter bindings.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "documents/ElementComponents.h"
#include "files/ElementStorage.h"
#include "files/HostObjects.h"
#include "kest/Document.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParameters.h"
#include "kest/ElementPosition.h"
#include "kest/OwnerCast.h"
#include "kest/ParameterDefinition.h"

namespace kest {

namespace {

// RestoreComponent chooses the reader by these texts, so slots already in files depend on them,
// and none of them may be the beginning of another.
const std::string kPositionSlot = "Component:Position";
const std::string kShapeSlot = "Component:ModelShape";
const std::string kParameterPrefix = "Component:Parameter:";
const std::string kBindingPrefix = "Component:Binding:";
const char* const kPositionKind = "kest::IElementPosition";
const char* const kParameterKind = "kest::IParameter";
const char* const kBindingKind = "kest::IElementParameterBindings";

bool StartsWith(const std::string& text, const std::string& prefix) {
    // A text shorter than the prefix compares as unequal, so no length check is needed.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// ---- position ----

// Positions read from a file are the host's own (RestorePosition makes them).
ElementPosition& Host(IElementPosition& position) { return static_cast<ElementPosition&>(position); }

// Saving reads any position through the interface, but loading goes through Host for the
// directions and the offset and so needs the host's own class. SetDirections__ takes both axes at
// once; each direction's setter therefore passes the other axis as it stands, so that loading one
// does not disturb the other.
const HostSchema<IElementPosition>& PositionSchema() {
    static const HostSchema<IElementPosition> s_schema =
        HostSchema<IElementPosition>(kPositionKind)
            .Access<ElementId>(
                "AssociatedPlaneId", [](const IElementPosition& p) { return p.GetAssociatedPlaneId(); },
                [](IElementPosition& p, const ElementId& id) { p.SetAssociatedPlaneId(id); })
            .Access<Vector3d>(
                "Point", [](const IElementPosition& p) { return p.GetPoint(); },
                [](IElementPosition& p, const Vector3d& point) { p.SetPoint(point); })
            .Access<Vector3d>(
                "DirectionX", [](const IElementPosition& p) { return p.GetDirectionX(); },
                [](IElementPosition& p, const Vector3d& x) { Host(p).SetDirections__(x, p.GetDirectionY()); })
            .Access<Vector3d>(
                "DirectionY", [](const IElementPosition& p) { return p.GetDirectionY(); },
                [](IElementPosition& p, const Vector3d& y) { Host(p).SetDirections__(p.GetDirectionX(), y); })
            .Access<double>(
                "Offset", [](const IElementPosition& p) { return p.GetOffset(); },
                [](IElementPosition& p, double offset) { Host(p).SetOffset__(offset); });
    return s_schema;
}

HostValues PositionValues(const IElementPosition& position) {
    HostValues values;
    PositionSchema().Save(position, values);
    return values;
}

RestoreResult RestorePosition(IElement& element, const std::string& kind, const HostValues& values) {
    if (kind != kPositionKind) return RestoreResult::WrongKind;
    // Created without a plane, filled from the values and only then handed over, so the element
    // does not get a half-read position.
    OwnerPtr<IElementPosition> position = IElementPosition::Create(ElementId::InvalidID);
    PositionSchema().Load(*position, values);
    element.SetElementPosition(std::move(position));
    return RestoreResult::Restored;
}

// ---- graphics tree ----
// The root is "Component:ModelShape"; a node's children follow it as
// "<its slot>/<index>", so that every parent is read before its children.

// A node's entry is taken with its room from the list; its children's slots
// are built from its own, in place.
void ListNode(const IGraphicsNode& node, HeldObjects& held, size_t at) {
    // A node whose kind has no codec leaves its entry with the slot alone; if it is a shape, its
    // children are listed all the same.
    if (const auto* codec = HostObjectCodecs<IGraphicsNode>::Get().Find(node.ObjectKind())) {
        held[at].HostKind = node.ObjectKind();
        codec->SaveValues(node, held[at].HostValues);
    }
    const auto* shape = ObjectCast<IGraphicsElementShape>(&node);
    if (!shape) return;
    for (size_t index = 0; index < shape->GetChildCount(); ++index) {
        // A 64-bit index has at most 20 digits, so the buffer is large enough. to_chars writes no
        // terminating zero, which is why the length is kept.
        char digits[24];
        const size_t length = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, index).ptr - digits);
        const size_t child = held.size();
        std::string& slot = held.Add(nullptr).Slot;
        // Both references are taken after Add, which may move the entries, and are not used after
        // the recursive call, which adds more. For the same reason the node's own entry is passed
        // as an index and not as a reference.
        const std::string& parent = held[at].Slot;
        slot.reserve(parent.size() + 1 + length);
        // The root's third child gets "Component:ModelShape/2", and that child's first child
        // "Component:ModelShape/2/0".
        slot.append(parent).append(1, '/').append(digits, length);
        // Goes depth first: a child's whole subtree is listed before its next sibling. Siblings
        // still come in index order, as ParentOf demands when they are read back.
        ListNode(*shape->GetChild(index), held, child);
    }
}

// The shape that is to hold the node of `path` ("/2/0"), which must be its next child.
const IGraphicsElementShape* ParentOf(const IGraphicsElementShape& root, const std::string& path) {
    const IGraphicsElementShape* parent = &root;
    // For "/2/0" the first round reads 2 and steps down to the root's child 2; the second reads 0,
    // reaches the end of the path and returns that child, provided it has no children yet.
    for (size_t at = 0; at < path.size();) {
        if (path[at] != '/') return nullptr;
        char* end = nullptr;
        const long index = std::strtol(path.c_str() + at + 1, &end, 10);
        const size_t next = static_cast<size_t>(end - path.c_str());
        // No digits after the slash, or a negative number, makes the path invalid.
        if (next == at + 1 || index < 0) return nullptr;
        const size_t count = parent->GetChildCount();
        // The last index must equal the present number of children, because AddChild appends. A
        // repeated or skipped index is thus refused instead of landing under another number.
        if (next == path.size()) return static_cast<size_t>(index) == count ? parent : nullptr;
        if (static_cast<size_t>(index) >= count) return nullptr;
        // A node on the way down that is not a shape cannot have children, so the path ends there.
        parent = ObjectCast<IGraphicsElementShape>(parent->GetChild(static_cast<size_t>(index)));
        if (!parent) return nullptr;
        at = next;
    }
    // Reached only with an empty path, which names the root itself and so has no parent.
    return nullptr;
}

RestoreResult RestoreNode(IElement& element, const std::string& slot, const std::string& kind,
                          const HostValues& values) {
    IElementModelShape* modelShape = element.GetElementModelShape();
    const auto* codec = HostObjectCodecs<IGraphicsNode>::Get().Find(kind);
    OwnerPtr<IGraphicsNode> node = codec ? codec->MakeObject(values) : nullptr;
    // A missing model shape is reported ahead of an unknown kind, though the node has been made by
    // then.
    if (!modelShape) return RestoreResult::UnknownSlot;
    if (!node) return RestoreResult::WrongKind;
    // The root must be a shape, since the nodes read after it are added beneath it. A child may be
    // of any kind that has a codec.
    if (slot == kShapeSlot) {
        OwnerPtr<IGraphicsElementShape> shape = OwnerCast<IGraphicsElementShape>(node);
        if (!shape) return RestoreResult::WrongKind;
        modelShape->SetGraphicsElementShape(std::move(shape));
        return RestoreResult::Restored;
    }
    // Added where it is, not taken out and put back. The tree's change was
    // told when its root was read, before the element joins the document:
    // its children, read next, are not told one by one.
    const IGraphicsElementShape* root = modelShape->GetGraphicsElementShape();
    // What follows the root's slot name is the path. Without a root there is nothing to hang the
    // node on, so a child read before its root is an unknown slot.
    const IGraphicsElementShape* found = root ? ParentOf(*root, slot.substr(kShapeSlot.size())) : nullptr;
    if (!found) return RestoreResult::UnknownSlot;
    // The model shape owns the tree as a changeable one; the walk down it only read.
    const_cast<IGraphicsElementShape*>(found)->AddChild(std::move(node));
    return RestoreResult::Restored;
}

// ---- parameters ----
// Definition ids are the document's own, handed out on first ask: a
// parameter is stored by its definition's uid and gets its id again on reading.

// A parameter as stored; absent values keep these defaults.
struct StoredParameter {
    UniIdentity DefinitionUid = UniIdentity::InvalidUid;
    ParameterStorageType StorageType = ParameterStorageType::Invalid;
    bool IsUserVisible = false;
    bool IsShared = false;
    bool IsModifiable = false;
    ParameterProcessType ProcessType = ParameterProcessType::Invalid;
    // Carries the value of Double, Bool and Int parameters alike; SetStoredValue turns it back by
    // storage type.
    double Number = 0.0;
    // Filled for String parameters only.
    std::wstring Text;
    ElementId ElementIdValue = ElementId::InvalidID;
};

// Works on the plain StoredParameter and not on IParameter, because a parameter can be created
// only once its type, attributes and uid have been read. Each OneOf belongs to the enum member
// just before it.
const HostSchema<StoredParameter>& ParameterSchema() {
    using P = StoredParameter;
    static const HostSchema<P> s_schema =
        HostSchema<P>(kParameterKind)
            .Member("DefinitionUid", &P::DefinitionUid)
            .Member("StorageType", &P::StorageType)
            .OneOf({ParameterStorageType::Invalid, ParameterStorageType::Double, ParameterStorageType::Bool,
                    ParameterStorageType::Int, ParameterStorageType::String, ParameterStorageType::ElementId})
            .Member("IsUserVisible", &P::IsUserVisible)
            .Member("IsShared", &P::IsShared)
            .Member("IsModifiable", &P::IsModifiable)
            .Member("ProcessType", &P::ProcessType)
            .OneOf({ParameterProcessType::Invalid, ParameterProcessType::GeneralParameter,
                    ParameterProcessType::DerivedParameter})
            .Member("Number", &P::Number)
            .Member("Text", &P::Text)
            .Member("ElementIdValue", &P::ElementIdValue);
    return s_schema;
}

HostValues ParameterValues(const IParameter& parameter) {
    StoredParameter stored;
    stored.DefinitionUid = parameter.GetParameterDefinitionUid();
    stored.StorageType = parameter.GetStorageType();
    stored.IsUserVisible = parameter.GetAttributes().IsUserVisible;
    stored.IsShared = parameter.GetAttributes().IsShared;
    stored.IsModifiable = parameter.GetAttributes().IsModifiable;
    stored.ProcessType = parameter.GetProcessType();
    stored.Number = parameter.GetValueAsDouble();
    // Text is asked for only where the storage type is String; for other types the stored text
    // stays empty.
    if (parameter.GetStorageType() == ParameterStorageType::String) stored.Text = parameter.GetValueAsString();
    stored.ElementIdValue = parameter.GetValueAsElementId();
    HostValues values;
    ParameterSchema().Save(stored, values);
    return values;
}

// Accepts whole numbers in int's range: 2147483647 passes, 2147483648 and 2.5 do not. NaN fails
// the first comparison, so it is refused as well.
bool FitsInt(double number) {
    return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max() &&
           number == std::floor(number);
}

// False when the stored value cannot be the parameter's (an integer out of range).
bool SetStoredValue(IParameter& parameter, const StoredParameter& stored) {
    // The created parameter's own storage type decides which stored field is used; the other
    // fields are ignored.
    switch (parameter.GetStorageType()) {
        case ParameterStorageType::Double: parameter.SetValueAsDouble(stored.Number); break;
        case ParameterStorageType::Bool: parameter.SetValueAsBool(stored.Number != 0.0); break;
        case ParameterStorageType::Int:
            // Must come before the cast, since converting a double outside int's range is
            // undefined behaviour in C++.
            if (!FitsInt(stored.Number)) return false;
            parameter.SetValueAsInt(static_cast<int>(stored.Number));
            break;
        case ParameterStorageType::String: parameter.SetValueAsString(stored.Text); break;
        case ParameterStorageType::ElementId: parameter.SetValueAsElementId(stored.ElementIdValue); break;
        // A type without a value of its own sets nothing and still counts as success.
        default: break;
    }
    return true;
}

RestoreResult RestoreParameter(IElement& element, const std::string& kind, const HostValues& values) {
    IElementParameters* parameters = element.GetElementParameters();
    // An element that has no parameters at all has no such slot, whatever the kind says, so this
    // is tested first.
    if (!parameters) return RestoreResult::UnknownSlot;
    if (kind != kParameterKind) return RestoreResult::WrongKind;
    StoredParameter stored;
    ParameterSchema().Load(stored, values);
    OwnerPtr<IParameter> parameter =
        IParameter::CreateParameter(element.GetDocument(), stored.StorageType,
                                    ParameterAttributes(stored.IsUserVisible, stored.IsShared, stored.IsModifiable),
                                    stored.DefinitionUid, stored.ProcessType);
    // Must precede SetStoredValue, which dereferences the parameter.
    if (!IParameter::IsValidParameter(parameter)) return RestoreResult::WrongKind;
    // The value is set before the parameter is added, so one with a bad value never reaches the
    // element.
    if (!SetStoredValue(*parameter, stored)) return RestoreResult::BadValue;
    return parameters->AddParameter(std::move(parameter)) ? RestoreResult::Restored : RestoreResult::WrongKind;
}

// A binding as stored: it keeps its id as stored when the library does not
// know the id's uid.
struct StoredBinding {
    UniIdentity ParameterUid = UniIdentity::InvalidUid;
    // Valid in the document that wrote it; used on reading only when the uid cannot be turned into
    // an id.
    int ParameterId = -1;
    ElementId SourceElementId = ElementId::InvalidID;
};

const HostSchema<StoredBinding>& BindingSchema() {
    using B = StoredBinding;
    static const HostSchema<B> s_schema = HostSchema<B>(kBindingKind)
                                              .Member("ParameterUid", &B::ParameterUid)
                                              .Member("ParameterId", &B::ParameterId)
                                              .Member("SourceElementId", &B::SourceElementId);
    return s_schema;
}

HostValues BindingValues(const IElement& element, const IElementParameterBindings::Entry& entry) {
    IParameterDefinitionLibrary* library = IParameterDefinitionLibrary::Get(element.GetDocument());
    StoredBinding stored;
    // The uid is stored beside the id because ids belong to one document, while the uid lets the
    // reader ask its own library for the matching id.
    if (library) stored.ParameterUid = library->GetParameterDefinitionUidById(entry.ParameterId);
    stored.ParameterId = entry.ParameterId;
    stored.SourceElementId = entry.SourceElementId;
    HostValues values;
    BindingSchema().Save(stored, values);
    return values;
}

RestoreResult RestoreBinding(IElement& element, const std::string& kind, const HostValues& values) {
    IElementParameters* parameters = element.GetElementParameters();
    IElementParameterBindings* bindings = parameters ? parameters->GetParameterBindings() : nullptr;
    if (!bindings) return RestoreResult::UnknownSlot;
    if (kind != kBindingKind) return RestoreResult::WrongKind;
    StoredBinding stored;
    BindingSchema().Load(stored, values);
    IElementParameterBindings::Entry entry;
    entry.ParameterId = stored.ParameterId;
    IParameterDefinitionLibrary* library = IParameterDefinitionLibrary::Get(element.GetDocument());
    // A binding stored with id 7 and a valid uid gets the id this document's library gives for
    // that uid, which need not be 7. With an invalid uid or no library it stays 7.
    if (library && stored.ParameterUid.IsValid())
        entry.ParameterId = library->GetParameterDefinitionIdByUid(stored.ParameterUid);
    entry.SourceElementId = stored.SourceElementId;
    bindings->AddEntry(entry);
    return RestoreResult::Restored;
}

// Registers the three schemas from a static object's constructor, so their kinds are known before
// main code opens a file. The schemas are function statics, built when asked for here.
struct ComponentKinds {
    ComponentKinds() {
        HostObjectKinds::Get().Register(PositionSchema());
        HostObjectKinds::Get().Register(ParameterSchema());
        HostObjectKinds::Get().Register(BindingSchema());
    }
};
const ComponentKinds s_componentKinds;

}  // namespace

// Appends the components in a fixed order: position, shape tree, parameters, bindings. Parts the
// element lacks are left out. Host objects carry a null object pointer and are described by kind
// and values instead.
void ListComponents(const IElement& element, HeldObjects& held) {
    if (const IElementPosition* position = element.GetElementPosition())
        held.push_back({kPositionSlot, nullptr, kPositionKind, PositionValues(*position)});
    const IElementModelShape* modelShape = element.GetElementModelShape();
    if (const IGraphicsElementShape* shape = modelShape ? modelShape->GetGraphicsElementShape() : nullptr) {
        const size_t at = held.size();
        // The root's slot must be set before ListNode runs, which builds the children's slots from
        // it and fills in the kind and values.
        held.Add(nullptr).Slot = kShapeSlot;
        ListNode(*shape, held, at);
    }
    const IElementParameters* parameters = element.GetElementParameters();
    if (!parameters) return;
    // The number only keeps the slots apart. RestoreParameter and RestoreBinding are not given the
    // slot, so entries are added in the order in which they are read.
    int index = 0;
    for (const IParameter* parameter : parameters->GetStoredParameters())
        held.push_back(
            {kParameterPrefix + std::to_string(index++), nullptr, kParameterKind, ParameterValues(*parameter)});
    const IElementParameterBindings* bindings = parameters->GetParameterBindings();
    if (!bindings) return;
    // Bindings are numbered from 0 again, as their prefix already separates them from the
    // parameters.
    index = 0;
    for (const auto& entry : bindings->GetEntries())
        held.push_back(
            {kBindingPrefix + std::to_string(index++), nullptr, kBindingKind, BindingValues(element, entry)});
}

// Handles one entry per call and relies on the caller to keep the listed order, since a graphics
// node needs its parent and earlier siblings in place.
RestoreResult RestoreComponent(IElement& element, const std::string& slot, const std::string& kind,
                               const HostValues& values) {
    if (slot == kPositionSlot) return RestorePosition(element, kind, values);
    // The prefix matches the root and its descendants. A longer name that does not go on with a
    // slash also gets this far, but ParentOf finds no parent for it.
    if (StartsWith(slot, kShapeSlot)) return RestoreNode(element, slot, kind, values);
    if (StartsWith(slot, kParameterPrefix)) return RestoreParameter(element, kind, values);
    if (StartsWith(slot, kBindingPrefix)) return RestoreBinding(element, kind, values);
    return RestoreResult::UnknownSlot;
}

}  // namespace kest
