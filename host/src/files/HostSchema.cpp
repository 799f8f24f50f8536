/*
 * Finds a class's field by stored name and checks a value against that field's number range first,
 * then its list of permitted values, describing the first failure in `problem`.
 */
#include "files/HostSchema.h"

#include <algorithm>
#include <cmath>

namespace kest {

// The result points into `m_fields`, so adding fields later can leave it dangling.
const HostFieldSchema* HostClassSchema::FindField(std::string_view name) const {
    for (const HostFieldSchema& field : m_fields)
        if (field.Name == name) return &field;
    return nullptr;
}

bool HostClassSchema::FitsRange(const HostFieldSchema& field, const NdbValue& value, std::string& problem) {
    if (!FitsNumberRange(field, value, problem)) return false;
    if (field.OneOf.empty() || std::find(field.OneOf.begin(), field.OneOf.end(), value) != field.OneOf.end())
        return true;
    problem = "is not one of the values its type holds";
    return false;
}

bool HostClassSchema::FitsNumberRange(const HostFieldSchema& field, const NdbValue& value, std::string& problem) {
    const double* number = std::get_if<double>(&value);
    const HostValueRange& range = field.Range;
    // A value that is not a double passes here, so callers must check its storage kind themselves.
    if (!number || range.Kind == HostValueRange::Check::Any) return true;
    if (range.Kind == HostValueRange::Check::Float) {
        // Infinities and NaN are floats too; a finite double beyond the float range is not.
        if (!std::isfinite(*number) || std::fabs(*number) <= range.Max) return true;
        problem = "is out of the range of a float";
        return false;
    }
    // NaN fails these comparisons; for an 8-bit unsigned field, 255 passes while 256 and 2.5 fail.
    if (*number >= range.Min && *number <= range.Max && *number == std::floor(*number)) return true;
    problem = "is not a whole number from " + std::to_string(static_cast<int64_t>(range.Min)) + " to " +
              std::to_string(static_cast<int64_t>(range.Max));
    return false;
}

}  // namespace kest
