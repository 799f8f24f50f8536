/*
 * Holds the built-in parameters in a single table that is expanded with different ROW macros, here
 * into exported declarations and in the source file into the function bodies, so a new parameter
 * is one new row. GUID and uid name together form the uid by which a document's parameter id is
 * looked up, so both should stay fixed once documents use them. Some GUIDs differ in a single
 * digit, which makes a copied row easy to get wrong. The storage column decides how a value is
 * read: the text style rows hold an element id, while position type, style and visibility hold an
 * Int.
 */
#pragma once
#include "QimDrawingLayoutExport.h"
#include "kest/ParameterDefinition.h"

// The module's built-in parameter definitions, one row each: function, uid
// GUID, uid name, name, group, description, storage, unit and display type.
// Each function builds its definition once, with the three texts translated
// under the module's name, and answers the same object on every call.
#define QIM_BUILT_IN_PARAMETER_DEFINITIONS(ROW)                                                                      \
    ROW(GetParamDef_DrawingLayoutCodeBuiltInParameter, "{7253C8F9-8CB3-493C-8386-F8ADC4CCA126}",                     \
        "PD - Drawing Layout Code", L"图纸规格", L"图纸信息", L"图纸图号", String, NoUnit, TextBox)                  \
    ROW(GetParamDef_DrawingLayoutNameBuiltInParameter, "{7253C8F9-8CB3-493C-8386-F8ADC4CCA127}",                     \
        "PD - Drawing Layout Name", L"图纸名称", L"图纸信息", L"图纸图名", String, NoUnit, TextBox)                  \
    ROW(GetParamDef_DrawingLayoutNumberBuiltInParameter, "{41FF370D-C5F8-49A8-A2D2-CEF854F09420}",                   \
        "PD - Drawing Layout Number", L"图号", L"图纸信息", L"图号", String, NoUnit, TextBox)                        \
    ROW(GetParamDef_DrawingLayoutScaleBuiltInParameter, "{7253C8F9-8CB3-493C-8386-F8ADC4CCA125}",                    \
        "PD - Drawing Layout Scale", L"比例", L"图纸信息", L"图纸缩放比例", String, NoUnit, TextBox)                 \
    ROW(GetParamDef_ViewportCodeBuiltInParameter, "{8253C8F9-8CB3-493C-8386-F8ADC4CCA127}", "PD - Viewport Code",    \
        L"视口编号", L"基本属性", L"视口编号", String, NoUnit, TextBox)                                              \
    ROW(GetParamDef_ViewportTitleNameBuiltInParameter, "{9374F6D1-3509-4E0C-9CA1-5E5B867BAE05}",                     \
        "PD - Viewport Title Name", L"标题名称", L"标题内容", L"标题名称", String, NoUnit, TextBox)                  \
    ROW(GetParamDef_ViewportTitleNameTextStyleBuiltInParameter, "{D7F8DA35-2EA1-47DF-B8CB-0241D9BE045D}",            \
        "PD - Viewport Title Name - Text Style", L"图名文字样式", L"标题内容", L"图名文字样式", ElementId, NoUnit,   \
        ComboBox)                                                                                                    \
    ROW(GetParamDef_ViewportTitlePositionTypeBuiltInParameter, "{755183FC-C2F3-4CB3-A85D-5F9F584784C0}",             \
        "PD - Viewport Title Position Type", L"位置", L"标题定位", L"位置", Int, NoUnit, ComboBox)                   \
    ROW(GetParamDef_ViewportTitleRatioBuiltInParameter, "{21BFE592-E11B-4432-84C0-D9183C1182CB}",                    \
        "PD - Viewport Title Ratio", L"比例", L"标题内容", L"比例", String, NoUnit, TextBox)                         \
    ROW(GetParamDef_ViewportTitleRatioTextStyleBuiltInParameter, "{27D96C67-EBF2-45EF-8C74-618AF23DE43C}",           \
        "PD - Viewport Title Ratio  - Text Style", L"比例文字样式", L"标题内容", L"比例文字样式", ElementId, NoUnit, \
        ComboBox)                                                                                                    \
    ROW(GetParamDef_ViewportTitleStyleBuiltInParameter, "{A3CD9756-FBF8-4AC4-99F4-03BA5D1ED19C}",                    \
        "PD - Viewport Title Style", L"标题样式", L"标题表现", L"标题样式", Int, NoUnit, ComboBox)                   \
    ROW(GetParamDef_ViewportTitleVisibleBuiltInParameter, "{9253C8F9-8CB3-493C-8386-F8ADC4CCA127}",                  \
        "PD - Viewport Title Visible", L"标题显示", L"基本属性", L"标题显示", Int, NoUnit, ComboBox)                 \
    ROW(GetParamDef_ViewportViewNameBuiltInParameter, "{0253C8F9-8CB3-493C-8386-F8ADC4CCA127}",                      \
        "PD - Viewport View Name", L"视图名称", L"基本属性", L"视图名称", String, NoUnit, TextBox)

// Only the Function column is used; the other eight are accepted so that the macro fits the same
// rows as the defining one. A new column has to be added to both macros and to every row. The
// semicolon is part of the macro because the rows follow each other without a separator.
#define QIM_DECLARE_BUILT_IN_PARAMETER_DEFINITION(Function, guid, uidName, name, group, description, storage, unit, \
                                                  display)                                                          \
    QIM_DRAWING_LAYOUT_EXPORT const kest::IParameterDefinition* Function();

// The functions are declared at global scope, outside qim. The pointer they return stays owned by
// the function and must not be deleted; it is null when creation failed, so callers test it. The
// table itself stays defined after this, since the source file expands it again.
QIM_BUILT_IN_PARAMETER_DEFINITIONS(QIM_DECLARE_BUILT_IN_PARAMETER_DEFINITION)

#undef QIM_DECLARE_BUILT_IN_PARAMETER_DEFINITION
