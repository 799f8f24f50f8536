/*
 * Provides the geometry values of the host: vectors that serve as points and directions,
 * axis-aligned boxes and 4x4 transformations. Boxes are built from two vectors, and matrices take
 * vectors in and hand them back transformed. Each object holds its doubles directly, so copies are
 * independent. The small operations are inline, and the rest are only declared here.
 */
#pragma once
#include <cmath>

#include "kest/KestApi.h"

namespace kest {

struct Constants {
    static constexpr double MATH_PI = 3.14159265358979323846;
    static constexpr double DOUBLE_EPS = 1e-9;
};

class KEST_API Vector3d {
public:
    constexpr Vector3d() = default;
    constexpr Vector3d(double x, double y, double z) : m_x(x), m_y(y), m_z(z) {}

    static const Vector3d Zero;
    static const Vector3d UnitX;
    static const Vector3d UnitY;
    static const Vector3d UnitZ;

    constexpr double X() const { return m_x; }
    constexpr double Y() const { return m_y; }
    constexpr double Z() const { return m_z; }
    void SetX(double v) { m_x = v; }
    void SetY(double v) { m_y = v; }
    void SetZ(double v) { m_z = v; }
    void Set(double x, double y, double z) {
        m_x = x;
        m_y = y;
        m_z = z;
    }

    constexpr Vector3d operator+(const Vector3d& o) const { return {m_x + o.m_x, m_y + o.m_y, m_z + o.m_z}; }
    constexpr Vector3d operator-(const Vector3d& o) const { return {m_x - o.m_x, m_y - o.m_y, m_z - o.m_z}; }
    constexpr Vector3d operator*(double s) const { return {m_x * s, m_y * s, m_z * s}; }
    constexpr Vector3d operator-() const { return {-m_x, -m_y, -m_z}; }
    Vector3d& operator+=(const Vector3d& o) { return *this = *this + o; }
    Vector3d& operator-=(const Vector3d& o) { return *this = *this - o; }
    // Exact comparison of the three coordinates: 0.1 + 0.2 and 0.3 differ here, while
    // IsAlmostEqual accepts them under its default tolerance of 1e-9.
    constexpr bool operator==(const Vector3d& o) const = default;

    double Dot(const Vector3d& o) const { return m_x * o.m_x + m_y * o.m_y + m_z * o.m_z; }
    Vector3d Cross(const Vector3d& o) const;
    double Length() const { return std::sqrt(Dot(*this)); }
    bool IsAlmostEqual(const Vector3d& o, double tolerance = Constants::DOUBLE_EPS) const;

private:
    // Schema properties of this type are registered as plain bytes of sizeof(Vector3d), so adding,
    // removing or reordering these fields changes the stored layout, and that of Box3d with it.
    double m_x = 0.0;
    double m_y = 0.0;
    double m_z = 0.0;
};

// Axis-aligned box by its minimum and maximum point. The default box is the
// empty box (minimum above maximum), which a merge replaces by the other box.
class KEST_API Box3d {
public:
    Box3d();
    // The points are taken as given, neither sorted nor checked: the caller must pass the smaller
    // coordinates first, since a minimum above the maximum denotes the empty box.
    Box3d(const Vector3d& minPoint, const Vector3d& maxPoint) : m_min(minPoint), m_max(maxPoint) {}

    static Box3d Create(const Vector3d& minPoint, const Vector3d& maxPoint) { return {minPoint, maxPoint}; }

    const Vector3d& GetMinPoint() const { return m_min; }
    const Vector3d& GetMaxPoint() const { return m_max; }
    void SetMinPoint(const Vector3d& p) { m_min = p; }
    void SetMaxPoint(const Vector3d& p) { m_max = p; }

    bool IsEmpty() const;
    void MakeEmpty();
    Box3d& MergeBox(const Box3d& other);
    Box3d& MergePoint(const Vector3d& point);
    Vector3d GetSize() const;
    Vector3d GetCenter() const;
    void Translate(const Vector3d& offset);
    bool operator==(const Box3d& o) const = default;

private:
    Vector3d m_min;
    Vector3d m_max;
};

// Row-major 4x4 transformation for column vectors.
class KEST_API Matrix4d {
public:
    Matrix4d();
    static Matrix4d Identity() { return {}; }
    static Matrix4d Translation(const Vector3d& offset);

    // Indices run from 0 to 3 and are not checked.
    double Get(int row, int column) const { return m_v[row][column]; }
    void Set(int row, int column, double value) { m_v[row][column] = value; }
    Vector3d TransformPoint(const Vector3d& p) const;
    Vector3d TransformVector(const Vector3d& v) const;
    // With column vectors the offset sits in the last column: a translation by (5, 0, 2) has 5 at
    // row 0, column 3 and 2 at row 2, column 3.
    Vector3d GetTranslation() const { return {m_v[0][3], m_v[1][3], m_v[2][3]}; }
    Matrix4d operator*(const Matrix4d& o) const;
    bool IsTranslationOnly() const;

private:
    double m_v[4][4];
};

}  // namespace kest
