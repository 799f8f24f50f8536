#include "ViewContentBuild.h"

#include <cstdint>
#include <fstream>
#include <sstream>

#include "DxfContent.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/Element.h"
#include "kest/GraphicsNode.h"
#include "kest/ModelView.h"
#include "kest/ViewContent.h"

namespace qimsheet {

namespace {

// FNV-1a over the file's bytes: stable across runs and builds, unlike std::hash.
std::string Digest(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    uint64_t hash = 1469598103934665603ull;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            hash ^= static_cast<unsigned char>(buffer[i]);
            hash *= 1099511628211ull;
        }
    }
    std::ostringstream out;
    out << std::hex << hash;
    return out.str();
}

}  // namespace

std::string ContentSignature(const ViewPlan& plan) {
    if (plan.Content.empty()) return {};
    const ContentPlan& drawing = plan.Drawing;
    std::ostringstream out;
    out << plan.Content << "|" << drawing.Units << "|";
    if (drawing.HasRegion)
        out << drawing.Region[0] << "," << drawing.Region[1] << "," << drawing.Region[2] << "," << drawing.Region[3];
    out << "|" << drawing.Symbols << "|" << Digest(drawing.File);
    return out.str();
}

bool ShowContent(kest::IDocument* document, kest::IModelView& view, const ViewPlan& plan, std::string& error) {
    std::vector<kest::IViewContent*> shown = kest::IViewContent::OfView(document, view.GetElementId());
    if (plan.Content.empty()) {
        for (kest::IViewContent* content : shown) document->DeleteElement(content->GetOwnerElement()->GetElementId());
        return true;
    }
    qimdxf::DxfContentSource source;
    source.File = plan.Drawing.File;
    source.UnitLength = plan.Drawing.UnitLength();
    source.SymbolFolder = plan.Drawing.Symbols;
    const double* r = plan.Drawing.Region;
    if (plan.Drawing.HasRegion) source.Region = kest::Box3d::Create({r[0], r[1], 0}, {r[2], r[3], 0});
    qimdxf::DxfContentResult imported = qimdxf::ImportDxfContent(document, source);
    if (!imported.Succeeded) {
        error = plan.Drawing.Place + ": \"content\" cannot be shown: " + imported.Error;
        return false;
    }
    if (!shown.empty()) {
        shown.front()->SetGraphics(std::move(imported.Graphics));
        return true;
    }
    if (kest::IViewContent::Create(document, view.GetElementId(), std::move(imported.Graphics))) return true;
    error = plan.Drawing.Place + ": the content of " + kest::ToUtf8(view.GetName()) + " could not be made";
    return false;
}

}  // namespace qimsheet
