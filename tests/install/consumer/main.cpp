// Creates a document and a title type through the installed module, finds
// the type again and reads a built-in parameter definition. Exit 0 when all
// of it answers as the module documents.
#include <iostream>
#include <string>

#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimViewportTitleType.h"
#include "kest/Document.h"

namespace {
int Fail(const char* what) {
    std::cerr << "consumer: " << what << "\n";
    return 1;
}
}  // namespace

int main() {
    kest::OwnerPtr<kest::IDocument> document = kest::IDocument::Create(L"consumer");
    if (!document) return Fail("no document");
    qim::IViewportTitleType* created = qim::IViewportTitleType::Create(document.get(), L"title type");
    if (!created) return Fail("no title type");
    if (created->GetName() != L"title type") return Fail("the title type has another name");
    if (qim::IViewportTitleType::GetTitleType(document.get(), created->GetElementId()) != created)
        return Fail("the title type is not found by its element id");
    const kest::IParameterDefinition* definition = GetParamDef_ViewportTitleNameBuiltInParameter();
    if (!definition || definition->GetUid().GetName() != "PD - Viewport Title Name")
        return Fail("the title name parameter definition is not the module's");
    std::cout << "consumer: title type " << created->GetElementId().AsInt64() << " created\n";
    return 0;
}
