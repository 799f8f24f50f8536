#pragma once
#include <string>
#include <vector>

#include "kest/Guid.h"
#include "kest/KestApi.h"

namespace kest {

class IElement;
class IParameterDefinition;

// Text fields a family gives every instance of its category, beyond what the
// instance's module supplies: an instance reports them all, reads one it was
// never given as empty text, and stores one once it is set. A frame's fields
// are those an office fills in its title block.
class KEST_API FamilyParameters {
public:
    // Longest text a field takes, in characters.
    static constexpr size_t kMaxTextLength = 200;

    // The fields of the category, in the order a panel shows them; empty for none.
    static const std::vector<const IParameterDefinition*>& Of(const UniIdentity& categoryUid);
    // The fields of the element: its category's when it is an instance.
    static const std::vector<const IParameterDefinition*>& OfElement(const IElement* element);
    // The field of any family with that uid (compared by GUID), or null.
    static const IParameterDefinition* Find(const UniIdentity& uid);
    // Why the text cannot be a field's value, or empty when it can: too long,
    // a control character, or a character no UTF-8 text could have given.
    static std::wstring CheckText(const std::wstring& text);
};

// The frame's office fields, in the block's order.
enum class TitleBlockField { Project, Stage, DesignedBy, DrawnBy, CheckedBy, ApprovedBy, Date, Revision };
KEST_API const IParameterDefinition* GetParamDef_TitleBlockField(TitleBlockField field);

}  // namespace kest
