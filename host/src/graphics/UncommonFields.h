#pragma once
#include <bit>
#include <cstdint>
#include <memory>

#include "kest/Math.h"

namespace kest {

// Fields that nearly every node holds at their defaults (`Fields{}`): a node
// holds a block of its own for them only while one of them is not.
template <class Fields>
class UncommonFields {
public:
    UncommonFields() = default;
    explicit UncommonFields(const Fields& fields) { Set(fields); }
    UncommonFields(const UncommonFields& other) : m_fields(other.m_fields ? new Fields(*other.m_fields) : nullptr) {}
    UncommonFields& operator=(const UncommonFields& other) {
        if (this != &other) m_fields.reset(other.m_fields ? new Fields(*other.m_fields) : nullptr);
        return *this;
    }
    UncommonFields(UncommonFields&&) noexcept = default;
    UncommonFields& operator=(UncommonFields&&) noexcept = default;
    ~UncommonFields() = default;

    const Fields& Get() const { return m_fields ? *m_fields : Defaults(); }
    void Set(const Fields& fields) {
        if (fields.SameAs(Defaults())) return m_fields.reset();
        if (m_fields)
            *m_fields = fields;
        else
            m_fields.reset(new Fields(fields));
    }
    template <class Edit>
    void Change(Edit edit) {
        Fields fields = Get();
        edit(fields);
        Set(fields);
    }

private:
    static const Fields& Defaults() {
        static const Fields s_defaults{};
        return s_defaults;
    }
    std::unique_ptr<Fields> m_fields;
};

// Bit for bit, so that -0 and the like keep their stored bytes.
inline bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
inline bool SameBits(const Vector3d& a, const Vector3d& b) {
    return SameBits(a.X(), b.X()) && SameBits(a.Y(), b.Y()) && SameBits(a.Z(), b.Z());
}

}  // namespace kest
