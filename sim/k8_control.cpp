// Operator control lines: "dpi-stage N", "button 0xNN", "battery N", "wired",
// "wireless", "replug", "fault ...", "latency US", "dump-memory FILE".
#include <charconv>
#include <sstream>

#include "sim/k8_state.h"

namespace sim {

namespace {

// The whole word must be a number: "40" gives 40 and "0x28" also gives 40, while "40x", a bare
// "0x" and an empty word give nullopt. The prefix is skipped by hand because from_chars does not
// accept it.
std::optional<long> Number(const std::string& word) {
    long value = 0;
    const char* begin = word.data();
    const char* end = begin + word.size();
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        begin += 2;
        base = 16;
    }
    auto [ptr, ec] = std::from_chars(begin, end, value, base);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// Signed parsing in Number lets "-1" or "256" through as numbers, so the range is checked here
// before the cast could wrap them.
std::optional<uint8_t> Byte(const std::string& word) {
    auto v = Number(word);
    if (!v || *v < 0 || *v > 255)
        return std::nullopt;
    return static_cast<uint8_t>(*v);
}

constexpr const char* kFaultUsage =
    "fault stall N | drop [N] | delay MS | vanish N | not-ready N | fail-writes N | clear";

}  // namespace

// True means the command was recognised, even when its argument was refused; the reply then says
// why. Words missing from the line leave a and b empty, which the number checks turn down.
bool K8State::Control(std::string_view line, std::string& reply) {
    std::istringstream in{std::string(line)};
    std::string command, a, b;
    in >> command >> a >> b;
    if (command == "dpi-stage" || command == "button" || command == "battery") {
        auto v = Byte(a);
        if (!v) {
            reply = command + " needs a value 0..255";
            return true;
        }
        if (command == "dpi-stage") {
            SetDpiStage(*v);
        } else if (command == "button") {
            ButtonEvent(*v);
        } else {
            SetBattery(*v);
        }
        reply = "ok";
        return true;
    }
    if (command == "dpi-up" || command == "dpi-down") {
        // The DPI buttons step to the next enabled stage.
        const auto s = StoredSettings();
        // The stored stage comes from memory the host can write, so a value past 4 counts as stage
        // 0 and never indexes outside the block.
        int stage = s[1] < 5 ? s[1] : 0;
        for (int i = 0; i < 5; ++i) {
            // Adding 4 modulo 5 is one step back without going negative: from stage 0, down gives
            // 4.
            stage = (stage + (command == "dpi-up" ? 1 : 4)) % 5;
            // A zero byte marks the stage as disabled and the loop moves on. If all five are
            // disabled, the fifth step lands on the starting stage again.
            if (s[6 + 5 * stage] != 0)
                break;
        }
        SetDpiStage(static_cast<uint8_t>(stage));
        reply = "stage " + std::to_string(stage);
        return true;
    }
    if (command == "wired" || command == "wireless") {
        SetWireless(command == "wireless");
        reply = "ok";
        return true;
    }
    // Answers ok even when there is nothing to do, as in wireless mode or with the mouse already
    // present.
    if (command == "replug") {
        // The cable goes back in after the mouse vanished (a fault or a pulled cable).
        if (!wireless && !mousePresent)
            SetMousePresent(true);
        reply = "ok";
        return true;
    }
    if (command == "latency") {
        auto v = Number(a);
        if (!v || *v < 0 || *v > 1000000) {
            reply = "latency needs microseconds 0..1000000";
            return true;
        }
        options.transferLatencyUs = static_cast<uint32_t>(*v);
        reply = "ok";
        return true;
    }
    if (command == "dump-memory") {
        if (a.empty()) {
            reply = "dump-memory needs a file";
            return true;
        }
        // The result can be ignored because DumpMemory puts either its success or its failure text
        // in the reply.
        DumpMemory(a, reply);
        return true;
    }
    if (command == "fault") {
        auto v = Number(b);
        // False for a missing, malformed or out-of-range value, which sends the faults that
        // require a number to the usage text.
        const bool hasValue = v && *v >= 0 && *v <= 1000000;
        const int n = hasValue ? static_cast<int>(*v) : 0;
        if (a == "clear" || a == "none") {
            // Assigning a fresh K8Faults ends all faults at once, including those partly counted
            // down.
            faults = K8Faults{};
        } else if (a == "drop") {
            faults.dropAnswers = b.empty() ? 1 : n;
        } else if (a == "stall" && hasValue) {
            faults.stallNext = n;
        } else if (a == "delay" && hasValue) {
            faults.answerDelayMs = static_cast<uint32_t>(n);
        } else if (a == "vanish" && hasValue) {
            faults.vanishAfter = n;
        } else if (a == "not-ready" && hasValue) {
            faults.notReadyPolls = n;
        } else if (a == "fail-writes" && hasValue) {
            faults.failWrites = n;
        } else {
            reply = kFaultUsage;
            return true;
        }
        reply = "ok";
        return true;
    }
    return false;
}

}  // namespace sim
