// SPDX-License-Identifier: MIT
// An alternative input source that steers a follower like PlayerKeyboardInput, tuned by a
// shared settings file and with a drag scaled by the frame time, plus optional debug logs.
#pragma once

#include <memory>

#include "engine/core/object.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/math/math.hpp"
#include "engine/path/bezier_path.hpp"
#include "game/path/player_input_settings.hpp"
#include "game/path/pointer_position.hpp"
#include "game/path/spline_follower.hpp"
#include "game/path/walker_character_input.hpp"

namespace engine {
class Camera;
}

namespace game {

class SplineInput : public WalkerCharacterInput {
  HR_COMPONENT(SplineInput)

 public:
  float GetHorizontalMovementInput() override;
  float GetVerticalMovementInput() override;
  bool IsJumpKeyPressed() override { return false; }

  // Unlike PlayerKeyboardInput, switching on does not snap the character onto the path.
  void activate(bool state) override;
  void setFollowSpeed(float speed);
  void setFollowTarget(engine::Transform* target) { _targetToFollow = target; }

  SplineFollower* Follower() const { return _splineFollower.get(); }
  void setFollower(SplineFollower* follower) { _splineFollower = follower; }
  // The settings in use: the file's, or the defaults when the scene names none.
  const PlayerInputSettings& settings() const;
  void setInputSettings(std::shared_ptr<PlayerInputSettings> settings);
  void setDebug(bool debug, bool input, bool direction);

  float horizontalMovement() const { return _horizontalMovement; }
  float forwardMovement() const { return _forwardMovement; }
  bool mousePressed() const { return _drag.held(); }
  // The clamp and gain applied to a scaled drag (debug lines included).
  float smoothedDelta(float delta) const;

 protected:
  void virtualAwake() override;
  void update() override;
  void lateUpdate() override;

 private:
  void initializeComponents();
  engine::Vector3 flatDirectionToTarget(const engine::Transform& target) const;

  engine::Ref<SplineFollower> _splineFollower;
  engine::AssetRef<PlayerInputSettings> _inputSettings;
  bool _debug = false;
  bool _debugInput = false;
  bool _debugDirection = false;

  PointerDrag _drag;
  float _forwardMovement = 0.0f;
  float _horizontalMovement = 0.0f;
  engine::Ref<engine::Transform> _targetToFollow;
  engine::Ref<engine::Camera> _mainCamera;
};

// Holds a path reference for scene wiring; it does nothing by itself.
class PlayerSplineInput : public engine::Component {
  HR_COMPONENT(PlayerSplineInput)

 public:
  engine::BezierPath* Spline() const { return _spline.get(); }

 private:
  engine::Ref<engine::BezierPath> _spline;
};

}  // namespace game
