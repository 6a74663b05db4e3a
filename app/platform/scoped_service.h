#pragma once

// The scope guard of the app-wide services that tests swap: a service is
// installed through a `set...` function that returns the one installed
// before, and the guard puts that one back when the scope ends.

namespace zolv {

template <class Service, Service* (*install)(Service*)>
class ScopedService {
 public:
  explicit ScopedService(Service* service) : previous_(install(service)) {}
  ~ScopedService() { install(previous_); }
  ScopedService(const ScopedService&) = delete;
  ScopedService& operator=(const ScopedService&) = delete;

 private:
  Service* previous_;
};

}  // namespace zolv
