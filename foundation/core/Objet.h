// Root class of the foundation library: a virtual destructor, a hook to empty
// owned objects and a hash that defaults to the object's address.
#pragma once

#include <cstdint>

namespace ulx {

class Objet {
 public:
  virtual ~Objet() = default;
  virtual void VideEtTueObjets() {}
  virtual std::int64_t hash() const { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(this)); }
};

}  // namespace ulx
