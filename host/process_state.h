#pragma once
// The objects the program keeps once per run: the host services' state, the auxiliary
// controls, the message window, the language choice and fonts, the window-moved codes and
// the termination flag (which the event pump reads through the pointer bound to it). They live in
// one ProcessState so that they end together: the application makes one for its run, every test
// fixture makes its own through ScopedProcessState, and the next fixture starts from nothing.
//
// Each layer keeps its own part as a slot of a type only it knows (host/ cannot name the
// device or skin types), made on first use and destroyed with the state, newest first.
#include <memory>
#include <vector>

class ProcessState {
public:
    ~ProcessState();
    ProcessState(const ProcessState&) = delete;
    ProcessState& operator=(const ProcessState&) = delete;

    // The state of the live ScopedProcessState. Code that runs outside any (a tool, a
    // benchmark, a test without a fixture) gets one state for the whole process, made on
    // first use and never destroyed, so it behaves as it did with plain globals.
    static ProcessState& Current();
    // True while a ScopedProcessState is alive.
    static bool IsScoped();

    // The part of type T (default-constructed on first use).
    template <typename T>
    T& Slot() {
        const std::size_t key = KeyOf<T>();
        if (void* p = Find(key))
            return *static_cast<T*>(p);
        auto made = std::make_unique<T>();
        Add(key, made.get(), [](void* q) { delete static_cast<T*>(q); });
        return *made.release();  // the state owns it from here
    }
    // The part of type T if it was made, else null (never makes one).
    template <typename T>
    T* Peek() const {
        return static_cast<T*>(Find(KeyOf<T>()));
    }
    // Parts made so far and not yet destroyed.
    std::size_t SlotCount() const { return order_.size(); }

    // The flag behind plat::IsTerminating while this state is current.
    bool terminating = false;

private:
    friend class ScopedProcessState;
    ProcessState();  // made only as the current state
    using Deleter = void (*)(void*);
    struct Entry {
        void* object = nullptr;
        Deleter deleter = nullptr;
    };

    // A small number per slot type, the same for every state.
    static std::size_t NextKey();
    template <typename T>
    static std::size_t KeyOf() {
        static const std::size_t key = NextKey();
        return key;
    }

    void* Find(std::size_t key) const;
    void Add(std::size_t key, void* object, Deleter deleter);
    void DestroySlots();

    std::vector<Entry> slots_;        // by key
    std::vector<std::size_t> order_;  // keys in the order the parts were made
};

// Makes a fresh ProcessState current for its lifetime and destroys it at the end (while
// it is still current, so that the parts' destructors reach their own state). A guard
// made while another is alive shares that one's state: a fixture built from fixtures
// has one state, ended by the outermost guard.
class ScopedProcessState {
public:
    ScopedProcessState();
    ~ScopedProcessState();
    ScopedProcessState(const ScopedProcessState&) = delete;
    ScopedProcessState& operator=(const ScopedProcessState&) = delete;

    ProcessState& State() { return ProcessState::Current(); }

private:
    std::unique_ptr<ProcessState> owned_;  // null for a guard that shares the outer state
};
