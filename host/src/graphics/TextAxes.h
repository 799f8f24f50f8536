#pragma once
#include <bit>
#include <cstdint>
#include <memory>

#include "kest/Math.h"

namespace kest {

// The way a text runs and the normal of its plane. Nearly every text runs
// along X facing +Z; only the others hold their vectors, in a block of their own.
class TextAxes {
public:
    TextAxes() = default;
    TextAxes(const Vector3d& direction, const Vector3d& normal) { Set(direction, normal); }
    TextAxes(const TextAxes& other) : m_turned(other.m_turned ? new Turned(*other.m_turned) : nullptr) {}
    TextAxes& operator=(const TextAxes& other) {
        if (this != &other) m_turned.reset(other.m_turned ? new Turned(*other.m_turned) : nullptr);
        return *this;
    }
    TextAxes(TextAxes&&) noexcept = default;
    TextAxes& operator=(TextAxes&&) noexcept = default;
    ~TextAxes() = default;

    const Vector3d& Direction() const { return m_turned ? m_turned->Direction : Vector3d::UnitX; }
    const Vector3d& Normal() const { return m_turned ? m_turned->Normal : Vector3d::UnitZ; }
    void Set(const Vector3d& direction, const Vector3d& normal) {
        if (IsPlain(direction) && IsPlain(normal, Vector3d::UnitZ)) return m_turned.reset();
        m_turned.reset(new Turned{direction, normal});
    }
    void SetDirection(const Vector3d& direction) { Set(direction, Normal()); }
    void SetNormal(const Vector3d& normal) { Set(Direction(), normal); }

private:
    struct Turned {
        Vector3d Direction, Normal;
    };
    // Bit for bit, so that -0 and the like keep their stored bytes.
    static bool IsPlain(const Vector3d& v, const Vector3d& plain = Vector3d::UnitX) {
        const auto same = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
        return same(v.X(), plain.X()) && same(v.Y(), plain.Y()) && same(v.Z(), plain.Z());
    }
    std::unique_ptr<Turned> m_turned;
};

}  // namespace kest
