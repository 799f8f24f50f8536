// Opening a document: the file is read in one pass over each table, in key
// order, element by element. Any damage stops the reading with an error that
// names the file and the object; the partly read document is discarded.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <unordered_map>

#include "documents/DocUpgradeRunner.h"
#include "documents/DocumentImpl.h"
#include "files/DocumentFileFormat.h"
#include "files/ElementKinds.h"
#include "files/ElementStorage.h"
#include "files/HostObjects.h"
#include "files/StoredValueCodec.h"
#include "files/TableRowSource.h"
#include "kest/NdbUpgrade.h"
#include "objectdb/ObjectLayoutUpgrade.h"

namespace kest {

namespace {

using namespace docfile;

// A table read in key order, one row ahead.
struct Cursor {
    // Marks a cursor whose format has no such table. Step leaves such a cursor without a row and
    // reports success, so code shared by both formats can ask about it as if the table were empty.
    static constexpr size_t kNoTable = TableRowSource::kMaxTables;
    Cursor(const wchar_t* table, int keyColumns) : Table(table), KeyColumns(keyColumns) {}
    const wchar_t* Table;
    int KeyColumns;            // the leading columns that form the row's key
    size_t Source = kNoTable;  // its table among the reader's rows; none when the format has no such table
    const TableRow* Row = nullptr;
    // True while Row holds an unconsumed row. Test it before Keys: Step leaves the old keys in
    // place when the table runs out.
    bool HasRow = false;
    // Room for the longest key here, that of the property table: element id, object ord, property
    // ord. Just the first KeyColumns entries are filled.
    int64_t Keys[3] = {};  // the current row's key, read once per row
    int64_t Key(int column) const { return Keys[column]; }
    // Keys are whole numbers; a REAL or TEXT key would be read as another row's.
    bool KeysAreIntegers() const {
        for (int column = 0; column < KeyColumns; ++column)
            if (Row->ColumnType(column) != SQLITE_INTEGER) return false;
        return true;
    }
};

// Where an object is, for messages.
struct ObjectPlace {
    int64_t Element = 0;
    std::string Slot;
    // A view that owns nothing, so the layout or schema it points into must outlive the place.
    // ReadObjects clears it at the start of each row, or a message would name the class of the row
    // before.
    std::string_view ClassName;  // a layout's or a schema's
};

// The class, version, names and types of stored values: a row of the layout
// table, or the property rows of one object in a version 1 file. `Index`
// caches how the names match a registered class's current schema.
struct StoredLayout {
    // For an object this is the text its class is looked up by; for an element's host values in
    // version 2 it is the element's kind, which ReadHostValues compares with the row's.
    std::string ClassId;
    std::string ClassName;
    int64_t Version = 1;
    // Names and Types run in parallel, and the values of a row follow the same order: entry i of
    // all three describes one stored value.
    std::vector<std::string> Names;
    std::vector<std::string> Types;
    // The schema that Index and Problem were worked out for. Match compares just this pointer, so
    // schemas must stay at their address while a reader is in use.
    const NdbClassSchema* Matched = nullptr;
    std::vector<size_t> Index;  // schema property of each name
    std::wstring Problem;       // why the names do not match, if they do not
    // The same for a host schema: the field of each name (null: unknown),
    // and the first name that does not fit, if one does not.
    const HostClassSchema* MatchedHost = nullptr;
    // One entry per name, even after a mismatch was found. The entry of an unknown name is null
    // and must not be followed; ReadHostValues stops at HostProblemAt before it gets there.
    std::vector<const HostFieldSchema*> HostFields;
    enum class HostMismatch { None, Twice, Unknown, WrongType } HostProblem = HostMismatch::None;
    // Has a meaning only while HostProblem is not None.
    size_t HostProblemAt = 0;
    // The schema of the element kind whose values the layout holds.
    const HostClassSchema* KindSchema = nullptr;
    // The values last read by the layout as a host schema's, reused row
    // after row: once named for the schema, the entries keep their names.
    HostValues Values;
    // Set only after a whole row was read without a problem. Null means that the entries in Values
    // may be half rewritten and need their names, types and kinds set again.
    const HostClassSchema* ValuesNamedFor = nullptr;
    // The class: registered (with its current layout version), the host's own, or neither.
    bool Resolved = false;
    const NdbClassSchema* Schema = nullptr;
    const HostClassSchema* Host = nullptr;
    // Filled in only when Schema is set; ReadKnownObject is its one user.
    int Current = 0;
};

// Ids and sequence numbers stay below, so that the next one can be formed.
constexpr int64_t kCounterLimit = Document::kCounterLimit;

// Reads one document from an open connection by walking the tables side by side in key order. The
// element cursor leads; the other cursors hand over their rows when their first key equals the
// current element's id, and a row left behind is an error. Read is meant to be called once; after
// it, Error tells why it returned null, and SaveToken and UpgradedElements complete the result.
// The database, path and report are borrowed and must outlive the reader. The report is filled
// along the way, even when the reading later fails.
class DocumentReader {
public:
    DocumentReader(SqliteDatabase& db, const std::string& path, DocumentFileReport& report)
        : m_db(db), m_path(path), m_report(report) {}

    // With `readAhead` a thread steps the tables while this one decodes.
    OwnerPtr<Document> Read(int64_t formatVersion, bool readAhead) {
        m_v1 = formatVersion == 1;
        // Version 1 reads names from columns of any class, which only a statement converts.
        m_readAhead = readAhead && !m_v1;
        // The document has to exist before the elements, since the factories are given a pointer
        // to it. It is marked as loading before the first element is made, and stays so until the
        // last has been added.
        OwnerPtr<Document> document = ReadDocumentRecord();
        if (document) document->SetLoading(true);
        // The condition groups as version 1: OpenCursorsV1; version 2: ReadLayouts, then
        // OpenCursors. Layouts come first because element and object rows refer to them by id, and
        // because opening the cursors may start the thread that steps the tables.
        if (!document || !(m_v1 ? OpenCursorsV1() : ReadLayouts() && OpenCursors())) return nullptr;
        // Elements arrive by id but are added by sequence number, so they are gathered here first.
        // Nothing is added to the document until the tables have been read to the end.
        std::vector<Document::LoadedElement> elements;
        // Below the smallest valid id, so that an element with id 0 passes the check for ascending
        // ids.
        int64_t previous = -1;
        while (m_elements.HasRow) {
            OwnerPtr<IElement> element = ReadElement(*document, previous);  // `previous` is now its id
            if (!element) return nullptr;
            elements.push_back(Loaded(std::move(element), previous));
            // Moves on only after the element is complete: ReadElement works on the cursor's
            // current row, which this step replaces.
            if (!Step(m_elements)) return nullptr;
        }
        // Catches rows of the other tables whose element id lies above the last stored element;
        // the checks inside the loop see only rows that sort before the element being read.
        if (!CheckNoRowsLeft()) return nullptr;
        const auto bySequence = [](const auto& a, const auto& b) { return a.Sequence < b.Sequence; };
        // Files already in sequence order skip the sort. The stable sort keeps equal sequence
        // numbers in id order: elements 3 and 7, both with sequence 5, are added as 3, then 7.
        if (!std::is_sorted(elements.begin(), elements.end(), bySequence))
            std::stable_sort(elements.begin(), elements.end(), bySequence);
        document->ReserveElements(elements.size());
        for (Document::LoadedElement& loaded : elements)
            if (!document->AddLoadedElement(std::move(loaded)))
                return Fail(L"an element cannot be added to the document"), nullptr;
        // The stored counter is set once the elements are in. The id limit is then read back from
        // the document rather than taken from m_nextElementId, so it agrees with what the document
        // itself holds.
        document->SetNextElementId(m_nextElementId);
        document->SetStoredIdLimit(document->GetNextElementId());
        document->SetLoading(false);
        return document;
    }

    // Empty after a successful read; otherwise the first failure, already prefixed with the file's
    // name.
    const std::wstring& Error() const { return m_error; }

    const std::string& SaveToken() const { return m_saveToken; }
    // Has one entry per upgraded object, so an element with two upgraded objects is listed twice.
    const std::vector<ElementId>& UpgradedElements() const { return m_upgradedElements; }

private:
    // ---- document record ----

    OwnerPtr<Document> ReadDocumentRecord() {
        // One statement serves all lookups in the record; MetaRow and OptionalMetaInt rebind it
        // for each key.
        SqliteStatement meta = m_db.Prepare(kSelectMeta);
        if (!meta.IsValid())
            return Fail(L"the document's record is missing: " + FromUtf8(m_db.ErrorMessage())), nullptr;
        std::string name;
        if (!MetaText(meta, kMetaName, name) || !MetaText(meta, kMetaSaveToken, m_saveToken) ||
            !MetaInt(meta, kMetaNextElementId, m_nextElementId))
            return nullptr;
        // The upper bound itself is allowed here though element ids must stay below it: the
        // highest possible id is kCounterLimit - 1, and the next id after that is kCounterLimit.
        if (m_nextElementId < 0 || m_nextElementId > kCounterLimit)
            return Fail(L"the document's record holds \"" + FromUtf8(kMetaNextElementId) + L"\" " +
                        std::to_wstring(m_nextElementId) + L", which is not a valid next element id"),
                   nullptr;
        // Stands for files without this row: they open as documents not created with current data.
        int64_t currentData = 0;
        if (!OptionalMetaInt(meta, kMetaCurrentData, currentData)) return nullptr;
        std::vector<Document::DoneUpgrader> done;
        if (!ReadDoneUpgraders(done)) return nullptr;
        std::wstring documentName;
        if (std::string problem; !ReadStoredText(name, documentName, problem))
            return Fail(L"the document's name " + FromUtf8(problem)), nullptr;
        // The upgraders already done are handed over at construction, so the document knows them
        // before Opened calls RunDocUpgraders on it.
        auto document = OwnerPtr<Document>(new Document(std::move(documentName), std::move(done)));
        document->SetCreatedWithCurrentData(currentData != 0);
        return document;
    }

    // Leaves the statement on the found row, from which the caller reads column 0. The reset must
    // come before the bind, since SQLite refuses to bind to a statement that is still being
    // stepped. The stored type must match exactly: a number stored as text fails rather than being
    // converted.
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

    // A row that older files lack: absent leaves `out` alone; present it must be 0 or 1.
    bool OptionalMetaInt(SqliteStatement& meta, const char* key, int64_t& out) {
        const std::string k = key;
        meta.Reset();
        meta.BindText(1, k);
        if (meta.Step() != SQLITE_ROW) return true;
        if (meta.ColumnType(0) == SQLITE_INTEGER && (meta.ColumnInt(0) == 0 || meta.ColumnInt(0) == 1)) {
            out = meta.ColumnInt(0);
            return true;
        }
        return Fail(L"the document's record has no valid \"" + FromUtf8(k) + L"\"");
    }

    // Fills `done` in the order of the query. Ids are compared as parsed Guids and not as text, so
    // two spellings that parse to the same Guid count as one upgrader recorded twice.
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
            std::wstring name;
            if (std::string problem; !ReadStoredText(s.ColumnText(1), name, problem))
                return Fail(L"document upgrader " + FromUtf8(text) + L": its name " + FromUtf8(problem));
            done.push_back({id, std::move(name)});
        }
        // The loop also ends on an SQLite error. Only SQLITE_DONE proves that the list is
        // complete; otherwise a broken read would pass for a short list.
        return rc == SQLITE_DONE || SqlFail();
    }

    // ---- layouts (version 2) ----

    bool ReadLayouts() {
        // Loads the whole layout table into memory before the first element is read. Classes are
        // not looked up yet: a layout is matched with a schema when a row first uses it, so a
        // layout that no row names cannot fail for its class or version.
        SqliteStatement s = m_db.Prepare(kSelectLayouts);
        if (!s.IsValid()) return Fail(L"a table is missing or damaged: " + FromUtf8(m_db.ErrorMessage()));
        int rc;
        while ((rc = s.Step()) == SQLITE_ROW) {
            const int64_t id = s.ColumnInt(0);
            StoredLayout layout;
            // The combined size of the names and types is checked before they are parsed, so an
            // oversized row is refused without building its lists.
            if (s.ColumnBytes(4) + s.ColumnBytes(5) > DocumentFile::MaxRowBytes)
                return Fail(L"layout " + std::to_wstring(id) + L" takes more than the " +
                            std::to_wstring(DocumentFile::MaxRowBytes) + L" bytes a row may have");
            // The column types are tested first, so the parsers run on text alone. Equal list
            // lengths matter later: RowValues compares the number of values with Names only, and
            // the matching code then indexes Types by the same position.
            if (s.ColumnType(1) != SQLITE_TEXT || s.ColumnType(2) != SQLITE_TEXT || s.ColumnType(3) != SQLITE_INTEGER ||
                s.ColumnType(4) != SQLITE_TEXT || s.ColumnType(5) != SQLITE_TEXT ||
                !ParseJsonStrings(s.ColumnView(4), layout.Names) || !ParseJsonStrings(s.ColumnView(5), layout.Types) ||
                layout.Names.size() != layout.Types.size())
                return Fail(L"layout " + std::to_wstring(id) + L" is damaged");
            layout.ClassId = s.ColumnText(1);
            layout.ClassName = s.ColumnText(2);
            layout.Version = s.ColumnInt(3);
            m_layouts.emplace(id, std::move(layout));
        }
        // Runs after the last insertion. The index holds pointers into m_layouts, which a
        // std::unordered_map keeps valid when it grows but not when an entry is erased, so no
        // layout may be removed from here on.
        IndexLayouts();
        return rc == SQLITE_DONE || SqlFail();
    }

    // Layouts by id, in a table for the small ids files give them: a row's
    // layout is found for every row.
    void IndexLayouts() {
        // Bounds the index to 4096 pointers. A single layout with id 1000000 would otherwise force
        // a table of a million entries; such ids, and negative ones, are found through the map.
        constexpr int64_t kMostIndexed = 4096;
        for (auto& [id, layout] : m_layouts) {
            if (id < 0 || id >= kMostIndexed) continue;
            // Grows to just fit the id and leaves gaps null: with ids 1 and 3 the table gets 4
            // entries, and entries 0 and 2 stay null.
            if (static_cast<size_t>(id) >= m_layoutById.size()) m_layoutById.resize(static_cast<size_t>(id) + 1);
            m_layoutById[static_cast<size_t>(id)] = &layout;
        }
    }
    StoredLayout* FindLayout(int64_t id) {
        // An id inside the table is answered from it alone, even with null, because IndexLayouts
        // entered every id of that range. With ids 1 and 3 stored, id 2 gives null here, while id
        // 9 goes on to the map and is not found there.
        if (id >= 0 && static_cast<size_t>(id) < m_layoutById.size()) return m_layoutById[static_cast<size_t>(id)];
        auto it = m_layouts.find(id);
        return it == m_layouts.end() ? nullptr : &it->second;
    }

    // The layout a row names in `column` and its values in the next column,
    // parsed into m_cells (RowCells); `where` names the row in messages.
    template <class Where>
    StoredLayout* RowValues(const TableRow& s, int column, Where where) {
        // A layout column that is not an integer is treated like an id that no layout has. `where`
        // is a callable so that the text naming the row is built only when something fails, not
        // for each row read.
        StoredLayout* layout = s.ColumnType(column) == SQLITE_INTEGER ? FindLayout(s.ColumnInt(column)) : nullptr;
        if (!layout) return Fail(where() + L": its layout is not stored"), nullptr;
        // Tested before parsing, so the size limit also bounds the work and memory that
        // ParseJsonCells can take.
        if (const size_t bytes = s.ColumnBytes(column + 1); bytes > DocumentFile::MaxRowBytes)
            return Fail(where() + L": its values take " + std::to_wstring(bytes) + L" bytes, more than the " +
                        std::to_wstring(DocumentFile::MaxRowBytes) + L" a row may have"),
                   nullptr;
        if (s.ColumnType(column + 1) != SQLITE_TEXT || !ParseJsonCells(s.ColumnView(column + 1), m_cells, m_cellCount))
            return Fail(where() + L": its values are not a list of stored values"), nullptr;
        // The callers pair value i with name i and with the cached match of that name, so a count
        // that differs in either direction is refused here: 2 values for 3 names would leave the
        // pairing undefined.
        if (m_cellCount != layout->Names.size())
            return Fail(where() + L": " + std::to_wstring(m_cellCount) + L" values stored for " +
                        std::to_wstring(layout->Names.size()) + L" names"),
                   nullptr;
        return layout;
    }

    // Valid until the next RowValues call, which overwrites m_cells. The vector may be longer than
    // the row: after a row of 12 values and one of 5, entries 5 to 11 still hold old cells and lie
    // outside this span.
    std::span<const StoredCell> RowCells() const { return {m_cells.data(), m_cellCount}; }

    // ---- cursors ----

    bool OpenCursors() {
        // Only two tables in version 2: values and properties sit inside the element and object
        // rows. m_values and m_properties keep kNoTable and so behave as finished.
        const std::pair<Cursor*, const char*> cursors[] = {{&m_elements, kSelectElements},
                                                           {&m_objects, kSelectObjects}};
        // The first step puts every opened cursor on its first row, which the reading loops rely
        // on: they test HasRow before they step.
        return OpenCursors(cursors) && Step(m_elements) && Step(m_objects);
    }

    bool OpenCursorsV1() {
        const std::pair<Cursor*, const char*> cursors[] = {{&m_elements, kSelectElementsV1},
                                                           {&m_values, kSelectValuesV1},
                                                           {&m_objects, kSelectObjectsV1},
                                                           {&m_properties, kSelectPropertiesV1}};
        // The other three cursors wait on their first rows until the element cursor reaches the id
        // in their keys.
        return OpenCursors(cursors) && Step(m_elements) && Step(m_values) && Step(m_objects) && Step(m_properties);
    }

    // Prepares every statement before checking any, so that a failure names
    // SQLite's last message; then hands the statements to the read-ahead.
    template <size_t N>
    bool OpenCursors(const std::pair<Cursor*, const char*> (&cursors)[N]) {
        std::vector<SqliteStatement> statements;
        for (const auto& [cursor, sql] : cursors) statements.push_back(m_db.Prepare(sql));
        for (const SqliteStatement& statement : statements)
            if (!statement.IsValid()) return Fail(L"a table is missing or damaged: " + FromUtf8(m_db.ErrorMessage()));
        for (size_t i = 0; i < N; ++i) {
            cursors[i].first->Source = m_rows.Add(std::move(statements[i]));
            // Taken once and kept for the whole reading. The loops hold a reference to this same
            // TableRow across Step and see the next row through it.
            cursors[i].first->Row = &m_rows.Row(cursors[i].first->Source);
        }
        // Comes after the last table was added, so the thread starts with the complete set of
        // tables.
        if (m_readAhead) m_rows.StartReadAhead();
        return true;
    }

    // Advances one cursor and refreshes its key. It returns false only on failure; the end of the
    // table is a success with HasRow false, so callers must check both.
    bool Step(Cursor& c) {
        if (c.Source == Cursor::kNoTable) return true;
        const int rc = m_rows.Step(c.Source);
        c.HasRow = rc == SQLITE_ROW;
        // Checked before the keys are read as integers, which is why the code that compares keys
        // does not look at their types again.
        if (c.HasRow && !c.KeysAreIntegers())
            return Fail(std::wstring(c.Table) + L": a row's key is not a whole number");
        for (int column = 0; c.HasRow && column < c.KeyColumns; ++column) c.Keys[column] = c.Row->ColumnInt(column);
        return rc == SQLITE_ROW || rc == SQLITE_DONE || Fail(FromUtf8(m_rows.ErrorMessage(c.Source)));
    }

    // Rows of `c` whose leading keys sort before `id` belong to no stored element.
    bool SkipNone(Cursor& c, int64_t id, const wchar_t* table) {
        // Elements come in ascending order and each one consumes its own rows, so a smaller key
        // here can have no owner. While element 7 is being read, an object row with key 5 means
        // that element 5 is not stored; a row with key 9 simply waits for its turn.
        if (!c.HasRow || c.Key(0) >= id) return true;  // keys of a row are whole numbers (Step)
        return Fail(std::wstring(table) + L" rows for element " + std::to_wstring(c.Key(0)) + L", which is not stored");
    }

    bool CheckNoRowsLeft() {
        // With INT64_MAX in place of an id, a row still waiting, such as one for element 12 after
        // the last element 10, is reported as belonging to no stored element.
        return SkipNone(m_values, INT64_MAX, L"element_value") && SkipNone(m_objects, INT64_MAX, L"object") &&
               SkipNone(m_properties, INT64_MAX, L"property");
    }

    // ---- elements ----

    // What adding the element needs, taken while the element was just read
    // (`id` is the id of its row).
    Document::LoadedElement Loaded(OwnerPtr<IElement> element, int64_t id) const {
        // Takes the sequence number from m_sequence, where ReadElement left it, so this has to run
        // before the next element is read.
        Document::LoadedElement loaded{nullptr, ElementId(id), m_sequence, false, Guid()};
        // An element without basic information is passed on with HasCategory false and an empty
        // Guid.
        if (const IElementBasicInformation* info = element->GetBasicInformation()) {
            loaded.HasCategory = true;
            loaded.Category = info->GetCategoryUid().GetGuid();
        }
        // Moved last, because `info` was reached through the element.
        loaded.Element = std::move(element);
        return loaded;
    }

    // Checks the element's row, makes the element by its kind and fills it from the other tables.
    // `previous` holds the id of the element before on entry and this element's id on return,
    // which Read then uses. On failure the half-filled element is destroyed with its owner.
    OwnerPtr<IElement> ReadElement(Document& document, int64_t& previous) {
        const TableRow& e = *m_elements.Row;
        if (e.ColumnType(0) != SQLITE_INTEGER || e.ColumnType(1) != SQLITE_INTEGER || e.ColumnType(2) != SQLITE_TEXT)
            return Fail(L"an element row is damaged"), nullptr;
        const int64_t id = e.ColumnInt(0);
        if (id < 0 || id >= kCounterLimit) return Fail(ElementText(id) + L": not a valid element id"), nullptr;
        // Ids must strictly ascend. This one comparison finds a repeated id without keeping a set
        // of those seen.
        if (id <= previous) return Fail(ElementText(id) + L": stored twice"), nullptr;
        previous = id;
        m_sequence = e.ColumnInt(1);
        if (m_sequence < 0 || m_sequence >= kCounterLimit)
            return Fail(ElementText(id) + L": " + std::to_wstring(m_sequence) + L" is not a valid sequence number"),
                   nullptr;
        std::string& kind = m_kind;  // reused: kinds are longer than a short string holds
        kind.assign(e.ColumnView(2));
        const ElementKinds::Factory factory = ElementKinds::Get().Find(kind);
        if (!factory)
            return Fail(ElementText(id) + L": kind \"" + FromUtf8(kind) + L"\" is not known to this host"), nullptr;
        OwnerPtr<IElement> element = factory(&document, ElementId(id));
        // The reader fills an element entirely through this interface, so an element that does not
        // offer it cannot be loaded.
        IElementStorage* storage = ObjectCast<IElementStorage>(element.get());
        if (!storage) return Fail(ElementText(id) + L": the host made no element of its kind"), nullptr;
        // Host values go in before the objects, so by the time objects are restored into slots the
        // element already has its own data. In each pair, a failure in the first part skips the
        // second.
        const bool ok = m_v1 ? ReadHostValuesV1(*storage, kind, id) && ReadObjectsV1(document, *storage, id)
                             : ReadHostValues(*storage, kind, id) && ReadObjects(document, *storage, id);
        return ok ? std::move(element) : nullptr;
    }

    bool ReadHostValues(IElementStorage& storage, const std::string& kind, int64_t id) {
        StoredLayout* layout = RowValues(*m_elements.Row, 3, [id] { return ElementText(id); });
        if (!layout) return false;
        // Besides catching a mixed-up row, this keeps the cache in LoadHostValues right:
        // KindSchema is looked up once per layout, so one layout must serve a single kind.
        if (layout->ClassId != kind) return Fail(ElementText(id) + L": its values are stored in another kind's layout");
        return LoadHostValues(storage, kind, id, *layout, RowCells());
    }

    // Version 1: the element's rows of element_value.
    bool ReadHostValuesV1(IElementStorage& storage, const std::string& kind, int64_t id) {
        if (!SkipNone(m_values, id, L"element_value")) return false;
        // Built anew for each element, since version 1 repeats names and types in every row. The
        // caches inside it therefore last for this one element.
        StoredLayout layout;
        std::vector<StoredCell> cells;
        int64_t previousOrd = -1;
        // No increment: Step at the end of the body moves the cursor, and `v` then shows the next
        // row. The loop stops at the first row of another element, which stays waiting for that
        // element.
        for (const TableRow& v = *m_values.Row; m_values.HasRow && m_values.Key(0) == id;) {
            const int64_t ord = v.ColumnInt(1);
            const std::string name = v.ColumnText(2);
            if (ord < 0) return Fail(ElementText(id) + L": value \"" + FromUtf8(name) + L"\" has a negative ord");
            // Ords must rise but may have gaps: 0, 2, 5 is accepted, 0, 2, 2 is not.
            if (ord <= previousOrd) return Fail(ElementText(id) + L": value \"" + FromUtf8(name) + L"\" stored twice");
            previousOrd = ord;
            layout.Names.push_back(name);
            layout.Types.push_back(v.ColumnText(3));
            cells.push_back(v.Cell(4));
            if (!Step(m_values)) return false;
        }
        return LoadHostValues(storage, kind, id, layout, cells);
    }

    // Host values are read by the schema of the element kind's data.
    bool LoadHostValues(IElementStorage& storage, const std::string& kind, int64_t id, StoredLayout& layout,
                        std::span<const StoredCell> cells) {
        // Looked up once for a stored layout and then reused for every row with it. The address is
        // kept, so the schema must outlive the reading.
        if (!layout.KindSchema) layout.KindSchema = &ElementDataSchemas::Get().Find(kind);
        const HostClassSchema& schema = *layout.KindSchema;
        std::wstring problem;
        const HostValues* values = ReadHostValues(layout, cells, schema, L"value", problem);
        if (!values) return Fail(ElementText(id) + L": " + problem);
        // `values` is a buffer that the reader overwrites for a later row, so the element must
        // copy whatever it wants to keep.
        storage.LoadHostData(*values);
        return true;
    }

    // Reads stored values by a host schema into the layout's values (a
    // version 1 layout is the object's own: into m_hostValues); null with the
    // problem when a name, type or value does not fit.
    const HostValues* ReadHostValues(StoredLayout& layout, std::span<const StoredCell> cells,
                                     const HostClassSchema& schema, const wchar_t* noun, std::wstring& problem) {
        MatchHost(layout, schema);
        // A version 1 layout dies with its object, and a buffer inside it would be allocated
        // afresh each time. The reader's own buffer survives, but its entries carry the names of
        // whatever was read before.
        HostValues& values = m_v1 ? m_hostValues : layout.Values;
        // Entries read last time by the same stored layout already carry its names.
        const bool sameNames = !m_v1 && layout.ValuesNamedFor == &schema;
        // Cleared while the entries are being overwritten and set again only at the end. If a
        // value fails halfway, the next read by this layout will write the names again.
        layout.ValuesNamedFor = nullptr;
        size_t count = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            // The mismatch is reported when its position is reached, so a bad value earlier in the
            // row is reported first. The test also has to precede the use of HostFields[i], which
            // is null for an unknown name.
            if (layout.HostProblem != StoredLayout::HostMismatch::None && i == layout.HostProblemAt)
                return problem = HostMismatchText(layout, i, noun), nullptr;
            if (!ReadHostField(*layout.HostFields[i], layout.Names[i], cells[i], noun, sameNames, values, count,
                               problem))
                return nullptr;
        }
        // Cuts off entries left by an earlier, longer list, so the receiver sees exactly the
        // values of this row.
        values.Properties.resize(count);
        layout.ValuesNamedFor = &schema;
        return &values;
    }

    // Matches a layout's names and types with a host schema, once per layout.
    void MatchHost(StoredLayout& layout, const HostClassSchema& schema) {
        // Checks that each name is known, appears once and has the schema's type. A schema field
        // without a stored name is no problem here, unlike in Match, which demands every property
        // of a registered class.
        if (layout.MatchedHost == &schema) return;
        layout.MatchedHost = &schema;
        layout.HostFields.clear();
        layout.HostProblem = StoredLayout::HostMismatch::None;
        std::vector<char> seen(schema.GetFields().size(), 0);
        for (size_t i = 0; i < layout.Names.size(); ++i) {
            const HostFieldSchema* field = schema.FindField(layout.Names[i]);
            layout.HostFields.push_back(field);
            // Only the first mismatch is kept, but the loop runs on so that HostFields gets an
            // entry for every name.
            if (layout.HostProblem != StoredLayout::HostMismatch::None) continue;
            // The order of the tests matters. A null field must be ruled out before the pointer
            // subtraction that turns it into an index, which needs FindField to point into the
            // array of GetFields. The increment marks the field as seen: for the names a, b, a the
            // third finds a count of 1 and gives Twice at position 2.
            const auto problem = !field ? StoredLayout::HostMismatch::Unknown
                                 : seen[static_cast<size_t>(field - schema.GetFields().data())]++
                                     ? StoredLayout::HostMismatch::Twice
                                 : layout.Types[i] != field->TypeString ? StoredLayout::HostMismatch::WrongType
                                                                        : StoredLayout::HostMismatch::None;
            layout.HostProblem = problem;
            layout.HostProblemAt = i;
        }
    }

    // The text is made here rather than in MatchHost, since the noun depends on the caller:
    // "value" for an element's data, "property" for a host object.
    static std::wstring HostMismatchText(const StoredLayout& layout, size_t i, const wchar_t* noun) {
        const std::string& name = layout.Names[i];
        switch (layout.HostProblem) {
            case StoredLayout::HostMismatch::Twice:
                return std::wstring(noun) + L" \"" + FromUtf8(name) + L"\" stored twice";
            case StoredLayout::HostMismatch::Unknown:
                return L"unknown " + std::wstring(noun) + L" \"" + FromUtf8(name) + L"\"";
            case StoredLayout::HostMismatch::WrongType:
                return WrongType(name, layout.HostFields[i]->TypeString, layout.Types[i]);
            case StoredLayout::HostMismatch::None: break;
        }
        return {};
    }

    // Reads a stored cell as `field` into entry `count` of `values`, whose
    // strings are reused; false with the problem when the value does not fit.
    bool ReadHostField(const HostFieldSchema& field, const std::string& name, const StoredCell& cell,
                       const wchar_t* noun, bool sameNames, HostValues& values, size_t& count, std::wstring& problem) {
        // Read into the next entry, so that its text keeps its room; it
        // counts only once the value fits.
        if (count == values.Properties.size()) values.Properties.emplace_back();
        NdbPropertyValue& entry = values.Properties[count];
        std::string what;
        // The range is tested only after the value was read, and only for fields that have one.
        // Either step leaves its reason in `what`.
        if (!ReadValue(cell, field.Kind, entry.Value, what) ||
            (HostClassSchema::HasRange(field) && !HostClassSchema::FitsRange(field, entry.Value, what))) {
            problem = std::wstring(noun) + L" \"" + FromUtf8(name) + L"\" " + FromUtf8(what);
            return false;
        }
        ++count;
        // The entry at this position already has this field's name, type and kind from the last
        // row, so the string copies are skipped.
        if (sameNames) return true;
        entry.Name = field.Name;
        entry.TypeString = field.TypeString;
        entry.Kind = field.Kind;
        return true;
    }

    // ---- objects ----

    // The checks of an object row's place: ord and slot. The element's first
    // `slotCount` slots so far are in m_slots, whose strings are reused.
    bool CheckObjectPlace(const ObjectPlace& place, int64_t ord, int64_t& previousOrd, size_t& slotCount) {
        // Ords start at 0 or above and must rise within one element, gaps allowed. A slot may hold
        // one object, so a slot name already used by this element is refused even under a new ord.
        if (ord < 0) return Fail(ObjectText(place) + L": " + std::to_wstring(ord) + L" is not a valid object ord");
        // Entries from slotCount on are leftovers of earlier elements, kept for their memory, and
        // must stay out of the search.
        const auto slotsEnd = m_slots.begin() + static_cast<std::ptrdiff_t>(slotCount);
        const auto same = [&place](const std::string& slot) { return SameSlot(slot, place.Slot); };
        if (ord <= previousOrd || std::find_if(m_slots.begin(), slotsEnd, same) != slotsEnd)
            return Fail(ObjectText(place) + L": stored twice");
        previousOrd = ord;
        if (slotCount == m_slots.size()) m_slots.emplace_back();
        m_slots[slotCount++] = place.Slot;
        return true;
    }
    // A graphics tree's slots differ in their last digits: those are compared first.
    static bool SameSlot(const std::string& a, const std::string& b) {
        // The empty test guards back(), which needs at least one character. Two empty strings
        // compare equal.
        return a.size() == b.size() && (a.empty() || a.back() == b.back()) && a == b;
    }

    bool ReadObjects(Document& document, IElementStorage& storage, int64_t id) {
        if (!SkipNone(m_objects, id, L"object")) return false;
        size_t slotCount = 0;
        int64_t previousOrd = -1;
        // As in the other row loops, `o` follows the cursor. Step comes last in the body, after
        // ReadObject is done with the row and its cells.
        for (const TableRow& o = *m_objects.Row; m_objects.HasRow && m_objects.Key(0) == id;) {
            if (o.ColumnType(2) != SQLITE_TEXT) return Fail(ElementText(id) + L": an object row is damaged");
            // Reused for the sake of the slot's memory; its three fields are set afresh for each
            // row.
            ObjectPlace& place = m_place;
            place.Element = id;
            place.Slot.assign(o.ColumnView(2));
            place.ClassName = {};
            if (!CheckObjectPlace(place, o.ColumnInt(1), previousOrd, slotCount)) return false;
            StoredLayout* layout = RowValues(o, 3, [&place] { return ObjectText(place); });
            if (!layout || !ReadObject(document, storage, place, *layout, RowCells()) || !Step(m_objects)) return false;
        }
        return true;
    }

    // Version 1: the element's object rows, each with its property rows.
    bool ReadObjectsV1(Document& document, IElementStorage& storage, int64_t id) {
        if (!SkipNone(m_objects, id, L"object")) return false;
        size_t slotCount = 0;
        int64_t previousOrd = -1;
        for (const TableRow& o = *m_objects.Row; m_objects.HasRow && m_objects.Key(0) == id;) {
            if (o.ColumnType(1) != SQLITE_INTEGER || o.ColumnType(2) != SQLITE_TEXT || o.ColumnType(3) != SQLITE_TEXT ||
                o.ColumnType(4) != SQLITE_TEXT || o.ColumnType(5) != SQLITE_INTEGER)
                return Fail(ElementText(id) + L": an object row is damaged");
            const int64_t ord = o.ColumnInt(1);
            // Version 1 stores class and version in the object row itself, so each object gets its
            // own layout, whose names and types ReadPropertiesV1 adds. It is declared before
            // `place`, which keeps a view of its ClassName.
            StoredLayout layout;
            layout.ClassId = o.ColumnText(3);
            layout.ClassName = o.ColumnText(4);
            layout.Version = o.ColumnInt(5);
            ObjectPlace place{id, o.ColumnText(2), layout.ClassName};
            if (!CheckObjectPlace(place, ord, previousOrd, slotCount)) return false;
            std::vector<StoredCell> cells;
            // The object cursor may move on already, because everything needed from its row was
            // copied above; `o` now shows the next object. The property cursor is then checked for
            // strays before this object's properties are read.
            if (!Step(m_objects) || !SkipNoObject(id, ord) || !ReadPropertiesV1(place, ord, layout, cells) ||
                !ReadObject(document, storage, place, layout, cells))
                return false;
        }
        return true;
    }

    // Property rows that sort before the object (id, ord) belong to no stored object.
    bool SkipNoObject(int64_t id, int64_t ord) {
        // Two levels of the same merge: first the element id, then the object's ord. With object 4
        // about to be read, a waiting property row for object 2 has no owner and fails, while one
        // for object 6 is left for later. Rows behind the element's last object are caught by the
        // next element's check or by CheckNoRowsLeft.
        if (!SkipNone(m_properties, id, L"property")) return false;
        if (!m_properties.HasRow || m_properties.Key(0) != id || m_properties.Key(1) >= ord) return true;
        return Fail(ElementText(id) + L": property rows for object " + std::to_wstring(m_properties.Key(1)) +
                    L", which is not stored");
    }

    bool ReadPropertiesV1(const ObjectPlace& place, int64_t ord, StoredLayout& layout, std::vector<StoredCell>& cells) {
        int64_t previousOrd = -1;
        // Collects the rows of exactly this object and leaves the cursor on the first row after
        // them. An object without property rows yields empty lists and no error here; whether that
        // is acceptable is decided when the layout is matched.
        for (const TableRow& p = *m_properties.Row;
             m_properties.HasRow && m_properties.Key(0) == place.Element && m_properties.Key(1) == ord;) {
            const std::string name = p.ColumnText(3);
            if (p.ColumnInt(2) < 0)
                return Fail(ObjectText(place) + L": property \"" + FromUtf8(name) + L"\" has a negative ord");
            if (p.ColumnInt(2) <= previousOrd)
                return Fail(ObjectText(place) + L": property \"" + FromUtf8(name) + L"\" stored twice");
            previousOrd = p.ColumnInt(2);
            layout.Names.push_back(name);
            layout.Types.push_back(p.ColumnText(4));
            cells.push_back(p.Cell(5));
            if (!Step(m_properties)) return false;
        }
        return true;
    }

    // An object by its class: registered, the host's own, or kept unread.
    bool ReadObject(Document& document, IElementStorage& storage, ObjectPlace& place, StoredLayout& layout,
                    std::span<const StoredCell> cells) {
        // Gives messages a class name until the schema's own name replaces it. An object that is
        // kept unread goes on under the stored name.
        if (place.ClassName.empty()) place.ClassName = layout.ClassName;
        // The lookups run once per layout, so a thousand objects sharing a layout cost one lookup.
        // Not finding a class is remembered as well.
        if (!layout.Resolved) {
            layout.Resolved = true;
            layout.Schema = NdbClassSchemaLibraryOfCode::GetInstance()->GetSchemaByText(layout.ClassId);
            // A registered class takes precedence; the host's own kinds are searched only when the
            // library has no schema for the text.
            layout.Host = layout.Schema ? nullptr : HostObjectKinds::Get().Find(layout.ClassId);
            if (layout.Schema)
                layout.Current = NdbUpgradeManager::GetInstance()->GetCurrentVersion(layout.Schema->GetClassId());
        }
        return layout.Schema ? ReadKnownObject(document, storage, *layout.Schema, place, layout, cells)
               : layout.Host ? ReadHostObject(storage, *layout.Host, place, layout, cells)
                             : KeepUnread(storage, place, layout, cells);
    }

    // A host object's values are read by its kind's schema.
    bool ReadHostObject(IElementStorage& storage, const HostClassSchema& schema, ObjectPlace& place,
                        StoredLayout& layout, std::span<const StoredCell> cells) {
        place.ClassName = schema.GetKind();
        // Host objects have no upgrade path here, so the version must be equal, neither older nor
        // newer.
        if (layout.Version != kHostObjectVersion)
            return Fail(ObjectText(place) + L": layout version " + std::to_wstring(layout.Version) +
                        L" is not this host's " + std::to_wstring(kHostObjectVersion));
        std::wstring problem;
        const HostValues* values = ReadHostValues(layout, cells, schema, L"property", problem);
        if (!values) return Fail(ObjectText(place) + L": " + problem);
        return Restored(storage.RestoreHostObject(place.Slot, schema.GetKind(), *values), place);
    }

    // Turns the element's answer into success or a message for this object. The final return
    // refuses a result outside the four listed.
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

    // Keeps an object whose class is not present as raw names, types and cells, attached to the
    // element. It returns true because a missing class does not count as damage: the document
    // still opens and the report tells what was not read.
    bool KeepUnread(IElementStorage& storage, const ObjectPlace& place, const StoredLayout& layout,
                    std::span<const StoredCell> cells) {
        StoredObject kept{place.Slot, layout.ClassId, layout.ClassName, layout.Version, {}};
        for (size_t i = 0; i < cells.size(); ++i)
            kept.Properties.push_back({layout.Names[i], layout.Types[i], cells[i]});
        m_report.UnreadObjects.push_back({ElementId(place.Element), place.Slot, layout.ClassId, layout.ClassName});
        // Each unread object is reported, but its class is listed once: three objects of one
        // absent class give three UnreadObjects and one MissingClasses entry.
        if (std::find(m_report.MissingClasses.begin(), m_report.MissingClasses.end(), layout.ClassId) ==
            m_report.MissingClasses.end())
            m_report.MissingClasses.push_back(layout.ClassId);
        storage.GetUnreadObjects().push_back(std::move(kept));
        return true;
    }

    // Creates the object, fills it by the stored or the upgraded layout and hands it to its slot.
    // On a failure before the hand-over the object is dropped, so the element does not receive a
    // partly written one.
    bool ReadKnownObject(Document& document, IElementStorage& storage, const NdbClassSchema& schema, ObjectPlace& place,
                         StoredLayout& layout, std::span<const StoredCell> cells) {
        place.ClassName = schema.GetClassName();
        const int current = layout.Current;
        const int64_t version = layout.Version;
        // Accepts 1 up to the class's current version. With current 3, version 0 is reported as
        // not valid and 4 as newer than this host's. The check also makes the later cast to int
        // lossless, since `current` is an int.
        if (version < 1 || version > current)
            return Fail(ObjectText(place) + L": layout version " + std::to_wstring(version) +
                        (version < 1 ? L" is not valid" : L" is newer than this host's " + std::to_wstring(current)));
        OwnerPtr<NdbObject> object = schema.CreateObject();
        if (!object) return Fail(ObjectText(place) + L": the class factory made no object");
        const bool ok = version == current
                            ? ReadCurrentLayout(*object, schema, place, layout, cells)
                            : ReadOlderLayout(*object, schema, place, layout, cells, static_cast<int>(version));
        if (!ok) return false;
        // Noted only after the older values were upgraded and written. The element id is kept
        // apart from the report, because Opened uses it to mark the element as changed.
        if (version != current) {
            m_report.UpgradedObjects.push_back({ElementId(place.Element), place.Slot, std::string(place.ClassName),
                                                static_cast<int>(version), current});
            m_upgradedElements.push_back(ElementId(place.Element));
        }
        // Comes after the values were written, so that a stored value cannot replace the pointer,
        // and before OnUnserialized, so that the object can already reach its document there.
        BindDocumentPointers(*object, schema, document);
        if (auto* schematic = ObjectCast<NdbObjectSchematic>(object.get())) schematic->OnUnserialized();
        // The last step: the slot gets an object that is complete.
        return Restored(storage.RestoreObject(place.Slot, object), place);
    }

    // Matches a layout's names and types with the schema, once per layout.
    static void Match(StoredLayout& layout, const NdbClassSchema& schema) {
        // The outcome is cached whether good or bad, so Problem must be looked at before Index is
        // used: after a mismatch Index is shorter than Names. For schema properties A, B, C and
        // stored names C, A, B, Index becomes 2, 0, 1.
        if (layout.Matched == &schema) return;
        layout.Matched = &schema;
        layout.Index.clear();
        layout.Problem.clear();
        const auto& properties = schema.GetProperties();
        std::vector<char> seen(properties.size(), 0);
        for (size_t i = 0; i < layout.Names.size(); ++i) {
            const size_t index = IndexOf(properties, layout.Names[i], i);
            if (index == properties.size())
                return layout.Problem = L"unknown property \"" + FromUtf8(layout.Names[i]) + L"\"", void();
            if (seen[index])
                return layout.Problem = L"property \"" + FromUtf8(properties[index].Name) + L"\" stored twice", void();
            seen[index] = 1;
            if (layout.Types[i] != properties[index].TypeString)
                return layout.Problem =
                           WrongType(properties[index].Name, properties[index].TypeString, layout.Types[i]),
                       void();
            layout.Index.push_back(index);
        }
        // With no unknown and no repeated names, this last test makes the match one to one: every
        // property of the schema gets exactly one stored value.
        for (size_t i = 0; i < properties.size(); ++i)
            if (!seen[i])
                return layout.Problem = L"property \"" + FromUtf8(properties[i].Name) + L"\" is missing", void();
    }

    // Stored values go straight into the object, each checked against its schema entry.
    bool ReadCurrentLayout(NdbObject& object, const NdbClassSchema& schema, const ObjectPlace& place,
                           StoredLayout& layout, std::span<const StoredCell> cells) {
        Match(layout, schema);
        if (!layout.Problem.empty()) return Fail(ObjectText(place) + L": " + layout.Problem);
        const auto& properties = schema.GetProperties();
        // The buffer only grows. Its values are refilled by the next object, which lets them reuse
        // their memory.
        if (m_objectValues.size() < cells.size()) m_objectValues.resize(cells.size());
        // Writing starts before the later values have been checked. If one fails, the object is
        // left partly written, and ReadKnownObject drops it.
        for (size_t i = 0; i < cells.size(); ++i) {
            const NdbPropertySchema& property = properties[layout.Index[i]];
            NdbValue& value = m_objectValues[i];
            std::string problem;
            if (!ReadValue(cells[i], property.Kind, value, problem))
                return Fail(ObjectText(place) + L": property \"" + FromUtf8(property.Name) + L"\" " +
                            FromUtf8(problem));
            NdbSchemaAccess::Write(&object, property, value);
        }
        return true;
    }

    // Values of an older layout are collected, upgraded, then checked and written.
    bool ReadOlderLayout(NdbObject& object, const NdbClassSchema& schema, const ObjectPlace& place,
                         const StoredLayout& layout, std::span<const StoredCell> cells, int version) {
        // An older layout cannot be matched with the current schema, as its properties may have
        // other names or types. The values therefore go into a free-standing node that the upgrade
        // can change, and the schema's rules are applied to the result in WriteNode.
        NdbObjectMemoryModelGroupNode node;
        node.ClassIdText = schema.GetClassId().GetText();
        node.Version = version;
        for (size_t i = 0; i < cells.size(); ++i) {
            NdbPropertyValue value{layout.Names[i], layout.Types[i], {}, std::monostate{}};
            // Match does not run for older layouts, so repeated names have to be caught here.
            if (node.Find(value.Name))
                return Fail(ObjectText(place) + L": property \"" + FromUtf8(value.Name) + L"\" stored twice");
            if (!ReadOldValue(cells[i], schema, place, value)) return false;
            node.Properties.push_back(std::move(value));
        }
        std::string problem;
        if (!UpgradeObjectLayout(node, schema, object, problem))
            return Fail(ObjectText(place) + L": " + FromUtf8(problem));
        return WriteNode(object, schema, place, node);
    }

    // The kind of an old value: its schema entry's when the type still matches, else the host type's.
    bool ReadOldValue(const StoredCell& cell, const NdbClassSchema& schema, const ObjectPlace& place,
                      NdbPropertyValue& value) {
        // The current schema is consulted by name, but its kind is used only if the stored type
        // text is the same. A property whose type has changed since is read by its old type, so
        // that the upgrade gets the value as it was stored.
        const NdbPropertySchema* property = schema.FindProperty(value.Name);
        const NdbStorageKind* kind =
            property && property->TypeString == value.TypeString ? &property->Kind : KindOfTypeString(value.TypeString);
        if (!kind) return true;  // left empty: an upgrade must drop or rewrite it
        value.Kind = *kind;
        std::string problem;
        if (ReadValue(cell, *kind, value.Value, problem)) return true;
        return Fail(ObjectText(place) + L": property \"" + FromUtf8(value.Name) + L"\" " + FromUtf8(problem));
    }

    bool WriteNode(NdbObject& object, const NdbClassSchema& schema, const ObjectPlace& place,
                   const NdbObjectMemoryModelGroupNode& node) {
        // Holds the upgraded node to the same rules as a current layout: known names, matching
        // types and, in the second loop, nothing missing. A property that the upgrade should have
        // dropped, renamed or added shows up here as an error.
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
        // Layouts written in schema order hit the hint each time, which spares the search; any
        // other order falls back to a scan. The size of the list means not found.
        if (hint < properties.size() && properties[hint].Name == name) return hint;
        for (size_t i = 0; i < properties.size(); ++i)
            if (properties[i].Name == name) return i;
        return properties.size();
    }

    // A stored kest::IDocument* is the document being opened.
    static void BindDocumentPointers(NdbObject& object, const NdbClassSchema& schema, Document& document) {
        for (const NdbPropertySchema& p : schema.GetProperties()) {
            // Both tests are needed: the kind makes sure that the property is a raw pointer, the
            // type text that it points to a document. Other raw pointers are left alone.
            if (p.Kind.SchemaType != NST_RawPointer || p.TypeString != "kest::IDocument*") continue;
            // The property's offset counts from the object's base address, not from the NdbObject
            // pointer.
            auto* at = const_cast<char*>(NdbObjectBaseAddress(&object)) + p.Offset;
            *reinterpret_cast<IDocument**>(at) = &document;
        }
    }

    // ---- messages ----

    static std::wstring WrongType(const std::string& name, const std::string& expected, const std::string& stored) {
        return L"property \"" + FromUtf8(name) + L"\" is stored as \"" + FromUtf8(stored) + L"\", expected \"" +
               FromUtf8(expected) + L"\"";
    }
    static std::wstring ElementText(int64_t id) { return L"element " + std::to_wstring(id); }
    // Gives texts such as element 12, slot "a" (Name); the class in brackets is left out while it
    // is not yet known.
    static std::wstring ObjectText(const ObjectPlace& place) {
        std::wstring text = ElementText(place.Element) + L", slot \"" + FromUtf8(place.Slot) + L"\"";
        return place.ClassName.empty() ? text : text + L" (" + FromUtf8(std::string(place.ClassName)) + L")";
    }
    bool SqlFail() { return Fail(FromUtf8(m_db.ErrorMessage())); }
    // Keeps the first error only, since a later one is often a consequence of it. It returns false
    // so that callers can return it directly; those that return a pointer write `Fail(...),
    // nullptr`, where the comma operator drops the false.
    bool Fail(const std::wstring& error) {
        if (m_error.empty()) m_error = FileText(m_path) + L": " + error;
        return false;
    }

    SqliteDatabase& m_db;
    const std::string& m_path;
    DocumentFileReport& m_report;
    bool m_v1 = false;
    bool m_readAhead = false;
    // The number is how many leading columns form the key, which Step checks and copies.
    Cursor m_elements{L"element", 1};
    Cursor m_values{L"element_value", 2};
    Cursor m_objects{L"object", 2};
    Cursor m_properties{L"property", 3};
    TableRowSource m_rows{m_db};  // its thread stops with the reader, before the read transaction ends
    // Owns the layouts; m_layoutById and the pointers from FindLayout refer into it.
    std::unordered_map<int64_t, StoredLayout> m_layouts;
    std::vector<StoredLayout*> m_layoutById;  // null where no layout has the id
    std::vector<StoredCell> m_cells;          // the last row's are the first m_cellCount
    size_t m_cellCount = 0;
    HostValues m_hostValues;  // a version 1 object's
    // Slot names of the current element, followed by leftovers of earlier ones; CheckObjectPlace
    // is told how many count.
    std::vector<std::string> m_slots;
    std::string m_kind;
    std::vector<NdbValue> m_objectValues;  // an object's values being read, reused so that they keep their room
    ObjectPlace m_place;
    std::vector<ElementId> m_upgradedElements;
    std::string m_saveToken;
    int64_t m_nextElementId = 1;
    // The sequence number of the element last read, passed from ReadElement to Loaded.
    int64_t m_sequence = 0;
    std::wstring m_error;
};

std::wstring CheckHeader(const Header& h, const std::string& path) {
    // Keeps two cases apart: a file that could not be read gives SQLite's reason, while one that
    // is no database at all is reported below as not being a document file.
    if (!h.Readable && !h.IsNotDatabase()) return FileText(path) + L": cannot read: " + FromUtf8(h.Error);
    if (!h.Readable || h.ApplicationId != DocumentFile::ApplicationId || h.FormatVersion < 1)
        return FileText(path) + L": not a document file";
    // Lower versions from 1 up pass; Read then picks the way for version 1 or 2.
    if (h.FormatVersion > DocumentFile::FormatVersion)
        return FileText(path) + L": written in a newer format (version " + std::to_wstring(h.FormatVersion) +
               L"); this host reads version " + std::to_wstring(DocumentFile::FormatVersion);
    return {};
}

// Why the path cannot be read as a file, if it cannot.
std::wstring OpenProblem(const std::string& path) {
    // The error_code overload reports trouble through `ec` instead of throwing. A missing file and
    // a folder are told apart first, since they deserve a clearer message than the general one.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return FileText(path) + L": cannot open: no such file";
    if (status.type() == std::filesystem::file_type::directory)
        return FileText(path) + L": cannot open: it is a folder, not a file";
    if (ec || status.type() != std::filesystem::file_type::regular)
        return FileText(path) + L": cannot open: not a regular file";
    // Opened and closed at once, just to learn whether the system grants reading and, if not, its
    // reason from errno.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return FileText(path) + L": cannot open: " + FromUtf8(std::strerror(errno));
    std::fclose(file);
    return {};
}

struct ReadOutcome {
    // Null when the reading failed; the reason is then in the result's Error.
    OwnerPtr<Document> Read;
    std::string Token;
    std::vector<ElementId> Upgraded;
};

// Below this size a thread saves little or costs more (the gain starts near
// 150 KB, some 300 elements; a loaded machine moves it up).
constexpr int64_t kReadAheadBytes = int64_t{512} << 10;
constexpr const char* kSelectDatabaseBytes =
    "SELECT (SELECT page_count FROM pragma_page_count) * (SELECT page_size FROM pragma_page_size)";

// A connection passes between threads only where SQLite was built for threads.
bool UsesReadAhead(SqliteDatabase& db, DocumentFile::ReadAhead readAhead) {
    if (sqlite3_threadsafe() == 0 || readAhead == DocumentFile::ReadAhead::Off) return false;
    if (readAhead == DocumentFile::ReadAhead::On) return true;
    // The size is page count times page size: 200 pages of 4096 bytes make 819200 and start the
    // thread, 100 pages make 409600 and do not. If the query fails, the tables are read without a
    // thread.
    SqliteStatement s = db.Prepare(kSelectDatabaseBytes);
    return s.IsValid() && s.Step() == SQLITE_ROW && s.ColumnInt(0) >= kReadAheadBytes;
}

ReadOutcome ReadDatabase(SqliteDatabase& db, const std::string& path, DocumentFile::ReadAhead readAhead,
                         DocumentFileResult& result) {
    // One read transaction, so that the tables are read as of one moment.
    if (!db.Execute("BEGIN")) {
        result.Error = FileText(path) + L": cannot read: " + FromUtf8(db.ErrorMessage());
        return {};
    }
    // Read inside the transaction, so the version that is checked belongs to the same state as the
    // tables read after it.
    const Header header = ReadHeader(db);
    result.Error = CheckHeader(header, path);
    // Two outcomes lead to an error: the search itself failed, which leaves `foreign` empty and
    // gives SQLite's message, or it found an object that does not belong, whose name is then
    // reported.
    if (std::wstring foreign; result.Error.empty() && (!FindForeignObject(db, foreign) || !foreign.empty()))
        result.Error =
            FileText(path) + L": " +
            (foreign.empty() ? L"cannot read its tables: " + FromUtf8(db.ErrorMessage()) : ForeignObjectText(foreign));
    ReadOutcome outcome;
    if (result.Error.empty()) {
        // The reader lives in this block so that its statements and thread are gone before COMMIT.
        // Token and upgraded ids are copied out for the same reason.
        DocumentReader reader(db, path, result.Report);
        outcome.Read = reader.Read(header.FormatVersion, UsesReadAhead(db, readAhead));
        result.Error = outcome.Read ? std::wstring() : reader.Error();
        outcome.Token = reader.SaveToken();
        outcome.Upgraded = reader.UpgradedElements();
    }
    // Reached on every path after BEGIN succeeded, so a failed reading does not leave the
    // transaction open, which matters for a connection that belongs to the caller.
    db.Execute("COMMIT");
    return outcome;
}

ReadOutcome ReadFile(const std::string& path, DocumentFile::ReadAhead readAhead, DocumentFileResult& result) {
    result.Error = OpenProblem(path);
    if (!result.Error.empty()) return {};
    // Lives for this call only, so the upgraders that Opened runs later work on the document in
    // memory and not on this connection.
    SqliteDatabase db;
    if (!db.OpenForReading(path)) {
        result.Error = FileText(path) + L": cannot open: " + FromUtf8(db.ErrorMessage());
        return {};
    }
    return ReadDatabase(db, path, readAhead, result);
}

// What was read is the file's state; upgrades since are changes to save.
DocumentFileResult Opened(ReadOutcome read, DocumentFileResult result, std::string file) {
    if (!read.Read) {
        // Drops the notes gathered before the failure, so that the report does not speak of
        // objects in a document the caller does not get. Error is kept.
        result.Report = DocumentFileReport();
        return result;
    }
    OwnerPtr<Document>& document = read.Read;
    // The order decides what counts as unsaved. Records made while loading are cleared first;
    // layout upgrades are then recorded, and the document upgraders run last, so that their
    // changes stay on record too.
    document->ClearChangeRecords();
    for (const ElementId& id : read.Upgraded) document->RecordElementChange(id);
    DocUpgradeOutcome outcome = RunDocUpgraders(*document);
    result.Report.UpgradersRun = std::move(outcome.Ran);
    result.Report.UpgraderProblems = std::move(outcome.Problems);
    // Ties the document to the file it came from and to the token read with it.
    document->SetSaveToken(read.Token, std::move(file));
    result.Succeeded = true;
    // Ownership passes to the caller under the interface type; `read` is left empty.
    result.Document = OwnerPtr<IDocument>(document.release());
    return result;
}

}  // namespace

DocumentFileResult DocumentFile::Open(const std::string& path) { return Open(path, ReadAhead::Off); }

DocumentFileResult DocumentFile::Open(const std::string& path, ReadAhead readAhead) {
    DocumentFileResult result;
    ReadOutcome read = ReadFile(path, readAhead, result);
    return Opened(std::move(read), std::move(result), FileIdentity(path));
}

DocumentFileResult DocumentFile::OpenDatabase(sqlite3* db, const std::string& name) {
    return OpenDatabase(db, name, ReadAhead::Off);
}

DocumentFileResult DocumentFile::OpenDatabase(sqlite3* db, const std::string& name, ReadAhead readAhead) {
    DocumentFileResult result;
    // Wraps a connection that the caller opened, so there is no path to examine first; `name`
    // serves for messages and for the identity.
    SqliteDatabase borrowed(db);
    const SqliteDatabase::Hardened hardened(db);
    // Checked before ReadDatabase issues the first statement, so nothing is read from a connection
    // whose setup failed.
    if (!hardened.IsValid()) {
        result.Error = FileText(name) + L": cannot set up the connection";
        return result;
    }
    ReadOutcome read = ReadDatabase(borrowed, name, readAhead, result);
    return Opened(std::move(read), std::move(result), DatabaseIdentity(name));
}

}  // namespace kest
