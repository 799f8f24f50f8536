// The demonstration: builds a document with the module, prints what it holds,
// saves it to demo.qimdoc in the working directory and reads it back.
#include <iostream>

#include "CommandLine.h"
#include "Commands.h"
#include "QimViewportTitleType.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/Element.h"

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

}  // namespace

int RunDemo(const Arguments& arguments) {
    if (!arguments.empty()) {
        const std::string& first = arguments.front();
        return WrongCommandLine("demo",
                                (IsOption(first) ? "unknown option \"" : "unexpected argument \"") + first + "\"", "");
    }
    kest::DebugMessageMgr::GetDebugMessageMgr()->SetEcho(true);
    kest::OwnerPtr<kest::IDocument> document = kest::IDocument::Create(L"demo");

    qim::IViewportTitleType* created = qim::IViewportTitleType::Create(document.get(), L"视口标题类型");
    if (!created) {
        Error("demo") << "could not create a title type\n";
        return 1;
    }
    const kest::ElementId typeId = created->GetElementId();
    std::cout << "created title type element " << typeId.AsInt64() << "\n";

    const qim::ViewportTitleType* type = FindType(document.get(), typeId);
    if (!type) {
        Error("demo") << "title type " << typeId.AsInt64() << " not found\n";
        return 1;
    }
    std::cout << "found it again by its element id (qim-sheet registry shows how the module registered it):\n";
    PrintType(*type);
    std::cout << "debug modes:\n";
    PrintDebugModes(std::cout);
    return RunTitleDemo(document.get(), typeId);
}

}  // namespace qimsheet
