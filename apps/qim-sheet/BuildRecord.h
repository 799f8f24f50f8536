#pragma once
// The values the last build wrote, kept in the document: stored text
// parameters of type elements (one for the set, one per sheet, so that no
// stored text grows with the set), so that any program that opens the file
// keeps them as they are.
#include <map>
#include <string>

namespace kest {
class IDocument;
}

namespace qimsheet {

using BuildValues = std::map<std::string, std::string>;

// The record of the document's last build; empty when it was never built.
BuildValues LoadBuildRecord(kest::IDocument* document);

// Stores the values, creating the record's element the first time; writes
// nothing when the record already holds them.
bool SaveBuildRecord(kest::IDocument* document, const BuildValues& values);

// One line per value, "key<TAB>value", with tabs, line ends and backslashes escaped.
std::string FormatBuildValues(const BuildValues& values);
BuildValues ParseBuildValues(const std::string& text);

}  // namespace qimsheet
