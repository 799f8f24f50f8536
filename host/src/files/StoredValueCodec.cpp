#include "files/StoredValueCodec.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "kest/Diagnostics.h"
#include "kest/DocumentFile.h"

namespace kest {

namespace {

constexpr size_t kGuidLength = 38;
constexpr std::string_view kNoGuid = "{00000000-0000-0000-0000-000000000000}";

// By table: identities are read for every element, 32 digits each.
int HexValue(char c) {
    static constexpr auto kValues = [] {
        std::array<int8_t, 256> values{};
        values.fill(-1);
        for (int d = 0; d < 10; ++d) values['0' + d] = static_cast<int8_t>(d);
        for (int d = 0; d < 6; ++d) values['a' + d] = values['A' + d] = static_cast<int8_t>(10 + d);
        return values;
    }();
    return kValues[static_cast<unsigned char>(c)];
}

// The usual form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" read by position,
// into its 16 bytes; false for any other text.
bool CanonicalGuidBytes(std::string_view text, uint8_t (&bytes)[16]) {
    static constexpr int kDigitAt[16] = {1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35};
    if (text.size() != kGuidLength || text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' ||
        text[24] != '-' || text[37] != '}')
        return false;
    for (int i = 0; i < 16; ++i) {
        const int high = HexValue(text[kDigitAt[i]]), low = HexValue(text[kDigitAt[i] + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

// Any text of 32 hex digits among braces, dashes and spaces (class ids are
// written "XXXXXXXX - XXXX - ...").
bool LooseGuidBytes(std::string_view text, uint8_t (&bytes)[16]) {
    std::memset(bytes, 0, sizeof bytes);
    int digits = 0;
    for (char c : text) {
        if (c == '{' || c == '}' || c == '-' || c == ' ') continue;
        const int v = HexValue(c);
        if (v < 0 || digits >= 32) return false;
        bytes[digits / 2] = static_cast<uint8_t>(bytes[digits / 2] | (digits % 2 == 0 ? v << 4 : v));
        ++digits;
    }
    return digits == 32;
}

// GuidUtils::FromString and GuidUtils::ToString without copies or printf:
// identities are in every element's values.
Guid GuidOfText(std::string_view text) {
    uint8_t bytes[16] = {};
    if (!CanonicalGuidBytes(text, bytes) && !LooseGuidBytes(text, bytes)) return GuidUtils::GetInvalid();
    Guid g;
    g.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    g.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(g.Data4, bytes + 8, 8);
    return g;
}

void AppendHex(std::string& out, uint64_t value, int digits) {
    static const char kHex[] = "0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(kHex[(value >> shift) & 15]);
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", as GuidUtils::ToString writes it.
void AppendGuid(std::string& out, const Guid& g) {
    out.push_back('{');
    AppendHex(out, g.Data1, 8);
    out.push_back('-');
    AppendHex(out, g.Data2, 4);
    out.push_back('-');
    AppendHex(out, g.Data3, 4);
    out.push_back('-');
    AppendHex(out, g.Data4[0], 2);
    AppendHex(out, g.Data4[1], 2);
    out.push_back('-');
    for (int i = 2; i < 8; ++i) AppendHex(out, g.Data4[i], 2);
    out.push_back('}');
}

// The GUIDs of canonical texts read last: a file names the same few
// categories and implementations in element after element.
Guid CachedGuidOfText(std::string_view text) {
    struct Entry {
        char Text[kGuidLength] = {};
        Guid Value;
    };
    thread_local std::array<Entry, 4> s_entries;
    thread_local size_t s_next = 0;
    if (text.size() != kGuidLength) return GuidOfText(text);
    for (const Entry& entry : s_entries)
        if (std::memcmp(entry.Text, text.data(), kGuidLength) == 0) return entry.Value;
    Entry& entry = s_entries[s_next++ % s_entries.size()];
    std::memcpy(entry.Text, text.data(), kGuidLength);
    entry.Value = GuidOfText(text);
    return entry.Value;
}

// Identities read before, by their stored text. A file names the same few
// categories and implementations in element after element: the identities
// read then share one name instead of each holding a copy. Bounded, since
// a file may also hold many identities that occur once.
class KnownIdentities {
public:
    const UniIdentity* Find(std::string_view text) const {
        auto it = m_known.find(text);
        return it == m_known.end() ? nullptr : &it->second;
    }
    void Add(std::string_view text, const UniIdentity& identity) {
        if (m_known.size() >= kMost) m_known.clear();
        m_known.emplace(std::string(text), identity);
    }

private:
    static constexpr size_t kMost = 256;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, UniIdentity, Hash, std::equal_to<>> m_known;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} name"
bool ParseIdentity(std::string_view text, UniIdentity& out) {
    if (text.size() < kGuidLength + 1 || text[0] != '{' || text[kGuidLength - 1] != '}' || text[kGuidLength] != ' ')
        return false;
    thread_local KnownIdentities s_known;
    // Read values are reused: an identity equal to the one read is left as it is.
    if (const UniIdentity* known = s_known.Find(text)) {
        if (!(out == *known)) out = *known;
        return true;
    }
    const std::string_view guidText = text.substr(0, kGuidLength);
    const Guid guid = CachedGuidOfText(guidText);
    if (!guid.IsValid() && guidText != kNoGuid) return false;
    out = UniIdentity(guid, std::string(text.substr(kGuidLength + 1)));
    s_known.Add(text, out);
    return true;
}

// Decodes the text as FromUtf8 does, when ToUtf8 turns the characters back
// into the same bytes: complete sequences in their shortest form, of
// characters (no surrogates, nothing past U+10FFFF).
bool DecodeExactly(const std::string& text, std::wstring& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    // Written in place, at most a character a byte, and cut to what was written.
    out.resize(size);
    wchar_t* const chars = out.data();
    size_t count = 0;
    for (size_t i = 0; i < size;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            chars[count++] = static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        const int extra = (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= size) return false;
        uint32_t c = b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        const uint32_t least = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
        if (c < least || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return false;
        chars[count++] = static_cast<wchar_t>(c);
        i += static_cast<size_t>(extra) + 1;
    }
    out.resize(count);
    return true;
}

bool ReadPlain(const StoredCell& c, const NdbStorageKind& kind, NdbValue& out, std::string& problem) {
    if (kind.Size == 4) {
        const int64_t v = c.Integer;
        if (c.Kind != StoredCell::Class::Integer || v < std::numeric_limits<int32_t>::min() ||
            v > std::numeric_limits<int32_t>::max()) {
            problem = "is not a 32-bit integer";
            return false;
        }
        const auto v32 = static_cast<int32_t>(v);
        if (!std::holds_alternative<std::vector<uint8_t>>(out)) out = std::vector<uint8_t>();  // else reused
        auto& bytes = std::get<std::vector<uint8_t>>(out);
        bytes.resize(4);
        std::memcpy(bytes.data(), &v32, 4);
        return true;
    }
    if (c.Kind != StoredCell::Class::Blob || c.Bytes.size() != kind.Size) {
        problem = c.Kind == StoredCell::Class::Blob
                      ? "has " + std::to_string(c.Bytes.size()) + " bytes, needs " + std::to_string(kind.Size)
                      : "is not a blob of " + std::to_string(kind.Size) + " bytes";
        return false;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(c.Bytes.data());
    if (!std::holds_alternative<std::vector<uint8_t>>(out)) out = std::vector<uint8_t>();
    std::get<std::vector<uint8_t>>(out).assign(data, data + kind.Size);
    return true;
}

bool ReadScalar(const StoredCell& c, const NdbStorageKind& kind, NdbValue& out, std::string& problem) {
    if (kind.IntOrFloat == NIF_Double) {
        if (c.Kind == StoredCell::Class::Real || c.Kind == StoredCell::Class::Integer) {
            out = c.Kind == StoredCell::Class::Real ? c.Real : static_cast<double>(c.Integer);
            return true;
        }
        problem = "is not a number";
        return false;
    }
    if (kind.IntOrFloat == NIF_Bool) {
        if (c.Kind == StoredCell::Class::Integer && (c.Integer == 0 || c.Integer == 1)) {
            out = c.Integer == 1;
            return true;
        }
        problem = "is not 0 or 1";
        return false;
    }
    return ReadPlain(c, kind, out, problem);
}

// ---- JSON ----

void AppendInteger(std::string& out, int64_t v) {
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof(buffer), v).ptr);
}

// Room for the longest form WriteReal writes ("-2.2250738585072014e-308").
constexpr size_t kRealRoom = 32;

// Decimals of one to three places from 0.1 to 100000 (sizes, spacings and
// offsets) in the form to_chars gives them, without its search: when the
// decimal of that many places nearest the value reads back as the value, no
// shorter one does (none of fewer places did) and no other of as many places
// lies as near. Null for other values.
char* WriteShortDecimal(char* at, double v) {
    static constexpr double kScales[] = {10, 100, 1000};
    const double magnitude = std::fabs(v);
    if (!(magnitude >= 0.1 && magnitude < 1e5)) return nullptr;
    for (int places = 1; places <= 3; ++places) {
        const double scale = kScales[places - 1];
        const double digits = std::round(magnitude * scale);
        if (digits / scale != magnitude) continue;
        const auto number = static_cast<uint32_t>(digits);
        const auto divisor = static_cast<uint32_t>(scale);
        if (v < 0) *at++ = '-';
        at = std::to_chars(at, at + kRealRoom, number / divisor).ptr;
        *at++ = '.';
        for (uint32_t fraction = number % divisor, unit = divisor / 10; unit > 0; unit /= 10)
            *at++ = static_cast<char>('0' + fraction / unit % 10);
        return at;
    }
    return nullptr;
}

// Writes the JSON form of a real at `at`, which has kRealRoom bytes of room,
// and answers its end: values are written into a buffer of their own and
// appended once, not a piece at a time.
char* WriteReal(char* at, double v) {
    constexpr std::string_view kNull = "null", kInfinity = "9e999", kMinusInfinity = "-9e999";
    const auto put = [at](std::string_view text) { return std::copy(text.begin(), text.end(), at); };
    if (std::isnan(v)) return put(kNull);
    if (std::isinf(v)) return put(v > 0 ? kInfinity : kMinusInfinity);
    // Whole numbers below 100000, most of the stored coordinates and
    // factors, in the form to_chars gives them, without its search for the
    // shortest digits. -0.0 keeps its sign through to_chars.
    char* end = nullptr;
    if (v > -1e5 && v < 1e5 && !(v == 0.0 && std::signbit(v)) && static_cast<double>(static_cast<int32_t>(v)) == v) {
        end = std::to_chars(at, at + kRealRoom, static_cast<int32_t>(v)).ptr;
    } else if (char* decimal = WriteShortDecimal(at, v)) {
        return decimal;
    } else {
        end = std::to_chars(at, at + kRealRoom - 2, v).ptr;
        if (std::find_if(at, end, [](char ch) { return ch == '.' || ch == 'e'; }) != end) return end;
    }
    *end++ = '.';
    *end++ = '0';
    return end;
}

void AppendReal(std::string& out, double v) {
    char buffer[kRealRoom];
    out.append(buffer, WriteReal(buffer, v));
}

void AppendBlob(std::string& out, const uint8_t* data, size_t size) {
    bool doubles = size > 0 && size % 8 == 0;
    for (size_t at = 0; doubles && at < size; at += 8) {
        double d;
        std::memcpy(&d, data + at, 8);
        doubles = std::isfinite(d);
    }
    if (doubles) {
        // Points and boxes fit the buffer; longer blobs are appended in parts.
        char buffer[8 * (kRealRoom + 1) + 2];
        char* end = buffer;
        *end++ = '[';
        for (size_t at = 0; at < size; at += 8) {
            if (static_cast<size_t>(buffer + sizeof buffer - end) < kRealRoom + 2) {
                out.append(buffer, end);
                end = buffer;
            }
            double d;
            std::memcpy(&d, data + at, 8);
            if (at) *end++ = ',';
            end = WriteReal(end, d);
        }
        *end++ = ']';
        out.append(buffer, end);
        return;
    }
    static const char kHex[] = "0123456789abcdef";
    out.append("{\"blob\":\"");
    for (size_t i = 0; i < size; ++i) {
        out.push_back(kHex[data[i] >> 4]);
        out.push_back(kHex[data[i] & 15]);
    }
    out.append("\"}");
}

// A strict reader of the JSON forms above, over one text.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : m_text(text) {}

    bool AtEnd() {
        SkipSpace();
        return m_at == m_text.size();
    }
    bool Take(char c) {
        SkipSpace();
        if (m_at >= m_text.size() || m_text[m_at] != c) return false;
        ++m_at;
        return true;
    }
    // [ item, item ... ]
    template <class Item>
    bool Array(Item item) {
        if (!Take('[')) return false;
        if (Take(']')) return true;
        do {
            if (!item()) return false;
        } while (Take(','));
        return Take(']');
    }

    bool String(std::string& out) {
        out.clear();
        if (!Take('"')) return false;
        while (m_at < m_text.size()) {
            // Plain bytes up to the next quote, escape or control character at once.
            size_t end = m_at;
            while (end + 8 <= m_text.size() && !HasSpecialInString(m_text.data() + end)) end += 8;
            while (end < m_text.size() && !IsSpecialInString(m_text[end])) ++end;
            out.append(m_text.data() + m_at, end - m_at);
            m_at = end;
            if (m_at >= m_text.size()) return false;
            const char c = m_text[m_at++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (m_at >= m_text.size()) return false;
            const char e = m_text[m_at++];
            switch (e) {
                case '"':
                case '\\':
                case '/': out.push_back(e); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u':
                    if (!Escaped(out)) return false;
                    break;
                default: return false;
            }
        }
        return false;
    }

    // Keeps the capacity of the cell's bytes: cells are reused row after row.
    bool Cell(StoredCell& cell) {
        cell.Kind = StoredCell::Class::Null;
        cell.Bytes.clear();
        SkipSpace();
        if (m_at >= m_text.size()) return false;
        const char c = m_text[m_at];
        if (c == '"') {
            cell.Kind = StoredCell::Class::Text;
            return String(cell.Bytes);
        }
        if (c == '[') {
            cell.Kind = StoredCell::Class::Blob;
            return Doubles(cell.Bytes);
        }
        if (c == '{') {
            cell.Kind = StoredCell::Class::Blob;
            std::string key, hex;
            if (!Take('{') || !String(key) || key != "blob" || !Take(':') || !String(hex) || !Take('}')) return false;
            return FromHex(hex, cell.Bytes);
        }
        if (c == 'n' && m_text.substr(m_at, 4) == "null") {
            m_at += 4;
            return true;
        }
        bool real = false;
        if (!Number(cell.Integer, cell.Real, real)) return false;
        cell.Kind = real ? StoredCell::Class::Real : StoredCell::Class::Integer;
        return true;
    }

private:
    // A blob's numbers, gathered and appended a few at a time: points and
    // boxes are most of the stored values.
    bool Doubles(std::string& out) {
        double gathered[16];
        size_t count = 0;
        const auto flush = [&] {
            out.append(reinterpret_cast<const char*>(gathered), count * sizeof(double));
            count = 0;
        };
        const bool ok = Array([&] {
            double d = 0;
            bool real = false;
            int64_t i = 0;
            SkipSpace();
            if (!Number(i, d, real)) return false;
            gathered[count++] = real ? d : static_cast<double>(i);
            if (count == std::size(gathered)) flush();
            return true;
        });
        flush();
        return ok;
    }

    void SkipSpace() {
        // Stored values hold no spaces: one look at the next character.
        if (m_at < m_text.size() && static_cast<unsigned char>(m_text[m_at]) > ' ') return;
        while (m_at < m_text.size() &&
               (m_text[m_at] == ' ' || m_text[m_at] == '\n' || m_text[m_at] == '\t' || m_text[m_at] == '\r'))
            ++m_at;
    }

    // What a character is to the reader, by table: strings and numbers are
    // scanned a character at a time.
    enum CharClass : uint8_t { kPlain = 0, kSpecialInString = 1, kDigitOrSign = 2, kRealMark = 4 };
    static constexpr std::array<uint8_t, 256> kClasses = [] {
        std::array<uint8_t, 256> classes{};
        for (int c = 0; c < 0x20; ++c) classes[c] = kSpecialInString;
        classes['"'] = classes['\\'] = kSpecialInString;
        for (int c = '0'; c <= '9'; ++c) classes[c] = kDigitOrSign;
        classes['-'] = classes['+'] = kDigitOrSign;
        classes['.'] = classes['e'] = classes['E'] = kRealMark;
        return classes;
    }();
    static bool IsSpecialInString(char c) { return kClasses[static_cast<unsigned char>(c)] & kSpecialInString; }
    // Whether any of the eight bytes at `at` is special in a string: texts
    // are scanned a word at a time (a zero byte of the word, xor the quote or
    // the backslash, or a byte below 0x20 sets its high bit).
    static bool HasSpecialInString(const char* at) {
        constexpr uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
        uint64_t word = 0;
        std::memcpy(&word, at, sizeof word);
        const auto zeroByte = [](uint64_t w) { return (w - kOnes) & ~w & kHighs; };
        return (zeroByte(word ^ (kOnes * '"')) | zeroByte(word ^ (kOnes * '\\')) |
                ((word - kOnes * 0x20) & ~word & kHighs)) != 0;
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // "[-]digits" and "[-]digits.digits", the forms nearly every stored
    // number takes, read in one pass: the end of what was read, or null. A
    // whole number of up to 18 digits fits an int64_t; a decimal whose digits
    // make at most 2^53 with at most 22 of them after the point is an exact
    // double over an exact power of ten, so one division rounds it as
    // from_chars would.
    [[gnu::always_inline]] static const char* ShortNumber(const char* at, const char* end, int64_t& integer,
                                                          double& real, bool& isReal) {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        // Up to 10^18: a fraction has at most 18 digits after a whole digit.
        static constexpr auto kTens = [] {
            std::array<uint64_t, 19> tens{};
            uint64_t ten = 1;
            for (uint64_t& t : tens) t = std::exchange(ten, ten * 10);
            return tens;
        }();
        constexpr std::ptrdiff_t kMostDigits = 19;  // below 2^64
        const bool negative = at < end && *at == '-';
        if (negative) ++at;
        uint64_t digits = 0;
        const char* const wholeStart = at;
        at = Digits(at, end, kMostDigits, digits);
        const std::ptrdiff_t whole = at - wholeStart;
        if (whole == 0) return nullptr;
        if (at == end || *at != '.') {
            if (whole > 18) return nullptr;
            integer = negative ? -static_cast<int64_t>(digits) : static_cast<int64_t>(digits);
            isReal = false;
            return at;
        }
        const uint64_t wholeDigits = digits;
        const char* const fractionStart = ++at;
        at = Digits(at, end, kMostDigits - whole, digits);
        const std::ptrdiff_t fraction = at - fractionStart;
        if (fraction == 0 || fraction > 22 || digits > (uint64_t(1) << 53)) return nullptr;
        // A fraction of zeros ("26.0", the usual) is the whole number, without
        // the division; at most 19 digits, so the product cannot overflow.
        real = digits == wholeDigits * kTens[fraction] ? static_cast<double>(wholeDigits)
                                                       : static_cast<double>(digits) / kPowers[fraction];
        if (negative) real = -real;
        isReal = true;
        return at;
    }
    static unsigned Digit(char c) { return static_cast<unsigned>(c - '0'); }

    // At most `most` digits from `at`, appended to `digits`; the end of them.
    [[gnu::always_inline]] static const char* Digits(const char* at, const char* end, std::ptrdiff_t most,
                                                     uint64_t& digits) {
        // Summed in a local: through the reference, every step would store it.
        uint64_t sum = digits;
        const char* const limit = at + std::min(most, end - at);
        for (; at < limit; ++at) {
            const unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};  // no sign to extend
            if (digit > 9) break;
            sum = sum * 10 + digit;
        }
        digits = sum;
        return at;
    }
    static bool InNumber(char c) { return kClasses[static_cast<unsigned char>(c)] & (kDigitOrSign | kRealMark); }

    // Inlined where numbers are read; other tokens take the long way.
    // After the space before it, which callers skip.
    [[gnu::always_inline]] bool Number(int64_t& integer, double& real, bool& isReal) {
        const char* const textEnd = m_text.data() + m_text.size();
        const char* const start = m_text.data() + m_at;
        // Read where the token ends; any other token goes to from_chars.
        if (const char* stop = ShortNumber(start, textEnd, integer, real, isReal);
            stop && (stop == textEnd || !InNumber(*stop))) {
            m_at += static_cast<size_t>(stop - start);
            return true;
        }
        return LongNumber(integer, real, isReal);
    }

    [[gnu::noinline]] bool LongNumber(int64_t& integer, double& real, bool& isReal) {
        const char* at = m_text.data() + m_at;
        const bool ok = LongNumberAt(at, m_text.data() + m_text.size(), integer, real, isReal);
        m_at = static_cast<size_t>(at - m_text.data());
        return ok;
    }
    // The token of number characters at `at`, moved past, by from_chars.
    [[gnu::noinline]] static bool LongNumberAt(const char*& at, const char* end, int64_t& integer, double& real,
                                               bool& isReal) {
        const char* stop = at;
        uint8_t seen = 0;
        for (; stop < end; ++stop) {
            const uint8_t c = kClasses[static_cast<unsigned char>(*stop)];
            if (!(c & (kDigitOrSign | kRealMark))) break;
            seen |= c;
        }
        const std::string_view token(at, static_cast<size_t>(stop - at));
        if (token.empty()) return false;
        at = stop;
        isReal = (seen & kRealMark) != 0;
        if (isReal && (token == "9e999" || token == "-9e999")) {
            real = token[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
            return true;
        }
        const char* first = token.data();
        const char* last = token.data() + token.size();
        const auto result = isReal ? std::from_chars(first, last, real) : std::from_chars(first, last, integer);
        return result.ec == std::errc() && result.ptr == last;
    }
    // A number at `at` as Number reads it, moved past.
    [[gnu::always_inline]] static bool NumberAt(const char*& at, const char* end, int64_t& integer, double& real,
                                                bool& isReal) {
        if (const char* stop = ShortNumber(at, end, integer, real, isReal); stop && (stop == end || !InNumber(*stop))) {
            at = stop;
            return true;
        }
        return LongNumberAt(at, end, integer, real, isReal);
    }

public:
    // A row as files are written: no spaces, escapes or hex blobs, read
    // with the place in local pointers. False for any other text, which the
    // full reader then reads, or refuses, as before; what it reads here it
    // reads as the full reader does.
    static bool PlainRow(std::string_view text, std::vector<StoredCell>& cells, size_t& count) {
        const char* at = text.data();
        const char* const end = at + text.size();
        count = 0;
        if (at == end || *at++ != '[') return false;
        if (at != end && *at == ']') return ++at == end;
        for (;;) {
            if (count == cells.size()) cells.emplace_back();
            if (!PlainCell(at, end, cells[count++]) || at == end) return false;
            const char c = *at++;
            if (c == ']') break;
            if (c != ',') return false;
        }
        return at == end;
    }

private:
    static bool PlainCell(const char*& at, const char* end, StoredCell& cell) {
        cell.Kind = StoredCell::Class::Null;
        cell.Bytes.clear();
        if (at == end) return false;
        switch (*at) {
            case '"': {
                const char* const start = ++at;
                while (end - at >= 8 && !HasSpecialInString(at)) at += 8;
                while (at != end && !IsSpecialInString(*at)) ++at;
                if (at == end || *at != '"') return false;
                cell.Kind = StoredCell::Class::Text;
                cell.Bytes.assign(start, at++);
                return true;
            }
            case '[': cell.Kind = StoredCell::Class::Blob; return PlainDoubles(++at, end, cell.Bytes);
            case 'n':
                if (end - at < 4 || std::memcmp(at, "null", 4) != 0) return false;
                at += 4;
                return true;
            default: {
                bool real = false;
                if (!NumberAt(at, end, cell.Integer, cell.Real, real)) return false;
                cell.Kind = real ? StoredCell::Class::Real : StoredCell::Class::Integer;
                return true;
            }
        }
    }
    // A blob's numbers after its '[', through its ']'.
    static bool PlainDoubles(const char*& at, const char* end, std::string& out) {
        if (at != end && *at == ']') return ++at, true;
        double gathered[16];
        size_t count = 0;
        for (;;) {
            double d = 0;
            bool real = false;
            int64_t i = 0;
            if (!NumberAt(at, end, i, d, real) || at == end) return false;
            gathered[count++] = real ? d : static_cast<double>(i);
            if (count == std::size(gathered)) {
                out.append(reinterpret_cast<const char*>(gathered), sizeof gathered);
                count = 0;
            }
            const char c = *at++;
            if (c == ']') break;
            if (c != ',') return false;
        }
        out.append(reinterpret_cast<const char*>(gathered), count * sizeof(double));
        return true;
    }

    // \uXXXX, a pair of them for a character beyond the basic plane.
    bool Escaped(std::string& out) {
        uint32_t c = 0;
        if (!Hex4(c)) return false;
        if (c >= 0xD800 && c < 0xDC00 && m_text.substr(m_at, 2) == "\\u") {
            m_at += 2;
            uint32_t low = 0;
            if (!Hex4(low) || low < 0xDC00 || low >= 0xE000) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        } else if (c >= 0xD800 && c < 0xE000) {
            return false;  // half of a pair is no character
        }
        out += ToUtf8(std::wstring(1, static_cast<wchar_t>(c)));
        return true;
    }
    bool Hex4(uint32_t& out) {
        if (m_at + 4 > m_text.size()) return false;
        const auto result = std::from_chars(m_text.data() + m_at, m_text.data() + m_at + 4, out, 16);
        if (result.ec != std::errc() || result.ptr != m_text.data() + m_at + 4) return false;
        m_at += 4;
        return true;
    }
    static bool FromHex(const std::string& hex, std::string& out) {
        if (hex.size() % 2) return false;
        for (size_t i = 0; i < hex.size(); i += 2) {
            uint8_t b = 0;
            const auto result = std::from_chars(hex.data() + i, hex.data() + i + 2, b, 16);
            if (result.ec != std::errc() || result.ptr != hex.data() + i + 2) return false;
            out.push_back(static_cast<char>(b));
        }
        return true;
    }

    std::string_view m_text;
    size_t m_at = 0;
};

}  // namespace

bool ReadStoredText(const std::string& bytes, std::wstring& out, std::string& problem) {
    if (bytes.size() > DocumentFile::MaxTextBytes) {
        problem = "is a text of " + std::to_string(bytes.size()) + " bytes, more than the " +
                  std::to_string(DocumentFile::MaxTextBytes) + " a stored text may have";
        return false;
    }
    if (DecodeExactly(bytes, out)) return true;
    out.clear();
    problem = "is not valid UTF-8 text";
    return false;
}

bool ReadValue(const StoredCell& c, const NdbStorageKind& kind, NdbValue& out, std::string& problem) {
    switch (kind.SchemaType) {
        case NST_Value: return ReadScalar(c, kind, out, problem);
        case NST_ElementId:
            if (c.Kind != StoredCell::Class::Integer) break;
            out = ElementId(c.Integer);
            return true;
        case NST_WString:
            if (c.Kind != StoredCell::Class::Text) break;
            if (!std::holds_alternative<std::wstring>(out)) out = std::wstring();  // else its room is reused
            return ReadStoredText(c.Bytes, std::get<std::wstring>(out), problem);
        case NST_UniIdentity: {
            if (!std::holds_alternative<UniIdentity>(out)) out = UniIdentity();
            if (c.Kind != StoredCell::Class::Text || !ParseIdentity(c.Bytes, std::get<UniIdentity>(out))) {
                problem = "is not an identity \"{GUID} name\"";
                return false;
            }
            return true;
        }
        case NST_RawPointer:
            if (c.Kind != StoredCell::Class::Null) break;
            out = NdbUnstoredPointer{};
            return true;
        default: problem = "has a storage kind this host does not know"; return false;
    }
    problem = kind.SchemaType == NST_ElementId ? "is not an integer"
              : kind.SchemaType == NST_WString ? "is not a text"
                                               : "is not NULL (pointers are not stored)";
    return false;
}

bool ReadValue(const SqliteStatement& s, int column, const NdbStorageKind& kind, NdbValue& out, std::string& problem) {
    return ReadValue(ReadCell(s, column), kind, out, problem);
}

namespace {
// The escape of a byte a JSON string cannot hold as it is: '"', '\\' or a control character.
bool NeedsEscape(unsigned char b) { return b < 0x20 || b == '"' || b == '\\'; }
void AppendEscape(std::string& out, unsigned char b) {
    static const char kHex[] = "0123456789abcdef";
    if (b == '"' || b == '\\') {
        out.push_back('\\');
        out.push_back(static_cast<char>(b));
        return;
    }
    out.append("\\u00");
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
}

// A JSON string's content: '"', '\\' and control characters escaped, other
// bytes as they are, appended in runs between the escapes.
void AppendEscaped(std::string& out, std::string_view text) {
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (!NeedsEscape(b)) continue;
        out.append(text.data() + run, i - run);
        AppendEscape(out, b);
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
}

// The JSON string of ToUtf8(text), encoded straight into `out` through a
// buffer of its own rather than a text made first.
void AppendJsonText(std::string& out, const std::wstring& text) {
    char buffer[256];
    size_t n = 0;
    out.push_back('"');
    for (const wchar_t wc : text) {
        if (n + 4 > sizeof buffer) out.append(buffer, std::exchange(n, 0));
        const auto c = static_cast<uint32_t>(wc);
        if (c < 0x80 && !NeedsEscape(static_cast<unsigned char>(c))) {
            buffer[n++] = static_cast<char>(c);
        } else if (c < 0x80) {
            out.append(buffer, std::exchange(n, 0));
            AppendEscape(out, static_cast<unsigned char>(c));
        } else if (c < 0x800) {
            buffer[n++] = static_cast<char>(0xC0 | (c >> 6));
            buffer[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            buffer[n++] = static_cast<char>(0xE0 | (c >> 12));
            buffer[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            buffer[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            buffer[n++] = static_cast<char>(0xF0 | (c >> 18));
            buffer[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            buffer[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            buffer[n++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out.append(buffer, n);
    out.push_back('"');
}
}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    AppendEscaped(out, text);
    out.push_back('"');
}

void AppendJsonCell(std::string& out, const StoredCell& cell) {
    switch (cell.Kind) {
        case StoredCell::Class::Null: return out.append("null"), void();
        case StoredCell::Class::Integer: return AppendInteger(out, cell.Integer);
        case StoredCell::Class::Real: return AppendReal(out, cell.Real);
        case StoredCell::Class::Text: return AppendJsonString(out, cell.Bytes);
        case StoredCell::Class::Blob:
            return AppendBlob(out, reinterpret_cast<const uint8_t*>(cell.Bytes.data()), cell.Bytes.size());
    }
}

bool FitsStoredText(const NdbValue& value, std::string& problem) {
    const auto* text = std::get_if<std::wstring>(&value);
    if (!text) return true;
    size_t bytes = 0;
    for (wchar_t wc : *text) {
        const auto c = static_cast<uint32_t>(wc);
        if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return problem = "holds a code that is no character", false;
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    if (bytes <= DocumentFile::MaxTextBytes) return true;
    problem = "is a text of " + std::to_string(bytes) + " bytes, more than the " +
              std::to_string(DocumentFile::MaxTextBytes) + " a stored text may have";
    return false;
}

void AppendJsonValue(std::string& out, const NdbValue& value) {
    if (const auto* d = std::get_if<double>(&value)) return AppendReal(out, *d);
    if (const auto* b = std::get_if<bool>(&value)) return out.push_back(*b ? '1' : '0');
    if (const auto* id = std::get_if<ElementId>(&value)) return AppendInteger(out, id->AsInt64());
    if (const auto* bytes = std::get_if<std::vector<uint8_t>>(&value)) {
        if (bytes->size() != 4) return AppendBlob(out, bytes->data(), bytes->size());
        int32_t v32 = 0;
        std::memcpy(&v32, bytes->data(), 4);
        return AppendInteger(out, v32);
    }
    if (const auto* text = std::get_if<std::wstring>(&value)) return AppendJsonText(out, *text);
    if (const auto* uid = std::get_if<UniIdentity>(&value)) {
        // The GUID needs no escapes.
        out.push_back('"');
        AppendGuid(out, uid->GetGuid());
        out.push_back(' ');
        AppendEscaped(out, uid->GetName());
        out.push_back('"');
        return;
    }
    out.append("null");
}

bool ParseJsonCells(std::string_view text, std::vector<StoredCell>& cells, size_t& count) {
    if (JsonReader::PlainRow(text, cells, count)) return true;
    count = 0;
    JsonReader reader(text);
    return reader.Array([&] {
        if (count == cells.size()) cells.emplace_back();
        return reader.Cell(cells[count++]);
    }) && reader.AtEnd();
}

bool ParseJsonStrings(std::string_view text, std::vector<std::string>& strings) {
    strings.clear();
    JsonReader reader(text);
    return reader.Array([&] {
        strings.emplace_back();
        return reader.String(strings.back());
    }) && reader.AtEnd();
}

StoredCell ReadCell(const SqliteStatement& s, int column) {
    StoredCell cell;
    switch (s.ColumnType(column)) {
        case SQLITE_INTEGER:
            cell.Kind = StoredCell::Class::Integer;
            cell.Integer = s.ColumnInt(column);
            break;
        case SQLITE_FLOAT:
            cell.Kind = StoredCell::Class::Real;
            cell.Real = s.ColumnDouble(column);
            break;
        case SQLITE_TEXT:
            cell.Kind = StoredCell::Class::Text;
            cell.Bytes = s.ColumnText(column);
            break;
        case SQLITE_BLOB: {
            cell.Kind = StoredCell::Class::Blob;
            const auto* data = static_cast<const char*>(s.ColumnBlob(column));
            cell.Bytes.assign(data ? data : "", s.ColumnBytes(column));
            break;
        }
        default: break;
    }
    return cell;
}

void BindCell(SqliteStatement& s, int index, const StoredCell& cell) {
    switch (cell.Kind) {
        case StoredCell::Class::Integer: return s.BindInt(index, cell.Integer);
        case StoredCell::Class::Real: return s.BindDouble(index, cell.Real);
        case StoredCell::Class::Text: return s.BindText(index, cell.Bytes);
        case StoredCell::Class::Blob: return s.BindBlob(index, cell.Bytes.data(), cell.Bytes.size());
        case StoredCell::Class::Null: return s.BindNull(index);
    }
}

const NdbStorageKind* KindOfTypeString(const std::string& typeString) {
    static const std::map<std::string, NdbStorageKind> s_kinds = {
        {"double", NdbStorageKindOf<double>::value},
        {"Bool", NdbStorageKindOf<Bool>::value},
        {"kest::Vector3d", NdbStorageKindOf<Vector3d>::value},
        {"kest::Box3d", NdbStorageKindOf<Box3d>::value},
        {"ElementId", NdbStorageKindOf<ElementId>::value},
        {"std::wstring", NdbStorageKindOf<std::wstring>::value},
        {"kest::UniIdentity", NdbStorageKindOf<UniIdentity>::value},
        {"kest::IElement*", NdbStorageKindOf<IElement*>::value},
        {"kest::IDocument*", NdbStorageKindOf<IDocument*>::value},
    };
    auto it = s_kinds.find(typeString);
    return it == s_kinds.end() ? nullptr : &it->second;
}

}  // namespace kest
