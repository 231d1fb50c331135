// SPDX-License-Identifier: MIT
// Ref<T>: the RAII holder of one reference on a reference-counted stream.
//
// Streams count their references by hand (addRef/release). Every holder in
// the library goes through a Ref so that an exception on any path gives back
// what it took; raw addRef/release appear only here and inside the stream
// classes.
#pragma once

#include <utility>

namespace kiv {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}

  // Takes over a reference that the caller already holds (a freshly
  // constructed stream, or one handed out by an open call).
  static Ref adopt(T* object) {
    Ref r;
    r.object_ = object;
    return r;
  }
  // Takes a new reference on an object that someone else keeps alive.
  static Ref share(T* object) {
    if (object) object->addRef();
    return adopt(object);
  }

  Ref(const Ref& other) : object_(other.object_) {
    if (object_) object_->addRef();
  }
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <class U>
  Ref(Ref<U>&& other) noexcept : object_(other.detach()) {}
  template <class U>
  Ref(const Ref<U>& other) : object_(other.get()) {
    if (object_) object_->addRef();
  }

  Ref& operator=(Ref other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  ~Ref() { reset(); }

  // Gives back the reference now; the holder is empty afterwards.
  void reset() noexcept {
    if (T* o = std::exchange(object_, nullptr)) o->release();
  }
  // Hands the reference to the caller, who must release it.
  T* detach() noexcept { return std::exchange(object_, nullptr); }

  T* get() const noexcept { return object_; }
  T* operator->() const noexcept { return object_; }
  T& operator*() const noexcept { return *object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

}  // namespace kiv
