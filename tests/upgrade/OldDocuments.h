#pragma once
// Documents as earlier versions of the module left them: a current document
// is built through the API and saved, then its rows are aged with SQL.
#include <string>
#include <vector>

#include "kest/Document.h"
#include "kest/ElementId.h"
#include "kest/OwnerPtr.h"

namespace upgradetest {

// A sheet "建施-01" with a frame instance, a title type and three elements
// of the title category, and the contrasts each upgrader must leave alone.
struct SheetDocument {
    kest::OwnerPtr<kest::IDocument> Document;
    kest::ElementId Frame;                 // frame instance with its data
    kest::ElementId OtherInstance;         // an instance of another category
    kest::ElementId FrameCategoryElement;  // a generic element of the frame category
    kest::ElementId TitleType;             // with title type data
    kest::ElementId BareTitleType;         // of the title type category, without data
    kest::ElementId OtherType;             // a generic type of another category
    kest::ElementId Title;                 // on the sheet, with the text styles "名称" and "比例"
    kest::ElementId SecondTitle;           // a second viewport's title, the same styles
    kest::ElementId ThirdTitle;            // a third one, the same styles
    kest::ElementId UnknownTitle;          // of the title category; its object's class is unknown once aged
    kest::ElementId NameStyle, RatioStyle;
};

// Current objects only; the titles' graphics are regenerated.
SheetDocument BuildSheetDocument();

enum class Age {
    FrameImplementUid,        // frame-category elements carry an old implementation uid
    TitleTypeData,            // title-type-category types carry an old implementation uid
    TitleTextStyles,          // Title in layout version 1; the second title's viewport is gone
    TitleTextGraphicsStyles,  // titles' texts without graphics styles; the ratio of Title has another node id
    All,
};

// The upgrader ids an age leaves unrecorded, and their names.
std::vector<std::string> PendingUpgraderIds(Age age);
std::wstring UpgraderName(Age age);
// The file name a tool writes the age to.
std::string FileName(Age age);
// The old implementation uid written by the ages, as stored.
extern const char* const kOldImplementationUid;
// The class id the unknown title's object gets.
extern const char* const kUnknownClassId;

// Saves the document to `path` and ages its rows; false with `error` on failure.
bool WriteOldDocument(kest::IDocument* document, const SheetDocument& ids, const std::string& path, Age age,
                      std::string& error);

}  // namespace upgradetest
