#pragma once
#include "kest/Geometry.h"
#include "kest/GraphicsNode.h"
#include "kest/KestApi.h"
#include "kest/Math.h"
#include "kest/OwnerPtr.h"

namespace kest {

class KEST_API ICurve3d : public IGeometry {
public:
    ~ICurve3d() override;
    virtual Vector3d GetStartPoint() const = 0;
    virtual Vector3d GetEndPoint() const = 0;
    // The smallest axis-aligned box around the curve.
    virtual Box3d GetBox() const = 0;
    virtual OwnerPtr<ICurve3d> CloneCurve() const = 0;
    virtual void Translate(const Vector3d& offset) = 0;
};

class KEST_API ILine3d : public ICurve3d {
public:
    ~ILine3d() override;
    static OwnerPtr<ILine3d> Create(const Vector3d& start, const Vector3d& end);
};

// An arc of the circle about `center` in the plane of xDirection and
// yDirection (unit vectors at right angles). Angles are measured from
// xDirection towards yDirection; the arc runs from startAngle to endAngle,
// anticlockwise when isAnticlockwise, else clockwise (the other way round).
class KEST_API IArc3d : public ICurve3d {
public:
    ~IArc3d() override;
    static OwnerPtr<IArc3d> Create(const Vector3d& center, const Vector3d& xDirection, const Vector3d& yDirection,
                                   double radius, double startAngle, double endAngle, bool isAnticlockwise);
    virtual Vector3d GetCenter() const = 0;
    virtual double GetRadius() const = 0;
    virtual Vector3d PointAt(double angle) const = 0;
    // Whether the arc passes the point of this angle.
    virtual bool ContainsAngle(double angle) const = 0;
};

// A curve as a graphics node.
class KEST_API IGraphicsCurve3d : public IGraphicsNode {
public:
    ~IGraphicsCurve3d() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    // A node holding a copy of the curve; null for a null curve.
    static OwnerPtr<IGraphicsCurve3d> Create(const ICurve3d* curve);
    virtual const ICurve3d& GetCurve() const = 0;
};

}  // namespace kest
