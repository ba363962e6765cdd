#pragma once
// What the simulated K8 firmware remembers, shared by the mouse and receiver models of
// one K8System. Internal to sim/.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/k8_models.h"

namespace sim {

struct K8Faults {
    int stallNext = 0;    // next N transfers fail with -EPIPE
    int dropAnswers = 0;  // next N command answers are never sent
    uint32_t answerDelayMs = 0;
    int vanishAfter = -1;   // after N more transfers the mouse leaves the bus
    int notReadyPolls = 0;  // ready flag reads 0 this many times after each request
    int failWrites = 0;     // next N memory write requests fail with -EPIPE
};

struct K8State {
    static constexpr std::size_t kMemorySize = 65536;

    K8Options options;
    std::vector<uint8_t> memory = std::vector<uint8_t>(kMemorySize, 0xFF);

    // Memory interface: the last request's data and the ready flag.
    std::array<uint8_t, 260> readData{};
    int readyPollsLeft = 0;

    // Settings shown while a preview is active; the stored block otherwise.
    bool previewActive = false;
    std::array<uint8_t, 48> previewBlock{};

    bool wireless = false;
    bool mousePresent = true;
    bool receiverPresent = true;
    uint8_t battery = 100;
    uint32_t mouseBusAddress = 0x00010003;

    K8Faults faults;
    uint64_t transfers = 0;

    // Loader (feature report 5): the image being written and the answer to poll.
    std::vector<uint8_t> loaderImage = std::vector<uint8_t>(kMemorySize, 0xFF);
    uint32_t loaderWritten = 0;
    uint32_t loaderErased = 0;              // bytes from 0 the last erase cleared
    std::optional<uint16_t> loaderVersion;  // set by a passing CRC check
    int loaderResets = 0;
    std::array<uint8_t, 263> loaderAnswer{};

    // Reports waiting for their time (delayed answers) and presence changes waiting
    // for the next tick (a model must not leave the bus from inside its own transfer).
    struct Pending {
        std::chrono::steady_clock::time_point due;
        bool toReceiver = false;
        std::vector<uint8_t> report;
    };
    std::vector<Pending> pending;
    struct PresenceChange {
        std::chrono::steady_clock::time_point due;
        bool mouse = true;
        bool present = false;
    };
    std::vector<PresenceChange> presenceChanges;
    std::chrono::steady_clock::time_point lastBattery{};

    std::function<void(std::vector<uint8_t>)> emitMouse;
    std::function<void(std::vector<uint8_t>)> emitReceiver;
    DeviceModel* mouseModel = nullptr;
    DeviceModel* receiverModel = nullptr;
    K8System::PresenceListener presenceListener;
    std::function<void(bool)> mousePresenceHandler;
    std::function<void(bool)> receiverPresenceHandler;

    explicit K8State(K8Options opts);
    ~K8State();
    K8State(const K8State&) = delete;
    K8State& operator=(const K8State&) = delete;

    // The settings the mouse shows now (preview or stored).
    std::array<uint8_t, 48> ShownSettings() const;
    std::array<uint8_t, 48> StoredSettings() const;
    void SealStoredSettings();

    // Common first step of every mouse transfer: presence, latency, faults.
    int BeginMouseTransfer();

    std::vector<uint8_t> StatusReport() const;
    std::vector<uint8_t> ReceiverReport(uint8_t code, uint8_t value) const;
    std::vector<uint8_t> LedColors(std::chrono::steady_clock::time_point now) const;

    // A command's answer, subject to the drop and delay faults.
    void Answer(std::vector<uint8_t> report);
    void SendMouse(std::vector<uint8_t> report);
    void SendReceiver(std::vector<uint8_t> report);

    void SetMousePresent(bool present, std::chrono::milliseconds after = {});
    void SetDpiStage(uint8_t stage);
    void ButtonEvent(uint8_t code);
    void SetBattery(uint8_t level);
    void SetWireless(bool on);

    int LoaderSet(std::span<const uint8_t> report);
    int LoaderUnlock(std::span<const uint8_t> report);
    int HexLoaderSet(std::span<const uint8_t> report);
    int hexUnlockStep = 0;
    bool hexInLoader = false;
    uint32_t hexErasedEnd = 0;
    int LoaderGet(std::span<uint8_t> report);

    void Tick();
    // Milliseconds until Tick has work (a due report, a presence change, the next battery
    // report while wireless); 0 when nothing is pending, so an idle host sleeps.
    uint32_t NextTickMs() const;
    void WakeHosts();
    bool Control(std::string_view line, std::string& reply);
    // Hands memory and firmware version to options.keepMemory when either changed since
    // the last time.
    void KeepMemory();
    std::vector<uint8_t> keptMemory;
    uint16_t keptVersion = 0;
    bool DumpMemory(const std::filesystem::path& file, std::string& reply) const;
};

}  // namespace sim
