// Faces found with fontconfig and measured with FreeType, loaded once per
// file and kept with their advances, since every regeneration measures titles.
#include "graphics/FontFace.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <utility>

#include "kest/Diagnostics.h"

namespace kest {

namespace {

// The family texts are drawn in when their font is not installed: the CJK
// font the host is set up with, so that 黑体, SimHei and no font at all draw alike.
constexpr const char* kDefaultFamily = "WenQuanYi Zen Hei";

struct FontFile {
    std::string Path;
    int Index = 0;
    std::string Family;
};

// The file fontconfig gives for `family`, when what it gives is that family
// and not a substitute: the family name must then find the same file in a viewer.
bool FindFamily(FcConfig* config, const std::string& family, FontFile& found) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    bool named = false;
    FcChar8* name = nullptr;
    for (int i = 0; !named && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        named = FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
    FcChar8* file = nullptr;
    const bool ok = named && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (ok) {
        found.Path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &found.Index) != FcResultMatch) found.Index = 0;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
            found.Family = reinterpret_cast<const char*>(name);
    }
    FcPatternDestroy(match);
    return ok;
}

class FreeTypeFace final : public FontFace {
public:
    FreeTypeFace(FT_Face face, std::string family, std::string file)
        : m_face(face), m_family(std::move(family)), m_file(std::move(file)) {
        double ascent = face->ascender, descent = -static_cast<double>(face->descender);
        if (ascent + descent <= 0) {
            ascent = static_cast<double>(face->bbox.yMax);
            descent = -static_cast<double>(face->bbox.yMin);
        }
        m_unitsPerHeight = ascent + descent > 0 ? ascent + descent : 1.0;
        m_fontSize = face->units_per_EM / m_unitsPerHeight;
        m_ascent = ascent / m_unitsPerHeight;
    }
    ~FreeTypeFace() override { FT_Done_Face(m_face); }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    const std::string& Family() const override { return m_family; }
    const std::string& File() const override { return m_file; }
    double FontSizePerHeight() const override { return m_fontSize; }
    double AscentPerHeight() const override { return m_ascent; }

    // Each thread keeps the advances it has measured, so that threads drawing
    // at once do not meet at the face's lock: even a shared lock writes its
    // counter, one cache line for every reader. Only a character new to the
    // thread takes the lock.
    double Advance(const std::wstring& text, double (*fallback)(wchar_t)) const override {
        std::unordered_map<wchar_t, double>& known = ThreadAdvances();
        double sum = 0.0;
        for (wchar_t c : text) {
            const auto cached = known.find(c);
            const double advance = cached != known.end() ? cached->second : LockedAdvance(c, known);
            sum += std::isnan(advance) ? fallback(c) : advance;
        }
        return sum;
    }

private:
    // This thread's advances of this face. Faces live for the process, so
    // the face's address is its key.
    std::unordered_map<wchar_t, double>& ThreadAdvances() const {
        thread_local const FreeTypeFace* t_lastFace = nullptr;
        thread_local std::unordered_map<wchar_t, double>* t_lastAdvances = nullptr;
        thread_local std::unordered_map<const FreeTypeFace*, std::unordered_map<wchar_t, double>> t_byFace;
        if (t_lastFace != this) {
            t_lastAdvances = &t_byFace[this];
            t_lastFace = this;
        }
        return *t_lastAdvances;
    }

    double LockedAdvance(wchar_t c, std::unordered_map<wchar_t, double>& known) const {
        const std::optional<double> shared = SharedAdvance(c);
        const double advance = shared ? *shared : MeasuredAdvance(c);
        known.emplace(c, advance);
        return advance;
    }

    // What another thread measured, under the shared lock.
    std::optional<double> SharedAdvance(wchar_t c) const {
        const std::shared_lock<std::shared_mutex> reading(m_mutex);
        const auto cached = m_advances.find(c);
        if (cached == m_advances.end()) return std::nullopt;
        return cached->second;
    }

    double MeasuredAdvance(wchar_t c) const {
        const std::lock_guard<std::shared_mutex> lock(m_mutex);
        return CharacterAdvance(c);
    }

    // NaN for a character the font lacks.
    double CharacterAdvance(wchar_t c) const {
        auto cached = m_advances.find(c);
        if (cached != m_advances.end()) return cached->second;
        double advance = std::nan("");
        const FT_UInt glyph = FT_Get_Char_Index(m_face, static_cast<FT_ULong>(c));
        FT_Fixed units = 0;
        if (glyph != 0 && FT_Get_Advance(m_face, glyph, FT_LOAD_NO_SCALE, &units) == 0)
            advance = static_cast<double>(units) / m_unitsPerHeight;
        m_advances.emplace(c, advance);
        return advance;
    }

    FT_Face m_face;
    std::string m_family;
    std::string m_file;
    double m_unitsPerHeight = 1.0, m_fontSize = 1.0, m_ascent = 0.8;
    mutable std::shared_mutex m_mutex;
    mutable std::unordered_map<wchar_t, double> m_advances;
};

// The resolved font names and the loaded files, for the life of the process.
class FaceRegistry {
public:
    FaceRegistry() : m_config(FcInitLoadConfigAndFonts()) {
        if (FT_Init_FreeType(&m_library) != 0) m_library = nullptr;
    }
    ~FaceRegistry() {
        m_faces.clear();
        if (m_library) FT_Done_FreeType(m_library);
        if (m_config) FcConfigDestroy(m_config);
    }
    FaceRegistry(const FaceRegistry&) = delete;
    FaceRegistry& operator=(const FaceRegistry&) = delete;

    const FontFace* For(const std::wstring& font) {
        {
            const std::shared_lock<std::shared_mutex> reading(m_mutex);
            const auto known = m_byName.find(font);
            if (known != m_byName.end()) return known->second;
        }
        const std::lock_guard<std::shared_mutex> lock(m_mutex);
        auto known = m_byName.find(font);
        if (known != m_byName.end()) return known->second;
        const FontFace* face = Resolve(font);
        m_byName.emplace(font, face);
        return face;
    }

private:
    const FontFace* Resolve(const std::wstring& font) {
        if (!m_library || !m_config) return nullptr;
        FontFile file;
        if (!font.empty() && FindFamily(m_config, ToUtf8(font), file)) return Load(file);
        if (FindFamily(m_config, kDefaultFamily, file)) return Load(file);
        return nullptr;
    }

    const FontFace* Load(const FontFile& file) {
        const auto key = std::make_pair(file.Path, file.Index);
        auto loaded = m_faces.find(key);
        if (loaded != m_faces.end()) return loaded->second.get();
        FT_Face face = nullptr;
        if (FT_New_Face(m_library, file.Path.c_str(), file.Index, &face) != 0) return nullptr;
        auto made = std::make_unique<FreeTypeFace>(face, file.Family, file.Path);
        const FontFace* result = made.get();
        m_faces.emplace(key, std::move(made));
        return result;
    }

    std::shared_mutex m_mutex;
    // The host's own configuration, so that what it loads is freed with it.
    FcConfig* m_config;
    FT_Library m_library = nullptr;
    std::map<std::wstring, const FontFace*> m_byName;
    std::map<std::pair<std::string, int>, std::unique_ptr<FreeTypeFace>> m_faces;
};

}  // namespace

const FontFace* FontFace::For(const std::wstring& font) {
    static FaceRegistry s_registry;
    // Faces live as long as the registry: each thread keeps those it found,
    // so that threads measuring at once do not meet at the registry's lock.
    thread_local std::map<std::wstring, const FontFace*> t_found;
    const auto found = t_found.find(font);
    if (found != t_found.end()) return found->second;
    const FontFace* face = s_registry.For(font);
    t_found.emplace(font, face);
    return face;
}

}  // namespace kest
