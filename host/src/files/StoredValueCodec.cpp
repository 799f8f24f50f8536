#include "files/StoredValueCodec.h"

#include <cstring>
#include <limits>
#include <map>

#include "kest/Diagnostics.h"

namespace kest {

namespace {

std::string IdentityText(const UniIdentity& uid) { return GuidUtils::ToString(uid.GetGuid()) + " " + uid.GetName(); }

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} name"
bool ParseIdentity(std::string_view text, UniIdentity& out) {
    constexpr size_t kGuidLength = 38;
    if (text.size() < kGuidLength + 1 || text[0] != '{' || text[kGuidLength - 1] != '}' || text[kGuidLength] != ' ')
        return false;
    const std::string guidText(text.substr(0, kGuidLength));
    const Guid guid = GuidUtils::FromString(guidText);
    if (!guid.IsValid() && guidText != GuidUtils::ToString(guid)) return false;
    out = UniIdentity(guid, std::string(text.substr(kGuidLength + 1)));
    return true;
}

bool ReadPlain(const SqliteStatement& s, int column, const NdbStorageKind& kind, NdbValue& out, std::string& problem) {
    if (kind.Size == 4) {
        const int64_t v = s.ColumnInt(column);
        if (s.ColumnType(column) != SQLITE_INTEGER || v < std::numeric_limits<int32_t>::min() ||
            v > std::numeric_limits<int32_t>::max()) {
            problem = "is not a 32-bit integer";
            return false;
        }
        const auto v32 = static_cast<int32_t>(v);
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &v32, 4);
        out = std::move(bytes);
        return true;
    }
    if (s.ColumnType(column) != SQLITE_BLOB || s.ColumnBytes(column) != kind.Size) {
        problem = s.ColumnType(column) == SQLITE_BLOB
                      ? "has " + std::to_string(s.ColumnBytes(column)) + " bytes, needs " + std::to_string(kind.Size)
                      : "is not a blob of " + std::to_string(kind.Size) + " bytes";
        return false;
    }
    const auto* data = static_cast<const uint8_t*>(s.ColumnBlob(column));
    out = std::vector<uint8_t>(data, data + kind.Size);
    return true;
}

bool ReadScalar(const SqliteStatement& s, int column, const NdbStorageKind& kind, NdbValue& out, std::string& problem) {
    const int type = s.ColumnType(column);
    if (kind.IntOrFloat == NIF_Double) {
        if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) {
            out = s.ColumnDouble(column);
            return true;
        }
        problem = "is not a number";
        return false;
    }
    if (kind.IntOrFloat == NIF_Bool) {
        if (type == SQLITE_INTEGER && (s.ColumnInt(column) == 0 || s.ColumnInt(column) == 1)) {
            out = s.ColumnInt(column) == 1;
            return true;
        }
        problem = "is not 0 or 1";
        return false;
    }
    return ReadPlain(s, column, kind, out, problem);
}

}  // namespace

void BindValue(SqliteStatement& s, int index, const NdbValue& value, std::string& scratch) {
    if (const auto* d = std::get_if<double>(&value)) return s.BindDouble(index, *d);
    if (const auto* b = std::get_if<bool>(&value)) return s.BindInt(index, *b ? 1 : 0);
    if (const auto* id = std::get_if<ElementId>(&value)) return s.BindInt(index, id->AsInt64());
    if (const auto* bytes = std::get_if<std::vector<uint8_t>>(&value)) {
        if (bytes->size() != 4) {
            scratch.assign(bytes->begin(), bytes->end());
            return s.BindBlob(index, scratch.data(), scratch.size());
        }
        int32_t v32 = 0;
        std::memcpy(&v32, bytes->data(), 4);
        return s.BindInt(index, v32);
    }
    if (const auto* text = std::get_if<std::wstring>(&value)) {
        scratch = ToUtf8(*text);
        return s.BindText(index, scratch);
    }
    if (const auto* uid = std::get_if<UniIdentity>(&value)) {
        scratch = IdentityText(*uid);
        return s.BindText(index, scratch);
    }
    s.BindNull(index);
}

bool ReadValue(const SqliteStatement& s, int column, const NdbStorageKind& kind, NdbValue& out, std::string& problem) {
    const int type = s.ColumnType(column);
    switch (kind.SchemaType) {
        case NST_Value: return ReadScalar(s, column, kind, out, problem);
        case NST_ElementId:
            if (type != SQLITE_INTEGER) break;
            out = ElementId(s.ColumnInt(column));
            return true;
        case NST_WString:
            if (type != SQLITE_TEXT) break;
            out = FromUtf8(std::string(s.ColumnView(column)));
            return true;
        case NST_UniIdentity: {
            UniIdentity uid;
            if (type != SQLITE_TEXT || !ParseIdentity(s.ColumnView(column), uid)) {
                problem = "is not an identity \"{GUID} name\"";
                return false;
            }
            out = std::move(uid);
            return true;
        }
        case NST_RawPointer:
            if (type != SQLITE_NULL) break;
            out = NdbUnstoredPointer{};
            return true;
        default: problem = "has a storage kind this host does not know"; return false;
    }
    problem = kind.SchemaType == NST_ElementId ? "is not an integer"
              : kind.SchemaType == NST_WString ? "is not a text"
                                               : "is not NULL (pointers are not stored)";
    return false;
}

StoredCell ReadCell(const SqliteStatement& s, int column) {
    StoredCell cell;
    switch (s.ColumnType(column)) {
        case SQLITE_INTEGER:
            cell.Kind = StoredCell::Class::Integer;
            cell.Integer = s.ColumnInt(column);
            break;
        case SQLITE_FLOAT:
            cell.Kind = StoredCell::Class::Real;
            cell.Real = s.ColumnDouble(column);
            break;
        case SQLITE_TEXT:
            cell.Kind = StoredCell::Class::Text;
            cell.Bytes = s.ColumnText(column);
            break;
        case SQLITE_BLOB: {
            cell.Kind = StoredCell::Class::Blob;
            const auto* data = static_cast<const char*>(s.ColumnBlob(column));
            cell.Bytes.assign(data ? data : "", s.ColumnBytes(column));
            break;
        }
        default: break;
    }
    return cell;
}

void BindCell(SqliteStatement& s, int index, const StoredCell& cell) {
    switch (cell.Kind) {
        case StoredCell::Class::Integer: return s.BindInt(index, cell.Integer);
        case StoredCell::Class::Real: return s.BindDouble(index, cell.Real);
        case StoredCell::Class::Text: return s.BindText(index, cell.Bytes);
        case StoredCell::Class::Blob: return s.BindBlob(index, cell.Bytes.data(), cell.Bytes.size());
        case StoredCell::Class::Null: return s.BindNull(index);
    }
}

const NdbStorageKind* KindOfTypeString(const std::string& typeString) {
    static const std::map<std::string, NdbStorageKind> s_kinds = {
        {"double", NdbStorageKindOf<double>::value},
        {"Bool", NdbStorageKindOf<Bool>::value},
        {"kest::Vector3d", NdbStorageKindOf<Vector3d>::value},
        {"kest::Box3d", NdbStorageKindOf<Box3d>::value},
        {"ElementId", NdbStorageKindOf<ElementId>::value},
        {"std::wstring", NdbStorageKindOf<std::wstring>::value},
        {"kest::UniIdentity", NdbStorageKindOf<UniIdentity>::value},
        {"kest::IElement*", NdbStorageKindOf<IElement*>::value},
        {"kest::IDocument*", NdbStorageKindOf<IDocument*>::value},
    };
    auto it = s_kinds.find(typeString);
    return it == s_kinds.end() ? nullptr : &it->second;
}

}  // namespace kest
