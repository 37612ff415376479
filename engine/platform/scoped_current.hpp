// SPDX-License-Identifier: MIT
// Makes a service the process-wide current one for a scope, then puts back the previous.
#pragma once

namespace engine {

// T is one of the platform services (PublisherSdk, AnalyticsSdk, Haptics, Browser,
// AppInfo): each has static currentOverride() and setCurrent(T*).
template <class T>
class ScopedCurrent {
 public:
  explicit ScopedCurrent(T& service) : _previous(T::currentOverride()) { T::setCurrent(&service); }
  ~ScopedCurrent() { T::setCurrent(_previous); }
  ScopedCurrent(const ScopedCurrent&) = delete;
  ScopedCurrent& operator=(const ScopedCurrent&) = delete;

 private:
  T* _previous;
};

}  // namespace engine
