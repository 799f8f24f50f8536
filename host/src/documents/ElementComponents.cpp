/*
 * Keeps an element's components in slots keyed by interned kind pointers, and implements the
 * host's own position, model shape, status and parameter components. A component is bound to its
 * element as it enters a slot; from then on it reaches the document, and its sibling components,
 * through that owner. Edits are recorded with the document under the owner's id, and changed
 * graphics are also reported to the regenerator. Parameter reads and writes are routed by
 * definition id to a customizer, external data, a native table, the stored list or a family field.
 * Without an owner, the components keep their values but report nothing.
 */
#include "documents/ElementComponents.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "foundation/HostClassType.h"
#include "kest/Document.h"
#include "kest/Element.h"
#include "kest/ExternalData.h"
#include "kest/FamilyParameters.h"
#include "kest/NdbObject.h"
#include "kest/OwnerCast.h"
#include "kest/ParameterDefinition.h"
#include "kest/ParameterValidator.h"

namespace kest {

KEST_DEFINE_INTERFACE(IElementComponent, "kest::IElementComponent", INoElementIdDbObject)

KEST_DEFINE_INTERFACE(IElementBasicInformation, "kest::IElementBasicInformation", IElementComponent)
KEST_DEFINE_INTERFACE(IExternalDataComponent, "kest::IExternalDataComponent", IElementComponent)
KEST_DEFINE_INTERFACE(IElementPosition, "kest::IElementPosition", IElementComponent)
KEST_DEFINE_INTERFACE(IElementModelShape, "kest::IElementModelShape", IElementComponent)
KEST_DEFINE_INTERFACE(IElementParameters, "kest::IElementParameters", IElementComponent)
KEST_DEFINE_INTERFACE(IElementParametersCustomizer, "kest::IElementParametersCustomizer", IElementComponent)
KEST_DEFINE_INTERFACE(IElementStatus, "kest::IElementStatus", IElementComponent)
KEST_DEFINE_INTERFACE(IParameterOverride, "kest::IParameterOverride", IDbObject)
KEST_DEFINE_INTERFACE(IParameterValidator, "kest::IParameterValidator", IDbObject)
IElementParameterBindings::~IElementParameterBindings() = default;

IElementPosition* IElement::GetElementPosition() { return GetComponent<IElementPosition>(); }
const IElementPosition* IElement::GetElementPosition() const { return GetComponent<IElementPosition>(); }
bool IElement::SetElementPosition(OwnerPtr<IElementPosition> position) {
    return SetComponent<IElementPosition>(std::move(position));
}
IElementModelShape* IElement::GetElementModelShape() { return GetComponent<IElementModelShape>(); }
const IElementModelShape* IElement::GetElementModelShape() const { return GetComponent<IElementModelShape>(); }
IElementParameters* IElement::GetElementParameters() { return GetComponent<IElementParameters>(); }
const IElementParameters* IElement::GetElementParameters() const { return GetComponent<IElementParameters>(); }

namespace {

// Kinds by number, for the slots that hold kinds by number. Numbers are given
// under the lock and never taken back; a slot only holds a number whose kind
// was stored before, so readers need no lock.
constexpr size_t kKindNumbers = 0xFFFF;
// Static storage starts as null, so a number not yet given reads back as no kind. Valid numbers
// run from 0 to 0xFFFE, which leaves 0xFFFF free for kNoNumber.
std::array<std::atomic<const char*>, kKindNumbers> s_kindsByNumber{};

}  // namespace

// Kinds are compared by address, so the same text at two addresses would get two numbers; callers
// must pass interned pointers. They must not pass null either: an unfilled entry of the recent
// list holds null with number 0 and would match it.
ComponentSlots::KindNumber ComponentSlots::NumberOf(const char* kind) {
    // Elements are made and read in runs of the same few kinds.
    thread_local std::array<std::pair<const char*, KindNumber>, 8> t_recent{};
    // The recent list is a ring of eight for each thread: the ninth new kind overwrites the first
    // entry. A kind pushed out is found again in the shared map.
    thread_local size_t t_next = 0;
    for (const auto& [known, number] : t_recent)
        if (known == kind) return number;
    static std::mutex s_lock;
    static std::unordered_map<const char*, KindNumber> s_numbers;
    const std::lock_guard<std::mutex> hold(s_lock);
    auto it = s_numbers.find(kind);
    if (it == s_numbers.end()) {
        // A full table answers kNoNumber without remembering the kind. Put turns that into a
        // refusal before it has changed anything.
        if (s_numbers.size() >= kKindNumbers) return kNoNumber;
        const auto number = static_cast<KindNumber>(s_numbers.size());
        // The store comes before the number can leave this function. Its release pairs with the
        // acquire in KindOf, so whoever holds a number reads the kind behind it.
        s_kindsByNumber[number].store(kind, std::memory_order_release);
        it = s_numbers.emplace(kind, number).first;
    }
    t_recent[t_next] = {kind, it->second};
    t_next = (t_next + 1) % t_recent.size();
    return it->second;
}

// Answers null for kNoNumber and for numbers not given yet, without taking the lock.
const char* ComponentSlots::KindOf(KindNumber number) {
    return number < kKindNumbers ? s_kindsByNumber[number].load(std::memory_order_acquire) : nullptr;
}

const char* ComponentSlots::KindAt(size_t index) const {
    return index < kInline ? KindOf(m_kinds[index]) : m_more[index - kInline].first;
}

// Answers a reference, so that Put and Take can exchange the pointer while the slot keeps its kind
// and place.
IElementComponent*& ComponentSlots::ComponentAt(size_t index) {
    return index < kInline ? m_components[index] : m_more[index - kInline].second;
}

IElementComponent* ComponentSlots::ComponentAt(size_t index) const {
    return index < kInline ? m_components[index] : m_more[index - kInline].second;
}

// The kind has its number: Put and PutInPlace asked for it.
void ComponentSlots::SetAt(size_t index, const char* kind, IElementComponent* component) {
    if (index >= kInline) {
        m_more[index - kInline] = {kind, component};
        return;
    }
    // A cleared slot gets number 0, which is also the number of a real kind. Only slots below
    // m_count mean anything, and searches must stop there.
    m_kinds[index] = kind ? NumberOf(kind) : KindNumber{0};
    m_components[index] = component;
}

size_t ComponentSlots::IndexOf(const char* kind) const {
    for (size_t i = 0; i < m_count; ++i)
        if (KindAt(i) == kind) return i;
    return m_count;
}

// The caller has made sure that the kind has no slot yet and that m_count can still grow. A second
// slot of the same kind would stay hidden behind the first, as IndexOf answers the first match.
void ComponentSlots::Append(const char* kind, IElementComponent* component) {
    if (m_count < kInline) {
        SetAt(m_count++, kind, component);
        return;
    }
    // Full when the slots past the inline ones are none or a power of two.
    const size_t more = m_count - kInline;
    // With 0, 1, 2 or 4 slots past the inline ones, the room grows to 1, 2, 4 or 8; with 3, 3 & 2
    // is 2 and the fourth place is still free. Erase does not give room back, so an append after
    // erasures may allocate again, but the room is never too small.
    if ((more & (more - 1)) == 0) {
        std::unique_ptr<Slot[]> grown(new Slot[more == 0 ? 1 : 2 * more]);
        std::copy(m_more.get(), m_more.get() + more, grown.get());
        m_more = std::move(grown);
    }
    m_more[more] = {kind, component};
    ++m_count;
}

// A component in its element's room gets only its destructor call, because its bytes belong to the
// element; deleting it would free memory that was never allocated on its own. The others are
// deleted through OwnerPtr. Null is accepted, as Take leaves a null behind for Erase.
void ComponentSlots::Destroy(IElementComponent* component, bool inPlace) {
    if (!inPlace) {
        const OwnerPtr<IElementComponent> owned(component);
        return;
    }
    if (component) component->~IElementComponent();
}

// The slots after `index` move up, keeping their order; the component is
// destroyed once it is no longer found.
void ComponentSlots::Erase(size_t index) {
    // The pointer and its in-place mark are read first, since the moves below overwrite both.
    IElementComponent* removed = ComponentAt(index);
    const bool inPlace = IsInPlace(index);
    for (size_t i = index; i + 1 < m_count; ++i) SetAt(i, KindAt(i + 1), ComponentAt(i + 1));
    --m_count;
    SetAt(m_count, nullptr, nullptr);
    if (index < kMarked) {
        // Bits below the index stay and those above move down by one, in step with the slots.
        // Erasing slot 1 with marks 0b0111 gives below 0b01 and above 0b10, so 0b011 remains.
        // Slots from kMarked on carry no mark, so a zero comes in at the top.
        const unsigned below = m_inPlace & ((1U << index) - 1);
        const unsigned above = m_inPlace >> (index + 1) << index;
        m_inPlace = static_cast<uint8_t>(below | above);
    }
    Destroy(removed, inPlace);
}

IElementComponent* ComponentSlots::Find(const char* kind) const {
    const size_t index = IndexOf(kind);
    return index < m_count ? ComponentAt(index) : nullptr;
}

// Last set, first gone; a component being destroyed is no longer found.
ComponentSlots::~ComponentSlots() {
    while (m_count > 0) Erase(m_count - 1);
}

// A refused component is destroyed with the argument, and the slots stay as they were. Null for a
// kind that has no slot succeeds, as there is nothing to empty.
bool ComponentSlots::Put(IElement* owner, const char* kind, OwnerPtr<IElementComponent> component) {
    if (!kind || (component && !component->QueryObject(kind))) return false;
    const size_t index = IndexOf(kind);
    // The number is asked for even when the slot will lie past the inline ones, which hold the
    // pointer itself: Erase may later move that slot down to an inline one, where only a number
    // fits. The count limit concerns new slots alone, so a replacement still works when m_count is
    // at its maximum.
    if (component && (NumberOf(kind) == kNoNumber || (index == m_count && m_count == UINT16_MAX))) return false;
    if (!component) {
        if (index < m_count) Erase(index);
        return true;
    }
    // Both links are set before the component can be found in the slots.
    if (auto* stored = ObjectCast<NdbObject>(component.get())) stored->SetHostElement__(owner);
    component->SetOwnerElement(owner);
    if (index == m_count) {
        Append(kind, component.release());
        return true;
    }
    // A replacement keeps the slot's place in the order. The old component is destroyed last, when
    // a lookup already finds the new one. The mark is cleared in between, because the new
    // component is owned by pointer and must be deleted later, not destroyed in place.
    IElementComponent* replaced = ComponentAt(index);
    const bool inPlace = IsInPlace(index);
    ComponentAt(index) = component.release();
    if (index < kMarked) m_inPlace = static_cast<uint8_t>(m_inPlace & ~(1U << index));
    Destroy(replaced, inPlace);
    return true;
}

void ComponentSlots::PutInPlace(IElement* owner, const char* kind, IElementComponent* component) {
    component->SetOwnerElement(owner);
    // Append raises m_count, so the mark must be set first, while m_count is still the index of
    // the new slot. With two slots in use, bit 2 is set.
    if (m_count < kMarked) m_inPlace = static_cast<uint8_t>(m_inPlace | 1U << m_count);
    Append(kind, component);
}

OwnerPtr<IElementComponent> ComponentSlots::Take(const char* kind) {
    const size_t index = IndexOf(kind);
    if (index == m_count || IsInPlace(index)) return nullptr;
    OwnerPtr<IElementComponent> taken(ComponentAt(index));
    // Nulled before Erase, which would otherwise destroy the component that `taken` now owns.
    ComponentAt(index) = nullptr;
    Erase(index);
    if (auto* stored = ObjectCast<NdbObject>(taken.get())) stored->SetHostElement__(nullptr);
    taken->SetOwnerElement(nullptr);
    return taken;
}

// The pointers are borrowed from the slots: an entry is good until its slot is emptied or
// refilled.
std::vector<std::pair<const char*, const IElementComponent*>> ComponentSlots::List() const {
    std::vector<std::pair<const char*, const IElementComponent*>> list;
    list.reserve(m_count);
    for (size_t i = 0; i < m_count; ++i) list.emplace_back(KindAt(i), ComponentAt(i));
    return list;
}

// Moves the point and then the graphics by the same displacement, so that the two stay together.
// Directions, plane and offset are unchanged. An element without a model shape or graphics just
// gets the new point.
void ElementPosition::Translate(const Vector3d& displacement) {
    SetPoint(m_point + displacement);
    IElementModelShape* modelShape = m_owner ? m_owner->GetElementModelShape() : nullptr;
    if (!modelShape) return;
    ElementShapeHandout shape = modelShape->EditGraphicsElementShape();
    if (shape) shape->Translate(displacement);
}

OwnerPtr<IElementPosition> IElementPosition::Create(const ElementId& associatedPlaneId) {
    return OwnerPtr<IElementPosition>(
        new ElementPosition(associatedPlaneId, Vector3d(), Vector3d::UnitX, Vector3d::UnitY, 0.0));
}

// The definition is made on the first call and shared by all later ones; callers borrow it and
// must not delete it. The texts read "associated plane", "constraint" and "the plane the element
// is on".
const IParameterDefinition* GetParamDef_AssociatedPlaneBuiltInParameter() {
    static const OwnerPtr<IParameterDefinition> s_definition = IParameterDefinition::CreateParameterDefinition(
        UniIdentity::Create(GuidUtils::FromString("{5D1B7E6A-0C34-4F8E-9A21-7B3C2D4E5F71}"), "PD - AssociatedPlane"),
        L"关联平面", L"约束", L"元素所在的平面", ParameterStorageType::ElementId, ParameterUnitType::NoUnit,
        ParameterDisplayType::TextBox);
    return s_definition.get();
}

// Shared and borrowed like the definition above, from which its GUID differs in the last digit
// only. The value is a length; the texts read "bottom offset", "constraint" and "distance of the
// element from its associated plane".
const IParameterDefinition* GetParamDef_BottomOffsetBuiltInParameter() {
    static const OwnerPtr<IParameterDefinition> s_definition = IParameterDefinition::CreateParameterDefinition(
        UniIdentity::Create(GuidUtils::FromString("{5D1B7E6A-0C34-4F8E-9A21-7B3C2D4E5F72}"), "PD - BottomOffset"),
        L"底部偏移", L"约束", L"元素离关联平面的距离", ParameterStorageType::Double, ParameterUnitType::Length,
        ParameterDisplayType::TextBox);
    return s_definition.get();
}

// Only a null element is refused here. The point, directions and offset are taken as given, with
// no check that the directions are unit length or perpendicular.
bool IElementPosition::CreatePoint2dOnSingleAssociatedPlanePositionBehavior(IElement* element,
                                                                            const ElementId& associatedPlaneId,
                                                                            const Vector3d& point,
                                                                            const Vector3d& directionX,
                                                                            const Vector3d& directionY, double offset) {
    if (!element) return false;
    return element->SetElementPosition(
        OwnerPtr<IElementPosition>(new ElementPosition(associatedPlaneId, point, directionX, directionY, offset)));
}

// The source is left without an owner, so its own Release does nothing and the edit is reported
// once.
ElementShapeHandout::ElementShapeHandout(ElementShapeHandout&& other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr)), m_shape(std::exchange(other.m_shape, nullptr)) {}

ElementShapeHandout& ElementShapeHandout::operator=(ElementShapeHandout&& other) noexcept {
    // Without this test, a move onto itself would release the handout and lose the shape it gives
    // access to.
    if (this == &other) return *this;
    // The edit of the shape held so far is reported before the handout takes over another one.
    Release();
    m_owner = std::exchange(other.m_owner, nullptr);
    m_shape = std::exchange(other.m_shape, nullptr);
    return *this;
}

void ElementShapeHandout::Release() {
    // The owner is cleared before it is told, so a second Release, even one made during the call,
    // reports nothing.
    IElementModelShape* owner = std::exchange(m_owner, nullptr);
    m_shape = nullptr;
    if (owner) owner->GraphicsElementShapeEdited();
}

void ElementModelShape::SetGraphicsElementShape(OwnerPtr<IGraphicsElementShape> shape) {
    m_shape = std::move(shape);
    GraphicsElementShapeEdited();
}

// Reports the edit twice over: as a change of the element, and to the regenerator as new graphics
// data. SetGraphicsElementShape comes through here as well, also when it sets null. A shape not
// yet on an element in a document reports to neither.
void ElementModelShape::GraphicsElementShapeEdited() {
    Changed();
    IDocument* document = m_owner ? m_owner->GetDocument() : nullptr;
    if (!document) return;
    // New graphics: a write of the graphics data, and what reads it must follow.
    document->GetRegenerator()->ValidateDataUse(GetGraphicsElementShapeRdId(), true);
    document->GetRegenerator()->MarkRegenDataId(GetGraphicsElementShapeRdId());
}

// The index is created once and shared by all model shapes; the element id tells them apart.
// Without an owner the id part is -1, so ask again once the component is bound.
RegenDataId ElementModelShape::GetGraphicsElementShapeRdId() const {
    static const int s_index =
        IRegeneratorDataIdCreator::CreateRegenDataId("GraphicsElementShape", "ElementModelShape");
    return {m_owner ? m_owner->GetElementId().AsInt64() : -1, s_index, -1};
}

OwnerPtr<IElementStatus> IElementStatus::Create(bool visible) {
    return OwnerPtr<IElementStatus>(new ElementStatus(visible));
}

bool IElementStatus::IsElementShown(const IElement* element) {
    const IElementStatus* status = element ? element->GetComponent<IElementStatus>() : nullptr;
    // An element without a status component counts as shown; a null element does not.
    return element && (!status || status->IsVisible());
}

namespace {

// Gives an override the same two links that ComponentSlots::Put gives a component. A null owner
// clears them.
void BindOverride(IElement* owner, IParameterOverride& parameterOverride) {
    if (auto* stored = ObjectCast<NdbObject>(&parameterOverride)) stored->SetHostElement__(owner);
    parameterOverride.SetOwnerElement(owner);
}

bool Reports(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

ElementParameters::~ElementParameters() {
    if (!m_held) return;
    std::vector<OwnerPtr<IParameterOverride>>& overrides = m_held->Overrides;
    // Overrides go in reverse order of adding. Each one leaves the list before it is destroyed at
    // the end of its turn, so a lookup made meanwhile no longer finds it.
    while (!overrides.empty()) {
        OwnerPtr<IParameterOverride> last = std::move(overrides.back());
        overrides.pop_back();
    }
}

// Called on the way to a write. Reads go through Stored() and Overrides(), which answer empty
// spans while nothing is held, so reading does not allocate.
ElementParameters::Held& ElementParameters::Hold() {
    if (!m_held) m_held = std::make_unique<Held>();
    return *m_held;
}

// Overrides follow the component to its new element.
bool ElementParameters::SetOwnerElement(IElement* owner) {
    m_owner = owner;
    for (auto& o : Overrides()) BindOverride(owner, *o);
    return true;
}

// Only the stored list: native, customizer, external and unset family parameters are left out. A
// pointer is good until its parameter is replaced.
std::vector<const IParameter*> ElementParameters::GetStoredParameters() const {
    std::vector<const IParameter*> result;
    for (const auto& p : Stored()) result.push_back(p.get());
    return result;
}

// Keeps one stored parameter per definition id: a second one with the same id takes the place of
// the first and its position in the list.
bool ElementParameters::AddParameter(OwnerPtr<IParameter> parameter) {
    if (!IParameter::IsValidParameter(parameter)) return false;
    for (auto& p : Stored())
        if (p->GetParameterDefinitionId() == parameter->GetParameterDefinitionId()) {
            p = std::move(parameter);
            Changed();
            return true;
        }
    Hold().Stored.push_back(std::move(parameter));
    Changed();
    return true;
}

// The first supplier of the id answers, in this order: customizer, external data, native table,
// stored list, unset family field. Stored text thus wins over the empty default of its field. A
// stored parameter is answered as a clone, so changing it does not touch the element until it is
// set back.
OwnerPtr<IParameter> ElementParameters::GetParameterById(int parameterId) const {
    if (const IElementParametersCustomizer* customizer = CustomizerOf(parameterId))
        return customizer->GetNativeParameter(parameterId);
    if (const IExternalData* data = ExternalDataOf(parameterId)) return data->GetNativeParameter(parameterId);
    if (const NativeParameter* native = FindNative(parameterId)) return m_owner ? native->Get(*m_owner) : nullptr;
    for (const auto& p : Stored())
        if (p->GetParameterDefinitionId() == parameterId) return p->Clone();
    return UnsetFamilyField(parameterId);
}

const IParameterDefinition* ElementParameters::FamilyFieldOf(int parameterId) const {
    for (const IParameterDefinition* field : FamilyParameters::OfElement(m_owner))
        if (IdOf(field->GetUid()) == parameterId) return field;
    return nullptr;
}

// A field the instance was never given: empty text, visible and editable.
OwnerPtr<IParameter> ElementParameters::UnsetFamilyField(int parameterId) const {
    const IParameterDefinition* field = FamilyFieldOf(parameterId);
    if (!field) return nullptr;
    return IParameter::CreateParameter(m_owner->GetDocument(), ParameterStorageType::String,
                                       ParameterAttributes(true, false, true), field->GetUid(),
                                       ParameterProcessType::GeneralParameter);
}

OwnerPtr<IParameter> ElementParameters::GetParameterByUid(const UniIdentity& uid) const {
    return GetParameterById(IdOf(uid));
}

bool ElementParameters::SetParameter(const IParameter* parameter, bool addIfMissing) {
    if (!IParameter::IsValidParameter(parameter)) return false;
    const int id = parameter->GetParameterDefinitionId();
    // For ids supplied by a customizer or external data, addIfMissing plays no part: they decide
    // whether the value is taken.
    if (CustomizerOf(id) || ExternalDataOf(id)) return SetParameterWithMessage(parameter, nullptr);
    return SetHostParameter(parameter, addIfMissing, nullptr);
}

bool ElementParameters::SetParameterWithMessage(const IParameter* parameter, std::wstring* message) {
    if (!IParameter::IsValidParameter(parameter)) return false;
    const int id = parameter->GetParameterDefinitionId();
    std::wstring ignored;
    // Suppliers are handed a string to write to even when the caller wants no message.
    std::wstring* reason = message ? message : &ignored;
    if (IElementParametersCustomizer* customizer = CustomizerOf(id))
        return customizer->SetNativeParameter(parameter, reason);
    if (IExternalData* data = ExternalDataOf(id)) return data->SetNativeParameter(parameter, reason);
    return SetHostParameter(parameter, false, reason);
}

// A field keeps its text as a stored parameter once it has one; a field is
// always text, visible and editable, whatever the caller's copy says.
bool ElementParameters::SetFamilyField(const IParameter& parameter, std::wstring* message) {
    if (parameter.GetStorageType() != ParameterStorageType::String) {
        if (message) *message = L"a title block field is text";
        return false;
    }
    const std::wstring text = parameter.GetValueAsString();
    std::wstring refusal = FamilyParameters::CheckText(text);
    if (!refusal.empty()) {
        if (message) *message = std::move(refusal);
        return false;
    }
    // Starting from a fresh field takes over only the caller's text and drops its attributes. It
    // also gives null when the id is no field of this owner.
    OwnerPtr<IParameter> field = UnsetFamilyField(parameter.GetParameterDefinitionId());
    if (!field || !field->SetValueAsString(text)) return false;
    // Setting the text already stored succeeds without recording a change. A field with nothing
    // stored does not match, so setting it to empty text still stores it.
    for (auto& p : Stored())
        if (p->GetParameterDefinitionId() == parameter.GetParameterDefinitionId() && p->GetValueAsString() == text)
            return true;
    return AddParameter(std::move(field));
}

// Of the ways below, only a family field explains a refusal in `message`. Family fields are stored
// even when addIfMissing is false, since the family already defines them.
bool ElementParameters::SetHostParameter(const IParameter* parameter, bool addIfMissing, std::wstring* message) {
    const int id = parameter->GetParameterDefinitionId();
    if (FamilyFieldOf(id)) return SetFamilyField(*parameter, message);
    if (const NativeParameter* native = FindNative(id)) return m_owner && native->Set(*m_owner, *parameter);
    for (auto& p : Stored())
        if (p->GetParameterDefinitionId() == id) {
            p = parameter->Clone();
            Changed();
            return true;
        }
    return addIfMissing && AddParameter(parameter->Clone());
}

std::vector<int> ElementParameters::ReportParameterDefinitions() const {
    std::vector<int> ids;
    auto add = [&ids](int id) {
        if (!Reports(ids, id)) ids.push_back(id);
    };
    // The customizer and all external data share this list, so they must add to it, not replace
    // it. Repeats are dropped afterwards: 7, 9 from the customizer and 9 from the stored list give
    // 7, 9, in order of first report.
    std::vector<int> reported;
    const IElementParametersCustomizer* customizer = GetElementParametersCustomizer();
    if (customizer && customizer->IsEnabled()) customizer->ReportParameterDefinitions(&reported);
    if (const IExternalDataComponent* component = m_owner ? m_owner->GetExternalDataComponent() : nullptr)
        for (const std::wstring& key : component->GetKeys())
            if (const IExternalData* data = component->GetExternalData(key))
                data->ReportParameterDefinitions(&reported);
    for (int id : reported) add(id);
    for (const NativeParameter& native : m_native) add(IdOf(native.Definition()->GetUid()));
    for (const IParameterDefinition* field : FamilyParameters::OfElement(m_owner)) add(IdOf(field->GetUid()));
    for (const auto& p : Stored()) add(p->GetParameterDefinitionId());
    return ids;
}

bool ElementParameters::IsParameterModifiable(int parameterId) const {
    if (const IElementParametersCustomizer* customizer = CustomizerOf(parameterId))
        return customizer->IsParameterModifiable(parameterId);
    if (const IExternalData* data = ExternalDataOf(parameterId)) return data->IsParameterModifiable(parameterId);
    OwnerPtr<IParameter> parameter = GetParameterById(parameterId);
    return IParameter::IsValidParameter(parameter) && parameter->GetAttributes().IsModifiable;
}

// A disabled customizer supplies nothing, so its ids fall through to the next supplier. The ids
// are asked for afresh on each call, so a change in what it reports takes effect at once.
IElementParametersCustomizer* ElementParameters::CustomizerOf(int parameterId) const {
    IElementParametersCustomizer* customizer =
        m_owner ? m_owner->GetComponent<IElementParametersCustomizer>() : nullptr;
    if (!customizer || !customizer->IsEnabled()) return nullptr;
    std::vector<int> ids;
    customizer->ReportParameterDefinitions(&ids);
    return Reports(ids, parameterId) ? customizer : nullptr;
}

IExternalData* ElementParameters::ExternalDataOf(int parameterId) const {
    IExternalDataComponent* component = m_owner ? m_owner->GetExternalDataComponent() : nullptr;
    if (!component) return nullptr;
    // When two keys report the same id, the data of the first key in GetKeys order supplies it.
    for (const std::wstring& key : component->GetKeys()) {
        IExternalData* data = component->GetExternalData(key);
        std::vector<int> ids;
        if (data) data->ReportParameterDefinitions(&ids);
        if (Reports(ids, parameterId)) return data;
    }
    return nullptr;
}

OwnerPtr<IElementParametersCustomizer> ElementParameters::SetElementParametersCustomizer(
    OwnerPtr<IElementParametersCustomizer> customizer) {
    // Without an element there is no place to keep it, so the caller gets its own customizer back.
    if (!m_owner) return customizer;
    // The previous customizer is taken out before the new one is set, because filling an occupied
    // slot destroys what was there, and the caller is to receive it. Passing null just removes it.
    OwnerPtr<IElementComponent> previous = m_owner->TransferComponent(IElementParametersCustomizer::ClassType());
    if (customizer) m_owner->SetComponent<IElementParametersCustomizer>(std::move(customizer));
    return OwnerCast<IElementParametersCustomizer>(previous);
}

IElementParametersCustomizer* ElementParameters::GetElementParametersCustomizer() {
    return m_owner ? m_owner->GetComponent<IElementParametersCustomizer>() : nullptr;
}

const IElementParametersCustomizer* ElementParameters::GetElementParametersCustomizer() const {
    return m_owner ? static_cast<const IElement*>(m_owner)->GetComponent<IElementParametersCustomizer>() : nullptr;
}

// One override per GUID: a duplicate is refused and destroyed, where AddParameter would replace.
// An override added before the component has an owner is bound later by SetOwnerElement.
bool ElementParameters::AddIndividualParameterOverride(OwnerPtr<IParameterOverride> parameterOverride) {
    if (!parameterOverride || GetIndividualParameterOverride(parameterOverride->GetUniIdentity())) return false;
    BindOverride(m_owner, *parameterOverride);
    Hold().Overrides.push_back(std::move(parameterOverride));
    Changed();
    return true;
}

// Only the GUID counts; identities that differ in nothing but their name find the same override.
IParameterOverride* ElementParameters::GetIndividualParameterOverride(const UniIdentity& uid) {
    for (auto& o : Overrides())
        if (o->GetUniIdentity().GetGuid() == uid.GetGuid()) return o.get();
    return nullptr;
}

const IParameterOverride* ElementParameters::GetIndividualParameterOverride(const UniIdentity& uid) const {
    // The cast is sound because the search changes nothing and does not create the held part.
    return const_cast<ElementParameters*>(this)->GetIndividualParameterOverride(uid);
}

std::vector<const IParameterOverride*> ElementParameters::GetIndividualParameterOverrides() const {
    std::vector<const IParameterOverride*> list;
    for (const auto& o : Overrides()) list.push_back(o.get());
    return list;
}

// The definitions are made and given their ids with the element, as the
// document reads or makes it: ids are handed out in order of first ask, and a
// file read back must hand them out as the one that saved it did.
void ElementParameters::SetNatives__(std::span<const NativeParameter> natives) {
    // The owner must be set before this call, as IdOf reaches the library through the owner's
    // document. The loop drops the ids: asking for them in table order is the point.
    m_native = natives;
    for (const NativeParameter& native : natives) IdOf(native.Definition()->GetUid());
}

const NativeParameter* ElementParameters::FindNative(int parameterId) const {
    // IdOf answers -1 when there is no library, so without this test an id of -1 would match the
    // first native of the table.
    if (parameterId < 0) return nullptr;
    for (const NativeParameter& native : m_native)
        if (IdOf(native.Definition()->GetUid()) == parameterId) return &native;
    return nullptr;
}

// Creates the bindings even if the caller only reads them; the const overload does not.
IElementParameterBindings* ElementParameters::GetParameterBindings() {
    Held& held = Hold();
    if (!held.Bindings) held.Bindings.reset(new ElementParameterBindings());
    return held.Bindings.get();
}

const IElementParameterBindings* ElementParameters::GetParameterBindings() const {
    // One empty object serves all components without bindings, so readers never get null. A
    // pointer to it does not follow bindings made later; ask again after writing.
    static const ElementParameterBindings s_none;
    return m_held && m_held->Bindings ? m_held->Bindings.get() : &s_none;
}

int ElementParameters::IdOf(const UniIdentity& uid) const {
    IParameterDefinitionLibrary* library = IParameterDefinitionLibrary::Get(m_owner ? m_owner->GetDocument() : nullptr);
    return library ? library->GetParameterDefinitionIdByUid(uid) : -1;
}

}  // namespace kest
