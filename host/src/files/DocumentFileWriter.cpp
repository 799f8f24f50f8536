// Saving a document: every element, or after a save only what changed,
// in one transaction.
#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>
#include <unordered_map>

#include "documents/DocumentImpl.h"
#include "files/DocumentFileFormat.h"
#include "files/ElementStorage.h"
#include "files/HostObjects.h"
#include "files/StoredValueCodec.h"
#include "kest/NdbUpgrade.h"

namespace kest {

namespace {

using namespace docfile;

// A fresh token for every save, so that a document knows the file still holds
// exactly what it last wrote or read there.
std::string NewSaveToken() {
    // Seeded once per process, on the first save; later saves go on drawing from the same
    // sequence.
    static std::mt19937_64 s_random{std::random_device{}()};
    Guid g;
    // Two 64-bit draws fill the 128 bits. With a = 0x1122334455667788, Data1 is 0x11223344, Data2
    // is 0x5566 and Data3 is 0x7788; b goes into Data4 with its lowest byte first.
    const uint64_t a = s_random(), b = s_random();
    g.Data1 = static_cast<uint32_t>(a >> 32);
    g.Data2 = static_cast<uint16_t>(a >> 16);
    g.Data3 = static_cast<uint16_t>(a);
    for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<uint8_t>(b >> (8 * i));
    return GuidUtils::ToString(g);
}

// Turns one document into rows for a single save. Prepare must come first, then the removals and
// writes of elements, then WriteMeta. Each of these returns false on failure and leaves the reason
// in Error(). It neither begins nor ends a transaction; that is left to the caller, so a false
// return must lead to a rollback.
class DocumentWriter {
public:
    // Keeps references to all three, the path included, so they must outlive the writer.
    DocumentWriter(SqliteDatabase& db, const std::string& path, DocumentFileReport& report)
        : m_db(db), m_path(path), m_report(report) {}

    // The tables must exist by now, because SQLite refuses to prepare an insert into a table it
    // cannot find. A full save starts with empty layout tables and numbers from 1; an incremental
    // one first learns which numbers are taken.
    bool Prepare(bool incremental) {
        // Each checked at once: the next one prepared clears SQLite's error.
        for (auto [statement, sql] : {std::pair{&m_layout, kInsertLayout}, std::pair{&m_element, kInsertElement},
                                      std::pair{&m_object, kInsertObject}}) {
            *statement = m_db.Prepare(sql);
            if (!statement->IsValid()) return Fail(L"cannot write to its tables: " + FromUtf8(m_db.ErrorMessage()));
        }
        return !incremental || LoadLayouts();
    }

    bool WriteElement(const IElement& element, int64_t sequence) {
        const IElementStorage* storage = ObjectCast<IElementStorage>(&element);
        const int64_t id = element.GetElementId().AsInt64();
        if (!storage) return Fail(ElementText(id) + L": its kind cannot be stored");
        const std::string kind = element.ObjectKind();
        // The node is reused for each element, so it is emptied here, or the previous element's
        // values could end up in this row.
        m_values.Properties.clear();
        storage->SaveHostData(m_values);
        int64_t layout = 0;
        // Field names and types go into the layout, and the row holds only the values in the same
        // order. Both are taken from the same list, which must not change between this call and
        // AppendValues.
        if (!HostLayout(kind, m_values.Properties, layout)) return SqlFail(id);
        m_data.clear();
        const auto where = [id] { return ElementText(id); };
        if (!AppendValues(m_values.Properties, where) || !FitsRow(where)) return false;
        m_element.BindInt(1, id);
        m_element.BindInt(2, sequence);
        m_element.BindText(3, kind);
        m_element.BindInt(4, layout);
        m_element.BindText(5, m_data);
        // The row has to be written before WriteObjects runs, since that reuses m_data for the
        // objects' values.
        if (!m_element.Run()) return SqlFail(id);
        ++m_report.ElementsWritten;
        return WriteObjects(*storage, id);
    }

    // `stored`: the file holds the element's row. A row that cannot be found
    // again lies in a damaged table, where a new row would stand beside it.
    bool RemoveElement(int64_t id, bool stored) {
        // The element's own row is deleted last on purpose: sqlite3_changes below reports on the
        // latest delete alone. The other way round it would count objects, and an element without
        // objects would look damaged.
        for (const char* sql : {kDeleteObjects, kDeleteElement}) {
            SqliteStatement& s = Statement(sql);
            s.BindInt(1, id);
            if (!s.Run()) return SqlFail(id);
        }
        // Zero deleted rows is normal for an element created since the last save, for which
        // `stored` is false.
        if (stored && sqlite3_changes(m_db.Get()) == 0)
            return Fail(ElementText(id) +
                        L": its stored row cannot be found again, so the file is damaged; nothing was written "
                        L"(save the document to a new file)");
        return true;
    }

    bool WriteMeta(const Document& document, const std::string& token) {
        SqliteStatement put = m_db.Prepare(kPutMeta);
        if (std::string problem; !FitsStoredText(document.GetName(), problem))
            return Fail(L"the document's name " + FromUtf8(problem));
        const std::string name = ToUtf8(document.GetName());
        // The bound strings are named locals, so they are still alive when Run reads them, whether
        // or not binding copies them.
        const std::string keys[] = {kMetaName, kMetaNextElementId, kMetaSaveToken};
        put.BindText(1, keys[0]);
        put.BindText(2, name);
        if (!put.Run()) return MetaFail();
        // The one statement serves all four records; both parameters are bound again before each
        // Run, so nothing is left over from the record before.
        put.BindText(1, keys[1]);
        put.BindInt(2, document.GetNextElementId());
        if (!put.Run()) return MetaFail();
        put.BindText(1, keys[2]);
        put.BindText(2, token);
        if (!put.Run()) return MetaFail();
        const std::string currentData = kMetaCurrentData;
        put.BindText(1, currentData);
        put.BindInt(2, document.IsCreatedWithCurrentData() ? 1 : 0);
        // The list of upgraders is replaced as a whole. In an incremental save the old rows are
        // still there, and without the clearing they would stay beside the new ones.
        if (!put.Run() || !m_db.Execute(kClearUpgraders)) return MetaFail();
        SqliteStatement upgrader = m_db.Prepare(kInsertUpgrader);
        for (const auto& done : document.GetDoneUpgraders()) {
            const std::string id = GuidUtils::ToString(done.Id), text = ToUtf8(done.Name);
            upgrader.BindText(1, id);
            upgrader.BindText(2, text);
            if (!upgrader.Run()) return MetaFail();
        }
        return true;
    }

    const std::wstring& Error() const { return m_error; }

private:
    // The layouts a file already holds, so that an incremental save reuses them.
    bool LoadLayouts() {
        SqliteStatement s = m_db.Prepare(kSelectLayouts);
        if (!s.IsValid()) return Fail(L"cannot read the layouts: " + FromUtf8(m_db.ErrorMessage()));
        std::vector<std::string> names, types;
        int rc;
        while ((rc = s.Step()) == SQLITE_ROW) {
            const int64_t layoutId = s.ColumnInt(0);
            // The next layout is numbered after the largest; past the top there is no number left.
            if (layoutId == std::numeric_limits<int64_t>::max())
                return Fail(L"the layout table holds the largest id; no further layout can be numbered");
            // Raised before the row is judged usable, so that the number of a skipped layout is
            // not given out again. Ids 3, 7 and 5 make the next one 8; an empty table leaves it at
            // 1.
            m_nextLayout = std::max(m_nextLayout, layoutId + 1);
            // A layout that cannot be parsed, or whose names and types differ in count, is not
            // offered for reuse. Fields like its own then get a new layout, and the old row stays
            // as it is.
            if (!ParseJsonStrings(s.ColumnView(4), names) || !ParseJsonStrings(s.ColumnView(5), types) ||
                names.size() != types.size())
                continue;
            // The key must be built exactly as Layout builds it, or no stored layout would ever be
            // found. If two rows give the same key, emplace keeps the first.
            m_key.clear();
            KeyStart(s.ColumnText(1), s.ColumnText(2), s.ColumnInt(3));
            for (size_t i = 0; i < names.size(); ++i) KeyField(names[i], types[i]);
            m_layouts.emplace(m_key, s.ColumnInt(0));
        }
        // Leaving the loop with another code than SQLITE_DONE means that reading broke off, and
        // numbering from half a list could reuse a taken id.
        return rc == SQLITE_DONE || Fail(L"cannot read the layouts: " + FromUtf8(m_db.ErrorMessage()));
    }

    // The separators keep neighbouring parts apart: without them class id "ab" with name "c" and
    // class id "a" with name "bc" would share a key.
    void KeyStart(const std::string& classId, const std::string& className, int64_t version) {
        m_key += classId;
        m_key += '\x1f';
        m_key += className;
        m_key += '\x1f';
        m_key += std::to_string(version);
        m_key += '\x1f';
    }
    // Fields enter the key in their order, because values are stored by position: the same fields
    // in another order need another layout.
    void KeyField(const std::string& name, const std::string& type) {
        m_key += name;
        m_key += '\x1e';
        m_key += type;
        m_key += '\x1d';
    }

    // The id of the layout (class, version, names and types of `fields`), written when new.
    template <class Fields>
    bool Layout(const std::string& classId, const std::string& className, int64_t version, const Fields& fields,
                int64_t& id) {
        // m_key stays untouched from here to the emplace at the end, where it becomes the key of
        // the new layout.
        m_key.clear();
        KeyStart(classId, className, version);
        for (const auto& f : fields) KeyField(f.Name, f.TypeString);
        if (auto it = m_layouts.find(m_key); it != m_layouts.end()) {
            id = it->second;
            return true;
        }
        std::string names = "[", types = "[";
        for (const auto& f : fields) {
            // A length above 1 means that a field already follows the opening bracket. Fields x
            // and y give ["x","y"] as names, with the types at the same positions in the other
            // array.
            if (names.size() > 1) names += ',', types += ',';
            AppendJsonString(names, f.Name);
            AppendJsonString(types, f.TypeString);
        }
        names += ']';
        types += ']';
        id = m_nextLayout++;
        m_layout.BindInt(1, id);
        m_layout.BindText(2, classId);
        m_layout.BindText(3, className);
        m_layout.BindInt(4, version);
        m_layout.BindText(5, names);
        m_layout.BindText(6, types);
        if (!m_layout.Run()) return false;
        // Remembered only once the row is in, so that no later row can refer to a layout that was
        // not written.
        m_layouts.emplace(m_key, id);
        return true;
    }

    // The layout of host values of `kind`: most values of a kind have the
    // fields of the last ones, which are compared rather than looked up.
    bool HostLayout(const std::string& kind, const std::vector<NdbPropertyValue>& fields, int64_t& id) {
        auto known = m_hostLayouts.find(kind);
        // A match avoids building the key string. If a kind's elements have field sets A, B and A
        // again, the third misses here, but Layout finds A's id in m_layouts and writes no second
        // row.
        if (known != m_hostLayouts.end() && SameFields(known->second.Names, fields)) {
            id = known->second.Id;
            return true;
        }
        if (!Layout(kind, kind, kHostObjectVersion, fields, id)) return false;
        // Adds the kind, or overwrites its earlier fields; only one field set is kept for each
        // kind.
        KnownLayout& last = m_hostLayouts[kind];
        last.Id = id;
        last.Names.clear();
        for (const NdbPropertyValue& f : fields) last.Names.emplace_back(f.Name, f.TypeString);
        return true;
    }

    using Fields = std::vector<std::pair<std::string, std::string>>;  // names and type strings
    static bool SameFields(const Fields& known, const std::vector<NdbPropertyValue>& fields) {
        // Equal sizes are needed before the loop may use one index for both lists.
        if (known.size() != fields.size()) return false;
        for (size_t i = 0; i < known.size(); ++i)
            if (known[i].first != fields[i].Name || known[i].second != fields[i].TypeString) return false;
        return true;
    }

    // `where` names the row in messages; it is asked only on a failure.
    template <class Where>
    bool AppendValues(const std::vector<NdbPropertyValue>& values, Where where) {
        // Appends to m_data, so the caller must have cleared it. An empty list gives [], which is
        // still a valid array.
        m_data += '[';
        for (size_t i = 0; i < values.size(); ++i) {
            if (i) m_data += ',';
            // Tested before the value is appended; a failure leaves m_data half built, which does
            // no harm because the save ends there.
            if (std::string problem; !FitsStoredText(values[i].Value, problem))
                return Fail(where() + L": value \"" + FromUtf8(values[i].Name) + L"\" " + FromUtf8(problem));
            AppendJsonValue(m_data, values[i].Value);
        }
        m_data += ']';
        return true;
    }

    // What opening would refuse is not written.
    template <class Where>
    bool FitsRow(Where where) {
        // The limit itself is still allowed. What counts is the finished JSON text in bytes, so
        // this has to be called after the closing bracket.
        if (m_data.size() <= DocumentFile::MaxRowBytes) return true;
        return Fail(where() + L": its values take " + std::to_wstring(m_data.size()) + L" bytes, more than the " +
                    std::to_wstring(DocumentFile::MaxRowBytes) + L" a row may have");
    }

    // Writes the objects the element holds now, then those that were kept unread from the file.
    // One counter runs through both: two held objects get 0 and 1, and the first unread one
    // written gets 2.
    bool WriteObjects(const IElementStorage& storage, int64_t id) {
        int ord = 0;
        std::vector<std::string> slots;
        // Slot names are collected only if there are unread objects to compare them with, which
        // spares the copies otherwise.
        const bool keeps = !storage.GetUnreadObjects().empty();
        m_held.clear();
        storage.ListObjects(m_held);
        for (const HeldObject& held : m_held) {
            if (!WriteObject(held, id, ord++)) return false;
            if (keeps) slots.push_back(held.Slot);
        }
        for (const StoredObject& kept : storage.GetUnreadObjects()) {
            // An object put in the slot since replaces the one kept.
            if (std::find(slots.begin(), slots.end(), kept.Slot) != slots.end()) continue;
            if (!WriteUnread(kept, id, ord++)) return false;
            // Recorded only for objects really written back; Saved later derives the list of
            // missing classes from these entries.
            m_report.UnreadObjects.push_back({ElementId(id), kept.Slot, kept.ClassIdText, kept.ClassName});
        }
        return true;
    }

    bool WriteObject(const HeldObject& held, int64_t id, int ord) {
        // An entry without an object is valid only if it names a host kind. With neither, the save
        // fails below instead of leaving the slot out silently.
        if (!held.Object && !held.HostKind.empty()) return WriteHostObject(held, id, ord);
        const NdbClassSchema* schema = held.Object ? held.Object->GetClassSchema() : nullptr;
        if (!held.Object) return Fail(ObjectText(id, held.Slot) + L": not a persisted object");
        if (!schema) return Fail(ObjectText(id, held.Slot) + L": its class has no registered schema");
        int64_t layout = 0;
        // The layout lists the schema's properties in the order the loop below reads them, so the
        // value at position i belongs to the name at position i.
        if (!SchemaLayout(*schema, layout)) return SqlFail(id);
        m_data.clear();
        m_data += '[';
        bool first = true;
        for (const NdbPropertySchema& p : schema->GetProperties()) {
            if (!first) m_data += ',';
            first = false;
            const NdbValue value = NdbSchemaAccess::Read(held.Object, p);
            // What opening would refuse is not written.
            if (std::string problem; !FitsStoredText(value, problem))
                return Fail(ObjectText(id, held.Slot) + L" (" + FromUtf8(schema->GetClassName()) + L"): property \"" +
                            FromUtf8(p.Name) + L"\" " + FromUtf8(problem));
            AppendJsonValue(m_data, value);
        }
        m_data += ']';
        // FitsRow has set its own message when it fails, while WriteObjectRow sets none. SqlFail
        // returns false, so the last part adds the message without changing the outcome.
        return FitsRow([&] { return ObjectText(id, held.Slot); }) &&
               (WriteObjectRow(id, ord, held.Slot, layout) || SqlFail(id));
    }

    bool SchemaLayout(const NdbClassSchema& schema, int64_t& id) {
        // Found by the schema's address, so that a class with many objects builds its key string
        // once. The schema must therefore stay where it is for the whole save.
        if (auto it = m_schemaLayouts.find(&schema); it != m_schemaLayouts.end()) {
            id = it->second;
            return true;
        }
        if (!Layout(schema.GetClassId().GetText(), schema.GetClassName(), VersionOf(schema), schema.GetProperties(),
                    id))
            return false;
        m_schemaLayouts.emplace(&schema, id);
        return true;
    }

    // A host object: its kind as class id and name, its values as properties.
    bool WriteHostObject(const HeldObject& held, int64_t id, int ord) {
        int64_t layout = 0;
        // Goes through the same lookup as elements do, so an element and a host object of equal
        // kind and fields share one layout.
        if (!HostLayout(held.HostKind, held.HostValues.Properties, layout)) return SqlFail(id);
        m_data.clear();
        const auto where = [&] { return ObjectText(id, held.Slot); };
        if (!AppendValues(held.HostValues.Properties, where) || !FitsRow(where)) return false;
        return WriteObjectRow(id, ord, held.Slot, layout) || SqlFail(id);
    }

    bool WriteUnread(const StoredObject& kept, int64_t id, int ord) {
        int64_t layout = 0;
        // Uses the class name, version and property types that came with the object, not those of
        // a current schema. A version 2 object goes back as version 2, even if the class has moved
        // on.
        if (!Layout(kept.ClassIdText, kept.ClassName, kept.Version, kept.Properties, layout)) return SqlFail(id);
        m_data.clear();
        m_data += '[';
        for (size_t i = 0; i < kept.Properties.size(); ++i) {
            if (i) m_data += ',';
            AppendJsonCell(m_data, kept.Properties[i].Value);
        }
        m_data += ']';
        return WriteObjectRow(id, ord, kept.Slot, layout) || SqlFail(id);
    }

    // Expects the finished values in m_data. It reports failure by its result alone, so callers
    // add SqlFail while SQLite's message is still that of this insert.
    bool WriteObjectRow(int64_t id, int ord, const std::string& slot, int64_t layout) {
        m_object.BindInt(1, id);
        m_object.BindInt(2, ord);
        m_object.BindText(3, slot);
        m_object.BindInt(4, layout);
        m_object.BindText(5, m_data);
        return m_object.Run();
    }

    // Asks the upgrade manager once for each schema, then answers from the map for the rest of the
    // save.
    int VersionOf(const NdbClassSchema& schema) {
        auto it = m_versions.find(&schema);
        if (it != m_versions.end()) return it->second;
        const int version = NdbUpgradeManager::GetInstance()->GetCurrentVersion(schema.GetClassId());
        m_versions.emplace(&schema, version);
        return version;
    }

    SqliteStatement& Statement(const char* sql) {
        // The key is the pointer, not the text, so callers must pass the same constant each time;
        // an equal text at another address would be prepared again. The returned reference
        // survives later insertions, as unordered_map does not move its elements.
        auto it = m_statements.find(sql);
        if (it == m_statements.end()) it = m_statements.emplace(sql, m_db.Prepare(sql)).first;
        return it->second;
    }

    static std::wstring ElementText(int64_t id) { return L"element " + std::to_wstring(id); }
    static std::wstring ObjectText(int64_t id, const std::string& slot) {
        return ElementText(id) + L", slot \"" + FromUtf8(slot) + L"\"";
    }
    // Read at the failure: the next statement prepared clears SQLite's error.
    bool MetaFail() { return Fail(L"cannot write the document's record: " + FromUtf8(m_db.ErrorMessage())); }
    bool SqlFail(int64_t id) { return Fail(ElementText(id) + L": " + FromUtf8(m_db.ErrorMessage())); }
    bool Fail(const std::wstring& error) {
        // The first error is kept, since it is the cause; a later one would only hide it.
        // Returning false lets callers write `return Fail(...)`.
        if (m_error.empty()) m_error = FileText(m_path) + L": " + error;
        return false;
    }

    SqliteDatabase& m_db;
    const std::string& m_path;
    DocumentFileReport& m_report;
    SqliteStatement m_layout, m_element, m_object;
    std::unordered_map<const char*, SqliteStatement> m_statements;
    std::unordered_map<const NdbClassSchema*, int> m_versions;
    std::unordered_map<const NdbClassSchema*, int64_t> m_schemaLayouts;
    std::unordered_map<std::string, int64_t> m_layouts;  // by KeyStart and KeyField
    struct KnownLayout {
        Fields Names;
        int64_t Id = 0;
    };
    std::unordered_map<std::string, KnownLayout> m_hostLayouts;  // the last of each kind
    // Above the id of each layout read or written so far.
    int64_t m_nextLayout = 1;
    NdbObjectMemoryModelGroupNode m_values;
    std::string m_key;
    // The values of one row at a time; cleared by each writer of a row, with its capacity kept for
    // the next.
    std::string m_data;
    HeldObjects m_held;  // one element's objects at a time, the list kept for the next
    std::wstring m_error;
};

// Whether the file may be written, and (in the write transaction, `locked`)
// whether it holds what the document last saved there. `file` is the target
// as the document records it.
bool CheckTarget(SqliteDatabase& db, const Document& document, const std::string& path, const std::string& file,
                 bool locked, bool& incremental, bool& hasTables, std::wstring& error) {
    const Header h = ReadHeader(db);
    // Failing to read a file says nothing about what it holds, so this gets its own message, apart
    // from a file that is plainly no database.
    if (!h.Readable && !h.IsNotDatabase()) {
        error = FileText(path) + L": cannot read: " + FromUtf8(h.Error) + L"; it was not overwritten";
        return false;
    }
    // A database with no application id and no tables, such as a newly created file, holds nothing
    // to lose and may be taken over.
    const bool empty = h.Readable && h.ApplicationId == 0 && h.TableCount == 0;
    if (!h.Readable || (h.ApplicationId != DocumentFile::ApplicationId && !empty)) {
        error = FileText(path) + L": not a document file; it was not overwritten";
        return false;
    }
    // Only newer formats are refused; an older one passes and is later rewritten in full.
    if (h.FormatVersion > DocumentFile::FormatVersion) {
        error = FileText(path) + L": written in a newer format (version " + std::to_wstring(h.FormatVersion) +
                L"); it was not overwritten";
        return false;
    }
    // The cautious default is a full save; only the token comparison at the end can change it.
    incremental = false;
    hasTables = h.TableCount > 0;
    if (empty) return true;
    std::wstring foreign;
    // A false result means the search itself failed, a name in `foreign` means it found something.
    // The message below tells the two apart by whether the name is empty.
    if (!FindForeignObject(db, foreign) || !foreign.empty()) {
        error =
            FileText(path) + L": " +
            (foreign.empty() ? L"cannot read its tables: " + FromUtf8(db.ErrorMessage()) : ForeignObjectText(foreign)) +
            L"; it was not overwritten";
        return false;
    }
    // Before the transaction another program could still change the token, so it is compared only
    // under the lock. A document without a token has nothing to compare and is written in full.
    if (!locked || document.GetSaveToken().empty()) return true;
    SqliteStatement token = db.Prepare(kSelectMeta);
    const std::string key = kMetaSaveToken;
    token.BindText(1, key);
    // An equal token allows an incremental save. A different or missing one stops the save if this
    // is the file the document was last saved to or read from; any other target is overwritten in
    // full.
    const bool same = token.IsValid() && token.Step() == SQLITE_ROW && token.ColumnType(0) == SQLITE_TEXT &&
                      token.ColumnView(0) == document.GetSaveToken();
    // Another save since this document read the file: writing now would undo it.
    if (!same && document.GetSavedFile() == file) {
        error = FileText(path) + L": changed since it was opened (saved by another program); nothing was written";
        return false;
    }
    // With an equal token but an older format version the tables are made anew, since changed rows
    // alone would leave the file in two formats.
    incremental = same && h.FormatVersion == DocumentFile::FormatVersion;
    return true;
}

bool WriteAll(DocumentWriter& writer, Document& document) {
    // Needs no deletions, because the tables have just been created empty.
    for (IElement* element : document.GetAllElements())
        if (!writer.WriteElement(*element, document.GetSequence(element->GetElementId()))) return false;
    return true;
}

bool WriteChanges(DocumentWriter& writer, Document& document, DocumentFileReport& report) {
    std::vector<ElementId> removed(document.GetDeletedElementIds().begin(), document.GetDeletedElementIds().end());
    std::vector<ElementId> changed(document.GetChangedElementIds().begin(), document.GetChangedElementIds().end());
    // Sorted so that rows are deleted and written by ascending id, whatever order the document's
    // records have.
    std::sort(removed.begin(), removed.end());
    std::sort(changed.begin(), changed.end());
    // Ids below the limit are expected to have a row. With a limit of 10, a missing row for
    // element 7 is damage, while element 12 was created since the last save and has none.
    const int64_t storedBelow = document.GetStoredIdLimit();
    for (const ElementId& id : removed)
        if (!writer.RemoveElement(id.AsInt64(), id.AsInt64() < storedBelow)) return false;
    // Counts the ids asked for, including elements that were created and deleted again between two
    // saves.
    report.ElementsRemoved = static_cast<int64_t>(removed.size());
    for (const ElementId& id : changed) {
        // Null if a changed element has since gone. Its rows may already have been deleted in the
        // loop above, so RemoveElement is then told not to expect one.
        const IElement* element = document.GetElement(id);
        if (!writer.RemoveElement(id.AsInt64(), element && id.AsInt64() < storedBelow)) return false;
        // A changed element is deleted and written anew, so objects it no longer holds do not stay
        // behind in the file.
        if (element && !writer.WriteElement(*element, document.GetSequence(id))) return false;
    }
    return true;
}

bool WriteDocument(SqliteDatabase& db, Document& document, const std::string& path, bool incremental, bool hasTables,
                   const std::string& token, DocumentFileReport& report, std::wstring& error) {
    DocumentWriter writer(db, path, report);
    // Only a full save touches the tables: old ones are dropped first if there are any, then all
    // are created and the header is set.
    if (!incremental &&
        !((!hasTables || db.Execute(kDropTables)) && db.Execute(kCreateTables) && db.Execute(kSetHeader))) {
        error = FileText(path) + L": cannot create the tables: " + FromUtf8(db.ErrorMessage());
        return false;
    }
    // The order matters: Prepare needs the tables, and the new token goes in last, within the same
    // transaction as the rows it vouches for.
    const bool ok = writer.Prepare(incremental) &&
                    (incremental ? WriteChanges(writer, document, report) : WriteAll(writer, document)) &&
                    writer.WriteMeta(document, token);
    if (!ok) error = writer.Error();
    return ok;
}

// Starts from a new result, so that counts gathered by the failed save do not reach the caller.
DocumentFileResult Failure(std::wstring error) {
    DocumentFileResult result;
    result.Error = std::move(error);
    return result;
}

// Checks the target, then writes in one transaction; on failure rolls back
// and leaves the file as it was. The check that decides is made inside the
// transaction, which holds off every other writer until the commit.
bool WriteInTransaction(SqliteDatabase& db, Document& document, const std::string& path, const std::string& file,
                        const std::string& token, DocumentFileResult& result, std::wstring& error) {
    bool incremental = false, hasTables = true;
    // First outside it, so that a file that is not a database is named as such.
    if (!CheckTarget(db, document, path, file, false, incremental, hasTables, error)) return false;
    // IMMEDIATE takes the write lock now rather than at the first write, so a file locked by
    // another writer is noticed before any work is done.
    if (!db.Execute("BEGIN IMMEDIATE")) {
        error = FileText(path) + L": cannot start writing: " + FromUtf8(db.ErrorMessage());
        return false;
    }
    // Overwrites what the first check found; the choice between full and incremental rests on this
    // one.
    bool ok = CheckTarget(db, document, path, file, true, incremental, hasTables, error) &&
              WriteDocument(db, document, path, incremental, hasTables, token, result.Report, error);
    if (ok && !db.Execute("COMMIT")) {
        // The message is fetched before the ROLLBACK below, which would replace it.
        error = FileText(path) + L": cannot commit: " + FromUtf8(db.ErrorMessage());
        ok = false;
    }
    // Also needed after a failed COMMIT, because SQLite can leave the transaction open, for
    // example when the file is busy.
    if (!ok) db.Execute("ROLLBACK");
    result.Report.Incremental = incremental;
    return ok;
}

// A file this save created goes again, its journal first: a journal left
// behind would be rolled back into whatever file is put at the path next.
void RemoveNewFile(const std::string& path) {
    std::error_code ec;
    // The overload with an error code does not throw, and a file that is not there is no error, so
    // all the names can simply be tried.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ec);
    std::filesystem::remove(path, ec);
}

DocumentFileResult Saved(Document& document, DocumentFileResult result, const std::string& token,
                         const std::string& file) {
    // Called only after a successful commit, because it makes the document forget its changes;
    // done earlier, a failed save would lose them for the next one.
    result.Succeeded = true;
    // Several unread objects may share a class; each class id is listed once, in the order first
    // met.
    for (const auto& unread : result.Report.UnreadObjects)
        if (std::find(result.Report.MissingClasses.begin(), result.Report.MissingClasses.end(), unread.ClassIdText) ==
            result.Report.MissingClasses.end())
            result.Report.MissingClasses.push_back(unread.ClassIdText);
    document.ClearChangeRecords();
    // Token and file are kept together: CheckTarget compares the token with the file's, and the
    // name to tell the document's own file from another target.
    document.SetSaveToken(token, file);
    // Each id given out so far is below the next one, so from now on the elements present count as
    // stored. If the next id is 42, a new element 42 does not.
    document.SetStoredIdLimit(document.GetNextElementId());
    return result;
}

}  // namespace

DocumentFileResult DocumentFile::Save(IDocument* document, const std::string& path) {
    Document* hostDocument = AsHostDocument(document);
    if (!hostDocument) return Failure(FileText(path) + L": no document to save");
    std::error_code ec;
    // Asked before opening, which may create the file; afterwards there would be no telling a new
    // file from an old one.
    const bool existed = std::filesystem::exists(path, ec);
    DocumentFileResult result;
    std::wstring error;
    const std::string token = NewSaveToken(), file = FileIdentity(path);
    {
        // Lives only in this block, so that it is gone before a failed new file is deleted; an
        // open file cannot be deleted on every system.
        SqliteDatabase db;
        if (!db.OpenForWriting(path))
            error = FileText(path) + L": cannot open for writing: " + FromUtf8(db.ErrorMessage());
        else if (!WriteInTransaction(db, *hostDocument, path, file, token, result, error) && error.empty())
            error = FileText(path) + L": cannot write";
    }
    if (!error.empty()) {
        // A file that was there before is kept, with the content the rollback left it.
        if (!existed) RemoveNewFile(path);
        return Failure(std::move(error));
    }
    return Saved(*hostDocument, std::move(result), token, file);
}

DocumentFileResult DocumentFile::SaveDatabase(IDocument* document, sqlite3* db, const std::string& name) {
    Document* hostDocument = AsHostDocument(document);
    if (!hostDocument) return Failure(FileText(name) + L": no document to save");
    DocumentFileResult result;
    std::wstring error;
    const std::string token = NewSaveToken(), file = DatabaseIdentity(name);
    SqliteDatabase borrowed(db);
    // Stays alive until the function returns, so it covers the whole transaction.
    const SqliteDatabase::Hardened hardened(db);
    if (!hardened.IsValid()) return Failure(FileText(name) + L": cannot set up the connection");
    // Unlike Save, a failure here deletes no file: the connection came from the caller, and the
    // rollback is all there is to undo.
    if (!WriteInTransaction(borrowed, *hostDocument, name, file, token, result, error))
        return Failure(error.empty() ? FileText(name) + L": cannot write" : std::move(error));
    return Saved(*hostDocument, std::move(result), token, file);
}

}  // namespace kest
