// SPDX-License-Identifier: MIT
// The hoops a body carries: an ordered stack spread over three rotation points (the waist
// and both hands). Every change to a stack goes through its controller: adding, taking
// for a zone, throwing off, and the timed batches of new hoops.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/color.hpp"
#include "engine/math/math.hpp"

namespace engine {
class Material;
class Prefab;
class Texture;
class Transform;
}  // namespace engine

namespace game {

class Hoop;
class HoopRotator;
class HoopsController;
class HoopsRotationPoint;
class PlayerModel;

// Receives a hoop once it is off its point and unparented.
using HoopAction = std::function<void(Hoop&)>;

struct HoopsRotationPointData {
  static constexpr bool kSerialisedRecord = true;
  int MaxHoops = 0;
  engine::Ref<HoopsRotationPoint> RotationPoint;

  template <class F>
  static void recordFields(F&& f) {
    f("MaxHoops", &HoopsRotationPointData::MaxHoops);
    f("RotationPoint", &HoopsRotationPointData::RotationPoint);
  }
};

// Follows a bone and carries the spinning rotator the hoops hang on, a fixed radius off
// its axis, stacked upwards; a tall stack slides the rotator down to stay on the body.
class HoopsRotationPoint : public engine::Component {
  HR_COMPONENT(HoopsRotationPoint)

 public:
  // Hoops destroyed by others while carried count as absent.
  int HoopsCount() const;
  HoopRotator* Rotator() const { return _rotator.get(); }
  engine::Transform* FollowTarget() const { return _followTarget.get(); }
  float CurrentAngle() const { return _currentAngle; }
  const engine::Vector3& TargetRotatorLocalPosition() const { return _targetRotatorLocalPosition; }
  const engine::Vector3& RestRotatorLocalPosition() const { return _cachedRotatorLocalPosition; }

  // Only the controller calls these, so that its list and the points' lists change together.
  void addHoop(Hoop& hoop);
  bool removeHoop(Hoop* hoopToRemove, const HoopAction& hoopAction);
  bool checkoutHoop(const Hoop* hoop) const;
  void connectTo(engine::Transform* target) { _followTarget = target; }

 protected:
  void awake() override;
  void lateUpdate() override;

 private:
  void updateRotatorPosition();

  engine::Ref<HoopRotator> _rotator;
  float _rotatorSpeedDelta = 1.0f;
  engine::Vector3 _localRotatorOffset{0, 0, 0};
  engine::Ref<engine::Transform> _followTarget;
  float _followRotationSpeed = 1.0f;
  engine::Vector3 _followRotationAxis{0, 0, 0};
  int _springStartValue = 1;
  int _springMaxValue = 1;
  float _hoopSpawnRadius = 1.0f;
  float _hoopSpawnYOffset = 1.0f;
  float _hoopMinSpawnAngleDelta = 1.0f;
  float _hoopMaxSpawnAngleDelta = 1.0f;
  float _hoopShakeDuration = 1.0f;
  float _hoopShakeStrength = 1.0f;

  float _currentAngle = 0.0f;
  float _cachedAngleDelta = 0.0f;
  engine::Vector3 _cachedRotatorLocalPosition{0, 0, 0};
  engine::Vector3 _targetRotatorLocalPosition{0, 0, 0};
  std::vector<engine::Ref<Hoop>> _hoops;
  engine::Ref<HoopsController> _hoopsController;
};

class HoopsController : public engine::Component {
  HR_COMPONENT(HoopsController)

 public:
  engine::Event<Hoop*> AddHoopEvent;
  engine::Event<Hoop*> RemoveHoopEvent;
  engine::Event<int> AddChunkHoopEvent;

  // Hoops destroyed by others while carried count as absent.
  int HoopsCount() const;
  int MaxSpineHoops() const { return _spinePoint.MaxHoops; }
  HoopsRotationPoint* SpinePoint() const { return _spinePoint.RotationPoint.get(); }
  HoopsRotationPoint* LeftHandPoint() const { return _leftHandPoint.RotationPoint.get(); }
  HoopsRotationPoint* RightHandPoint() const { return _rightHandPoint.RotationPoint.get(); }
  const std::vector<engine::Color>& HoopColors() const { return _hoopColors; }
  // What new hoops wear: this controller's copy once it has given the hoops a texture of
  // their own, else the asset.
  const std::shared_ptr<engine::Material>& HoopMaterial() const;
  engine::Color RandomHoopColor() const;
  // Throws the hoop it is given off the body.
  HoopAction DetachForceAction();
  // The carried hoops, oldest first.
  std::vector<Hoop*> Hoops() const;
  bool IsAddingHoops() const { return _addHoopsRoutine.isRunning(); }

  void addHoop(Hoop* hoop);
  // `count` new hoops, one every `delay` seconds of game time; the first joins inside this
  // call.
  void addHoops(int count, float delay);
  // New hoops that fall from high above the waist and join the stack on landing.
  void addHoopsFromSpace(int count, float delay);
  Hoop* takeFirst(const HoopAction& hoopAction = {}) { return removeFirst(hoopAction); }
  Hoop* takeLast(const HoopAction& hoopAction = {}) { return removeLast(hoopAction); }
  void detachFirst();
  void detachLast();
  void detachAllHoops();
  void removeAllHoops(const HoopAction& hoopAction);
  void connectTo(PlayerModel* model);
  void updateHoopMaterialTexture();
  // The test mode's textures: no texture asset kind exists for scene files.
  void setHoopTextures(std::vector<std::shared_ptr<engine::Texture>> textures) {
    _hoopTextures = std::move(textures);
  }

 protected:
  void awake() override;
  void update() override;

 private:
  Hoop* removeFirst(const HoopAction& hoopAction);
  Hoop* removeLast(const HoopAction& hoopAction);
  bool removeHoop(Hoop* hoop, const HoopAction& hoopAction);
  HoopsRotationPoint* selectRotationPointAddTo() const;
  HoopsRotationPoint* selectRotationPointRemoveFrom(const Hoop& hoop) const;
  void detachForce(Hoop& hoop);
  // A new hoop from the template, or null (logged) when the template is missing or has no
  // Hoop on its root.
  Hoop* spawnHoop(engine::Transform* parent);
  void stopAddingRoutine();
  engine::Routine addHoopsRoutine(int count, float delay);
  engine::Routine addHoopsFromSpaceRoutine(int count, float delay);

  bool _listenUpdateInput = false;
  engine::PrefabRef _hoopPrefab;
  HoopsRotationPointData _spinePoint;
  HoopsRotationPointData _leftHandPoint;
  HoopsRotationPointData _rightHandPoint;
  float _minDetachForce = 0.0f;
  float _maxDetachForce = 1.0f;
  float _minDetachUpForce = 0.0f;
  float _maxDetachUpForce = 1.0f;
  float _minDetachTorque = 0.0f;
  float _maxDetachTorque = 1.0f;
  std::vector<engine::Color> _hoopColors;
  std::vector<std::shared_ptr<engine::Texture>> _hoopTextures;
  engine::AssetRef<engine::Material> _hoopMaterial;
  // Made on the first texture change, so the asset (worn by props too) keeps its own.
  std::shared_ptr<engine::Material> _hoopMaterialInstance;

  engine::RoutineHandle _addHoopsRoutine;
  std::vector<engine::Ref<Hoop>> _hoops;
  std::vector<HoopsRotationPointData> _hoopsRotationPoints;
  // How many times a full waist sent a hoop elsewhere: each draw's own generator starts from it.
  mutable uint32_t _rotationPointDraws = 0;
};

}  // namespace game
