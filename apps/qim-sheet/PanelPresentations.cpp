/*
 * Builds one table that tells the property panel how to show and accept the values of the viewport
 * title parameters. Build enters each presentation under its parameter definition's uid: fixed
 * choices for style and position, a text style picker for the two text styles, and a switch for
 * visibility. The fixed choices are stored in the table, while the text styles are looked up
 * through a function that is given the document. ModulePresentations builds the table on its first
 * call and hands out the same one afterwards.
 */
#include "PanelPresentations.h"

#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "kest/ParameterDefinition.h"
#include "kest/ParameterPresentation.h"
#include "qim/TextStyle.h"

namespace qimsheet {

namespace {

using kest::ParameterPresentation;

void Present(kest::ParameterPresentations& presentations, const kest::IParameterDefinition* definition,
             ParameterPresentation presentation) {
    // A definition that is null is passed over, so its parameter simply gets no presentation here.
    if (definition) presentations.Set(definition->GetUid(), std::move(presentation));
}

ParameterPresentation Choices(std::vector<kest::ParameterChoice> choices) {
    ParameterPresentation presentation;
    presentation.Shown = ParameterPresentation::Kind::Choices;
    presentation.Choices = std::move(choices);
    return presentation;
}

// The document's text styles, in creation order.
std::vector<kest::ParameterElementChoice> TextStyles(kest::IDocument* document) {
    std::vector<kest::ParameterElementChoice> styles;
    // A null document or one without a style manager gives an empty list, not an error.
    const qim::ITextStyleManager* manager = document ? qim::ITextStyleManager::Get(document) : nullptr;
    if (!manager) return styles;
    for (const kest::ElementId& id : manager->GetTextStyleIds())
        if (const qim::TextStyle* style = manager->GetTextStyle(id)) styles.push_back({id, style->GetName()});
    return styles;
}

ParameterPresentation TextStyleChoice() {
    ParameterPresentation presentation;
    presentation.Shown = ParameterPresentation::Kind::Element;
    // The function is stored, not its result: the table outlives any one document, and each
    // document has its own styles.
    presentation.Elements = &TextStyles;
    presentation.ElementKind = L"text style";
    return presentation;
}

kest::ParameterPresentations Build() {
    kest::ParameterPresentations presentations;
    // The enumerators' own names are accepted too, as scripts write them.
    Present(presentations, GetParamDef_ViewportTitleStyleBuiltInParameter(),
            Choices({{0, L"样式1", {L"Style1"}}, {1, L"样式2", {L"Style2"}}, {2, L"样式3", {L"Style3"}}}));
    // Each choice is the stored number, the label shown and the other names accepted, so 居中 and
    // Center both stand for 1.
    Present(presentations, GetParamDef_ViewportTitlePositionTypeBuiltInParameter(),
            Choices({{0, L"左对齐", {L"Left"}}, {1, L"居中", {L"Center"}}, {2, L"右对齐", {L"Right"}}}));
    Present(presentations, GetParamDef_ViewportTitleNameTextStyleBuiltInParameter(), TextStyleChoice());
    Present(presentations, GetParamDef_ViewportTitleRatioTextStyleBuiltInParameter(), TextStyleChoice());
    ParameterPresentation shown;
    shown.Shown = ParameterPresentation::Kind::Switch;
    Present(presentations, GetParamDef_ViewportTitleVisibleBuiltInParameter(), shown);
    return presentations;
}

}  // namespace

const kest::ParameterPresentations& ModulePresentations() {
    // Initialised once even if several threads call first, and alive until the program ends, so
    // callers may keep its address.
    static const kest::ParameterPresentations s_presentations = Build();
    return s_presentations;
}

}  // namespace qimsheet
