/*
 * Does vector, axis-aligned box and 4x4 matrix arithmetic in doubles. A box counts as empty while
 * a minimum exceeds its maximum, and merging, measuring and moving test for that state. Matrices
 * act on column vectors, with the translation in the last column.
 */
#include "kest/Math.h"

#include <algorithm>
#include <limits>

namespace kest {

const Vector3d Vector3d::Zero(0.0, 0.0, 0.0);
const Vector3d Vector3d::UnitX(1.0, 0.0, 0.0);
const Vector3d Vector3d::UnitY(0.0, 1.0, 0.0);
const Vector3d Vector3d::UnitZ(0.0, 0.0, 1.0);

Vector3d Vector3d::Cross(const Vector3d& o) const {
    return {m_y * o.m_z - m_z * o.m_y, m_z * o.m_x - m_x * o.m_z, m_x * o.m_y - m_y * o.m_x};
}

bool Vector3d::IsAlmostEqual(const Vector3d& o, double tolerance) const {
    // Each axis is compared on its own and inclusively, so (1, 1, 1) matches zero at tolerance 1
    // although it lies farther away.
    return std::abs(m_x - o.m_x) <= tolerance && std::abs(m_y - o.m_y) <= tolerance &&
           std::abs(m_z - o.m_z) <= tolerance;
}

Box3d::Box3d() { MakeEmpty(); }

bool Box3d::IsEmpty() const { return m_min.X() > m_max.X() || m_min.Y() > m_max.Y() || m_min.Z() > m_max.Z(); }

void Box3d::MakeEmpty() {
    const double big = std::numeric_limits<double>::max();
    // With the extremes inverted, the first merged point becomes both corners.
    m_min = {big, big, big};
    m_max = {-big, -big, -big};
}

Box3d& Box3d::MergePoint(const Vector3d& p) {
    m_min = {std::min(m_min.X(), p.X()), std::min(m_min.Y(), p.Y()), std::min(m_min.Z(), p.Z())};
    m_max = {std::max(m_max.X(), p.X()), std::max(m_max.Y(), p.Y()), std::max(m_max.Z(), p.Z())};
    return *this;
}

Box3d& Box3d::MergeBox(const Box3d& other) {
    // The corners of an empty box are huge values that would stretch this one over the whole
    // range.
    if (other.IsEmpty()) return *this;
    MergePoint(other.m_min);
    return MergePoint(other.m_max);
}

// Subtracting the corners MakeEmpty sets would overflow to minus infinity.
Vector3d Box3d::GetSize() const { return IsEmpty() ? Vector3d::Zero : m_max - m_min; }

Vector3d Box3d::GetCenter() const { return (m_min + m_max) * 0.5; }

void Box3d::Translate(const Vector3d& offset) {
    if (IsEmpty()) return;
    m_min += offset;
    m_max += offset;
}

Matrix4d::Matrix4d() {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m_v[r][c] = r == c ? 1.0 : 0.0;
}

Matrix4d Matrix4d::Translation(const Vector3d& offset) {
    Matrix4d m;
    m.m_v[0][3] = offset.X();
    m.m_v[1][3] = offset.Y();
    m.m_v[2][3] = offset.Z();
    return m;
}

// The bottom row is not used, so there is no perspective division.
Vector3d Matrix4d::TransformPoint(const Vector3d& p) const { return TransformVector(p) + GetTranslation(); }

Vector3d Matrix4d::TransformVector(const Vector3d& v) const {
    return {m_v[0][0] * v.X() + m_v[0][1] * v.Y() + m_v[0][2] * v.Z(),
            m_v[1][0] * v.X() + m_v[1][1] * v.Y() + m_v[1][2] * v.Z(),
            m_v[2][0] * v.X() + m_v[2][1] * v.Y() + m_v[2][2] * v.Z()};
}

// The product applies `o` first, then this matrix.
Matrix4d Matrix4d::operator*(const Matrix4d& o) const {
    Matrix4d m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += m_v[r][k] * o.m_v[k][c];
            m.m_v[r][c] = sum;
        }
    return m;
}

// Compares exactly, without tolerance; the first three entries of the last column may hold
// anything.
bool Matrix4d::IsTranslationOnly() const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (m_v[r][c] != (r == c ? 1.0 : 0.0)) return false;
    return m_v[3][3] == 1.0;
}

}  // namespace kest
