#pragma once

#include <type_traits>

#include "game/core/dv_payload.h"

namespace engine {
class Component;
}

namespace vexor {

/// Who posted a notification: an object's identity (compared by address), or null for nobody in particular.
using DvSender = const void*;

namespace dv_detail {
template <class Method>
struct HandlerMethod : std::false_type {};
template <class C>
struct HandlerMethod<void (C::*)(DvSender, const DvPayload&)> : std::true_type {
    using Receiver = C;
};
template <class C>
struct HandlerMethod<void (C::*)(DvSender, const DvPayload&) noexcept> : std::true_type {
    using Receiver = C;
};
template <class C>
struct HandlerMethod<void (C::*)(DvSender, const DvPayload&) const> : std::true_type {
    using Receiver = const C;
};
template <class C>
struct HandlerMethod<void (C::*)(DvSender, const DvPayload&) const noexcept> : std::true_type {
    using Receiver = const C;
};

template <class Method>
concept HandlerMethodPointer = HandlerMethod<Method>::value;

template <class Function>
concept HandlerFunctionPointer = std::is_same_v<Function, void (*)(DvSender, const DvPayload&)> ||
    std::is_same_v<Function, void (*)(DvSender, const DvPayload&) noexcept>;

/// One writable object per method or function: its address is the method's identity. Thunks of methods with the
/// same code may be folded into one by the linker; distinct writable objects never are.
template <auto Method>
inline char kMethodTag = 0;
}  // namespace dv_detail

/// A notification handler: a receiver plus one of its methods `void Method(DvSender, const DvPayload&)`, or a free
/// function of that shape.
///
/// Handlers are equal when they name the same method of the same receiver, however and whenever they were made:
/// a component makes a fresh handler to register and another to unregister. A default-constructed handler, or one
/// made for a null receiver, is null. Calling goes through one plain function pointer; nothing is allocated.
class DvHandler {
public:
    constexpr DvHandler() noexcept = default;

    /// `DvHandler::Of<&Class::Method>(receiver)`; the receiver must outlive its registrations.
    template <dv_detail::HandlerMethodPointer auto Method>
    static DvHandler Of(typename dv_detail::HandlerMethod<decltype(Method)>::Receiver* receiver) noexcept {
        using Target = typename dv_detail::HandlerMethod<decltype(Method)>::Receiver;
        DvHandler handler;
        if (receiver == nullptr) return handler;
        handler.receiver_ = receiver;
        // A component receiver is known as one, so the bus can forget its registrations when it is destroyed.
        if constexpr (std::is_base_of_v<engine::Component, std::remove_const_t<Target>>)
            handler.component_ = static_cast<const engine::Component*>(receiver);
        handler.tag_ = &dv_detail::kMethodTag<Method>;
        handler.thunk_ = [](const void* target, DvSender sender, const DvPayload& e) {
            (static_cast<Target*>(const_cast<void*>(target))->*Method)(sender, e);
        };
        return handler;
    }

    /// `DvHandler::Of<&Function>()` for a free (or static member) function.
    template <dv_detail::HandlerFunctionPointer auto Function>
    static DvHandler Of() noexcept {
        DvHandler handler;
        if constexpr (Function == nullptr) {
            return handler;
        } else {
            handler.tag_ = &dv_detail::kMethodTag<Function>;
            handler.thunk_ = [](const void*, DvSender sender, const DvPayload& e) { Function(sender, e); };
            return handler;
        }
    }

    bool IsNull() const noexcept { return thunk_ == nullptr; }
    explicit operator bool() const noexcept { return thunk_ != nullptr; }
    /// The receiver's address, null for a free function.
    const void* Receiver() const noexcept { return receiver_; }
    /// The receiver as an engine component, when it is one; null otherwise.
    const engine::Component* ReceiverComponent() const noexcept { return component_; }

    /// Calls the method; a null handler does nothing.
    void operator()(DvSender sender, const DvPayload& e) const {
        if (thunk_ != nullptr) thunk_(receiver_, sender, e);
    }

    friend bool operator==(const DvHandler& a, const DvHandler& b) noexcept {
        return a.receiver_ == b.receiver_ && a.tag_ == b.tag_;
    }

private:
    using Thunk = void (*)(const void* receiver, DvSender sender, const DvPayload& e);

    const void* receiver_ = nullptr;
    const engine::Component* component_ = nullptr;
    Thunk thunk_ = nullptr;
    const void* tag_ = nullptr;
};

}  // namespace vexor
