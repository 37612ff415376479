// SPDX-License-Identifier: MIT
#include "engine/render/render_registration.hpp"

#include "engine/data/asset_ref.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/camera_brain.hpp"
#include "engine/render/light.hpp"
#include "engine/render/materials.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/meshes.hpp"
#include "engine/render/outline.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/scene_render_settings.hpp"
#include "engine/render/virtual_camera.hpp"

namespace engine {

// Gives the data layer its string names for the render types: loaders that turn text into
// materials and meshes, enums as name and value pairs, and components as named properties. Each
// component is described by a callback that receives a builder and chains its properties on it. A
// property goes through a getter and setter pair, `field` binds a data member directly, and
// `copiedBy` says how a value passes between two components. An enum is registered ahead of the
// component whose property has that type. The strings are the outward names, so changing one
// breaks data written with the old one.
void registerRenderTypes() {
  // Whatever message Materials::load writes into `error` reaches the loader's caller, as the
  // string is handed on by reference.
  AssetLoaders::registerLoader<Material>(
      "material",
      [](const std::string& path, std::string& error) { return Materials::load(path, error); },
      "materials");
  // Meshes are found by name, not by path: the same name that MeshFilter's "mesh" property below
  // reads from the mesh itself.
  AssetLoaders::registerLoader<Mesh>(
      "mesh", [](const std::string& name, std::string& error) { return Meshes::get(name, error); });

  // The text is spelled apart from the enumerator, so renaming an enumerator in C++ leaves the
  // outward name as it was, while a new enumerator has no name until it gets a pair here.
  registerEnum<CameraClearFlags>("CameraClearFlags", {{"Skybox", CameraClearFlags::Skybox},
                                                      {"SolidColor", CameraClearFlags::SolidColor},
                                                      {"Depth", CameraClearFlags::Depth},
                                                      {"Nothing", CameraClearFlags::Nothing}});

  // The mesh crosses to data as a reference holding both its name and the live pointer. Copying
  // between two filters skips the reference and hands over the shared pointer, so both show the
  // same mesh object without a lookup by name.
  registerComponent<MeshFilter>("MeshFilter", [](TypeBuilder<MeshFilter>& t) {
    t.property<AssetRef<Mesh>>(
         "mesh",
         [](const MeshFilter& f) {
           const auto& m = f.sharedMesh();
           // With no mesh set, the name is empty and the pointer null; the check keeps name() from
           // being called on null.
           return AssetRef<Mesh>(m ? m->name() : std::string(), m);
         },
         [](MeshFilter& f, AssetRef<Mesh> m) { f.setSharedMesh(m.shared()); })
        .copiedBy(
            [](MeshFilter& to, const MeshFilter& from) { to.setSharedMesh(from.sharedMesh()); });
  });

  // Materials travel as one list, outward as path and pointer pairs and inward as pointers alone.
  // The outline colour is optional in the renderer but a plain colour here, with alpha 0 standing
  // for none.
  registerComponent<MeshRenderer>("MeshRenderer", [](TypeBuilder<MeshRenderer>& t) {
    t.property<std::vector<AssetRef<Material>>>(
         "materials",
         [](const MeshRenderer& r) {
           std::vector<AssetRef<Material>> out;
           // One entry per slot, in slot order and with none skipped, so that an index in the list
           // is the index of the slot.
           for (const auto& m : r.sharedMaterials()) {
             out.emplace_back(Materials::pathOf(m.get()), m);
           }
           return out;
         },
         [](MeshRenderer& r, std::vector<AssetRef<Material>> refs) {
           MaterialList ms;
           // A reference that gives a null pointer still takes its place; dropping it would shift
           // the later materials down a slot.
           for (auto& ref : refs) ms.push_back(ref.shared());
           r.setSharedMaterials(std::move(ms));
         })
        .copiedBy([](MeshRenderer& to, const MeshRenderer& from) {
          // The copy shares the source's materials, not duplicates of them: a change to one shows
          // on both renderers.
          to.setSharedMaterials(from.sharedMaterials());
        });
    // No outline reads as (0, 0, 0, 0), which the setter turns back into no outline. The colour
    // under a zero alpha is not kept: (1, 0, 0, 0) written here reads back as (0, 0, 0, 0).
    t.property<Color>(
        "outlineColor",
        [](const MeshRenderer& r) { return r.outlineColor().value_or(Color(0, 0, 0, 0)); },
        [](MeshRenderer& r, Color c) {
          // A transparent outline colour is no outline.
          r.setOutlineColor(c.a > 0 ? std::optional<Color>(c) : std::nullopt);
        },
        FieldHint::Color);
  });

  // Each camera value passes through the public setter, so loaded data is treated as a call from
  // code would be. The hints mark what the C++ type alone can't tell, such as a uint32_t that is a
  // set of layers.
  registerComponent<Camera>("Camera", [](TypeBuilder<Camera>& t) {
    t.property<float>("fieldOfView", &Camera::fieldOfView, &Camera::setFieldOfView)
        .property<float>("nearClipPlane", &Camera::nearClipPlane, &Camera::setNearClipPlane)
        .property<float>("farClipPlane", &Camera::farClipPlane, &Camera::setFarClipPlane)
        .property<Color>("backgroundColor", &Camera::backgroundColor, &Camera::setBackgroundColor,
                         FieldHint::Color)
        .property<CameraClearFlags>("clearFlags", &Camera::clearFlags, &Camera::setClearFlags)
        .property<float>("depth", &Camera::depth, &Camera::setDepth)
        .property<uint32_t>("cullingMask", &Camera::cullingMask, &Camera::setCullingMask,
                            FieldHint::LayerMask)
        .property<Vector4>("rect", &Camera::rect, &Camera::setRect)
        .property<bool>("overInterface", &Camera::overInterface, &Camera::setOverInterface)
        .property<int>("interfaceOrder", &Camera::interfaceOrder, &Camera::setInterfaceOrder);
  });

  registerEnum<FollowBinding>("FollowBinding",
                              {{"World", FollowBinding::World},
                               {"LockToTarget", FollowBinding::LockToTarget},
                               {"LockToTargetYaw", FollowBinding::LockToTargetYaw}});
  registerEnum<BlendStyle>("BlendStyle", {{"Cut", BlendStyle::Cut},
                                          {"EaseInOut", BlendStyle::EaseInOut},
                                          {"EaseIn", BlendStyle::EaseIn},
                                          {"EaseOut", BlendStyle::EaseOut},
                                          {"Linear", BlendStyle::Linear}});
  registerEnum<ParticleShape>("ParticleShape", {{"Point", ParticleShape::Point},
                                                {"Sphere", ParticleShape::Sphere},
                                                {"Cone", ParticleShape::Cone},
                                                {"Box", ParticleShape::Box}});
  // Setting the space on a system with live particles converts their positions and velocities, so
  // the transform should already be in place by then; with none alive only the setting changes.
  registerEnum<ParticleSpace>("ParticleSpace",
                              {{"Local", ParticleSpace::Local}, {"World", ParticleSpace::World}});
  registerEnum<ParticleBlend>(
      "ParticleBlend", {{"Alpha", ParticleBlend::Alpha}, {"Additive", ParticleBlend::Additive}});
  registerEnum<ParticleAlignment>("ParticleAlignment", {{"View", ParticleAlignment::View},
                                                        {"Facing", ParticleAlignment::Facing}});

  registerComponent<VirtualCamera>("VirtualCamera", [](TypeBuilder<VirtualCamera>& t) {
    // The first six bind the members themselves, so no setter runs when they are written; damping
    // and field of view go through theirs. The two gains belong to the camera's noise object and
    // are reached through noise(), though they appear as the camera's own.
    t.field("priority", &VirtualCamera::_priority)
        .field("follow", &VirtualCamera::_follow)
        .field("lookAt", &VirtualCamera::_lookAt)
        .field("followOffset", &VirtualCamera::_followOffset)
        .field("binding", &VirtualCamera::_binding)
        .field("lookAtOffset", &VirtualCamera::_lookAtOffset)
        .property<Vector3>(
            "positionDamping", [](const VirtualCamera& v) { return v.positionDamping(); },
            [](VirtualCamera& v, Vector3 d) { v.setPositionDamping(d); })
        .property<float>("rotationDamping", &VirtualCamera::rotationDamping,
                         &VirtualCamera::setRotationDamping)
        .property<float>("fieldOfView", &VirtualCamera::fieldOfView, &VirtualCamera::setFieldOfView)
        .property<float>(
            "amplitudeGain", [](const VirtualCamera& v) { return v.noise().amplitudeGain(); },
            [](VirtualCamera& v, float g) { v.noise().setAmplitudeGain(g); })
        .property<float>(
            "frequencyGain", [](const VirtualCamera& v) { return v.noise().frequencyGain(); },
            [](VirtualCamera& v, float g) { v.noise().setFrequencyGain(g); });
  });

  registerComponent<CameraBrain>("CameraBrain", [](TypeBuilder<CameraBrain>& t) {
    // The default blend is one struct shown as two properties. Each setter changes its own half of
    // the current blend, so the two can be applied in either order.
    t.property<BlendStyle>(
         "defaultBlendStyle", [](const CameraBrain& b) { return b.defaultBlend().style; },
         [](CameraBrain& b, BlendStyle s) {
           // Starting from the current blend keeps its time: with a time of 2, setting the style
           // to Linear leaves the time at 2.
           CameraBlend blend = b.defaultBlend();
           blend.style = s;
           b.setDefaultBlend(blend);
         })
        .property<float>(
            "defaultBlendTime", [](const CameraBrain& b) { return b.defaultBlend().time; },
            [](CameraBrain& b, float seconds) {
              CameraBlend blend = b.defaultBlend();
              blend.time = seconds;
              b.setDefaultBlend(blend);
            });
  });

  registerComponent<Outline>("Outline", [](TypeBuilder<Outline>& t) {
    t.property<Color>("color", &Outline::color, &Outline::setColor, FieldHint::Color)
        .property<float>("width", &Outline::width, &Outline::setWidth);
  });

  // Ranges are written [min, max]; a colour range as two fields.
  registerComponent<ParticleSystem>("ParticleSystem", [](TypeBuilder<ParticleSystem>& t) {
    // Registers a range property from a getter and setter pair. `t` is captured by reference, so
    // the helper is for use inside this callback only; `get` and `set` are captured by value
    // below, since they are parameters that end with each call while the property's functions live
    // on.
    auto minMax = [&t](const char* name, const MinMaxFloat& (ParticleSystem::*get)() const,
                       void (ParticleSystem::*set)(const MinMaxFloat&)) {
      t.property<Vector2>(
          name,
          [get](const ParticleSystem& p) {
            // A constant reads as two equal ends, 5 as (5, 5), and written back it is still
            // constant, so draw() returns it without using up a random number.
            const MinMaxFloat& v = (p.*get)();
            return Vector2(v.min, v.max);
          },
          [set](ParticleSystem& p, Vector2 v) { (p.*set)(MinMaxFloat(v.x, v.y)); });
    };
    // The setter raises a duration of 0 to 0.05. The emission loop in step() advances by what is
    // left of the cycle, so a looping cycle of no length would never use up the frame's time.
    t.property<float>("duration", &ParticleSystem::duration, &ParticleSystem::setDuration)
        .property<bool>("looping", &ParticleSystem::looping, &ParticleSystem::setLooping)
        .property<bool>("playOnAwake", &ParticleSystem::playOnAwake,
                        &ParticleSystem::setPlayOnAwake);
    // The ends may come in either order: draw() goes from min by a share of max - min, so (5, 2)
    // also gives values between 2 and 5.
    minMax("startLifetime", &ParticleSystem::startLifetime, &ParticleSystem::setStartLifetime);
    minMax("startSpeed", &ParticleSystem::startSpeed, &ParticleSystem::setStartSpeed);
    minMax("startSize", &ParticleSystem::startSize, &ParticleSystem::setStartSize);
    // Each colour property replaces one end and keeps the other. Both ends start white, so setting
    // only "startColor" to red gives particles mixed between red and white; a single colour needs
    // both. At the end of this chain, randomSeed passes through int: seeds above 2147483647 show
    // as negative, 4294967295 as -1, and convert back to the same seed.
    t.property<Color>(
         "startColor", [](const ParticleSystem& p) { return p.startColor().min; },
         [](ParticleSystem& p, Color c) { p.setStartColor(MinMaxColor(c, p.startColor().max)); },
         FieldHint::Color)
        .property<Color>(
            "startColorMax", [](const ParticleSystem& p) { return p.startColor().max; },
            [](ParticleSystem& p, Color c) { p.setStartColor(MinMaxColor(p.startColor().min, c)); },
            FieldHint::Color)
        .property<float>("gravityModifier", &ParticleSystem::gravityModifier,
                         &ParticleSystem::setGravityModifier)
        .property<float>("drag", &ParticleSystem::drag, &ParticleSystem::setDrag)
        .property<ParticleSpace>("simulationSpace", &ParticleSystem::simulationSpace,
                                 &ParticleSystem::setSimulationSpace)
        .property<int>("maxParticles", &ParticleSystem::maxParticles,
                       &ParticleSystem::setMaxParticles)
        .property<bool>("useUnscaledTime", &ParticleSystem::useUnscaledTime,
                        &ParticleSystem::setUseUnscaledTime)
        .property<float>("rateOverTime", &ParticleSystem::rateOverTime,
                         &ParticleSystem::setRateOverTime)
        // Each burst as [time, count]; a burst fires once per cycle.
        .property<std::vector<Vector2>>(
            "bursts",
            [](const ParticleSystem& p) {
              std::vector<Vector2> out;
              // A burst of 10 to 20 particles at 0.5 seconds reads as (0.5, 10). Its repeats and
              // their interval are not part of the pair.
              for (const auto& b : p.bursts()) out.emplace_back(b.time, b.count.min);
              return out;
            },
            [](ParticleSystem& p, std::vector<Vector2> list) {
              // The list replaces the system's bursts as a whole, so an empty one removes them
              // all.
              ParticleBursts bursts;
              for (const auto& v : list) {
                ParticleBurst b;
                // A time at or past the system's duration never fires, as step() stops at the
                // cycle's end.
                b.time = v.x;
                // One value makes a constant count, rounded when the burst fires: 30.4 emits 30.
                b.count = MinMaxFloat(v.y);
                bursts.push_back(b);
              }
              p.setBursts(std::move(bursts));
            })
        // Only time and the count's low end are written to files: the same is copied.
        .copiedBy([](ParticleSystem& to, const ParticleSystem& from) {
          ParticleBursts bursts;
          bursts.reserve(from.bursts().size());
          for (const auto& b : from.bursts()) {
            // A fresh burst brings the default single cycle, so a source burst that repeats 3
            // times fires once per cycle in the copy, just as it would after a save and load.
            ParticleBurst copy;
            copy.time = b.time;
            copy.count = MinMaxFloat(b.count.min);
            bursts.push_back(copy);
          }
          to.setBursts(std::move(bursts));
        })
        .property<ParticleShape>("shape", &ParticleSystem::shape, &ParticleSystem::setShape)
        .property<float>("radius", &ParticleSystem::radius, &ParticleSystem::setRadius)
        .property<float>("angle", &ParticleSystem::angle, &ParticleSystem::setAngle)
        .property<Vector3>("boxSize", &ParticleSystem::boxSize, &ParticleSystem::setBoxSize)
        .property<ParticleBlend>("blend", &ParticleSystem::blend, &ParticleSystem::setBlend)
        .property<ParticleAlignment>("alignment", &ParticleSystem::alignment,
                                     &ParticleSystem::setAlignment)
        .property<int>(
            "randomSeed", [](const ParticleSystem& p) { return static_cast<int>(p.randomSeed()); },
            [](ParticleSystem& p, int s) { p.setRandomSeed(static_cast<uint32_t>(s)); });
  });

  registerEnum<LightShadows>(
      "LightShadows",
      {{"None", LightShadows::None}, {"Hard", LightShadows::Hard}, {"Soft", LightShadows::Soft}});
  registerComponent<Light>("Light", [](TypeBuilder<Light>& t) {
    t.property<Color>("color", &Light::color, &Light::setColor, FieldHint::Color)
        .property<float>("intensity", &Light::intensity, &Light::setIntensity)
        .property<LightShadows>("shadows", &Light::shadows, &Light::setShadows)
        .property<float>("shadowStrength", &Light::shadowStrength, &Light::setShadowStrength);
  });

  registerEnum<AmbientMode>("AmbientMode",
                            {{"Flat", AmbientMode::Flat}, {"Gradient", AmbientMode::Gradient}});
  registerEnum<FogMode>("FogMode", {{"Linear", FogMode::Linear},
                                    {"Exponential", FogMode::Exponential},
                                    {"ExponentialSquared", FogMode::ExponentialSquared}});
  registerComponent<SceneRenderSettings>("SceneRenderSettings",
                                         [](TypeBuilder<SceneRenderSettings>& t) {
                                           using S = SceneRenderSettings;
                                           // These bind the members directly, with no setter in
                                           // between; colours use `color` in place of `field`.
                                           // "apply" is registered beside them as an operation, a
                                           // method to be called by name and not a value.
                                           t.field("fog", &S::_fog)
                                               .field("fogMode", &S::_fogMode)
                                               .color("fogColor", &S::_fogColor)
                                               .field("fogStartDistance", &S::_fogStartDistance)
                                               .field("fogEndDistance", &S::_fogEndDistance)
                                               .field("fogDensity", &S::_fogDensity)
                                               .color("ambientLight", &S::_ambientLight)
                                               .field("ambientMode", &S::_ambientMode)
                                               .color("ambientSkyColor", &S::_ambientSkyColor)
                                               .color("ambientGroundColor", &S::_ambientGroundColor)
                                               .field("skybox", &S::_skybox)
                                               .field("sun", &S::_sun)
                                               .field("shadowDistance", &S::_shadowDistance)
                                               .operation("apply", &S::apply);
                                         });
}

}  // namespace engine
