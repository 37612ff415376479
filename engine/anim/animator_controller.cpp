// SPDX-License-Identifier: MIT
// The animator controller asset and its file format.
#include "engine/anim/animator_controller.hpp"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <map>

#include "engine/data/resources.hpp"

namespace engine {

using AnimJson = nlohmann::json;

namespace {

// Turns an animator controller's JSON into an indexed, checked object, refusing the whole document
// at the first mistake. Clips, parameters, states and transitions are parsed in that order,
// because later sections name entries of earlier ones and each name is resolved at once to a
// position in a vector. The read helpers return false with the error text filled in when a value
// is unusable; an optional key that is absent counts as success and leaves the caller's value
// alone. Loading goes through the resource loader, which hands the JSON to the parser, while the
// find methods serve both the parser and later lookups.
bool readNumber(const AnimJson& obj, const char* key, float& out, bool& present,
                std::string_view at, std::string& error) {
  // Cleared before the lookup so that a caller may reuse one flag for several keys without seeing
  // the answer for the previous one.
  present = false;
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  // The test is made on the value as a float: 1e300 is a valid JSON number but becomes infinite as
  // a float, so it is refused too.
  if (!it->is_number() || !std::isfinite(it->get<float>())) {
    error = fmt::format("{}: \"{}\" must be a number", at, key);
    return false;
  }
  out = it->get<float>();
  present = true;
  return true;
}

// An absent key succeeds without touching `out`, so whatever the caller put there beforehand acts
// as the default. The state parser relies on this to let "loop" override the clip's own setting.
bool readBool(const AnimJson& obj, const char* key, bool& out, std::string_view at,
              std::string& error) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  if (!it->is_boolean()) {
    error = fmt::format("{}: \"{}\" must be true or false", at, key);
    return false;
  }
  out = it->get<bool>();
  return true;
}

// Unlike the number and bool readers, this one treats the key as required: missing, not a string
// and empty all fail with the same message.
bool readName(const AnimJson& obj, const char* key, std::string& out, std::string_view at,
              std::string& error) {
  auto it = obj.find(key);
  // The order of the tests matters: get_ref may only run once the value is known to be a string,
  // as it throws on another type.
  if (it == obj.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
    error = fmt::format("{}: needs \"{}\" (a non-empty string)", at, key);
    return false;
  }
  out = it->get<std::string>();
  return true;
}

// Matches the exact spelling, case included; an unknown word returns false and leaves `out`
// unchanged.
bool parseMode(std::string_view s, ConditionMode& out) {
  static const std::pair<std::string_view, ConditionMode> kModes[] = {
      {"true", ConditionMode::True},       {"false", ConditionMode::False},
      {"greater", ConditionMode::Greater}, {"less", ConditionMode::Less},
      {"equals", ConditionMode::Equals},   {"notEquals", ConditionMode::NotEquals},
      {"trigger", ConditionMode::Trigger}};
  for (const auto& [name, mode] : kModes) {
    if (name == s) {
      out = mode;
      return true;
    }
  }
  return false;
}

// Keeps every stored condition meaningful for its parameter: "greater" on a bool is refused, and
// so is "true" on a trigger, which accepts only its own mode.
bool modeFits(ConditionMode mode, AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Bool:
      return mode == ConditionMode::True || mode == ConditionMode::False;
    case AnimatorParameterType::Trigger:
      return mode == ConditionMode::Trigger;
    case AnimatorParameterType::Int:
    case AnimatorParameterType::Float:
      return mode == ConditionMode::Greater || mode == ConditionMode::Less ||
             mode == ConditionMode::Equals || mode == ConditionMode::NotEquals;
  }
  // Reached only by a value outside the four enumerators; no mode fits it.
  return false;
}

}  // namespace

// Gives the same words that the "type" key of a parameter accepts, so error messages speak the
// file's language.
std::string_view animatorParameterTypeName(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Trigger:
      return "trigger";
  }
  return "?";
}

std::shared_ptr<const AnimatorController> AnimatorController::load(std::string_view path,
                                                                   std::string& error) {
  const std::string asWritten(path);
  return Resources::loadAsset<const AnimatorController, AnimJson>(
      path, error, [&asWritten](const AnimJson& j, const std::string& file, std::string& why) {
        auto controller = parse(j, file, why);
        // parse has stored the loader's file name in _path; it is replaced by the path the caller
        // wrote. This has to happen here, while the controller is still mutable, because the next
        // line hands it out as const.
        if (controller) controller->_path = asWritten;
        return std::shared_ptr<const AnimatorController>(std::move(controller));
      });
}

void AnimatorController::clearCache() { Resources::clearCache<AnimatorController>(); }

// Returns null with `error` set on failure, and the half-built controller is released with its
// pointer. Pass `error` in empty: some branches write their general message only if a helper has
// not already written a more precise one, so leftover text would hide the real reason.
std::shared_ptr<AnimatorController> AnimatorController::parse(const AnimJson& j,
                                                              std::string_view where,
                                                              std::string& error) {
  if (!j.is_object()) {
    error = fmt::format("{}: a controller must be a JSON object", where);
    return nullptr;
  }
  auto ctl = std::make_shared<AnimatorController>();
  ctl->_path = std::string(where);
  if (auto n = j.find("name"); n != j.end()) {
    if (!n->is_string()) {
      error = fmt::format("{}: \"name\" must be a string", where);
      return nullptr;
    }
    ctl->_name = n->get<std::string>();
  }

  // [SECTION] clips
  if (auto files = j.find("clipFiles"); files != j.end()) {
    if (!files->is_array()) {
      error = fmt::format("{}: \"clipFiles\" must be a list of paths", where);
      return nullptr;
    }
    // Shared by all clips of all files, so curves that animate the same bone path in different
    // clips end up on one slot.
    detail::NameIndex slotIndex;
    for (const auto& f : *files) {
      if (!f.is_string()) {
        error = fmt::format("{}: \"clipFiles\" must be a list of paths", where);
        return nullptr;
      }
      std::string why;
      auto library = AnimationClip::loadFile(f.get<std::string>(), why);
      if (!library) {
        error = fmt::format("{}: clip file refused: {}", where, why);
        return nullptr;
      }
      for (const auto& clip : *library) {
        // Names must be unique over the whole controller, since states refer to a clip by name
        // alone. The index is tested before each insertion, so a repeat refuses the controller
        // instead of replacing the earlier clip.
        if (ctl->_clipIndex.count(clip->name())) {
          error = fmt::format("{}: clip \"{}\" is defined in two clip files", where, clip->name());
          return nullptr;
        }
        // The slots run parallel to the clip's curves: entry i is the slot of curve i. If the
        // first clip has curves Hips and Spine it gets slots 0 and 1; a second clip with Spine and
        // Head then gets 1 and 2.
        BoundClip bound{clip, {}};
        for (const auto& curve : clip->curves()) {
          // The current slot count is offered as the index and kept only if the path is new. The
          // push that follows must happen exactly in that case, or indices and positions would
          // drift apart.
          auto [it, added] =
              slotIndex.try_emplace(curve.path, static_cast<int>(ctl->_slots.size()));
          if (added) ctl->_slots.push_back({curve.path, false, false});
          // Taken after the push, which may move the vector's storage and would invalidate an
          // earlier reference.
          BoneSlot& slot = ctl->_slots[it->second];
          // The flags accumulate over clips: a slot is marked for rotation or position as soon as
          // one curve on that path has such keys, and later clips without them do not clear it.
          slot.rotation |= !curve.rotation.empty();
          slot.position |= !curve.position.empty();
          bound.slots.push_back(it->second);
        }
        // Recorded before the push, so the current size is the position the clip is about to take.
        // Parameters and states are indexed in the same way.
        ctl->_clipIndex[clip->name()] = static_cast<int>(ctl->_clips.size());
        ctl->_clips.push_back(std::move(bound));
      }
    }
  }

  // [SECTION] parameters
  if (auto params = j.find("parameters"); params != j.end()) {
    if (!params->is_array()) {
      error = fmt::format("{}: \"parameters\" must be a list", where);
      return nullptr;
    }
    for (size_t i = 0; i < params->size(); ++i) {
      const AnimJson& p = (*params)[i];
      std::string at = fmt::format("{}: parameter {}", where, i);
      if (!p.is_object()) {
        error = fmt::format("{}: must be an object", at);
        return nullptr;
      }
      AnimatorParameter param;
      if (!readName(p, "name", param.name, at, error)) return nullptr;
      // From here on errors name the parameter rather than its position in the list; states switch
      // over in the same way once their name is read.
      at = fmt::format("{}: parameter \"{}\"", where, param.name);
      std::string type;
      if (!readName(p, "type", type, at, error)) return nullptr;
      auto def = p.find("default");
      // Without a "default" the value keeps the initialiser of AnimatorParameter.
      bool hasDefault = def != p.end();
      if (type == "bool") {
        param.type = AnimatorParameterType::Bool;
        if (hasDefault && !def->is_boolean()) {
          error = fmt::format("{}: a bool's \"default\" must be true or false", at);
          return nullptr;
        }
        if (hasDefault) param.defaultBool = def->get<bool>();
      } else if (type == "int") {
        param.type = AnimatorParameterType::Int;
        // The JSON library keeps integers and floating-point numbers apart, so 3 is accepted while
        // 3.0 is refused.
        if (hasDefault && !def->is_number_integer()) {
          error = fmt::format("{}: an int's \"default\" must be a whole number", at);
          return nullptr;
        }
        if (hasDefault) param.defaultInt = def->get<int>();
      } else if (type == "float") {
        param.type = AnimatorParameterType::Float;
        if (hasDefault && (!def->is_number() || !std::isfinite(def->get<float>()))) {
          error = fmt::format("{}: a float's \"default\" must be a number", at);
          return nullptr;
        }
        if (hasDefault) param.defaultFloat = def->get<float>();
      } else if (type == "trigger") {
        param.type = AnimatorParameterType::Trigger;
        if (hasDefault && !def->is_boolean()) {
          error = fmt::format("{}: a trigger's \"default\" must be true or false", at);
          return nullptr;
        }
        // A trigger has no default field of its own and shares the bool's.
        if (hasDefault) param.defaultBool = def->get<bool>();
      } else {
        error = fmt::format("{}: unknown type \"{}\" (bool, int, float or trigger)", at, type);
        return nullptr;
      }
      if (ctl->_parameterIndex.count(param.name)) {
        error = fmt::format("{}: is declared twice", at);
        return nullptr;
      }
      ctl->_parameterIndex[param.name] = static_cast<int>(ctl->_parameters.size());
      ctl->_parameters.push_back(std::move(param));
    }
  }

  // [SECTION] states
  auto states = j.find("states");
  // At least one state is required, which is what makes index 0 a valid default state further
  // down.
  if (states == j.end() || !states->is_array() || states->empty()) {
    error = fmt::format("{}: needs \"states\", a non-empty list", where);
    return nullptr;
  }
  for (size_t i = 0; i < states->size(); ++i) {
    const AnimJson& s = (*states)[i];
    std::string at = fmt::format("{}: state {}", where, i);
    if (!s.is_object()) {
      error = fmt::format("{}: must be an object", at);
      return nullptr;
    }
    AnimatorState state;
    if (!readName(s, "name", state.name, at, error)) return nullptr;
    at = fmt::format("{}: state \"{}\"", where, state.name);
    if (ctl->_stateIndex.count(state.name)) {
      error = fmt::format("{}: is declared twice", at);
      return nullptr;
    }
    // The clip is optional. A state with a negative clip index has no clip, and stateLength
    // reports 0 for it.
    if (auto clip = s.find("clip"); clip != s.end()) {
      if (!clip->is_string()) {
        error = fmt::format("{}: \"clip\" must be a clip name", at);
        return nullptr;
      }
      state.clip = ctl->findClip(clip->get_ref<const std::string&>());
      if (state.clip < 0) {
        error = fmt::format("{}: clip \"{}\" is in none of the clip files", at,
                            clip->get<std::string>());
        return nullptr;
      }
      // Must come before "loop" is read below: the clip's setting is the default and the state's
      // key overrides it. A looping clip in a state with "loop": false gives a state that does not
      // loop.
      state.loop = ctl->_clips[state.clip].clip->loop();
    }
    // Only needed to satisfy readNumber; an absent "speed" simply leaves the state's initial
    // speed.
    bool present = false;
    if (!readNumber(s, "speed", state.speed, present, at, error)) return nullptr;
    if (!readBool(s, "loop", state.loop, at, error)) return nullptr;
    if (auto sp = s.find("speedParameter"); sp != s.end()) {
      if (!sp->is_string()) {
        error = fmt::format("{}: \"speedParameter\" must be a parameter name", at);
        return nullptr;
      }
      state.speedParameter = ctl->findParameter(sp->get_ref<const std::string&>());
      // The sign is tested first, since a negative index must not reach the parameter vector.
      if (state.speedParameter < 0 ||
          ctl->_parameters[state.speedParameter].type != AnimatorParameterType::Float) {
        error = fmt::format("{}: \"speedParameter\" \"{}\" is not a float parameter", at,
                            sp->get<std::string>());
        return nullptr;
      }
    }
    if (auto bs = s.find("behaviours"); bs != s.end()) {
      if (!bs->is_array()) {
        error = fmt::format("{}: \"behaviours\" must be a list", at);
        return nullptr;
      }
      for (const auto& b : *bs) {
        StateBehaviourSpec entry;
        if (!b.is_object() || !readName(b, "type", entry.type, at + ": behaviour", error)) {
          // If the entry is not an object, readName never ran and the error is still empty;
          // otherwise its own message is kept.
          if (error.empty()) error = fmt::format("{}: a behaviour needs \"type\"", at);
          return nullptr;
        }
        if (auto f = b.find("fields"); f != b.end()) {
          if (!f->is_object()) {
            error =
                fmt::format("{}: behaviour \"{}\": \"fields\" must be an object", at, entry.type);
            return nullptr;
          }
          // A separate copy, so the specification does not depend on the parsed document staying
          // alive. With the empty object in the other branch, `fields` is never null after
          // parsing.
          entry.fields = std::make_shared<const AnimJson>(*f);
        } else {
          entry.fields = std::make_shared<const AnimJson>(AnimJson::object());
        }
        state.behaviours.push_back(std::move(entry));
      }
    }
    ctl->_stateIndex[state.name] = static_cast<int>(ctl->_states.size());
    ctl->_states.push_back(std::move(state));
  }
  std::string defaultName;
  if (j.contains("defaultState")) {
    if (!readName(j, "defaultState", defaultName, where, error)) return nullptr;
    ctl->_defaultState = ctl->findState(defaultName);
    if (ctl->_defaultState < 0) {
      error = fmt::format("{}: default state \"{}\" is not a state", where, defaultName);
      return nullptr;
    }
  } else {
    // With no "defaultState" key the first state listed is the default, so the order of the list
    // matters in that case.
    ctl->_defaultState = 0;
  }

  // [SECTION] transitions
  if (auto trs = j.find("transitions"); trs != j.end()) {
    if (!trs->is_array()) {
      error = fmt::format("{}: \"transitions\" must be a list", where);
      return nullptr;
    }
    for (size_t i = 0; i < trs->size(); ++i) {
      const AnimJson& t = (*trs)[i];
      std::string at = fmt::format("{}: transition {}", where, i);
      if (!t.is_object()) {
        error = fmt::format("{}: must be an object", at);
        return nullptr;
      }
      std::string to;
      if (!readName(t, "to", to, at, error)) return nullptr;
      std::vector<int> froms;
      auto from = t.find("from");
      std::string fromLabel;
      // Resolves one source and appends it to both the index list and the label for messages. It
      // returns false without an error when the value is not a string, and the callers below then
      // supply a text suited to a list or a single value.
      auto addFrom = [&](const AnimJson& f) {
        if (!f.is_string()) return false;
        const auto& name = f.get_ref<const std::string&>();
        // -1 stands for any state. These two spellings are tested before the state names, so a
        // state called "any" cannot be named as a source.
        if (name == "*" || name == "any") {
          froms.push_back(-1);
        } else {
          int idx = ctl->findState(name);
          if (idx < 0) {
            error = fmt::format("{} (to \"{}\"): from state \"{}\" is not a state", at, to, name);
            return false;
          }
          froms.push_back(idx);
        }
        fromLabel += fromLabel.empty() ? name : "|" + name;
        return true;
      };
      if (from == t.end()) {
        error = fmt::format("{} (to \"{}\"): needs \"from\" (a state, a list of states or \"any\")",
                            at, to);
        return nullptr;
      }
      if (from->is_array()) {
        for (const auto& f : *from) {
          if (!addFrom(f)) {
            if (error.empty()) error = fmt::format("{}: \"from\" must hold state names", at);
            return nullptr;
          }
        }
      } else if (!addFrom(*from)) {
        if (error.empty()) error = fmt::format("{}: \"from\" must be a state name", at);
        return nullptr;
      }
      // Adds the route to later messages, for example "transition 2 (idle|walk -> run)" for two
      // sources.
      at = fmt::format("{} ({} -> {})", at, fromLabel, to);
      AnimatorTransition tr;
      tr.to = ctl->findState(to);
      if (tr.to < 0) {
        error = fmt::format("{}: target state \"{}\" is not a state", at, to);
        return nullptr;
      }
      bool present = false;
      // Starts from the transition's initial duration, so that value survives when neither
      // duration key is given.
      float seconds = tr.duration;
      if (!readNumber(t, "duration", seconds, present, at, error)) return nullptr;
      float normalised = 0;
      bool normalisedPresent = false;
      if (!readNumber(t, "normalizedDuration", normalised, normalisedPresent, at, error)) {
        return nullptr;
      }
      if (present && normalisedPresent) {
        error = fmt::format("{}: give \"duration\" or \"normalizedDuration\", not both", at);
        return nullptr;
      }
      // Tells how `duration` is to be read. "normalizedDuration": 0.25 stores 0.25 with the flag
      // false; "duration": 0.25 stores the same number with the flag true, meaning seconds. With
      // neither key the initial duration also counts as seconds.
      tr.fixedDuration = !normalisedPresent;
      tr.duration = normalisedPresent ? normalised : seconds;
      if (tr.duration < 0) {
        error = fmt::format("{}: the duration cannot be negative", at);
        return nullptr;
      }
      // The presence flag is stored directly as hasExitTime, so an explicit 0 is a real exit time
      // and differs from leaving the key out.
      if (!readNumber(t, "exitTime", tr.exitTime, tr.hasExitTime, at, error)) return nullptr;
      if (tr.hasExitTime && tr.exitTime < 0) {
        error = fmt::format("{}: \"exitTime\" cannot be negative", at);
        return nullptr;
      }
      if (!readNumber(t, "offset", tr.offset, present, at, error)) return nullptr;
      if (!readBool(t, "consumeTriggers", tr.consumeTriggers, at, error)) return nullptr;
      if (!readBool(t, "canTransitionToSelf", tr.canTransitionToSelf, at, error)) return nullptr;
      if (auto conds = t.find("conditions"); conds != t.end()) {
        if (!conds->is_array()) {
          error = fmt::format("{}: \"conditions\" must be a list", at);
          return nullptr;
        }
        for (size_t k = 0; k < conds->size(); ++k) {
          const AnimJson& c = (*conds)[k];
          std::string cat = fmt::format("{}: condition {}", at, k);
          if (!c.is_object()) {
            error = fmt::format("{}: must be an object", cat);
            return nullptr;
          }
          std::string pname;
          if (!readName(c, "parameter", pname, cat, error)) return nullptr;
          AnimatorCondition cond;
          cond.parameter = ctl->findParameter(pname);
          if (cond.parameter < 0) {
            error = fmt::format("{}: unknown parameter \"{}\"", cat, pname);
            return nullptr;
          }
          const AnimatorParameter& param = ctl->_parameters[cond.parameter];
          if (auto m = c.find("mode"); m != c.end()) {
            if (!m->is_string() || !parseMode(m->get_ref<const std::string&>(), cond.mode)) {
              error = fmt::format(
                  "{}: unknown mode (true, false, greater, less, equals, notEquals, trigger)", cat);
              return nullptr;
            }
          } else {
            // True is also the fallback for int and float parameters, where the check below
            // refuses it. A numeric comparison therefore has to name its mode, while bools and
            // triggers may omit it.
            cond.mode = param.type == AnimatorParameterType::Trigger ? ConditionMode::Trigger
                                                                     : ConditionMode::True;
          }
          if (!modeFits(cond.mode, param.type)) {
            error = fmt::format("{}: mode does not fit {} parameter \"{}\"", cat,
                                animatorParameterTypeName(param.type), pname);
            return nullptr;
          }
          bool needsValue = param.type == AnimatorParameterType::Int ||
                            param.type == AnimatorParameterType::Float;
          bool hasValue = false;
          // Read for every kind of parameter, so a "value" on a bool or trigger condition may be
          // left out but must still be a number if written. Only int and float conditions require
          // it.
          if (!readNumber(c, "value", cond.threshold, hasValue, cat, error)) return nullptr;
          if (needsValue && !hasValue) {
            error = fmt::format("{}: comparing \"{}\" needs a \"value\"", cat, pname);
            return nullptr;
          }
          tr.conditions.push_back(cond);
        }
      }
      if (tr.conditions.empty() && !tr.hasExitTime) {
        error =
            fmt::format("{}: needs conditions or an exit time, or it would fire every frame", at);
        return nullptr;
      }
      // Each source gets its own copy of the transition, differing only in `from`. With three
      // transitions stored already, "from": ["idle", "walk"] adds numbers 3 and 4, listed under
      // idle and walk respectively. Since indices only grow, every list keeps the order of the
      // file.
      for (int f : froms) {
        tr.from = f;
        int index = static_cast<int>(ctl->_transitions.size());
        // Any-state transitions go into one common list instead of being repeated in each state,
        // so code that looks for a state's way out has to consult both lists.
        if (f < 0) {
          ctl->_anyState.push_back(index);
        } else {
          ctl->_states[f].transitions.push_back(index);
        }
        ctl->_transitions.push_back(tr);
      }
    }
  }
  return ctl;
}

// Returns the position in the parameter vector, or -1 for an unknown name. Test the sign before
// indexing with it; the state and clip lookups follow the same rule.
int AnimatorController::findParameter(std::string_view name) const {
  auto it = _parameterIndex.find(name);
  return it == _parameterIndex.end() ? -1 : it->second;
}

int AnimatorController::findState(std::string_view name) const {
  auto it = _stateIndex.find(name);
  return it == _stateIndex.end() ? -1 : it->second;
}

int AnimatorController::findClip(std::string_view name) const {
  auto it = _clipIndex.find(name);
  return it == _clipIndex.end() ? -1 : it->second;
}

// The entries come in the order of the clip indices, so position i describes the clip that a state
// with clip index i plays.
std::vector<AnimatorClipInfo> AnimatorController::clips() const {
  std::vector<AnimatorClipInfo> out;
  out.reserve(_clips.size());
  for (const auto& c : _clips) out.push_back({c.clip->name(), c.clip->length()});
  return out;
}

// An index out of range, including -1 for no state, gives 0, as does a state without a clip.
// Callers that divide by the length must handle that 0.
float AnimatorController::stateLength(int state) const {
  if (state < 0 || state >= static_cast<int>(_states.size())) return 0;
  int clip = _states[state].clip;
  return clip < 0 ? 0 : _clips[clip].clip->length();
}

}  // namespace engine
