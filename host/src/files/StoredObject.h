#pragma once
// Values and objects exactly as a document file held them.
#include <cstdint>
#include <string>
#include <vector>

namespace kest {

// One value exactly as the file held it: its SQLite storage class and content.
struct StoredCell {
    enum class Class { Null, Integer, Real, Text, Blob };
    Class Kind = Class::Null;
    int64_t Integer = 0;
    double Real = 0.0;
    std::string Bytes;  // text (UTF-8) or blob
};

struct StoredProperty {
    std::string Name;
    std::string TypeString;
    StoredCell Value;
};

// An object of a class this host does not know, kept as it was stored so that
// the next save writes it back unchanged.
struct StoredObject {
    std::string Slot;
    std::string ClassIdText;
    std::string ClassName;
    int64_t Version = 1;
    std::vector<StoredProperty> Properties;
};

}  // namespace kest
