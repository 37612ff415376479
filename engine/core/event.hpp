// SPDX-License-Identifier: MIT
// Multicast events. Raising is safe while handlers add or remove handlers: a handler
// added during a raise is first called by the next raise, one removed is not called again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;

  EventToken add(Handler handler) {
    auto slot = std::make_shared<Slot>(Slot{++_impl->nextId, std::move(handler), true});
    _impl->slots.push_back(slot);
    return EventToken{slot->id};
  }
  ScopedConnection connect(Handler handler) {
    EventToken token = add(std::move(handler));
    return ScopedConnection(std::weak_ptr<detail::EventImplBase>(_impl), token);
  }
  void remove(EventToken token) { _impl->remove(token.id); }
  void clear() {
    for (auto& s : _impl->slots) s->live = false;
    _impl->slots.clear();
  }
  bool hasSubscribers() const { return !_impl->slots.empty(); }
  size_t subscriberCount() const { return _impl->slots.size(); }

  void raise(Args... args) const {
    if (_impl->slots.empty()) return;
    // Keep the implementation and the slots alive even if a handler destroys the event.
    auto impl = _impl;
    auto snapshot = impl->slots;
    for (auto& slot : snapshot) {
      if (slot->live) slot->fn(args...);
    }
  }
  void operator()(Args... args) const { raise(args...); }

 private:
  struct Slot {
    uint64_t id;
    Handler fn;
    bool live;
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
  };
  std::shared_ptr<Impl> _impl;
};

}  // namespace engine
