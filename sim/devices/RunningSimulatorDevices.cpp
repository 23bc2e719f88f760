/*
 * Lists the modem devices of the simulators the registry holds and, once StartWatch has run,
 * reports their changes from a watch thread. StartWatch makes the registry folder, puts an inotify
 * watch on it and starts Watch, which waits on that watch and on a wake pipe. After each burst of
 * events Watch calls Compare, which reads the registry again and hands the data ports before and
 * after to NotifyChanges. m_seen is read only by Compare on that thread after construction.
 */
#include "sim/devices/RunningSimulatorDevices.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>

#include "sim/devices/SimulatedDevices.h"

CRunningSimulatorDevices::CRunningSimulatorDevices(DeviceNotify notify)
    : m_notify(std::move(notify)), m_seen(sim::RunningSimulators()) {}

CRunningSimulatorDevices::~CRunningSimulatorDevices() {
    if (m_thread.joinable()) {
        // Stop is requested before the wake, so the woken loop's test sees it; poll waits without
        // a timeout and would otherwise never return.
        m_thread.request_stop();
        m_wake.Wake();
        m_thread.join();
    }
}

bool CRunningSimulatorDevices::StartWatch() {
    std::string why;
    if (!sim::MakeRegistryDirectory(&why)) {
        return false;
    }
    m_inotify.Reset(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    // An entry appears by a rename and goes by a removal; a process killed outright closes the
    // entry it held open for writing, and the next look finds its lock free.
    if (!m_inotify.Valid() || !m_wake.Valid() ||
        ::inotify_add_watch(
            m_inotify.Get(), sim::RegistryDirectory().c_str(),
            IN_MOVED_TO | IN_DELETE | IN_CLOSE_WRITE | IN_ONLYDIR | IN_DONT_FOLLOW) < 0) {
        return false;
    }
    m_thread = std::jthread([this](std::stop_token stop) { Watch(stop); });
    return true;
}

std::vector<DeviceInfo> CRunningSimulatorDevices::Devices() {
    std::vector<DeviceInfo> devices;
    for (const auto& simulator : sim::RunningSimulators()) {
        const auto both = SimulatedModemDevices(simulator.atPort, simulator.dataPort);
        devices.insert(devices.end(), both.begin(), both.end());
    }
    return devices;
}

void CRunningSimulatorDevices::Watch(std::stop_token stop) {
    while (!stop.stop_requested()) {
        pollfd fds[2] = {{m_inotify.Get(), POLLIN, 0}, {m_wake.ReadFd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || fds[1].revents != 0) {
            continue;  // EINTR, or the stop request that the loop's test ends on
        }
        alignas(inotify_event) char events[4096];
        // The descriptor is non-blocking, so reading until nothing is left drains every queued
        // event, and a burst of renames and removals leads to a single Compare.
        while (::read(m_inotify.Get(), events, sizeof events) > 0) {
        }
        Compare();
    }
}

void CRunningSimulatorDevices::Compare() {
    const auto dataPorts = [](const std::vector<sim::RunningSimulator>& simulators) {
        std::vector<std::string> ports;
        for (const auto& simulator : simulators) {
            ports.push_back(simulator.dataPort);
        }
        return ports;
    };
    // Simulators are compared by their data ports alone.
    const auto before = dataPorts(m_seen);
    m_seen = sim::RunningSimulators();
    NotifyChanges(before, dataPorts(m_seen), m_notify);
}
