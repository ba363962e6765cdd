// The simulated firmware on its own, driven the way a hidraw client would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include "core/k8_ids.h"
#include "core/k8_key_block.h"
#include "core/k8_settings_block.h"
#include "sim/k8_firmware.h"
#include "sim/k8_models.h"

namespace {

// Ticks a model as a host does, sleeping until the time it asks for, until done() holds
// or the deadline passes; returns done().
bool TickUntil(sim::DeviceModel& model, const std::function<bool()>& done) {
    using namespace std::chrono;
    // The steady clock keeps the ten-second limit independent of changes to the wall clock.
    const auto deadline = steady_clock::now() + seconds(10);
    while (!done() && steady_clock::now() < deadline) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
        // At least 1 ms is slept even if the model asks for 0, which would otherwise turn the wait
        // into a busy loop. The smaller of this and the time left is then used, so a long interval
        // can't carry the sleep past the deadline.
        const auto asked = std::max(milliseconds(model.TickIntervalMs()), milliseconds(1));
        std::this_thread::sleep_for(std::min(asked, left));
        model.Tick(0);
    }
    // Asked once more because the last tick may have met the condition just as the time ran out.
    return done();
}

// Connects a simulated system to recorders: input reports land in one list per device, and
// presence changes in a third with the model they concern. The callbacks hold this object's
// address, so a Bench must stay where it was built and not be copied or moved.
struct Bench {
    sim::K8System system;
    std::vector<std::vector<uint8_t>> mouseInput, receiverInput;
    std::vector<std::pair<sim::DeviceModel*, bool>> presence;

    Bench() {
        system.Mouse()->SetInputSink(
            [this](std::vector<uint8_t> r) { mouseInput.push_back(std::move(r)); });
        system.Receiver()->SetInputSink(
            [this](std::vector<uint8_t> r) { receiverInput.push_back(std::move(r)); });
        system.SetPresenceListener(
            [this](sim::DeviceModel& m, bool present) { presence.emplace_back(&m, present); });
    }
    sim::DeviceModel& Mouse() { return *system.Mouse(); }

    // Returns the result of the transfer, 64 or a negative errno. The mouse's answer is a separate
    // input report that turns up in mouseInput.
    int Command(uint8_t c) {
        std::vector<uint8_t> r(64, 0);
        r[0] = 4;
        r[1] = c;
        return Mouse().WriteOutput(r);
    }
    // Starts a read without fetching anything; Ready() is polled next and Data() collects the
    // bytes. Address and count go low byte first: 0xE000 and 256 become 65, 00, E0, 00, 01.
    int RequestRead(uint16_t address, uint16_t count) {
        std::vector<uint8_t> r = {65, static_cast<uint8_t>(address),
                                  static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(count),
                                  static_cast<uint8_t>(count >> 8)};
        return Mouse().SetFeature(r);
    }
    // One int carries three outcomes: a negative errno if the transfer failed, 0 while the data is
    // being prepared, 1 once it can be fetched.
    int Ready() {
        std::vector<uint8_t> r = {64, 0};
        int rc = Mouse().GetFeature(r);
        return rc < 0 ? rc : r[1];
    }
    // The 261 bytes are the report id, two bytes of address, two of count and 256 of data, so the
    // payload begins at index 5.
    std::vector<uint8_t> Data() {
        std::vector<uint8_t> r(261, 0);
        r[0] = 66;
        EXPECT_EQ(Mouse().GetFeature(r), 261);
        return r;
    }
    // A fatal assertion leaves just this helper, so the calling test carries on after a line that
    // was refused.
    void Control(const std::string& line) {
        std::string reply;
        ASSERT_TRUE(system.Control(line, reply)) << line;
        ASSERT_EQ(reply.substr(0, 2), "ok") << line << ": " << reply;
    }
};

TEST(K8Sim, StartsWithAValidFactoryImage) {
    sim::K8System system;
    auto mem = system.Memory();
    ASSERT_EQ(mem.size(), 65536u);
    std::array<uint8_t, 48> settings;
    std::copy_n(mem.begin(), 48, settings.begin());
    EXPECT_EQ(core::SettingsBlock::Decode(settings), core::SettingsBlock::Defaults());
    // The eight key blocks lie back to back: block 0 starts at 0xE000, block 7 at 0xEE00 and ends
    // at 0xEFFF.
    for (int k = 0; k < 8; ++k) {
        std::array<uint8_t, 512> block;
        std::copy_n(mem.begin() + 0xE000 + 512 * k, 512, block.begin());
        EXPECT_TRUE(core::KeyBlock::ChecksumOk(block)) << k;
    }
}

TEST(K8Sim, CommandsAreAnsweredAndStatusCarriesTheSettings) {
    Bench b;
    EXPECT_EQ(b.Command(1), 64);
    EXPECT_EQ(b.Command(2), 64);
    // Both answers are here without a tick, in the order of the commands, and each repeats its
    // command in byte 1.
    ASSERT_EQ(b.mouseInput.size(), 2u);
    const auto& status = b.mouseInput[0];
    ASSERT_EQ(status.size(), 64u);
    EXPECT_EQ(status[0], 4);
    EXPECT_EQ(status[1], 1);
    EXPECT_EQ(status[3], 1);    // 8000 Hz
    EXPECT_EQ(status[4], 2);    // stage
    EXPECT_EQ(status[5], 1);    // lighting on
    EXPECT_EQ(status[6], 128);  // effect with multi-colour
    EXPECT_EQ(status[7], 3);    // brightness
    EXPECT_EQ(status[8], 1);    // speed
    EXPECT_EQ(status[9], 255);
    EXPECT_EQ(b.mouseInput[1][1], 2);
}

TEST(K8Sim, MemoryReadAndWriteWithReadyFlag) {
    Bench b;
    // Two polls are to see 0, so the third is the first to see 1.
    b.Control("fault not-ready 2");
    ASSERT_GT(b.RequestRead(0xE000, 256), 0);
    EXPECT_EQ(b.Ready(), 0);
    EXPECT_EQ(b.Ready(), 0);
    EXPECT_EQ(b.Ready(), 1);
    auto data = b.Data();
    // The header repeats the request, low bytes first: address 0xE000, count 0x0100.
    EXPECT_EQ(data[1], 0x00);
    EXPECT_EQ(data[2], 0xE0);
    EXPECT_EQ(data[3], 0x00);
    EXPECT_EQ(data[4], 0x01);
    auto mem = b.system.Memory();
    EXPECT_TRUE(std::equal(data.begin() + 5, data.end(), mem.begin() + 0xE000));

    // A write uses the same layout as the data report. Address 0x0010 and count 3 mean that bytes
    // 5 to 7 go to 0x10 through 0x12 and the zeros after them are ignored.
    std::vector<uint8_t> w(261, 0);
    w[0] = 66;
    w[1] = 0x10;
    w[3] = 3;
    w[5] = 0xAA;
    w[6] = 0xBB;
    w[7] = 0xCC;
    ASSERT_EQ(b.Mouse().SetFeature(w), 261);
    mem = b.system.Memory();
    EXPECT_EQ(mem[0x10], 0xAA);
    EXPECT_EQ(mem[0x12], 0xCC);
    EXPECT_EQ(mem[0x13], 0xFF);  // beyond the count: untouched

    EXPECT_EQ(b.RequestRead(0xFFFF, 2), -EPIPE);  // past the end
    // 257 is one more than the data part of a 261-byte report can hold.
    EXPECT_EQ(b.RequestRead(0, 257), -EPIPE);
}

TEST(K8Sim, FaultsStallDropDelayAndVanish) {
    Bench b;
    // The count is shared by different kinds of transfer: the output report uses up one stall, the
    // feature read the other, and the next command gets through.
    b.Control("fault stall 2");
    EXPECT_EQ(b.Command(1), -EPIPE);
    EXPECT_EQ(b.Ready(), -EPIPE);
    EXPECT_EQ(b.Command(7), 64);
    // A dropped answer doesn't show in the transfer, which still reports 64 bytes; the missing
    // input report is the sole sign.
    b.Control("fault drop");
    EXPECT_EQ(b.Command(2), 64);
    ASSERT_EQ(b.mouseInput.size(), 1u);  // only the answer to 7
    b.Control("fault delay 20");
    EXPECT_EQ(b.Command(2), 64);
    EXPECT_EQ(b.mouseInput.size(), 1u);
    // The delayed answer needs ticks to come out, so waiting without them would not deliver it.
    EXPECT_TRUE(TickUntil(b.Mouse(), [&] { return b.mouseInput.size() == 2; }));

    b.Control("fault clear");
    // Two more transfers succeed, then the device is gone for feature and output reports alike.
    b.Control("fault vanish 2");
    EXPECT_EQ(b.Ready(), 1);
    EXPECT_EQ(b.Ready(), 1);
    EXPECT_EQ(b.Ready(), -ENODEV);
    EXPECT_EQ(b.Command(1), -ENODEV);
    EXPECT_TRUE(b.presence.empty());  // the host hears of it at the next tick
    b.Mouse().Tick(0);
    ASSERT_EQ(b.presence.size(), 1u);
    EXPECT_EQ(b.presence[0].first, b.system.Mouse().get());
    EXPECT_FALSE(b.presence[0].second);
}

TEST(K8Sim, PreviewChangesTheLedsUntilTheEndMark) {
    Bench b;
    // Reads the current colours: the report id followed by ten LEDs of three bytes, so LED i
    // occupies bytes 1 + 3i to 3 + 3i.
    auto leds = [&] {
        std::vector<uint8_t> r(31, 0);
        r[0] = 19;
        EXPECT_EQ(b.Mouse().GetFeature(r), 31);
        return r;
    };
    auto block = core::SettingsBlock::Defaults();
    block.lightEffect = 5;  // all on, own colour
    block.lightColor = {0, 0, 255};
    auto bytes = block.Encode();
    std::vector<uint8_t> preview(49);
    preview[0] = 32;
    std::copy(bytes.begin(), bytes.end(), preview.begin() + 1);
    // The mark takes the place of the last two bytes of the encoded block, so it has to be written
    // after the copy.
    preview[47] = preview[48] = 0x32;
    ASSERT_EQ(b.Mouse().SetFeature(preview), 49);
    auto on = leds();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(on[1 + 3 * i], 0);
        EXPECT_EQ(on[3 + 3 * i], 255);
    }
    // The same report with the mark zeroed ends the preview, and the LEDs go back to the stored
    // settings.
    preview[47] = preview[48] = 0;
    ASSERT_EQ(b.Mouse().SetFeature(preview), 49);
    // The stored block's colour cycles (multi-colour), so blue alone is unlikely on all ten.
    auto off = leds();
    EXPECT_NE(std::vector<uint8_t>(off.begin(), off.end()),
              std::vector<uint8_t>(on.begin(), on.end()));
}

TEST(K8Sim, ButtonsStagesAndBatteryFollowTheConnection) {
    Bench b;
    b.Control("dpi-stage 4");
    ASSERT_EQ(b.mouseInput.size(), 1u);
    EXPECT_EQ(b.mouseInput[0][1], 1);
    EXPECT_EQ(b.mouseInput[0][4], 4);
    b.Control("button 0x85");
    ASSERT_EQ(b.mouseInput.size(), 2u);
    EXPECT_EQ(b.mouseInput[1][1], 17);
    EXPECT_EQ(b.mouseInput[1][2], 0x85);

    // From here the mouse's own node refuses transfers, and its events arrive through the receiver
    // instead.
    b.Control("wireless");
    EXPECT_EQ(b.Command(1), -ENODEV);
    b.Control("battery 0x85");
    b.Control("button 0xC3");
    // The receiver may have sent other reports earlier, so the checks look at the last two: the
    // battery, then the button.
    ASSERT_GE(b.receiverInput.size(), 2u);
    const auto& bat = b.receiverInput[b.receiverInput.size() - 2];
    // Through the receiver, the kind of event sits in byte 5 and its value in byte 6; on the wired
    // mouse these are bytes 1 and 2.
    const std::vector<uint8_t> expectBattery = {
        6, core::MouseVendorId & 0xFF, core::MouseVendorId >> 8, 0xD5, 0x38, 31, 0x85};
    EXPECT_EQ(bat, expectBattery);
    EXPECT_EQ(b.receiverInput.back()[5], 17);
    EXPECT_EQ(b.receiverInput.back()[6], 0xC3);
    // Presence is reported from a tick, so each switch gets its own and the listener sees the
    // departure and the return separately.
    b.Mouse().Tick(0);
    b.Control("wired");
    b.Mouse().Tick(0);
    ASSERT_EQ(b.presence.size(), 2u);
    EXPECT_FALSE(b.presence[0].second);
    EXPECT_TRUE(b.presence[1].second);
    EXPECT_EQ(b.Command(1), 64);
    // The stage survived the trip through the receiver.
    EXPECT_EQ(b.mouseInput.back()[4], 4);
}

}  // namespace

namespace {

TEST(K8Sim, ModelsMadeTogetherShareOneMouse) {
    sim::K8Models k8 = sim::MakeK8Models();
    auto& mouse = k8.mouse;
    auto& receiver = k8.receiver;
    std::vector<std::vector<uint8_t>> fromReceiver;
    receiver->SetInputSink([&](std::vector<uint8_t> r) { fromReceiver.push_back(std::move(r)); });
    std::vector<bool> presence;
    ASSERT_TRUE(sim::SetPresenceHandler(*mouse, [&](bool p) { presence.push_back(p); }));
    std::string reply;
    // The battery line belongs to the receiver alone; the rest to the mouse.
    EXPECT_FALSE(mouse->Control("battery 50", reply));
    // A model returns false for a line that belongs to the other one, which lets a caller offer
    // the line to each in turn.
    EXPECT_FALSE(receiver->Control("wireless", reply));
    ASSERT_TRUE(mouse->Control("wireless", reply));
    // The state changes at once, while the handler hears of it at the tick below.
    EXPECT_FALSE(sim::IsPresent(*mouse));
    mouse->Tick(0);
    EXPECT_EQ(presence, std::vector<bool>{false});
    ASSERT_TRUE(receiver->Control("battery 50", reply));
    ASSERT_FALSE(fromReceiver.empty());
    EXPECT_EQ(fromReceiver.back()[5], 31);
    EXPECT_EQ(fromReceiver.back()[6], 50);

    // A second pair is a mouse of its own.
    sim::K8Models other = sim::MakeK8Models();
    // The first mouse is still wireless at this point, so a state shared between pairs would show
    // up here.
    EXPECT_TRUE(sim::IsPresent(*other.mouse));
}

}  // namespace

namespace {

// Builds a loader report: six header bytes, 256 bytes of data padded with zeros, and a checksum in
// the last byte. The data may hold at most 256 bytes, since the copy doesn't check its length. For
// writes the count is in units of four bytes, so a full chunk is 64 and fits in one byte.
std::vector<uint8_t> LoaderRequest(uint8_t command, uint16_t offset, uint8_t count,
                                   const std::vector<uint8_t>& data = {}) {
    std::vector<uint8_t> r(263, 0);
    r[0] = 5;
    r[1] = command;
    r[2] = command == 0x84 ? 0x32 : 0;
    r[3] = static_cast<uint8_t>(offset);
    r[4] = static_cast<uint8_t>(offset >> 8);
    r[5] = count;
    std::copy(data.begin(), data.end(), r.begin() + 6);
    // The sum of bytes 0 to 261, modulo 256; it must be taken after the header and data are in
    // place.
    uint8_t sum = 0;
    for (int i = 0; i < 262; ++i)
        sum = static_cast<uint8_t>(sum + r[i]);
    r[262] = sum;
    return r;
}

// Fetches the loader's verdict on the last request: 0 for success, or -1 if the report is not an
// answer to this command.
int LoaderStatus(sim::DeviceModel& mouse, uint8_t command) {
    std::vector<uint8_t> answer(263, 0);
    answer[0] = 5;
    // Preset to the complement of the command, for instance 0x7E for 0x81, so that a buffer the
    // mouse left untouched can't be taken for its answer.
    answer[1] = command ^ 0xFF;
    if (mouse.GetFeature(answer) != 263 || answer[1] != command)
        return -1;
    return answer[2];
}

TEST(K8Sim, LoaderWritesAnImageAndRestarts) {
    sim::K8System system;
    std::vector<bool> presence;
    system.SetPresenceListener([&](sim::DeviceModel&, bool p) { presence.push_back(p); });
    auto& mouse = *system.Mouse();
    const std::vector<uint8_t> image = sim::MakeK8FirmwareImage(300, 0x0031);
    // The sequence is 0x81 to erase pages, 0x82 to write chunks, 0x83 to check the image and 0x84
    // to restart.
    ASSERT_EQ(mouse.SetFeature(LoaderRequest(0x81, 0, 1)), 263);
    EXPECT_EQ(LoaderStatus(mouse, 0x81), 0);
    ASSERT_LE(image.size(), 0x10000u);  // offsets are 16 bits
    for (std::size_t offset = 0; offset < image.size(); offset += 256) {
        // The last chunk may be short: 300 bytes go out as 256 and 44, with counts of 64 and 11.
        // The division is exact only for sizes that are multiples of four.
        const std::size_t n = std::min<std::size_t>(256, image.size() - offset);
        const auto from = image.begin() + static_cast<std::ptrdiff_t>(offset);
        std::vector<uint8_t> chunk(from, from + static_cast<std::ptrdiff_t>(n));
        ASSERT_EQ(mouse.SetFeature(LoaderRequest(0x82, static_cast<uint16_t>(offset),
                                                 static_cast<uint8_t>(n / 4), chunk)),
                  263);
        EXPECT_EQ(LoaderStatus(mouse, 0x82), 0);
    }
    ASSERT_EQ(mouse.SetFeature(LoaderRequest(0x83, 0, 0)), 263);
    EXPECT_EQ(LoaderStatus(mouse, 0x83), 0);
    // A wrong checksum doesn't fail the transfer, it shows in the status. The refused erase must
    // also leave the checked image alone, because the restart below still has to run it.
    auto bad = LoaderRequest(0x81, 0, 1);
    bad[262] ^= 1;
    ASSERT_EQ(mouse.SetFeature(bad), 263);
    EXPECT_NE(LoaderStatus(mouse, 0x81), 0);

    // Kept for comparison, because the restarted mouse comes back under a new bus address.
    const uint32_t bus = mouse.Identity().busAddress;
    ASSERT_EQ(mouse.SetFeature(LoaderRequest(0x84, 0, 0)), 263);
    EXPECT_FALSE(system.MousePresent());
    // The mouse is off the bus, so the receiver's ticks drive the system until it returns.
    EXPECT_TRUE(TickUntil(*system.Receiver(), [&] { return presence.size() >= 2; }));
    EXPECT_EQ(presence, (std::vector<bool>{false, true}));
    EXPECT_TRUE(system.MousePresent());
    EXPECT_NE(mouse.Identity().busAddress, bus);
    EXPECT_EQ(mouse.Identity().versionNumber, 0x0031);
}

TEST(K8Sim, LoaderRefusesWritesOutsideTheErasedPagesAndADamagedImage) {
    sim::K8System system;
    auto& mouse = *system.Mouse();
    std::vector<uint8_t> image = sim::MakeK8FirmwareImage(4096 + 64, 0x0032);
    // One erased page covers offsets 0 to 4095, so the image's last 64 bytes, starting at 4096,
    // fall outside it.
    ASSERT_EQ(mouse.SetFeature(LoaderRequest(0x81, 0, 1)), 263);
    EXPECT_EQ(LoaderStatus(mouse, 0x81), 0);
    std::vector<uint8_t> tail(image.begin() + 4096, image.end());
    ASSERT_EQ(mouse.SetFeature(LoaderRequest(0x82, 4096, 16, tail)), 263);
    EXPECT_NE(LoaderStatus(mouse, 0x82), 0);

    ASSERT_EQ(mouse.SetFeature(LoaderRequest(0x81, 0, 2)), 263);
    // The bit is flipped before the chunks are built, so each request's checksum matches the
    // damaged data and every write is accepted. The damage comes to light in the check of the
    // whole image.
    image[100] ^= 1;
    // Seventeen chunks: sixteen of 256 bytes and one of 64 at offset 4096, the same place that was
    // refused above and is accepted now that two pages are erased.
    for (std::size_t offset = 0; offset < image.size(); offset += 256) {
        const std::size_t n = std::min<std::size_t>(256, image.size() - offset);
        std::vector<uint8_t> chunk(image.begin() + offset, image.begin() + offset + n);
        ASSERT_EQ(mouse.SetFeature(LoaderRequest(0x82, static_cast<uint16_t>(offset),
                                                 static_cast<uint8_t>(n / 4), chunk)),
                  263);
        EXPECT_EQ(LoaderStatus(mouse, 0x82), 0);
    }
    ASSERT_EQ(mouse.SetFeature(LoaderRequest(0x83, 0, 0)), 263);
    EXPECT_NE(LoaderStatus(mouse, 0x83), 0);
}

}  // namespace
