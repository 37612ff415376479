// SPDX-License-Identifier: MIT
#include "engine/physics/physics_registration.hpp"

#include "engine/data/type_registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

namespace {

// Every collider kind shares these.
template <class C>
void colliderFields(TypeBuilder<C>& t) {
  // The accessors belong to Collider, so one template serves each concrete collider type. The
  // template keyword is needed because the type of t depends on C.
  t.template property<bool>("isTrigger", &Collider::isTrigger, &Collider::setIsTrigger)
      .template property<float>(
          "friction", [](const C& c) { return c.material().friction; },
          [](C& c, float v) {
            // A collider takes its material only as a whole, so a single field is set by copying
            // the current material, changing one value and writing it back. With friction 0.6 and
            // bounciness 0.5, setting friction to 0.2 leaves bounciness at 0.5.
            PhysicsMaterial m = c.material();
            m.friction = v;
            c.setMaterial(m);
          })
      .template property<float>(
          "bounciness", [](const C& c) { return c.material().bounciness; },
          [](C& c, float v) {
            // The same round trip as for friction, so the two properties can be set in either
            // order without one undoing the other.
            PhysicsMaterial m = c.material();
            m.bounciness = v;
            c.setMaterial(m);
          })
      .template property<AssetRef<PhysicsMaterial>>("sharedMaterial", &Collider::sharedMaterial,
                                                    &Collider::setSharedMaterial);
}

}  // namespace

// Tells the type registry which physics components exist and which of their values can be reached
// by name. The material loader and the enums are registered ahead of the components whose
// properties use them. Most properties are a getter and setter pair, so a value set by name takes
// the same path as one set from a script. The quoted names are what data is matched against, so
// renaming a C++ member is harmless as long as its string stays, while changing a string breaks
// the data that uses it.
void registerPhysicsTypes() {
  AssetLoaders::registerLoader<PhysicsMaterial>(
      "physics material",
      [](const std::string& path, std::string& error) {
        // A failed load passes on both the null and the reason written by PhysicsMaterial::load.
        return PhysicsMaterial::load(path, error);
      },
      "physics_materials");
  // The strings are listed by hand, so a new enumerator cannot be reached by name until it is
  // added here.
  registerEnum<CollisionDetectionMode>(
      "CollisionDetectionMode",
      {{"Discrete", CollisionDetectionMode::Discrete},
       {"Continuous", CollisionDetectionMode::Continuous},
       {"ContinuousDynamic", CollisionDetectionMode::ContinuousDynamic},
       {"ContinuousSpeculative", CollisionDetectionMode::ContinuousSpeculative}});
  registerEnum<RigidbodyInterpolation>("RigidbodyInterpolation",
                                       {{"None", RigidbodyInterpolation::None},
                                        {"Interpolate", RigidbodyInterpolation::Interpolate},
                                        {"Extrapolate", RigidbodyInterpolation::Extrapolate}});

  registerComponent<Rigidbody>("Rigidbody", [](TypeBuilder<Rigidbody>& t) {
    // The constraints are registered as a plain int, so they are given as a number and not by
    // name, unlike the two enum properties at the end.
    t.property<float>("mass", &Rigidbody::mass, &Rigidbody::setMass)
        .property<float>("drag", &Rigidbody::drag, &Rigidbody::setDrag)
        .property<float>("angularDrag", &Rigidbody::angularDrag, &Rigidbody::setAngularDrag)
        .property<bool>("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setIsKinematic)
        .property<bool>("useGravity", &Rigidbody::useGravity, &Rigidbody::setUseGravity)
        .property<int>("constraints", &Rigidbody::constraints, &Rigidbody::setConstraints)
        .property<CollisionDetectionMode>("collisionDetectionMode",
                                          &Rigidbody::collisionDetectionMode,
                                          &Rigidbody::setCollisionDetectionMode)
        .property<RigidbodyInterpolation>("interpolation", &Rigidbody::interpolation,
                                          &Rigidbody::setInterpolation);
  });
  registerComponent<BoxCollider>("BoxCollider", [](TypeBuilder<BoxCollider>& t) {
    // The shared collider properties go on the same builder as the box's own, so both appear side
    // by side under one component.
    colliderFields(t);
    t.property<Vector3>("center", &BoxCollider::center, &BoxCollider::setCenter)
        .property<Vector3>("size", &BoxCollider::size, &BoxCollider::setSize);
  });
  registerComponent<SphereCollider>("SphereCollider", [](TypeBuilder<SphereCollider>& t) {
    colliderFields(t);
    t.property<Vector3>("center", &SphereCollider::center, &SphereCollider::setCenter)
        .property<float>("radius", &SphereCollider::radius, &SphereCollider::setRadius);
  });
  registerComponent<CapsuleCollider>("CapsuleCollider", [](TypeBuilder<CapsuleCollider>& t) {
    // The direction is an int here, with no enum names registered for it.
    colliderFields(t);
    t.property<Vector3>("center", &CapsuleCollider::center, &CapsuleCollider::setCenter)
        .property<float>("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius)
        .property<float>("height", &CapsuleCollider::height, &CapsuleCollider::setHeight)
        .property<int>("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection);
  });
  // The mesh comes from code (the road generator), never from a file.
  registerComponent<MeshCollider>("MeshCollider",
                                  [](TypeBuilder<MeshCollider>& t) { colliderFields(t); });
  registerComponent<HingeJoint>("HingeJoint", [](TypeBuilder<HingeJoint>& t) {
    // The order in which the anchor values are applied matters: setConnectedAnchor marks its value
    // as settled, but a later setAnchor, or switching automatic configuration on, clears that mark
    // and lets the value be computed again. Negative solverIterations are raised to 0 by the
    // setter, so -3 means the world's own count. The connected body is the exception to the setter
    // rule: it is registered as a bare field, which needs the friend declaration in HingeJoint,
    // and onEnable then makes up for the flag that setConnectedBody would have set.
    t.property<Vector3>("anchor", &HingeJoint::anchor, &HingeJoint::setAnchor)
        .property<Vector3>("connectedAnchor", &HingeJoint::connectedAnchor,
                           &HingeJoint::setConnectedAnchor)
        .property<bool>("autoConfigureConnectedAnchor", &HingeJoint::autoConfigureConnectedAnchor,
                        &HingeJoint::setAutoConfigureConnectedAnchor)
        .property<Vector3>("axis", &HingeJoint::axis, &HingeJoint::setAxis)
        .property<bool>("useLimits", &HingeJoint::useLimits, &HingeJoint::setUseLimits)
        .property<JointLimits>("limits", &HingeJoint::limits, &HingeJoint::setLimits)
        .property<bool>("useSpring", &HingeJoint::useSpring, &HingeJoint::setUseSpring)
        .property<JointSpring>("spring", &HingeJoint::spring, &HingeJoint::setSpring)
        .property<bool>("useMotor", &HingeJoint::useMotor, &HingeJoint::setUseMotor)
        .property<JointMotor>("motor", &HingeJoint::motor, &HingeJoint::setMotor)
        .property<int>("solverIterations", &HingeJoint::solverIterations,
                       &HingeJoint::setSolverIterations)
        .property<bool>("enableCollision", &HingeJoint::enableCollision,
                        &HingeJoint::setEnableCollision)
        .field("connectedBody", &HingeJoint::_connectedBody);
  });
}

}  // namespace engine
