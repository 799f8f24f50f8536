// Opening a document: the file is read in one pass over each table, in key
// order, element by element. Any damage stops the reading with an error that
// names the file and the object; the partly read document is discarded.
#include <algorithm>
#include <filesystem>

#include "documents/DocUpgradeRunner.h"
#include "documents/DocumentImpl.h"
#include "files/DocumentFileFormat.h"
#include "files/ElementKinds.h"
#include "files/ElementStorage.h"
#include "files/HostObjects.h"
#include "files/StoredValueCodec.h"
#include "kest/NdbUpgrade.h"
#include "objectdb/ObjectLayoutUpgrade.h"

namespace kest {

namespace {

using namespace docfile;

// A table read in key order, one row ahead.
struct Cursor {
    Cursor(const wchar_t* table, int keyColumns) : Table(table), KeyColumns(keyColumns) {}
    const wchar_t* Table;
    int KeyColumns;  // the leading columns that form the row's key
    SqliteStatement Statement;
    bool HasRow = false;
    int64_t Key(int column) const { return Statement.ColumnInt(column); }
    // Keys are whole numbers; a REAL or TEXT key would be read as another row's.
    bool KeysAreIntegers() const {
        for (int column = 0; column < KeyColumns; ++column)
            if (Statement.ColumnType(column) != SQLITE_INTEGER) return false;
        return true;
    }
};

// Where an object is, for messages.
struct ObjectPlace {
    int64_t Element = 0;
    std::string Slot;
    std::string ClassName;
};

class DocumentReader {
public:
    DocumentReader(SqliteDatabase& db, const std::string& path, DocumentFileReport& report)
        : m_db(db), m_path(path), m_report(report) {}

    OwnerPtr<Document> Read() {
        OwnerPtr<Document> document = ReadDocumentRecord();
        if (!document || !OpenCursors()) return nullptr;
        std::vector<std::pair<int64_t, OwnerPtr<IElement>>> elements;
        int64_t previous = -1;
        while (m_elements.HasRow) {
            OwnerPtr<IElement> element = ReadElement(*document, previous);
            if (!element) return nullptr;
            elements.emplace_back(m_sequence, std::move(element));
            if (!Step(m_elements)) return nullptr;
        }
        if (!CheckNoRowsLeft()) return nullptr;
        std::stable_sort(elements.begin(), elements.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [sequence, element] : elements) document->AddElementInSequence(std::move(element), sequence);
        document->SetNextElementId(m_nextElementId);
        return document;
    }

    const std::wstring& Error() const { return m_error; }
    const std::string& SaveToken() const { return m_saveToken; }
    const std::vector<ElementId>& UpgradedElements() const { return m_upgradedElements; }

private:
    // ---- document record ----

    OwnerPtr<Document> ReadDocumentRecord() {
        SqliteStatement meta = m_db.Prepare(kSelectMeta);
        if (!meta.IsValid())
            return Fail(L"the document's record is missing: " + FromUtf8(m_db.ErrorMessage())), nullptr;
        std::string name;
        if (!MetaText(meta, kMetaName, name) || !MetaText(meta, kMetaSaveToken, m_saveToken) ||
            !MetaInt(meta, kMetaNextElementId, m_nextElementId))
            return nullptr;
        std::vector<Document::DoneUpgrader> done;
        if (!ReadDoneUpgraders(done)) return nullptr;
        return OwnerPtr<Document>(new Document(FromUtf8(name), std::move(done)));
    }

    bool MetaRow(SqliteStatement& meta, const char* key, int type) {
        const std::string k = key;
        meta.Reset();
        meta.BindText(1, k);
        if (meta.Step() == SQLITE_ROW && meta.ColumnType(0) == type) return true;
        return Fail(L"the document's record has no valid \"" + FromUtf8(k) + L"\"");
    }
    bool MetaText(SqliteStatement& meta, const char* key, std::string& out) {
        if (!MetaRow(meta, key, SQLITE_TEXT)) return false;
        out = meta.ColumnText(0);
        return true;
    }
    bool MetaInt(SqliteStatement& meta, const char* key, int64_t& out) {
        if (!MetaRow(meta, key, SQLITE_INTEGER)) return false;
        out = meta.ColumnInt(0);
        return true;
    }

    bool ReadDoneUpgraders(std::vector<Document::DoneUpgrader>& done) {
        SqliteStatement s = m_db.Prepare(kSelectUpgraders);
        if (!s.IsValid()) return Fail(L"the record of document upgraders is missing");
        int rc;
        while ((rc = s.Step()) == SQLITE_ROW) {
            const std::string text = s.ColumnText(0);
            const Guid id = GuidUtils::FromString(text);
            if (s.ColumnType(0) != SQLITE_TEXT || s.ColumnType(1) != SQLITE_TEXT || !id.IsValid())
                return Fail(L"document upgrader \"" + FromUtf8(text) + L"\" is not a valid record");
            if (std::any_of(done.begin(), done.end(), [&](const auto& d) { return d.Id == id; }))
                return Fail(L"document upgrader " + FromUtf8(text) + L" is recorded twice");
            done.push_back({id, FromUtf8(s.ColumnText(1))});
        }
        return rc == SQLITE_DONE || SqlFail();
    }

    // ---- cursors ----

    bool OpenCursors() {
        m_elements.Statement = m_db.Prepare(kSelectElements);
        m_values.Statement = m_db.Prepare(kSelectValues);
        m_objects.Statement = m_db.Prepare(kSelectObjects);
        m_properties.Statement = m_db.Prepare(kSelectProperties);
        for (Cursor* c : {&m_elements, &m_values, &m_objects, &m_properties})
            if (!c->Statement.IsValid())
                return Fail(L"a table is missing or damaged: " + FromUtf8(m_db.ErrorMessage()));
        return Step(m_elements) && Step(m_values) && Step(m_objects) && Step(m_properties);
    }

    bool Step(Cursor& c) {
        const int rc = c.Statement.Step();
        c.HasRow = rc == SQLITE_ROW;
        if (c.HasRow && !c.KeysAreIntegers())
            return Fail(std::wstring(c.Table) + L": a row's key is not a whole number");
        return rc == SQLITE_ROW || rc == SQLITE_DONE || SqlFail();
    }

    // Rows of `c` whose leading keys sort before `id` belong to no stored element.
    bool SkipNone(Cursor& c, int64_t id, const wchar_t* table) {
        if (!c.HasRow || (c.Statement.ColumnType(0) == SQLITE_INTEGER && c.Key(0) >= id)) return true;
        return Fail(std::wstring(table) + L" rows for element " + std::to_wstring(c.Key(0)) + L", which is not stored");
    }

    bool CheckNoRowsLeft() {
        return SkipNone(m_values, INT64_MAX, L"element_value") && SkipNone(m_objects, INT64_MAX, L"object") &&
               SkipNone(m_properties, INT64_MAX, L"property");
    }

    // ---- elements ----

    OwnerPtr<IElement> ReadElement(Document& document, int64_t& previous) {
        SqliteStatement& e = m_elements.Statement;
        if (e.ColumnType(0) != SQLITE_INTEGER || e.ColumnType(1) != SQLITE_INTEGER || e.ColumnType(2) != SQLITE_TEXT)
            return Fail(L"an element row is damaged"), nullptr;
        const int64_t id = e.ColumnInt(0);
        if (id <= previous) return Fail(ElementText(id) + L": stored twice"), nullptr;
        if (id < 0) return Fail(ElementText(id) + L": not a valid element id"), nullptr;
        previous = id;
        m_sequence = e.ColumnInt(1);
        const std::string kind = e.ColumnText(2);
        const ElementKinds::Factory factory = ElementKinds::Get().Find(kind);
        if (!factory)
            return Fail(ElementText(id) + L": kind \"" + FromUtf8(kind) + L"\" is not known to this host"), nullptr;
        OwnerPtr<IElement> element = factory(&document, ElementId(id));
        IElementStorage* storage = ObjectCast<IElementStorage>(element.get());
        if (!storage || !ReadHostValues(*storage, kind, id) || !ReadObjects(document, *storage, id)) return nullptr;
        return element;
    }

    // Host values are read by the schema of the element kind's data.
    bool ReadHostValues(IElementStorage& storage, const std::string& kind, int64_t id) {
        if (!SkipNone(m_values, id, L"element_value")) return false;
        const HostClassSchema& schema = ElementDataSchemas::Get().Find(kind);
        HostValues values;
        int64_t previousOrd = -1;
        for (SqliteStatement& v = m_values.Statement; m_values.HasRow && m_values.Key(0) == id;) {
            const int64_t ord = v.ColumnInt(1);
            const std::string name = v.ColumnText(2);
            if (ord <= previousOrd || values.Find(name))
                return Fail(ElementText(id) + L": value \"" + FromUtf8(name) + L"\" stored twice");
            previousOrd = ord;
            std::wstring problem;
            if (!ReadHostField(v, 3, schema, name, L"value", values, problem))
                return Fail(ElementText(id) + L": " + problem);
            if (!Step(m_values)) return false;
        }
        storage.LoadHostData(values);
        return true;
    }

    // Reads the columns (type, value) at `typeColumn` as the schema's field
    // `name`; false with the problem when the name, type or value does not fit.
    static bool ReadHostField(const SqliteStatement& s, int typeColumn, const HostClassSchema& schema,
                              const std::string& name, const wchar_t* noun, HostValues& values, std::wstring& problem) {
        const HostFieldSchema* field = schema.FindField(name);
        if (!field) {
            problem = L"unknown " + std::wstring(noun) + L" \"" + FromUtf8(name) + L"\"";
            return false;
        }
        if (s.ColumnView(typeColumn) != field->TypeString) {
            problem = WrongType(name, field->TypeString, s.ColumnText(typeColumn));
            return false;
        }
        NdbValue value;
        std::string what;
        if (!ReadValue(s, typeColumn + 1, field->Kind, value, what) ||
            !HostClassSchema::FitsRange(*field, value, what)) {
            problem = std::wstring(noun) + L" \"" + FromUtf8(name) + L"\" " + FromUtf8(what);
            return false;
        }
        values.Properties.push_back({field->Name, field->TypeString, field->Kind, std::move(value)});
        return true;
    }

    // ---- objects ----

    bool ReadObjects(Document& document, IElementStorage& storage, int64_t id) {
        if (!SkipNone(m_objects, id, L"object")) return false;
        std::vector<std::string> slots;
        int64_t previousOrd = -1;
        for (SqliteStatement& o = m_objects.Statement; m_objects.HasRow && m_objects.Key(0) == id;) {
            if (o.ColumnType(1) != SQLITE_INTEGER || o.ColumnType(2) != SQLITE_TEXT || o.ColumnType(3) != SQLITE_TEXT ||
                o.ColumnType(4) != SQLITE_TEXT || o.ColumnType(5) != SQLITE_INTEGER)
                return Fail(ElementText(id) + L": an object row is damaged");
            const int64_t ord = o.ColumnInt(1);
            ObjectPlace place{id, o.ColumnText(2), o.ColumnText(4)};
            if (ord <= previousOrd || std::find(slots.begin(), slots.end(), place.Slot) != slots.end())
                return Fail(ObjectText(place) + L": stored twice");
            previousOrd = ord;
            slots.push_back(place.Slot);
            const std::string classId = o.ColumnText(3);
            const int64_t version = o.ColumnInt(5);
            if (!Step(m_objects) || !SkipNoObject(id, ord)) return false;
            const NdbClassSchema* schema = NdbClassSchemaLibraryOfCode::GetInstance()->GetSchemaByText(classId);
            const HostClassSchema* host = schema ? nullptr : HostObjectKinds::Get().Find(classId);
            const bool ok = schema ? ReadKnownObject(document, storage, *schema, place, ord, version)
                            : host ? ReadHostObject(storage, *host, place, ord, version)
                                   : KeepUnread(storage, place, classId, ord, version);
            if (!ok) return false;
        }
        return true;
    }

    // Property rows that sort before the object (id, ord) belong to no stored object.
    bool SkipNoObject(int64_t id, int64_t ord) {
        if (!SkipNone(m_properties, id, L"property")) return false;
        if (!m_properties.HasRow || m_properties.Key(0) != id || m_properties.Key(1) >= ord) return true;
        return Fail(ElementText(id) + L": property rows for object " + std::to_wstring(m_properties.Key(1)) +
                    L", which is not stored");
    }

    bool AtObject(int64_t id, int64_t ord) const {
        return m_properties.HasRow && m_properties.Key(0) == id && m_properties.Key(1) == ord;
    }

    // A host object's values are read by its kind's schema.
    bool ReadHostObject(IElementStorage& storage, const HostClassSchema& schema, ObjectPlace& place, int64_t ord,
                        int64_t version) {
        place.ClassName = schema.GetKind();
        if (version != kHostObjectVersion)
            return Fail(ObjectText(place) + L": layout version " + std::to_wstring(version) + L" is not this host's " +
                        std::to_wstring(kHostObjectVersion));
        HostValues values;
        int64_t previousOrd = -1;
        for (SqliteStatement& p = m_properties.Statement; AtObject(place.Element, ord);) {
            const std::string name = p.ColumnText(3);
            if (p.ColumnInt(2) <= previousOrd || values.Find(name))
                return Fail(ObjectText(place) + L": property \"" + FromUtf8(name) + L"\" stored twice");
            previousOrd = p.ColumnInt(2);
            std::wstring problem;
            if (!ReadHostField(p, 4, schema, name, L"property", values, problem))
                return Fail(ObjectText(place) + L": " + problem);
            if (!Step(m_properties)) return false;
        }
        return Restored(storage.RestoreHostObject(place.Slot, schema.GetKind(), values), place);
    }

    bool Restored(RestoreResult result, const ObjectPlace& place) {
        switch (result) {
            case RestoreResult::Restored: return true;
            case RestoreResult::UnknownSlot: return Fail(ObjectText(place) + L": the element has no such slot");
            case RestoreResult::WrongKind: return Fail(ObjectText(place) + L": the class cannot be held in this slot");
            case RestoreResult::BadValue:
                return Fail(ObjectText(place) + L": a stored value does not fit what it is stored for");
        }
        return false;
    }

    bool KeepUnread(IElementStorage& storage, const ObjectPlace& place, const std::string& classId, int64_t ord,
                    int64_t version) {
        StoredObject kept{place.Slot, classId, place.ClassName, version, {}};
        int64_t previousOrd = -1;
        for (SqliteStatement& p = m_properties.Statement; AtObject(place.Element, ord);) {
            if (p.ColumnInt(2) <= previousOrd) return Fail(ObjectText(place) + L": a property row is stored twice");
            previousOrd = p.ColumnInt(2);
            kept.Properties.push_back({p.ColumnText(3), p.ColumnText(4), ReadCell(p, 5)});
            if (!Step(m_properties)) return false;
        }
        m_report.UnreadObjects.push_back({ElementId(place.Element), place.Slot, classId, place.ClassName});
        if (std::find(m_report.MissingClasses.begin(), m_report.MissingClasses.end(), classId) ==
            m_report.MissingClasses.end())
            m_report.MissingClasses.push_back(classId);
        storage.GetUnreadObjects().push_back(std::move(kept));
        return true;
    }

    bool ReadKnownObject(Document& document, IElementStorage& storage, const NdbClassSchema& schema, ObjectPlace& place,
                         int64_t ord, int64_t version) {
        place.ClassName = schema.GetClassName();
        const int current = NdbUpgradeManager::GetInstance()->GetCurrentVersion(schema.GetClassId());
        if (version < 1 || version > current)
            return Fail(ObjectText(place) + L": layout version " + std::to_wstring(version) +
                        (version < 1 ? L" is not valid" : L" is newer than this host's " + std::to_wstring(current)));
        OwnerPtr<NdbObject> object = schema.CreateObject();
        if (!object) return Fail(ObjectText(place) + L": the class factory made no object");
        const bool ok = version == current ? ReadCurrentLayout(*object, schema, place, ord)
                                           : ReadOlderLayout(*object, schema, place, ord, static_cast<int>(version));
        if (!ok) return false;
        if (version != current) {
            m_report.UpgradedObjects.push_back(
                {ElementId(place.Element), place.Slot, place.ClassName, static_cast<int>(version), current});
            m_upgradedElements.push_back(ElementId(place.Element));
        }
        BindDocumentPointers(*object, schema, document);
        if (auto* schematic = ObjectCast<NdbObjectSchematic>(object.get())) schematic->OnUnserialized();
        return Restored(storage.RestoreObject(place.Slot, object), place);
    }

    // Stored values go straight into the object, each checked against its schema entry.
    bool ReadCurrentLayout(NdbObject& object, const NdbClassSchema& schema, const ObjectPlace& place, int64_t ord) {
        const auto& properties = schema.GetProperties();
        std::vector<char> seen(properties.size(), 0);
        int64_t previousOrd = -1;
        for (SqliteStatement& p = m_properties.Statement; AtObject(place.Element, ord);) {
            const std::string_view name = p.ColumnView(3);
            const size_t index = IndexOf(properties, name, static_cast<size_t>(std::max<int64_t>(p.ColumnInt(2), 0)));
            if (index == properties.size())
                return Fail(ObjectText(place) + L": unknown property \"" + FromUtf8(std::string(name)) + L"\"");
            if (seen[index] || p.ColumnInt(2) <= previousOrd)
                return Fail(ObjectText(place) + L": property \"" + FromUtf8(properties[index].Name) +
                            L"\" stored twice");
            seen[index] = 1;
            previousOrd = p.ColumnInt(2);
            const NdbPropertySchema& property = properties[index];
            if (p.ColumnView(4) != property.TypeString)
                return Fail(ObjectText(place) + L": " + WrongType(property.Name, property.TypeString, p.ColumnText(4)));
            NdbValue value;
            std::string problem;
            if (!ReadValue(p, 5, property.Kind, value, problem))
                return Fail(ObjectText(place) + L": property \"" + FromUtf8(property.Name) + L"\" " +
                            FromUtf8(problem));
            NdbSchemaAccess::Write(&object, property, value);
            if (!Step(m_properties)) return false;
        }
        for (size_t i = 0; i < properties.size(); ++i)
            if (!seen[i])
                return Fail(ObjectText(place) + L": property \"" + FromUtf8(properties[i].Name) + L"\" is missing");
        return true;
    }

    // Values of an older layout are collected, upgraded, then checked and written.
    bool ReadOlderLayout(NdbObject& object, const NdbClassSchema& schema, const ObjectPlace& place, int64_t ord,
                         int version) {
        NdbObjectMemoryModelGroupNode node;
        node.ClassIdText = schema.GetClassId().GetText();
        node.Version = version;
        int64_t previousOrd = -1;
        for (SqliteStatement& p = m_properties.Statement; AtObject(place.Element, ord);) {
            NdbPropertyValue value{p.ColumnText(3), p.ColumnText(4), {}, std::monostate{}};
            if (node.Find(value.Name) || p.ColumnInt(2) <= previousOrd)
                return Fail(ObjectText(place) + L": property \"" + FromUtf8(value.Name) + L"\" stored twice");
            previousOrd = p.ColumnInt(2);
            if (!ReadOldValue(p, schema, place, value)) return false;
            node.Properties.push_back(std::move(value));
            if (!Step(m_properties)) return false;
        }
        std::string problem;
        if (!UpgradeObjectLayout(node, schema, object, problem))
            return Fail(ObjectText(place) + L": " + FromUtf8(problem));
        return WriteNode(object, schema, place, node);
    }

    // The kind of an old value: its schema entry's when the type still matches, else the host type's.
    bool ReadOldValue(SqliteStatement& p, const NdbClassSchema& schema, const ObjectPlace& place,
                      NdbPropertyValue& value) {
        const NdbPropertySchema* property = schema.FindProperty(value.Name);
        const NdbStorageKind* kind =
            property && property->TypeString == value.TypeString ? &property->Kind : KindOfTypeString(value.TypeString);
        if (!kind) return true;  // left empty: an upgrade must drop or rewrite it
        value.Kind = *kind;
        std::string problem;
        if (ReadValue(p, 5, *kind, value.Value, problem)) return true;
        return Fail(ObjectText(place) + L": property \"" + FromUtf8(value.Name) + L"\" " + FromUtf8(problem));
    }

    bool WriteNode(NdbObject& object, const NdbClassSchema& schema, const ObjectPlace& place,
                   const NdbObjectMemoryModelGroupNode& node) {
        for (const NdbPropertyValue& v : node.Properties) {
            const NdbPropertySchema* property = schema.FindProperty(v.Name);
            if (!property) return Fail(ObjectText(place) + L": unknown property \"" + FromUtf8(v.Name) + L"\"");
            if (v.TypeString != property->TypeString)
                return Fail(ObjectText(place) + L": " + WrongType(v.Name, property->TypeString, v.TypeString));
            if (!NdbSchemaAccess::Write(&object, *property, v.Value))
                return Fail(ObjectText(place) + L": property \"" + FromUtf8(v.Name) + L"\" does not fit its type");
        }
        for (const NdbPropertySchema& property : schema.GetProperties())
            if (!node.Find(property.Name))
                return Fail(ObjectText(place) + L": property \"" + FromUtf8(property.Name) + L"\" is missing");
        return true;
    }

    static size_t IndexOf(const std::vector<NdbPropertySchema>& properties, std::string_view name, size_t hint) {
        if (hint < properties.size() && properties[hint].Name == name) return hint;
        for (size_t i = 0; i < properties.size(); ++i)
            if (properties[i].Name == name) return i;
        return properties.size();
    }

    // A stored kest::IDocument* is the document being opened.
    static void BindDocumentPointers(NdbObject& object, const NdbClassSchema& schema, Document& document) {
        for (const NdbPropertySchema& p : schema.GetProperties()) {
            if (p.Kind.SchemaType != NST_RawPointer || p.TypeString != "kest::IDocument*") continue;
            auto* at = const_cast<char*>(NdbObjectBaseAddress(&object)) + p.Offset;
            *reinterpret_cast<IDocument**>(at) = &document;
        }
    }

    // ---- messages ----

    static std::wstring WrongType(const std::string& name, const std::string& expected, const std::string& stored) {
        return L"property \"" + FromUtf8(name) + L"\" is stored as \"" + FromUtf8(stored) + L"\", expected \"" +
               FromUtf8(expected) + L"\"";
    }
    std::wstring ElementText(int64_t id) const { return L"element " + std::to_wstring(id); }
    std::wstring ObjectText(const ObjectPlace& place) const {
        std::wstring text = ElementText(place.Element) + L", slot \"" + FromUtf8(place.Slot) + L"\"";
        return place.ClassName.empty() ? text : text + L" (" + FromUtf8(place.ClassName) + L")";
    }
    bool SqlFail() { return Fail(FromUtf8(m_db.ErrorMessage())); }
    bool Fail(const std::wstring& error) {
        if (m_error.empty()) m_error = FileText(m_path) + L": " + error;
        return false;
    }

    SqliteDatabase& m_db;
    const std::string& m_path;
    DocumentFileReport& m_report;
    Cursor m_elements{L"element", 2};
    Cursor m_values{L"element_value", 2};
    Cursor m_objects{L"object", 2};
    Cursor m_properties{L"property", 3};
    std::vector<ElementId> m_upgradedElements;
    std::string m_saveToken;
    int64_t m_nextElementId = 1;
    int64_t m_sequence = 0;
    std::wstring m_error;
};

std::wstring CheckHeader(SqliteDatabase& db, const std::string& path) {
    const Header h = ReadHeader(db);
    if (!h.Readable && !h.IsNotDatabase()) return FileText(path) + L": cannot read: " + FromUtf8(h.Error);
    if (!h.Readable || h.ApplicationId != DocumentFile::ApplicationId || h.FormatVersion < 1)
        return FileText(path) + L": not a document file";
    if (h.FormatVersion > DocumentFile::FormatVersion)
        return FileText(path) + L": written in a newer format (version " + std::to_wstring(h.FormatVersion) +
               L"); this host reads version " + std::to_wstring(DocumentFile::FormatVersion);
    return {};
}

struct ReadOutcome {
    OwnerPtr<Document> Read;
    std::string Token;
    std::vector<ElementId> Upgraded;
};

ReadOutcome ReadDatabase(SqliteDatabase& db, const std::string& path, DocumentFileResult& result) {
    // One read transaction, so that the tables are read as of one moment.
    if (!db.Execute("BEGIN")) {
        result.Error = FileText(path) + L": cannot read: " + FromUtf8(db.ErrorMessage());
        return {};
    }
    result.Error = CheckHeader(db, path);
    ReadOutcome outcome;
    if (result.Error.empty()) {
        DocumentReader reader(db, path, result.Report);
        outcome.Read = reader.Read();
        result.Error = outcome.Read ? std::wstring() : reader.Error();
        outcome.Token = reader.SaveToken();
        outcome.Upgraded = reader.UpgradedElements();
    }
    db.Execute("COMMIT");
    return outcome;
}

ReadOutcome ReadFile(const std::string& path, DocumentFileResult& result) {
    std::error_code ec;
    SqliteDatabase db;
    if (!std::filesystem::is_regular_file(path, ec) || !db.OpenForReading(path)) {
        result.Error = FileText(path) + L": cannot open: no such file";
        return {};
    }
    return ReadDatabase(db, path, result);
}

// What was read is the file's state; upgrades since are changes to save.
DocumentFileResult Opened(ReadOutcome read, DocumentFileResult result) {
    if (!read.Read) {
        result.Report = DocumentFileReport();
        return result;
    }
    OwnerPtr<Document>& document = read.Read;
    document->ClearChangeRecords();
    for (const ElementId& id : read.Upgraded) document->RecordElementChange(id);
    DocUpgradeOutcome outcome = RunDocUpgraders(*document);
    result.Report.UpgradersRun = std::move(outcome.Ran);
    result.Report.UpgraderProblems = std::move(outcome.Problems);
    document->SetSaveToken(read.Token);
    result.Succeeded = true;
    result.Document = OwnerPtr<IDocument>(document.release());
    return result;
}

}  // namespace

DocumentFileResult DocumentFile::Open(const std::string& path) {
    DocumentFileResult result;
    ReadOutcome read = ReadFile(path, result);
    return Opened(std::move(read), std::move(result));
}

DocumentFileResult DocumentFile::OpenDatabase(sqlite3* db, const std::string& name) {
    DocumentFileResult result;
    SqliteDatabase borrowed(db);
    ReadOutcome read = ReadDatabase(borrowed, name, result);
    return Opened(std::move(read), std::move(result));
}

}  // namespace kest
