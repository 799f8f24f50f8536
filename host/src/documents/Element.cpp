/*
 * Makes elements and holds the objects attached to them. The Create functions add a bare element
 * to the document through AddNew and fill in its details afterwards, so each allows for the
 * document refusing it. ExternalDataComponent keeps keyed data in a sorted vector that exists only
 * once something is stored. GenericElement holds one external object, which ListObjects hands out
 * for saving and the two Restore methods put back. Attaching either goes through BindToElement,
 * which ties the object to its element and records the change.
 */
#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <utility>

#include "documents/ElementImpl.h"
#include "files/ElementKinds.h"
#include "files/HostObjects.h"
#include "kest/ExternalObject.h"
#include "kest/OwnerCast.h"

namespace kest {

// The type is held as an id and looked up on each call, so a type no longer in the document gives
// null rather than a dangling pointer.
IElement* ElementBasicInformation::GetType() {
    IDocument* document = m_owner ? m_owner->GetDocument() : nullptr;
    return document && m_typeId.IsValid() ? document->GetElement(m_typeId) : nullptr;
}

const IElement* ElementBasicInformation::GetType() const {
    return const_cast<ElementBasicInformation*>(this)->GetType();
}

// The element may be null, as for a component without an owner: an NdbObject is then given null as
// its host element, and no change is recorded.
void BindToElement(IElement* element, IDbObject* object) {
    if (!object) return;
    if (auto* ndb = ObjectCast<NdbObject>(object)) ndb->SetHostElement__(element);
    if (element && element->GetDocument()) element->GetDocument()->RecordElementChange(element->GetElementId());
}

// Data moved with the component follows it to its new element.
bool ExternalDataComponent::SetOwnerElement(IElement* owner) {
    m_owner = owner;
    if (!m_data) return true;
    for (auto& [key, data] : *m_data) {
        BindToElement(owner, data.get());
        data->SetOwnerElement(owner);
    }
    return true;
}

// Gives a shared empty list when nothing is stored, so readers need no null check.
const ExternalDataComponent::Slots& ExternalDataComponent::Data() const {
    static const Slots s_none;
    return m_data ? *m_data : s_none;
}

// Gives the first slot whose key is not less than the one sought, so callers must still compare.
// With slots a and c, looking for b gives c, which is where b would be inserted, and looking for d
// gives the end.
ExternalDataComponent::Slots::const_iterator ExternalDataComponent::Find(const std::wstring& key) const {
    return std::lower_bound(Data().begin(), Data().end(), key,
                            [](const auto& slot, const std::wstring& k) { return *slot.first < k; });
}

bool ExternalDataComponent::SetExternalData(const std::wstring& key, OwnerPtr<IExternalData> data) {
    if (!data) return false;
    BindToElement(m_owner, data.get());
    data->SetOwnerElement(m_owner);
    // Must come before Find: without m_data, Find searches the shared empty list, and its iterator
    // could not be subtracted from one of m_data.
    if (!m_data) m_data = std::make_unique<Slots>();
    const auto at = m_data->begin() + (Find(key) - m_data->cbegin());
    if (at != m_data->end() && *at->first == key) {
        // The old data is destroyed at the end of this scope, when the slot already holds its
        // successor.
        OwnerPtr<IExternalData> replaced = std::exchange(at->second, std::move(data));
        return true;
    }
    // Runs of elements given data under one key share a single string: new slots for keys A, A, B
    // in turn on one thread make two strings, not three. Being per thread, it needs no lock.
    thread_local std::shared_ptr<const std::wstring> s_lastKey;
    if (!s_lastKey || *s_lastKey != key) s_lastKey = std::make_shared<const std::wstring>(key);
    m_data->emplace(at, s_lastKey, std::move(data));
    return true;
}

IExternalData* ExternalDataComponent::GetExternalData(const std::wstring& key) {
    return const_cast<IExternalData*>(std::as_const(*this).GetExternalData(key));
}

const IExternalData* ExternalDataComponent::GetExternalData(const std::wstring& key) const {
    const auto at = Find(key);
    return at != Data().end() && *at->first == key ? at->second.get() : nullptr;
}

// The data is destroyed once it is no longer found.
bool ExternalDataComponent::DeleteExternalData(const std::wstring& key) {
    if (!m_data) return false;
    const auto at = m_data->begin() + (Find(key) - m_data->cbegin());
    if (at == m_data->end() || *at->first != key) return false;
    OwnerPtr<IExternalData> doomed = std::move(at->second);
    m_data->erase(at);
    doomed.reset();
    Changed();
    return true;
}

std::vector<std::wstring> ExternalDataComponent::GetKeys() const {
    std::vector<std::wstring> keys;
    keys.reserve(Data().size());
    for (const auto& [key, data] : Data()) keys.push_back(*key);
    return keys;
}

GenericElement::~GenericElement() = default;

bool GenericElement::SetExternalObject(OwnerPtr<IExternalObject> object) {
    if (!object) return false;
    BindToElement(this, object.get());
    object->SetOwnerElement(this);
    m_externalObject = std::move(object);
    return true;
}

// A host external object (a sheet, a viewport, a text style) is stored by its kind.
void GenericElement::ListObjects(HeldObjects& held) const {
    if (m_externalObject) {
        HeldObject object{kExternalObjectSlot, ObjectCast<NdbObject>(m_externalObject.get()), {}, {}};
        // An NdbObject is listed by pointer and needs no codec. For any other object without a
        // codec no host kind or values are filled in, though the slot is still listed.
        const auto* codec =
            object.Object ? nullptr : HostObjectCodecs<IExternalObject>::Get().Find(m_externalObject->ObjectKind());
        if (codec) {
            object.HostKind = m_externalObject->ObjectKind();
            codec->SaveValues(*m_externalObject, object.HostValues);
        }
        held.push_back(std::move(object));
    }
    ElementImpl::ListObjects(held);
}

// Takes back what ListObjects gave out for an NdbObject; other slots belong to the base class. An
// object that is no external object yields WrongKind and leaves the present one in place.
RestoreResult GenericElement::RestoreObject(const std::string& slot, OwnerPtr<NdbObject>& object) {
    if (slot != kExternalObjectSlot) return ElementImpl::RestoreObject(slot, object);
    OwnerPtr<IExternalObject> external = OwnerCast<IExternalObject>(object);
    if (!external) return RestoreResult::WrongKind;
    SetExternalObject(std::move(external));
    return RestoreResult::Restored;
}

RestoreResult GenericElement::RestoreHostObject(const std::string& slot, const std::string& kind,
                                                const NdbObjectMemoryModelGroupNode& values) {
    if (slot != kExternalObjectSlot) return ElementImpl::RestoreHostObject(slot, kind, values);
    const auto* codec = HostObjectCodecs<IExternalObject>::Get().Find(kind);
    // A kind without a codec and values from which the codec makes nothing both end in WrongKind.
    OwnerPtr<IExternalObject> object = codec ? codec->MakeObject(values) : nullptr;
    if (!object) return RestoreResult::WrongKind;
    SetExternalObject(std::move(object));
    return RestoreResult::Restored;
}

// The kinds a document file can hold.
namespace {
// Nothing here reads these constants; constructing them at program start is what registers the
// kinds.
const ElementKindRegistration<GenericElement> s_genericElementKind(IGenericElement::ClassType());
const ElementKindRegistration<GenericType> s_genericTypeKind(IGenericType::ClassType());
const ElementKindRegistration<Instance> s_instanceKind(IInstance::ClassType());
const ElementKindRegistration<InstanceType> s_instanceTypeKind(IInstanceType::ClassType());
}  // namespace

namespace {
template <class Element>
Element* AddNew(IDocument* document) {
    // Once ids are used up, AllocateElementId gives the invalid id; the host's document then
    // refuses the element and the result is null.
    auto element = OwnerPtr<Element>(new Element(document, document->AllocateElementId()));
    return static_cast<Element*>(static_cast<IElement*>(document->AddElement(OwnerPtr<IElement>(element.release()))));
}
}  // namespace

IGenericElement* IGenericElement::Create(IDocument* document, const std::wstring& name,
                                         const UniIdentity& categoryUid) {
    if (!document) return nullptr;
    GenericElement* element = AddNew<GenericElement>(document);
    if (!element) return nullptr;
    element->GetBasicInformation()->SetName(name);
    // The element was added before it had this category; the document files it anew when the
    // change is recorded.
    element->GetBasicInformation()->SetCategoryUid(categoryUid);
    element->GetBasicInformation()->SetImplementationUid(IGenericElement::GetImplementationUid());
    return element;
}

IGenericElement* IGenericElement::Create(IDocument* document, OwnerPtr<IExternalObject> externalObject,
                                         const Guid& /*classGuid*/, const UniIdentity& categoryUid,
                                         ElementCreationOptions /*options*/, const Guid& /*reservedGuid*/,
                                         bool /*flag*/) {
    if (!document || !externalObject) return nullptr;
    IGenericElement* element = Create(document, std::wstring(), categoryUid);
    if (element) element->SetExternalObject(std::move(externalObject));
    return element;
}

namespace {
// Atomic, so that the factory can be exchanged while other threads create types. It never holds
// null, since SetCreationFactory puts CreateByHost in its place, and Create calls it unchecked.
std::atomic<IGenericType::Factory> s_typeFactory{&IGenericType::CreateByHost};
}  // namespace

IGenericType* IGenericType::Create(IDocument* document, const std::wstring& name) {
    return document ? s_typeFactory.load()(document, name) : nullptr;
}

IGenericType* IGenericType::CreateByHost(IDocument* document, const std::wstring& name) {
    if (!document) return nullptr;
    GenericType* element = AddNew<GenericType>(document);
    if (!element) return nullptr;
    element->GetBasicInformation()->SetName(name);
    element->GetBasicInformation()->SetImplementationUid(IGenericType::GetImplementationUid());
    return element;
}

IInstanceType* IInstanceType::Create(IDocument* document, const std::wstring& name, const UniIdentity& categoryUid) {
    if (!document) return nullptr;
    InstanceType* element = AddNew<InstanceType>(document);
    if (!element) return nullptr;
    element->GetBasicInformation()->SetName(name);
    element->GetBasicInformation()->SetCategoryUid(categoryUid);
    element->GetBasicInformation()->SetImplementationUid(IInstanceType::GetImplementationUid());
    return element;
}

IInstance* InstanceType::CreateInstance(const std::wstring& name, InstanceCreationFlag, ElementCreationOptions, bool) {
    IDocument* document = GetDocument();
    if (!document) return nullptr;
    Instance* element = AddNew<Instance>(document);
    if (!element) return nullptr;
    IElementBasicInformation* info = element->GetBasicInformation();
    info->SetName(name);
    // An instance takes its category from its type when it is made, and refers to the type by id,
    // which GetType resolves.
    info->SetCategoryUid(GetBasicInformation()->GetCategoryUid());
    info->SetImplementationUid(IInstance::GetImplementationUid());
    info->SetTypeId(GetElementId());
    return element;
}

// Returns the factory it replaces, so that a caller can put it back later; null restores the
// host's own.
IGenericType::Factory IGenericType::SetCreationFactory(Factory factory) {
    return s_typeFactory.exchange(factory ? factory : &CreateByHost);
}

}  // namespace kest
