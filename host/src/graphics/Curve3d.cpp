#include "kest/Curve3d.h"

#include <cmath>

#include "files/HostObjects.h"
#include "files/HostValues.h"
#include "foundation/HostClassType.h"
#include "graphics/GraphicsNodeBase.h"

namespace kest {

ICurve3d::~ICurve3d() = default;
ILine3d::~ILine3d() = default;
IArc3d::~IArc3d() = default;
KEST_DEFINE_INTERFACE(IGraphicsCurve3d, "kest::IGraphicsCurve3d", IGraphicsNode)

namespace {

constexpr double kTwoPi = 2.0 * Constants::MATH_PI;

double Normalized(double angle) {
    double a = std::fmod(angle, kTwoPi);
    return a < 0.0 ? a + kTwoPi : a;
}

// How this host's curves are stored: "CurveType" ("Line" or "Arc") and their values.
class StoredCurve {
public:
    virtual ~StoredCurve() = default;
    virtual void SaveCurve(HostValues& values) const = 0;
};

class Line3d final : public ILine3d, public StoredCurve {
public:
    Line3d(const Vector3d& start, const Vector3d& end) : m_start(start), m_end(end) {}
    Vector3d GetStartPoint() const override { return m_start; }
    Vector3d GetEndPoint() const override { return m_end; }
    Box3d GetBox() const override {
        Box3d box;
        return box.MergePoint(m_start).MergePoint(m_end);
    }
    OwnerPtr<ICurve3d> CloneCurve() const override { return OwnerPtr<ICurve3d>(new Line3d(*this)); }
    void SaveCurve(HostValues& values) const override {
        PutHostValue(values, "CurveType", "std::wstring", std::wstring(L"Line"));
        PutHostValue(values, "Start", "kest::Vector3d", m_start);
        PutHostValue(values, "End", "kest::Vector3d", m_end);
    }

private:
    Vector3d m_start;
    Vector3d m_end;
};

class Arc3d final : public IArc3d, public StoredCurve {
public:
    Arc3d(const Vector3d& center, const Vector3d& x, const Vector3d& y, double radius, double start, double end,
          bool anticlockwise)
        : m_center(center),
          m_x(x),
          m_y(y),
          m_radius(radius),
          m_start(start),
          m_end(end),
          m_anticlockwise(anticlockwise) {}

    Vector3d GetCenter() const override { return m_center; }
    double GetRadius() const override { return m_radius; }
    Vector3d PointAt(double angle) const override {
        return m_center + m_x * (m_radius * std::cos(angle)) + m_y * (m_radius * std::sin(angle));
    }
    Vector3d GetStartPoint() const override { return PointAt(m_start); }
    Vector3d GetEndPoint() const override { return PointAt(m_end); }

    // Anticlockwise the arc covers the angles from start up to end; clockwise
    // from start down to end.
    bool ContainsAngle(double angle) const override {
        const double sweep = m_anticlockwise ? Normalized(m_end - m_start) : Normalized(m_start - m_end);
        const double offset = m_anticlockwise ? Normalized(angle - m_start) : Normalized(m_start - angle);
        if (sweep == 0.0) return true;  // a full circle
        return offset <= sweep + 1e-12;
    }

    // The end points, and each point where a coordinate is extreme on the circle if the arc passes it.
    Box3d GetBox() const override {
        Box3d box;
        box.MergePoint(GetStartPoint()).MergePoint(GetEndPoint());
        const double xs[3] = {m_x.X(), m_x.Y(), m_x.Z()};
        const double ys[3] = {m_y.X(), m_y.Y(), m_y.Z()};
        for (int k = 0; k < 3; ++k) {
            if (xs[k] == 0.0 && ys[k] == 0.0) continue;
            const double extreme = std::atan2(ys[k], xs[k]);
            for (double a : {extreme, extreme + Constants::MATH_PI})
                if (ContainsAngle(a)) box.MergePoint(PointAt(a));
        }
        return box;
    }
    OwnerPtr<ICurve3d> CloneCurve() const override { return OwnerPtr<ICurve3d>(new Arc3d(*this)); }
    void SaveCurve(HostValues& values) const override {
        PutHostValue(values, "CurveType", "std::wstring", std::wstring(L"Arc"));
        PutHostValue(values, "Center", "kest::Vector3d", m_center);
        PutHostValue(values, "XDirection", "kest::Vector3d", m_x);
        PutHostValue(values, "YDirection", "kest::Vector3d", m_y);
        PutHostValue(values, "Radius", "double", m_radius);
        PutHostValue(values, "StartAngle", "double", m_start);
        PutHostValue(values, "EndAngle", "double", m_end);
        PutHostValue(values, "IsAnticlockwise", "Bool", m_anticlockwise);
    }

private:
    Vector3d m_center, m_x, m_y;
    double m_radius, m_start, m_end;
    bool m_anticlockwise;
};

class GraphicsCurve3d final : public GraphicsNodeBase<IGraphicsCurve3d> {
public:
    explicit GraphicsCurve3d(OwnerPtr<ICurve3d> curve) : m_curve(std::move(curve)) {}
    GraphicsNodeType GetType() const override { return GraphicsNodeType::Curve3d; }
    Box3d GetBox() const override { return m_curve->GetBox(); }
    const ICurve3d& GetCurve() const override { return *m_curve; }
    OwnerPtr<IGraphicsNode> CloneNode() const override {
        return WithNodeFields(OwnerPtr<IGraphicsNode>(new GraphicsCurve3d(m_curve->CloneCurve())));
    }

    // The values of both curve types are written, those of the other type at their defaults.
    static void Save(const IGraphicsNode& node, HostValues& values) {
        SaveNodeFields(node, values);
        HostValues all;
        PutHostValue(all, "CurveType", "std::wstring", std::wstring(L"Line"));
        PutHostValue(all, "Start", "kest::Vector3d", Vector3d());
        PutHostValue(all, "End", "kest::Vector3d", Vector3d());
        PutHostValue(all, "Center", "kest::Vector3d", Vector3d());
        PutHostValue(all, "XDirection", "kest::Vector3d", Vector3d::UnitX);
        PutHostValue(all, "YDirection", "kest::Vector3d", Vector3d::UnitY);
        PutHostValue(all, "Radius", "double", 0.0);
        PutHostValue(all, "StartAngle", "double", 0.0);
        PutHostValue(all, "EndAngle", "double", 0.0);
        PutHostValue(all, "IsAnticlockwise", "Bool", true);
        // Every curve this host makes is a StoredCurve (ILine3d::Create, IArc3d::Create).
        HostValues own;
        if (const auto* curve = dynamic_cast<const StoredCurve*>(&static_cast<const GraphicsCurve3d&>(node).GetCurve()))
            curve->SaveCurve(own);
        for (const NdbPropertyValue& v : own.Properties)
            if (NdbPropertyValue* slot = all.Find(v.Name)) *slot = v;
        values.Properties.insert(values.Properties.end(), all.Properties.begin(), all.Properties.end());
    }
    static OwnerPtr<IGraphicsNode> Make(const HostValues& v) {
        OwnerPtr<ICurve3d> curve;
        if (HostValueOr(v, "CurveType", std::wstring(L"Line")) == L"Arc")
            curve.reset(new Arc3d(HostValueOr(v, "Center", Vector3d()), HostValueOr(v, "XDirection", Vector3d::UnitX),
                                  HostValueOr(v, "YDirection", Vector3d::UnitY), HostValueOr(v, "Radius", 0.0),
                                  HostValueOr(v, "StartAngle", 0.0), HostValueOr(v, "EndAngle", 0.0),
                                  HostValueOr(v, "IsAnticlockwise", true)));
        else
            curve.reset(new Line3d(HostValueOr(v, "Start", Vector3d()), HostValueOr(v, "End", Vector3d())));
        return LoadNodeFields(OwnerPtr<IGraphicsNode>(new GraphicsCurve3d(std::move(curve))), v);
    }

private:
    OwnerPtr<ICurve3d> m_curve;
};

const HostObjectRegistration<IGraphicsNode> s_curveKind(IGraphicsCurve3d::ClassType(), &GraphicsCurve3d::Save,
                                                        &GraphicsCurve3d::Make);

}  // namespace

OwnerPtr<ILine3d> ILine3d::Create(const Vector3d& start, const Vector3d& end) {
    return OwnerPtr<ILine3d>(new Line3d(start, end));
}

OwnerPtr<IArc3d> IArc3d::Create(const Vector3d& center, const Vector3d& xDirection, const Vector3d& yDirection,
                                double radius, double startAngle, double endAngle, bool isAnticlockwise) {
    return OwnerPtr<IArc3d>(new Arc3d(center, xDirection, yDirection, radius, startAngle, endAngle, isAnticlockwise));
}

OwnerPtr<IGraphicsCurve3d> IGraphicsCurve3d::Create(const ICurve3d* curve) {
    if (!curve) return nullptr;
    return OwnerPtr<IGraphicsCurve3d>(new GraphicsCurve3d(curve->CloneCurve()));
}

}  // namespace kest
