/*
 * Keeps a document's elements in a hash table and updates what is derived from it alongside:
 * creation order, lists by category, the element index, change records and the regeneration
 * engine. Every addition ends in InsertAs, and RemoveElement__ undoes it for one element; a
 * recorded change reaches IndexElement, which files the element anew. Loading takes the same path
 * as ordinary adding, but with m_loading set an addition is not recorded as a change. Services
 * live beside the elements, with a small array of atomics through which threads find them without
 * the lock.
 */
#include "documents/DocumentImpl.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "documents/DocumentServices.h"
#include "documents/ElementDeletion.h"
#include "graphics/GraphicsStyleSetup.h"
#include "modules/OpenDocuments.h"

#include "kest/ElementParentReporter.h"
#include "kest/NdbUpgrade.h"

namespace kest {

IDocument::~IDocument() = default;
IDocumentService::~IDocumentService() = default;
bool IDocument::IsCreatedWithCurrentData() const { return false; }

// Asks each element for its parents, so a call costs a pass over the whole document; the host's
// Document overrides it with its index. Weak parents do not count.
std::vector<IElement*> IDocument::GetElementsDependingOn(const ElementId& parent) const {
    std::vector<IElement*> children;
    for (IElement* element : GetAllElements()) {
        if (element->GetElementId() == parent) continue;
        ElementParentList parents;
        ReportElementParents(*element, parents);
        if (std::find(parents.Strong.begin(), parents.Strong.end(), parent) != parents.Strong.end())
            children.push_back(element);
    }
    return children;
}

namespace {
// Taken when the document is made: an upgrader registered later is not in the list and so still
// counts as not done.
std::vector<Document::DoneUpgrader> AllRegisteredUpgraders() {
    std::vector<Document::DoneUpgrader> done;
    for (const auto& upgrader : NdbDocUpgradeManager::GetInstance()->GetUpgraders())
        done.push_back({upgrader->GetId(), upgrader->GetName()});
    return done;
}
}  // namespace

Document::Document(std::wstring name) : Document(std::move(name), AllRegisteredUpgraders()) { m_currentData = true; }

Document::Document(std::wstring name, std::vector<DoneUpgrader> doneUpgraders)
    : m_name(std::move(name)), m_doneUpgraders(std::move(doneUpgraders)) {
    NoteDocumentOpened(this);
    m_regenerator.SetEngine(&m_regeneration);
}

// Regeneration and the index are emptied first, while the elements they know of still exist.
// Services are members and go after this body, so they outlive the elements.
Document::~Document() {
    m_regenerator.SetEngine(nullptr);
    m_regeneration.Clear();
    NoteDocumentClosed(this);
    m_index.Clear();
    // The document is going: its lists by category go at once, not element
    // by element.
    m_byCategory.clear();
    m_lastMembers = nullptr;
    DestroyElementsNewestFirst();
}

namespace {
// The host's elements are about 570 bytes with their own components in them.
constexpr size_t kElementBytes = 576;
constexpr size_t kCacheLine = 64;

// What destroying an element reads first, fetched while an earlier one is destroyed.
void Prefetch(const IElement* element) {
    const auto* bytes = reinterpret_cast<const char*>(element);
    for (size_t at = 0; at < kElementBytes; at += kCacheLine) __builtin_prefetch(bytes + at);
}
}  // namespace

// Newest first, so that nothing outlives what it was created after. The
// entries are put in creation order by one walk of the table rather than
// looked up one by one: in a large document each look-up and erase is a
// few misses of the cache on top of what the element's own destruction
// touches. The element after next is fetched ahead (7-9% off at 100k elements).
void Document::DestroyElementsNewestFirst() {
    // Insertion numbers are not reused, so removed elements leave null gaps. With 0, 1 and 2 given
    // out and 1 removed, the list reads e0, null, e2, shrinks to e0, e2, and e2 is destroyed
    // first.
    std::vector<Entry*> byInsertion(static_cast<size_t>(m_nextInsertion), nullptr);
    for (auto& [id, entry] : m_elements) byInsertion[static_cast<size_t>(entry.Insertion)] = &entry;
    std::erase(byInsertion, nullptr);
    for (size_t i = byInsertion.size(); i-- > 0;) {
        if (i >= 2) Prefetch(byInsertion[i - 2]->Element.get());
        byInsertion[i]->Element.reset();
    }
    m_elements.clear();
    m_order.clear();
}

IElement* Document::AddElement(OwnerPtr<IElement> element) { return Insert(std::move(element), m_nextSequence); }

IElement* Document::AddLoadedElement(LoadedElement loaded) {
    return InsertAs(std::move(loaded.Element), loaded.Id, loaded.Sequence,
                    loaded.HasCategory ? &loaded.Category : nullptr);
}

IElement* Document::Insert(OwnerPtr<IElement> element, int64_t sequence) {
    if (!element) return nullptr;
    const ElementId id = element->GetElementId();
    const IElementBasicInformation* info = element->GetBasicInformation();
    return InsertAs(std::move(element), id, sequence, info ? &info->GetCategoryUid().GetGuid() : nullptr);
}

IElement* Document::InsertAs(OwnerPtr<IElement> element, const ElementId& id, int64_t sequence, const Guid* category) {
    // The refusals come before any state is touched, and a refused element is destroyed with the
    // parameter that owns it. The limit keeps id + 1 and sequence + 1 below from overflowing.
    if (!element || !id.IsValid() || id.AsInt64() >= kCounterLimit || sequence < 0 || sequence >= kCounterLimit ||
        m_elements.count(id))
        return nullptr;
    // Loaded elements bring their own numbers, so the counters jump past them: id 41 with m_nextId
    // at 10 makes the next id 42, while id 5 leaves it at 10.
    if (id.AsInt64() >= m_nextId) m_nextId = id.AsInt64() + 1;
    m_nextSequence = std::max(m_nextSequence, sequence + 1);
    IElement* raw = element.get();
    Entry& entry =
        m_elements.emplace(id, Entry{std::move(element), sequence, m_nextInsertion++, nullptr}).first->second;
    m_order.push_back(id);
    m_deleted.erase(id);
    if (!m_loading) m_changed.insert(id);
    FileUnder(entry, category);
    m_index.Added(entry.Insertion, raw);
    m_regeneration.OnElementAdded(id, m_loading);
    return raw;
}

IElement* Document::GetElement(const ElementId& id) const {
    auto it = m_elements.find(id);
    return it == m_elements.end() ? nullptr : it->second.Element.get();
}

std::vector<IElement*> Document::GetAllElements() const {
    std::vector<IElement*> result;
    result.reserve(m_order.size());
    for (const ElementId& id : m_order) result.push_back(m_elements.at(id).Element.get());
    return result;
}

std::vector<IElement*> Document::GetElementsByCategory(const UniIdentity& categoryUid) const {
    std::vector<IElement*> result;
    auto it = m_byCategory.find(categoryUid.GetGuid());
    if (it == m_byCategory.end()) return result;
    result.reserve(it->second.Size());
    it->second.AppendTo(result);
    return result;
}

void Document::ReserveElements(size_t count) {
    m_elements.reserve(m_elements.size() + count);
    m_order.reserve(m_order.size() + count);
    // The index goes by insertion numbers, gaps included, hence m_nextInsertion and not the number
    // of elements present.
    m_index.Reserve(static_cast<size_t>(m_nextInsertion) + count);
}

void Document::IndexElement(const ElementId& id) {
    auto it = m_elements.find(id);
    if (it == m_elements.end()) return;
    Entry& entry = it->second;
    m_index.Changed(entry.Insertion);
    const IElementBasicInformation* info = entry.Element->GetBasicInformation();
    if (!info) {
        UnindexCategory(entry);
        return;
    }
    FileUnder(entry, &info->GetCategoryUid().GetGuid());
}

// The old list is left before the new one is joined, so an element is in one list at most.
// IndexedIn can point into the map because std::map nodes do not move when others come and go.
void Document::FileUnder(Entry& entry, const Guid* category) {
    if (!category) return UnindexCategory(entry);
    if (entry.IndexedIn && entry.IndexedIn->first == *category) return;
    UnindexCategory(entry);
    CategoryMembers::value_type& members = MembersOf(*category);
    members.second.Add(entry.Insertion, entry.Element.get());
    entry.IndexedIn = &members;
}

Document::CategoryMembers::value_type& Document::MembersOf(const Guid& category) {
    if (!m_lastMembers || m_lastMembers->first != category) m_lastMembers = &*m_byCategory.try_emplace(category).first;
    return *m_lastMembers;
}

void Document::UnindexCategory(Entry& entry) {
    CategoryMembers::value_type* filed = std::exchange(entry.IndexedIn, nullptr);
    if (!filed) return;
    filed->second.Remove(entry.Insertion);
    if (!filed->second.IsEmpty()) return;
    // The list is about to be erased, and MembersOf would otherwise read the freed node through
    // this pointer.
    if (m_lastMembers == filed) m_lastMembers = nullptr;
    // Copied, since filed->first lies inside the node that erase destroys.
    const Guid category = filed->first;
    m_byCategory.erase(category);
}

bool Document::DeleteElement(const ElementId& id) { return DeleteElementAndDependents(*this, id); }

bool Document::RemoveElement__(const ElementId& id) {
    auto it = m_elements.find(id);
    if (it == m_elements.end()) return false;
    m_order.erase(std::find(m_order.begin(), m_order.end(), id));
    UnindexCategory(it->second);
    m_index.Removed(it->second.Insertion);
    // Held to the end of the function, so that its destructor runs when the table, the lists and
    // the regeneration engine no longer know it.
    OwnerPtr<IElement> doomed = std::move(it->second.Element);
    m_elements.erase(it);
    m_changed.erase(id);
    m_deleted.insert(id);
    m_regeneration.OnElementRemoved(id);
    return true;
}

void Document::ClearChangeRecords() {
    m_changed.clear();
    m_deleted.clear();
}

void Document::CloseChange() {
    if (m_openChanges > 0) --m_openChanges;
}

int64_t Document::GetSequence(const ElementId& id) const {
    auto it = m_elements.find(id);
    return it == m_elements.end() ? -1 : it->second.Sequence;
}

// Only raises the counter, so that ids already in use are not handed out again.
void Document::SetNextElementId(int64_t next) { m_nextId = std::max(m_nextId, next); }

bool Document::IsUpgraderDone(const Guid& id) const {
    return std::any_of(m_doneUpgraders.begin(), m_doneUpgraders.end(),
                       [&](const DoneUpgrader& u) { return u.Id == id; });
}

void Document::MarkUpgraderDone(const Guid& id, const std::wstring& name) {
    if (!IsUpgraderDone(id)) m_doneUpgraders.push_back({id, name});
}

Document* AsHostDocument(IDocument* document) { return dynamic_cast<Document*>(document); }

// One mutex for the services of all documents, built once on first use even when several threads
// ask together.
std::shared_mutex& ServiceMutex() {
    static std::shared_mutex s_mutex;
    return s_mutex;
}

size_t NextServiceKind() {
    static std::atomic<size_t> s_next{0};
    return s_next.fetch_add(1, std::memory_order_relaxed);
}

void* FoundService(IDocument* document, size_t kind) {
    const Document* host = AsHostDocument(document);
    return host ? host->FoundService(kind) : nullptr;
}

void KeepFoundService(IDocument* document, size_t kind, void* service) {
    if (Document* host = AsHostDocument(document)) host->KeepFoundService(kind, service);
}

void* Document::FoundService(size_t kind) const {
    // Acquire pairs with the release in KeepFoundService: a thread that sees the pointer also sees
    // the service fully made. Kinds from 8 up do not fit the array and give null, which sends
    // GetOrCreateService to the locked path.
    return kind < m_found.size() ? m_found[kind].load(std::memory_order_acquire) : nullptr;
}

void Document::KeepFoundService(size_t kind, void* service) {
    if (kind < m_found.size()) m_found[kind].store(service, std::memory_order_release);
}

IDocumentService* Document::GetService(const std::string& key) const {
    auto it = m_services.find(key);
    return it == m_services.end() ? nullptr : it->second.get();
}

// A removed service keeps its key, with no service, so that it is not made again.
IDocumentService* Document::SetService(const std::string& key, OwnerPtr<IDocumentService> service) {
    // Makes the entry if the key is new, so setting a null service leaves the key behind. The
    // found slots are all cleared because a key does not tell which kind it belongs to.
    OwnerPtr<IDocumentService>& kept = m_services[key];
    // A service replaced or removed may be the one found for its kind.
    if (kept)
        for (auto& found : m_found) found.store(nullptr, std::memory_order_relaxed);
    return (kept = std::move(service)).get();
}

// Tells a key never used (no entry) from a removed service (an entry holding null); GetService
// gives null for both.
bool Document::IsServiceRemoved(const std::string& key) const {
    auto it = m_services.find(key);
    return it != m_services.end() && !it->second;
}

OwnerPtr<IDocument> IDocument::Create(const std::wstring& name) {
    OwnerPtr<IDocument> document(new Document(name));
    CreateStandardGraphicsStyles(document.get());
    return document;
}

}  // namespace kest
