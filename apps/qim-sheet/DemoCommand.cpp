// The demonstration: builds a document with the module, prints what it holds,
// saves it to demo.qimdoc in the working directory and reads it back.
#include <iostream>

#include "Commands.h"
#include "QimViewportTitleType.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/DocumentFile.h"
#include "kest/Element.h"
#include "kest/NdbClassSchema.h"

namespace qimsheet {

namespace {
const char* StyleName(qim::ViewportTitleStyle style) {
    switch (style) {
        case qim::ViewportTitleStyle::Style1: return "style 1";
        case qim::ViewportTitleStyle::Style2: return "style 2";
        case qim::ViewportTitleStyle::Style3: return "style 3";
    }
    return "unknown";
}

void PrintType(const qim::ViewportTitleType& type) {
    auto& data = const_cast<qim::ViewportTitleType&>(type);
    std::cout << "  name                        " << kest::ToUtf8(type.GetName()) << "\n"
              << "  class id                    " << qim::ViewportTitleType::GetClassId().GetText() << "\n"
              << "  style                       " << StyleName(data.GetStyleType()) << "\n"
              << "  index character size        " << type.GetIndexCharSize() << "\n"
              << "  distance name to line       " << type.GetDistanceBetweenNameLine() << "\n"
              << "  distance line to line       " << type.GetDistanceBetweenLineLine() << "\n"
              << "  distance name to ratio      " << type.GetDistanceBetweenNameRatio() << "\n";
}

const qim::ViewportTitleType* FindType(kest::IDocument* document, const kest::ElementId& id) {
    return kest::ObjectCast<qim::ViewportTitleType>(qim::ViewportTitleType::GetTitleType(document, id));
}

int SaveAndOpenAgain(kest::IDocument* document, const kest::ElementId& typeId) {
    const char* const path = "demo.qimdoc";
    const kest::DocumentFileResult saved = kest::DocumentFile::Save(document, path);
    if (!saved.Succeeded) {
        std::cerr << kest::ToUtf8(saved.Error) << "\n";
        return 1;
    }
    std::cout << "saved the document to " << path << "\n";
    const kest::DocumentFileResult opened = kest::DocumentFile::Open(path);
    const qim::ViewportTitleType* type = opened.Succeeded ? FindType(opened.Document.get(), typeId) : nullptr;
    if (!type) {
        std::cerr << (opened.Succeeded ? "the title type was not read back" : kest::ToUtf8(opened.Error)) << "\n";
        return 1;
    }
    std::cout << "opened it again; the title type read back:\n";
    PrintType(*type);
    return 0;
}
}  // namespace

int RunDemo(const Arguments& arguments) {
    if (!arguments.empty()) {
        std::cerr << "usage: qim-sheet demo\n";
        return 2;
    }
    kest::DebugMessageMgr::GetDebugMessageMgr()->SetEcho(true);
    kest::OwnerPtr<kest::IDocument> document = kest::IDocument::Create(L"demo");

    qim::IViewportTitleType* created = qim::IViewportTitleType::Create(document.get(), L"视口标题类型");
    if (!created) {
        std::cerr << "could not create a title type\n";
        return 1;
    }
    const kest::ElementId typeId = created->GetElementId();
    std::cout << "created title type element " << typeId.AsInt64() << "\n";

    const qim::ViewportTitleType* type = FindType(document.get(), typeId);
    if (!type) {
        std::cerr << "title type " << typeId.AsInt64() << " not found\n";
        return 1;
    }
    std::cout << "found it again by its element id:\n";
    PrintType(*type);

    std::cout << "as the module registered it (qim-sheet registry lists everything):\n";
    if (const kest::NdbClassSchema* schema = qim::ViewportTitleType::GetStaticClassSchema())
        PrintClassSchema(std::cout, *schema);
    std::cout << "debug modes:\n";
    PrintDebugModes(std::cout);
    if (const int failed = SaveAndOpenAgain(document.get(), typeId)) return failed;
    return RunTitleDemo(document.get(), typeId);
}

}  // namespace qimsheet
