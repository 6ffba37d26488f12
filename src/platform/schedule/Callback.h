// A move-only callable for the scheduler's callbacks. Captures up to kInline bytes live
// inside the object, so creating a delayed call or tween with a few handles and values in
// its capture allocates nothing; a bigger capture falls back to the heap and is counted
// (heapFallbacks), so a test or benchmark can see that it happened.
//
// Built implicitly from any callable, including a std::function (an empty one, or nullptr,
// gives an empty Callback), so code written against std::function compiles unchanged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace callback_detail {
// Per thread: parallel simulator runs each count their own.
inline thread_local uint64_t heapFallbacks = 0;

template <class F>
bool IsEmpty(const F& f) {
  if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F>) return f == nullptr;
  else if constexpr (requires { static_cast<bool>(f); } && requires { f.target_type(); }) return !f;  // std::function
  else return false;
}
}  // namespace callback_detail

template <class Sig>
class Callback;

template <class R, class... Args>
class Callback<R(Args...)> {
 public:
  static constexpr size_t kInline = 64;

  // Callables that had to go to the heap on this thread so far.
  static uint64_t heapFallbacks() { return callback_detail::heapFallbacks; }

  Callback() noexcept = default;
  Callback(std::nullptr_t) noexcept {}
  template <class F, class D = std::decay_t<F>>
    requires(!std::is_same_v<D, Callback> && std::is_invocable_r_v<R, D&, Args...>)
  Callback(F&& f) {  // NOLINT: implicit, like std::function
    if (callback_detail::IsEmpty(f)) return;
    if constexpr (Fits<D>()) {
      ::new (static_cast<void*>(_buf)) D(std::forward<F>(f));
      _ops = &InlineOps<D>;
    } else {
      ++callback_detail::heapFallbacks;
      *reinterpret_cast<D**>(_buf) = new D(std::forward<F>(f));
      _ops = &HeapOps<D>;
    }
  }
  Callback(Callback&& o) noexcept { MoveFrom(o); }
  Callback& operator=(Callback&& o) noexcept {
    if (this != &o) {
      Reset();
      MoveFrom(o);
    }
    return *this;
  }
  Callback& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Callback> && std::is_constructible_v<Callback, F &&>)
  Callback& operator=(F&& f) {
    Callback tmp(std::forward<F>(f));
    return *this = std::move(tmp);
  }
  Callback(const Callback&) = delete;
  Callback& operator=(const Callback&) = delete;
  ~Callback() { Reset(); }

  explicit operator bool() const noexcept { return _ops != nullptr; }
  R operator()(Args... args) const { return _ops->invoke(_buf, std::forward<Args>(args)...); }

 private:
  struct Ops {
    R (*invoke)(const unsigned char* buf, Args&&... args);
    void (*move)(unsigned char* to, unsigned char* from) noexcept;  // leaves `from` destroyed
    void (*destroy)(unsigned char* buf) noexcept;
  };

  template <class D>
  static constexpr bool Fits() {
    return sizeof(D) <= kInline && alignof(D) <= alignof(std::max_align_t) &&
           std::is_nothrow_move_constructible_v<D>;
  }

  template <class D>
  static D& Inline(const unsigned char* buf) {
    return *std::launder(reinterpret_cast<D*>(const_cast<unsigned char*>(buf)));
  }
  template <class D>
  static D*& Boxed(const unsigned char* buf) {
    return *std::launder(reinterpret_cast<D**>(const_cast<unsigned char*>(buf)));
  }

  template <class D>
  static constexpr Ops InlineOps{
      [](const unsigned char* b, Args&&... a) -> R { return std::invoke(Inline<D>(b), std::forward<Args>(a)...); },
      [](unsigned char* to, unsigned char* from) noexcept {
        ::new (static_cast<void*>(to)) D(std::move(Inline<D>(from)));
        Inline<D>(from).~D();
      },
      [](unsigned char* b) noexcept { Inline<D>(b).~D(); }};

  template <class D>
  static constexpr Ops HeapOps{
      [](const unsigned char* b, Args&&... a) -> R { return std::invoke(*Boxed<D>(b), std::forward<Args>(a)...); },
      [](unsigned char* to, unsigned char* from) noexcept { *reinterpret_cast<D**>(to) = Boxed<D>(from); },
      [](unsigned char* b) noexcept { delete Boxed<D>(b); }};

  void MoveFrom(Callback& o) noexcept {
    if (!o._ops) return;
    o._ops->move(_buf, o._buf);
    _ops = o._ops;
    o._ops = nullptr;
  }
  void Reset() noexcept {
    if (!_ops) return;
    const Ops* ops = _ops;
    _ops = nullptr;  // cleared first: a capture's destructor may reach back here
    ops->destroy(_buf);
  }

  alignas(std::max_align_t) mutable unsigned char _buf[kInline];
  const Ops* _ops = nullptr;
};
