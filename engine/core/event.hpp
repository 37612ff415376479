// SPDX-License-Identifier: MIT
// Multicast events. Raising is safe while handlers add or remove handlers: a handler
// added during a raise is first called by the next raise, one removed is not called again.
//
// Subscribe with an owner wherever the handler touches an object that can die first:
//   button.onClick().add(*this, &Menu::onPlay);       // a member of a component
//   event.add(*this, [this](int v) { ... });          // a handler that uses the owner
// The subscription drops itself when the owner is destroyed, as if removed. A handler
// without an owner (add(handler), connect(handler)) must be removed by its token or its
// ScopedConnection.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

struct EventToken {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

namespace detail {
struct EventImplBase {
  virtual ~EventImplBase() = default;
  virtual void remove(uint64_t id) = 0;
};
}  // namespace detail

// Breaks its link when it goes out of scope (or when reset), even if the event died first.
class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(std::weak_ptr<detail::EventImplBase> event, EventToken token)
      : _event(std::move(event)), _token(token) {}
  ScopedConnection(ScopedConnection&& o) noexcept { *this = std::move(o); }
  ScopedConnection& operator=(ScopedConnection&& o) noexcept {
    if (this != &o) {
      reset();
      _event = std::move(o._event);
      _token = o._token;
      o._token = {};
    }
    return *this;
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ~ScopedConnection() { reset(); }

  void reset() {
    if (auto e = _event.lock(); e && _token) e->remove(_token.id);
    _event.reset();
    _token = {};
  }
  bool connected() const { return _token && !_event.expired(); }

 private:
  std::weak_ptr<detail::EventImplBase> _event;
  EventToken _token;
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() : _impl(std::make_shared<Impl>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  // A moved-from event is empty: raising it does nothing, adding to it starts afresh.
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;

  EventToken add(Handler handler) { return insert(std::move(handler), nullptr); }
  // Bound to `owner`: dropped once the owner is destroyed.
  EventToken add(const Object& owner, Handler handler) {
    return insert(std::move(handler), owner.liveness());
  }
  template <class Owner, class Base, class... Params>
  EventToken add(Owner& owner, void (Base::*method)(Params...)) {
    static_assert(std::is_base_of_v<Object, Owner> && std::is_base_of_v<Base, Owner>);
    Owner* self = &owner;
    return add(owner, Handler([self, method](Args... args) { (self->*method)(args...); }));
  }
  ScopedConnection connect(Handler handler) {
    EventToken token = add(std::move(handler));
    return ScopedConnection(std::weak_ptr<detail::EventImplBase>(_impl), token);
  }
  void remove(EventToken token) {
    if (_impl) _impl->remove(token.id);
  }
  void clear() {
    if (!_impl) return;
    for (auto& s : _impl->slots) s->live = false;
    _impl->slots.clear();
  }
  bool hasSubscribers() const { return subscriberCount() > 0; }
  size_t subscriberCount() const {
    if (!_impl) return 0;
    _impl->dropDeadOwners();
    return _impl->slots.size();
  }

  void raise(Args... args) const {
    if (!_impl || _impl->slots.empty()) return;
    // Keep the implementation and the slots alive even if a handler destroys the event.
    auto impl = _impl;
    impl->dropDeadOwners();
    auto snapshot = impl->slots;
    for (auto& slot : snapshot) {
      // An owner destroyed by an earlier handler of this raise is not called either.
      if (slot->live && slot->ownerAlive()) slot->fn(args...);
    }
  }
  void operator()(Args... args) const { raise(args...); }

 private:
  struct Slot {
    uint64_t id;
    Handler fn;
    bool live;
    std::shared_ptr<detail::Liveness> owner;  // null: no owner
    bool ownerAlive() const { return !owner || owner->alive; }
  };
  struct Impl final : detail::EventImplBase {
    std::vector<std::shared_ptr<Slot>> slots;
    uint64_t nextId = 0;
    void remove(uint64_t id) override {
      for (auto it = slots.begin(); it != slots.end(); ++it) {
        if ((*it)->id == id) {
          (*it)->live = false;
          slots.erase(it);
          return;
        }
      }
    }
    void dropDeadOwners() {
      std::erase_if(slots, [](const std::shared_ptr<Slot>& s) {
        if (s->ownerAlive()) return false;
        s->live = false;
        return true;
      });
    }
  };

  EventToken insert(Handler handler, std::shared_ptr<detail::Liveness> owner) {
    if (!_impl) _impl = std::make_shared<Impl>();
    auto slot =
        std::make_shared<Slot>(Slot{++_impl->nextId, std::move(handler), true, std::move(owner)});
    _impl->slots.push_back(slot);
    return EventToken{slot->id};
  }

  std::shared_ptr<Impl> _impl;
};

}  // namespace engine
