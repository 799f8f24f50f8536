#pragma once
// The document the sheet editor has open: what the page reads and the edits it
// makes, each applied whole under one lock, as the host's document thread would.
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "kest/Document.h"
#include "kest/Math.h"
#include "kest/OwnerPtr.h"

namespace qimsheet {

// An answer to the page: an HTTP status and a JSON body ({"error": ...} when refused).
struct EditorReply {
    int Status = 200;
    nlohmann::json Body;
};

class EditorSession {
public:
    EditorSession(kest::OwnerPtr<kest::IDocument> document, std::string path);

    // Version (counts every change), dirty flag, whether undo and redo have something.
    EditorReply State();
    EditorReply Sheets();
    // The sheet's SVG and its selectable elements (titles, viewports, frame) with their boxes.
    EditorReply Sheet(int64_t sheetId);
    EditorReply Panel(int64_t elementId);
    // An edit through the property panel, then one regeneration.
    EditorReply Edit(int64_t elementId, int parameterId, const std::string& valueUtf8);
    // A move by (dx, dy) millimetres through the element's transformation, then one regeneration.
    EditorReply Move(int64_t elementId, double dx, double dy);
    EditorReply Save();
    EditorReply Undo();
    EditorReply Redo();

    // Unsaved changes, for the command's farewell.
    bool IsDirty();

private:
    // One applied change and how to apply it again either way.
    struct Change {
        int64_t Element = -1;
        bool IsMove = false;
        int ParameterId = -1;
        std::wstring Before;
        std::wstring After;
        kest::Vector3d Displacement;
    };

    EditorReply ApplyEdit(int64_t elementId, int parameterId, const std::wstring& value, std::wstring* before);
    EditorReply ApplyMove(int64_t elementId, const kest::Vector3d& displacement);
    EditorReply Replay(std::vector<Change>& from, std::vector<Change>& to, bool forward);
    nlohmann::json StateJson() const;
    void Changed();

    std::mutex m_mutex;
    kest::OwnerPtr<kest::IDocument> m_document;
    std::string m_path;
    int64_t m_version = 0;
    bool m_dirty = false;
    std::vector<Change> m_undo;
    std::vector<Change> m_redo;
};

}  // namespace qimsheet
