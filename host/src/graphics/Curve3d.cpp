#include "kest/Curve3d.h"

#include <cmath>
#include <type_traits>
#include <typeinfo>

#include "files/HostObjects.h"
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

class GraphicsCurveBase;

class Line3d final : public ILine3d {
public:
    Line3d(const Vector3d& start, const Vector3d& end) : m_start(start), m_end(end) {}
    Vector3d GetStartPoint() const override { return m_start; }
    Vector3d GetEndPoint() const override { return m_end; }
    Box3d GetBox() const override {
        Box3d box;
        return box.MergePoint(m_start).MergePoint(m_end);
    }
    OwnerPtr<ICurve3d> CloneCurve() const override { return OwnerPtr<ICurve3d>(new Line3d(*this)); }
    void Translate(const Vector3d& offset) override {
        m_start += offset;
        m_end += offset;
    }
    // The curve a stored line is read into.
    static const Line3d& Default() {
        static const Line3d s_line{Vector3d(), Vector3d()};
        return s_line;
    }

private:
    friend class GraphicsCurveBase;
    Vector3d m_start;
    Vector3d m_end;
};

class Arc3d final : public IArc3d {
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
    void Translate(const Vector3d& offset) override { m_center += offset; }
    // The curve a stored arc is read into.
    static const Arc3d& Default() {
        static const Arc3d s_arc(Vector3d(), Vector3d::UnitX, Vector3d::UnitY, 0.0, 0.0, 0.0, true);
        return s_arc;
    }

private:
    friend class GraphicsCurveBase;
    Vector3d m_center, m_x, m_y;
    double m_radius, m_start, m_end;
    bool m_anticlockwise;
};

// The stored fields of every curve node, whatever curve it holds: "CurveType"
// ("Line" or "Arc") comes first and the values of both types follow, those
// of the other type at a default curve's. The kind of node a file is read
// into follows from its type.
class GraphicsCurveBase : public GraphicsNodeBase<IGraphicsCurve3d> {
public:
    GraphicsNodeType GetType() const override { return GraphicsNodeType::Curve3d; }
    Box3d GetBox() const override { return GetCurve().GetBox(); }
    virtual ICurve3d& EditCurve() = 0;

    static const HostSchema<GraphicsCurveBase>& Schema() {
        static const HostSchema<GraphicsCurveBase> s_schema = MakeSchema();
        return s_schema;
    }

private:
    static HostSchema<GraphicsCurveBase> MakeSchema() {
        HostSchema<GraphicsCurveBase> s(IGraphicsCurve3d::ClassType());
        s.Include(NodeFields());
        s.Access<std::wstring>(
            "CurveType",
            [](const GraphicsCurveBase& n) { return std::wstring(As<Arc3d>(n.GetCurve()) ? L"Arc" : L"Line"); },
            [](GraphicsCurveBase&, const std::wstring&) {});
        s.OneOf<std::wstring>({L"Line", L"Arc"});
        CurveField(s, "Start", &Line3d::m_start);
        CurveField(s, "End", &Line3d::m_end);
        CurveField(s, "Center", &Arc3d::m_center);
        CurveField(s, "XDirection", &Arc3d::m_x);
        CurveField(s, "YDirection", &Arc3d::m_y);
        CurveField(s, "Radius", &Arc3d::m_radius);
        CurveField(s, "StartAngle", &Arc3d::m_start);
        CurveField(s, "EndAngle", &Arc3d::m_end);
        CurveField(s, "IsAnticlockwise", &Arc3d::m_anticlockwise);
        return s;
    }
    // The curve as a `Curve`, or null. Both curve classes are final, so the
    // exact type decides: files read and write every curve field through
    // this, and a cast would search the class tree each time.
    template <class Curve>
    static const Curve* As(const ICurve3d& curve) {
        static_assert(std::is_final_v<Curve>);
        return typeid(curve) == typeid(Curve) ? static_cast<const Curve*>(&curve) : nullptr;
    }
    template <class Curve>
    static Curve* As(ICurve3d& curve) {
        return typeid(curve) == typeid(Curve) ? static_cast<Curve*>(&curve) : nullptr;
    }
    // A value of curves of type `Curve`.
    template <class Curve, class V>
    static void CurveField(HostSchema<GraphicsCurveBase>& s, const char* name, V Curve::*member) {
        s.Access<V>(
            name,
            [member](const GraphicsCurveBase& n) {
                const Curve* curve = As<Curve>(n.GetCurve());
                return (curve ? *curve : Curve::Default()).*member;
            },
            [member](GraphicsCurveBase& n, const V& value) {
                if (Curve* curve = As<Curve>(n.EditCurve())) curve->*member = value;
            });
    }
};

// A curve node holding its curve in itself, one heap block a node.
template <class Curve>
class GraphicsCurve3d final : public GraphicsCurveBase {
public:
    explicit GraphicsCurve3d(const Curve& curve) : m_curve(curve) {}
    const ICurve3d& GetCurve() const override { return m_curve; }
    ICurve3d& EditCurve() override { return m_curve; }
    void Translate(const Vector3d& offset) override { m_curve.Translate(offset); }
    OwnerPtr<IGraphicsNode> CloneNode() const override {
        return WithNodeFields(OwnerPtr<IGraphicsNode>(new GraphicsCurve3d(m_curve)));
    }

private:
    Curve m_curve;
};

// A node of a curve of some other implementation, held by a copy of its own.
class HeldCurveNode final : public GraphicsCurveBase {
public:
    explicit HeldCurveNode(OwnerPtr<ICurve3d> curve) : m_curve(std::move(curve)) {}
    const ICurve3d& GetCurve() const override { return *m_curve; }
    ICurve3d& EditCurve() override { return *m_curve; }
    void Translate(const Vector3d& offset) override { m_curve->Translate(offset); }
    OwnerPtr<IGraphicsNode> CloneNode() const override {
        return WithNodeFields(OwnerPtr<IGraphicsNode>(new HeldCurveNode(m_curve->CloneCurve())));
    }

private:
    OwnerPtr<ICurve3d> m_curve;
};

// A node of the stored type, at a default curve's values.
OwnerPtr<GraphicsCurveBase> FreshCurveNode(const HostValues& values) {
    const NdbPropertyValue* type = values.Find("CurveType");
    const auto* name = type ? std::get_if<std::wstring>(&type->Value) : nullptr;
    if (name && *name == L"Arc") return OwnerPtr<GraphicsCurveBase>(new GraphicsCurve3d<Arc3d>(Arc3d::Default()));
    return OwnerPtr<GraphicsCurveBase>(new GraphicsCurve3d<Line3d>(Line3d::Default()));
}

struct CurveKindRegistration {
    CurveKindRegistration() {
        const HostSchema<GraphicsCurveBase>& schema = GraphicsCurveBase::Schema();
        HostObjectKinds::Get().Register(schema);
        HostObjectCodecs<IGraphicsNode>::Get().Register(
            schema.GetKind(), {[&schema](const IGraphicsNode& node, HostValues& values) {
                                   schema.Save(static_cast<const GraphicsCurveBase&>(node), values);
                               },
                               [&schema](const HostValues& values) {
                                   OwnerPtr<GraphicsCurveBase> node = FreshCurveNode(values);
                                   schema.Load(*node, values);
                                   return TransferOwnership<IGraphicsNode>(std::move(node));
                               }});
    }
};
const CurveKindRegistration s_curveKind;

}  // namespace

OwnerPtr<ILine3d> ILine3d::Create(const Vector3d& start, const Vector3d& end) {
    return OwnerPtr<ILine3d>(new Line3d(start, end));
}

OwnerPtr<IArc3d> IArc3d::Create(const Vector3d& center, const Vector3d& xDirection, const Vector3d& yDirection,
                                double radius, double startAngle, double endAngle, bool isAnticlockwise) {
    return OwnerPtr<IArc3d>(new Arc3d(center, xDirection, yDirection, radius, startAngle, endAngle, isAnticlockwise));
}

OwnerPtr<IGraphicsCurve3d> IGraphicsCurve3d::Create(const ICurve3d* curve) {
    if (const auto* line = dynamic_cast<const Line3d*>(curve))
        return OwnerPtr<IGraphicsCurve3d>(new GraphicsCurve3d<Line3d>(*line));
    if (const auto* arc = dynamic_cast<const Arc3d*>(curve))
        return OwnerPtr<IGraphicsCurve3d>(new GraphicsCurve3d<Arc3d>(*arc));
    if (!curve) return nullptr;
    return OwnerPtr<IGraphicsCurve3d>(new HeldCurveNode(curve->CloneCurve()));
}

}  // namespace kest
