/*
 * Joins the two ends of an in-process serial line through one shared state. CInProcessLine is the
 * module's end: it creates and names the line. CInProcessSerialPort is the host's end: it finds
 * the line by that name in a global registry of weak pointers. Bytes travel in two strings, toHost
 * and toModule, guarded by the state's mutex; the host's reader waits on a condition variable, the
 * module's end on a wake signal that UpdateModuleReadable keeps in step with its buffer and with
 * who holds the line. The module's end must be opened before the host can open the port, and
 * closing it marks the state closed so the host's calls fail.
 */
#include "modem/InProcessLine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "base/WakeSignal.h"

using Clock = std::chrono::steady_clock;

namespace {

// Every line name is this prefix followed by a counter value, which lets IsInProcessLineName
// recognise one without the registry.
constexpr const char* kNamePrefix = "QP715-LINE-";
// The quiet gap that ends a burst.
constexpr auto kBurstGap = std::chrono::milliseconds(1);

}  // namespace

// Shared by both ends through shared_ptr, so it outlives whichever end closes first; every field
// is read and written under mutex.
struct InProcessLineState {
    std::mutex mutex;
    std::condition_variable hostReadable;  // bytes for the host, the line closed, an interrupt
    CWakeSignal moduleReadable;            // signalled while toModule holds bytes or LetGo()
    std::string toHost;
    std::string toModule;
    bool closed = false;
    bool hostAttached = false;
    bool held = true;  // the module holds the client's end

    // Nobody holds the client's end: the module reads -1 (mutex held).
    bool LetGo() const { return !held && !hostAttached; }
    // The module's end is to look (mutex held).
    void UpdateModuleReadable() {
        // The signal is level-like: woken while the condition holds and drained once it stops.
        // Every change to toModule, held or hostAttached must therefore call this, or the module's
        // waitable goes stale.
        if (!toModule.empty() || LetGo()) {
            moduleReadable.Wake();
        } else {
            moduleReadable.Drain();
        }
    }
};

namespace {

// The open lines by name. A line's state lives as long as either end holds it.
std::mutex g_linesMutex;
// Weak pointers keep the registry from holding a line alive; a lookup whose state has expired
// fails like a missing name.
std::map<std::string, std::weak_ptr<InProcessLineState>> g_lines;
// Atomic, so lines opened on different threads get different names.
std::atomic<unsigned> g_nextLine{1};

class CInProcessSerialPort : public ISerialPort {
  public:
    ~CInProcessSerialPort() override { Close(); }

    // g_linesMutex is released before the line's mutex is taken, so the two locks are never held
    // together.
    OpenResult Open(const std::string& portName) override {
        std::shared_ptr<InProcessLineState> state;
        {
            std::lock_guard lock(g_linesMutex);
            const auto found = g_lines.find(portName);
            if (found != g_lines.end()) {
                state = found->second.lock();
            }
        }
        if (!state) {
            return OpenResult::Failed;
        }
        std::lock_guard lock(state->mutex);
        if (state->closed) {
            return OpenResult::Failed;
        }
        if (state->hostAttached) {
            return OpenResult::InUse;  // one program, one port, as on a real one
        }
        state->hostAttached = true;
        m_state = std::move(state);
        return OpenResult::Opened;
    }

    int ReadBurst(char* buffer, int size, int waitMs) override {
        if (!m_state) {
            return kFailed;
        }
        std::unique_lock lock(m_state->mutex);
        const auto ready = [&] {
            return m_interrupted || m_state->closed || !m_state->toHost.empty();
        };
        // A negative waitMs waits without limit.
        if (waitMs < 0) {
            m_state->hostReadable.wait(lock, ready);
        } else {
            m_state->hostReadable.wait_for(lock, std::chrono::milliseconds(waitMs), ready);
        }
        // An interrupt returns at once, leaving any waiting bytes in toHost for a later read.
        if (m_interrupted) {
            return kNothing;
        }
        // Each pass takes what is there, then waits up to kBurstGap for more. The burst ends when
        // the buffer is full, on an interrupt, when the gap passes with no wake, or when a wake
        // brings no bytes (the line closed). Example: with size 64, if the module writes 4 bytes
        // and 2 more half a millisecond later, both come back in one return of 6.
        int count = 0;
        for (;;) {
            const auto take = std::min<std::size_t>(m_state->toHost.size(),
                                                    static_cast<std::size_t>(size - count));
            m_state->toHost.copy(buffer + count, take);
            m_state->toHost.erase(0, take);
            count += static_cast<int>(take);
            if (count == size || m_interrupted ||
                !m_state->hostReadable.wait_for(
                    lock, kBurstGap,
                    [&] { return m_interrupted || m_state->closed || !m_state->toHost.empty(); }) ||
                m_state->toHost.empty()) {
                break;
            }
        }
        // With nothing read, a closed line reports kFailed; otherwise the wait timed out and
        // kNothing is returned.
        if (count == 0) {
            return m_state->closed ? kFailed : kNothing;
        }
        return count;
    }

    void InterruptRead() override {
        m_interrupted = true;
        if (m_state) {
            // Under the line's lock, so that a reader between its check and its wait is woken.
            std::lock_guard lock(m_state->mutex);
            m_state->hostReadable.notify_all();
        }
    }

    bool Write(std::string_view data) override {
        if (!m_state) {
            return false;
        }
        std::lock_guard lock(m_state->mutex);
        if (m_state->closed) {
            return false;
        }
        // Bytes wait in toModule until the module's Read takes them; the update wakes the module's
        // waitable.
        m_state->toModule.append(data);
        m_state->UpdateModuleReadable();
        return true;
    }

    void Close() override {
        if (!m_state) {
            return;
        }
        {
            std::lock_guard lock(m_state->mutex);
            m_state->hostAttached = false;
            // Bytes the module had not yet read are dropped with the host's session. With
            // hostAttached cleared, the module's Read returns -1 once it is not holding the
            // client's end.
            m_state->toModule.clear();
            m_state->UpdateModuleReadable();
        }
        // Only this end's reference goes; the state lives on while the module's end holds it.
        m_state.reset();
    }

  private:
    std::shared_ptr<InProcessLineState> m_state;
    std::atomic<bool> m_interrupted{false};
};

}  // namespace

CInProcessLine::~CInProcessLine() {
    Close();
}

bool CInProcessLine::Open(std::string* error) {
    // Closing first gives a second Open a new name, and a host still on the old name sees that
    // line closed.
    Close();
    auto state = std::make_shared<InProcessLineState>();
    // The signal is checked before the line is registered, so a failed Open leaves nothing in
    // g_lines.
    if (!state->moduleReadable.Valid()) {
        *error = "cannot create an event for an in-process line";
        return false;
    }
    m_name = kNamePrefix + std::to_string(g_nextLine++);
    {
        std::lock_guard lock(g_linesMutex);
        g_lines[m_name] = state;
    }
    m_state = std::move(state);
    return true;
}

NativeWaitable CInProcessLine::Waitable() const {
    return m_state ? m_state->moduleReadable.Waitable() : kNoWaitable;
}

int CInProcessLine::Read(char* buffer, int size) {
    if (!m_state) {
        return -1;
    }
    std::lock_guard lock(m_state->mutex);
    // Bytes still waiting are handed out before -1; while the client's end is held, an empty
    // buffer reads 0.
    if (m_state->toModule.empty() && m_state->LetGo()) {
        return -1;
    }
    const auto take =
        std::min<std::size_t>(m_state->toModule.size(), static_cast<std::size_t>(size));
    m_state->toModule.copy(buffer, take);
    m_state->toModule.erase(0, take);
    // Draining once the buffer empties stops the waitable from reporting ready again.
    m_state->UpdateModuleReadable();
    return static_cast<int>(take);
}

void CInProcessLine::Write(std::string_view bytes) {
    if (!m_state) {
        return;
    }
    std::lock_guard lock(m_state->mutex);
    // No host need be attached: the bytes wait for the next host that opens the port, Unread
    // counts them, and HoldClientEnd(true) drops them.
    m_state->toHost.append(bytes);
    m_state->hostReadable.notify_all();
}

void CInProcessLine::ReleaseClientEnd() {
    // m_bHeld mirrors the state's flag so ClientEndHeld can read it without the lock.
    m_bHeld = false;
    if (m_state) {
        std::lock_guard lock(m_state->mutex);
        m_state->held = false;
        // If the host has already closed its port, this makes the waitable ready and Read return
        // -1.
        m_state->UpdateModuleReadable();
    }
}

void CInProcessLine::HoldClientEnd(bool discard) {
    m_bHeld = true;
    if (m_state) {
        std::lock_guard lock(m_state->mutex);
        m_state->held = true;
        if (discard) {
            m_state->toHost.clear();
        }
        m_state->UpdateModuleReadable();
    }
}

bool CInProcessLine::ClientEndHeld() const {
    return m_bHeld;
}

int CInProcessLine::Unread() const {
    if (!m_state) {
        return 0;
    }
    std::lock_guard lock(m_state->mutex);
    return static_cast<int>(m_state->toHost.size());
}

void CInProcessLine::Close() {
    if (!m_state) {
        return;
    }
    {
        // The name goes first so no new lookup by a host's Open can find the line while it is
        // being closed.
        std::lock_guard lock(g_linesMutex);
        g_lines.erase(m_name);
    }
    {
        std::lock_guard lock(m_state->mutex);
        m_state->closed = true;
        m_state->toHost.clear();  // what the host had not read goes with the device
        // A host blocked in ReadBurst wakes, finds toHost empty and the line closed, and returns
        // kFailed.
        m_state->hostReadable.notify_all();
    }
    m_state.reset();
    m_name.clear();
    // Matches the held = true of the fresh state the next Open creates.
    m_bHeld = true;
}

bool IsInProcessLineName(const std::string& portName) {
    // rfind from position 0 can only match at the start, so this is a prefix test.
    return portName.rfind(kNamePrefix, 0) == 0;
}

std::unique_ptr<ISerialPort> MakeInProcessSerialPort() {
    return std::make_unique<CInProcessSerialPort>();
}
