#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class GameObject;

/// The argument a content event carries along with its function name.
enum class EventArgument { None, Int, Float, String };

/// The optional argument of a content event as content stores it.
struct EventArguments {
    EventArgument argument = EventArgument::None;
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;
};

/// A call by name that content makes into the components of an object: an animation clip's event or a timeline's
/// signal mark. `function` is the operation's name ("PoseDone", "IntroMove").
struct NamedEvent {
    std::string_view function;
    EventArgument argument = EventArgument::None;
    int intParameter = 0;
    float floatParameter = 0;
    std::string_view stringParameter;
    /// Where it comes from: the animator state or the timeline, and the time of the event in it (seconds).
    std::string_view source;
    float time = 0;

    NamedEvent() = default;
    NamedEvent(std::string_view function, const EventArguments& arguments, std::string_view source, float time)
        : function(function),
          argument(arguments.argument),
          intParameter(arguments.intParameter),
          floatParameter(arguments.floatParameter),
          stringParameter(arguments.stringParameter),
          source(source),
          time(time) {}
};

/// A component that takes named events by implementing one method. Every such component on the object an event is
/// delivered to receives it; it answers whether it handled the function (an event nobody handles is reported once).
class INamedEventReceiver {
public:
    virtual ~INamedEventReceiver() = default;
    virtual bool OnNamedEvent(const NamedEvent& event) = 0;
};

/// Keeps a handler registered while it lives: dropping it (or destroying its owner) removes the handler. Safe in
/// either order with the table it was taken from.
class EventSubscription {
public:
    EventSubscription() = default;
    EventSubscription(EventSubscription&& other) noexcept;
    EventSubscription& operator=(EventSubscription&& other) noexcept;
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;
    ~EventSubscription();

    void Reset();
    bool active() const;

private:
    friend class NamedEventHandlers;
    EventSubscription(std::weak_ptr<void> table, int id, void (*remove)(void*, int))
        : table_(std::move(table)), id_(id), remove_(remove) {}
    std::weak_ptr<void> table_;
    int id_ = 0;
    void (*remove_)(void*, int) = nullptr;
};

/// Handlers of named events by function name. Handlers may be added or dropped while an event is being delivered:
/// one added then first hears the next event, one dropped hears nothing more.
class NamedEventHandlers {
public:
    using Handler = std::function<void(const NamedEvent&)>;

    NamedEventHandlers();

    /// Registers `handler` for `function`; it stays while the answer lives.
    [[nodiscard]] EventSubscription Add(std::string function, Handler handler);
    /// Calls every handler of the event's function, in the order they were added; answers how many there were.
    int Dispatch(const NamedEvent& event) const;
    bool Has(std::string_view function) const;

private:
    struct Entry {
        int id;
        std::string function;
        std::shared_ptr<Handler> handler;
    };
    struct State {
        std::vector<Entry> entries;
        int nextId = 1;
    };
    static void Remove(void* state, int id);
    std::shared_ptr<State> state_;
};

/// Delivers an event to `target`: to every component on it that implements `INamedEventReceiver` (in component
/// order), then to the handlers in `handlers` when given. Answers whether anyone took it. Nothing is delivered to a
/// destroyed object.
bool DeliverNamedEvent(GameObject& target, const NamedEvent& event, const NamedEventHandlers* handlers);

}  // namespace engine
