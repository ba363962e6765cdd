/*
 * Drives a HID controller over the simulator and socket back ends, then checks what a simulated
 * mouse keeps in its state file from one start to the next. The controller tests compare the
 * enumerated devices with a separate set of models, or watch devices leave and return. The
 * SimulatedMemory tests talk to a model through its reports, let it go out of scope and build new
 * models on the same file. That order matters: an unfinished write run is kept only when its model
 * goes away.
 */
#include "platform/hid/hid_backends.h"

#include "platform/hid/simulator_bus.h"

#include <QTemporaryDir>
#include <filesystem>

#include "core/k8_ids.h"
#include "core/loader_reports.h"
#include "platform/system/atomic_file.h"
#include "sim/k8_firmware.h"

#include <gtest/gtest.h>

#include "tests/support/echo_model.h"
#include "tests/support/test_core_app.h"

namespace {

// The controller makes and plugs in its own models during enumeration, so no test code touches the
// bus here.
TEST(HidBackends, SimulatorPlugsTheModelsInAtEnumeration) {
    TestCoreApp();
    auto controller = plat::MakeHidController({plat::HidBackendKind::Simulator, {}, {}});
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->Enumerate());
    // This is a second set, apart from the one in the controller. The comparison goes by position,
    // so it relies on both sets having the same order.
    const auto models = plat::MakeSimulatedDevices();
    // The loop indexes the device list by the model count, so a shorter list must stop the test
    // here.
    ASSERT_EQ(controller->Count(), static_cast<int>(models.size()));
    for (std::size_t i = 0; i < models.size(); ++i) {
        const auto* d = controller->Devices()[i];
        EXPECT_EQ(d->Attributes().VendorID, models[i]->Identity().vendorId);
        EXPECT_EQ(d->Attributes().ProductID, models[i]->Identity().productId);
        // Every model's descriptor parses, so its caps are what a HID stack reports.
        EXPECT_NE(d->Caps().UsagePage, 0) << i;
    }
}

// Nobody listens at the temporary path, so the start has to fail with one message and an empty
// device list.
TEST(HidBackends, SocketWithoutPeerFailsToEnumerateWithAMessage) {
    TestCoreApp();
    QTemporaryDir dir;
    auto controller =
        plat::MakeHidController({plat::HidBackendKind::Socket, TempSocketPath(dir), {}});
    // The handler must be in place before Enumerate: no events are processed afterwards, so the
    // message has to come from within that call.
    QStringList messages;
    controller->OnMessage = [&](const QString& m) { messages << m; };
    EXPECT_FALSE(controller->Enumerate());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(controller->Count(), 0);
}

}  // namespace

namespace {

// The K8 mouse leaves the bus when it goes wireless and comes back, as a new device,
// when it is wired again; the hosts follow it without being told.
TEST(HidBackends, HostsFollowModelsThatComeAndGoByThemselves) {
    TestCoreApp();
    auto controller = plat::MakeHidController({plat::HidBackendKind::Simulator, {}, {}});
    controller->Enumerate();
    const auto models = plat::MakeSimulatedDevices();
    if (models.size() < 2)
        GTEST_SKIP() << "no K8 models built in";
    const int all = controller->Count();
    // The waits below look for exactly 1 and then 2 devices, which is right only if the simulator
    // starts with two.
    ASSERT_EQ(all, 2);
    // The product id is copied while the mouse is still listed; its first device entry goes away
    // below.
    const uint16_t mousePid = controller->Devices()[0]->Attributes().ProductID;
    // The cast is unchecked and holds because this controller was made with the Simulator back
    // end.
    auto* bus = static_cast<plat::SimulatorBus*>(controller->Bus());
    sim::DeviceModel* mouse = bus->Model(bus->PluggedIds()[0]);
    std::string reply;
    ASSERT_TRUE(mouse->Control("wireless", reply));
    // The count is polled for up to 3 seconds, since the controller need not have followed the
    // mouse by the time Control returns.
    EXPECT_TRUE(plat::WaitUntil([&] { return controller->Count() == 1; }, 3000));
    ASSERT_TRUE(mouse->Control("wired", reply));
    EXPECT_TRUE(plat::WaitUntil([&] { return controller->Count() == 2; }, 3000));
    // The whole list is searched, because a mouse that comes back is a new arrival and need not
    // stand at index 0 again.
    bool mouseBack = false;
    for (auto* d : controller->Devices())
        mouseBack = mouseBack || d->Attributes().ProductID == mousePid;
    EXPECT_TRUE(mouseBack);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// The model writes its memory to a file, which is read back here. The old dump is removed first,
// so a command that fails gives an empty vector and not the bytes of an earlier call.
std::vector<uint8_t> ModelMemory(sim::DeviceModel& model, const fs::path& dump) {
    std::string reply;
    fs::remove(dump);
    model.Control("dump-memory " + dump.string(), reply);
    return plat::ReadWholeFile(dump).value_or(std::vector<uint8_t>{});
}

// A write run as the program sends it: begin, one memory block, end.
void WriteRun(sim::DeviceModel& mouse, uint16_t address, std::vector<uint8_t> bytes, bool end) {
    // The command report has a fixed length and is zero filled. The same buffer serves for the end
    // command, with only byte 1 changed.
    std::vector<uint8_t> command(core::K8CommandReportLength, 0);
    command[0] = core::K8CommandReportId;
    command[1] = core::K8CommandWriteBegin;
    ASSERT_GT(mouse.WriteOutput(command), 0);
    // The address goes low byte first: 0x1000 with 8 bytes gives the header id, 0x00, 0x10, 8, 0.
    // The count is a single byte, so a block can hold at most 255 bytes.
    std::vector<uint8_t> data = {core::K8MemoryDataReportId, static_cast<uint8_t>(address),
                                 static_cast<uint8_t>(address >> 8),
                                 static_cast<uint8_t>(bytes.size()), 0};
    data.insert(data.end(), bytes.begin(), bytes.end());
    ASSERT_GT(mouse.SetFeature(data), 0);
    // Without the end command the run stays open, which is how a caller plays a program that
    // stopped halfway.
    if (end) {
        command[1] = core::K8CommandWriteEnd;
        ASSERT_GT(mouse.WriteOutput(command), 0);
    }
}

TEST(SimulatedMemory, AFileOfAnyOtherSizeGivesFactoryMemoryAndIsLeftAlone) {
    QTemporaryDir dir;
    const fs::path file = fs::path(dir.path().toStdString()) / "state" / "mouse.bin";
    // Models made without a file supply the reference memory. The temporary list lives until the
    // call returns, so the reference to its first model holds that long.
    const auto factory =
        ModelMemory(*plat::MakeSimulatedDevices()[0], dir.path().toStdString() + "/f");
    ASSERT_EQ(factory.size(), 65536u);
    struct Case {
        const char* what;
        std::optional<std::size_t> size;  // nothing: no file
    };
    // 65535 and 65537 miss the memory size of 65536 by one byte on either side.
    const Case cases[] = {
        {"missing", std::nullopt}, {"empty", 0}, {"short", 65535}, {"long", 65537}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without the file of the case before it; removing a file that does not
        // exist is no error.
        fs::remove(file);
        if (c.size) {
            fs::create_directories(file.parent_path());
            ASSERT_TRUE(plat::WriteFileAtomic(file, std::vector<uint8_t>(*c.size, 0x11)));
        }
        {
            // The models die at the end of this block, so anything they wrote on destruction would
            // show in the checks after it.
            const auto models = plat::MakeSimulatedDevices(file);
            if (models.size() < 2)
                GTEST_SKIP() << "no K8 models built in";
            EXPECT_EQ(ModelMemory(*models[0], dir.path().toStdString() + "/dump"), factory);
        }
        // Nothing was written, so the file is as it was.
        EXPECT_EQ(fs::exists(file), c.size.has_value());
        if (c.size) {
            EXPECT_EQ(fs::file_size(file), *c.size);
        }
    }
}

TEST(SimulatedMemory, WhatAWriteRunStoresIsThereAtTheNextStart) {
    QTemporaryDir dir;
    const fs::path file = fs::path(dir.path().toStdString()) / "state" / "mouse.bin";
    const fs::path dump = fs::path(dir.path().toStdString()) / "dump";
    const std::vector<uint8_t> block = {1, 2, 3, 4, 5, 6, 7, 8};
    {
        const auto models = plat::MakeSimulatedDevices(file);
        if (models.size() < 2)
            GTEST_SKIP() << "no K8 models built in";
        WriteRun(*models[0], 0x1000, block, true);
        // Kept at the end of the run, while the mouse is still there.
        ASSERT_TRUE(fs::exists(file));
        auto kept = plat::ReadWholeFile(file).value_or(std::vector<uint8_t>{});
        ASSERT_EQ(kept.size(), 65536u + 8u);  // the memory, then the firmware version
        // Cutting off the eight version bytes leaves the plain memory, which can then be compared
        // with the dump.
        kept.resize(65536);
        EXPECT_EQ(kept, ModelMemory(*models[0], dump));
        // A run cut short (the program ended mid-write) is kept when the mouse goes away.
        WriteRun(*models[0], 0x2000, block, false);
    }
    const auto models = plat::MakeSimulatedDevices(file);
    const auto memory = ModelMemory(*models[0], dump);
    // An empty dump must stop the test here, as the iterators below reach 0x2000 bytes and more
    // into the memory.
    ASSERT_EQ(memory.size(), 65536u);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), memory.begin() + 0x1000));
    EXPECT_TRUE(std::equal(block.begin(), block.end(), memory.begin() + 0x2000));
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator{}),
              1);
}

// The kind-5 update as the mouse sees it, from its own feature reports.
void Flash(sim::DeviceModel& mouse, const std::vector<uint8_t>& image) {
    // Sends one loader command and, for all but reset, polls for its answer, whose third byte must
    // be 0. A failed ASSERT leaves only this lambda, so the later commands are still sent.
    const auto send = [&](uint8_t command, uint16_t offset, uint8_t count,
                          std::span<const uint8_t> data) {
        const auto request =
            core::Kind5LoaderRequest::Make(core::K8LoaderReportId, command, offset, count, data)
                .Encode();
        ASSERT_GT(mouse.SetFeature(request), 0);
        if (command == core::kLoaderReset)
            return;
        auto answer = core::Kind5LoaderAnswer::PollBuffer(core::K8LoaderReportId, command);
        ASSERT_GT(mouse.GetFeature(answer), 0);
        EXPECT_EQ(answer[2], 0) << "command " << int{command};
    };
    send(core::kLoaderErase, 0, 2, {});
    // A 4096-byte image takes 16 writes. The count is given in units of four bytes, so a full
    // block is 64; 256 itself would not fit into the byte.
    for (std::size_t at = 0; at < image.size(); at += 256) {
        const std::size_t n = std::min<std::size_t>(256, image.size() - at);
        send(core::kLoaderWrite, static_cast<uint16_t>(at), static_cast<uint8_t>(n / 4),
             std::span(image).subspan(at, n));
    }
    send(core::kLoaderCheck, 0, 0, {});
    send(core::kLoaderReset, 0, 0, {});
}

// The flashed firmware stays with the mouse's state; a file written before the version
// was kept still loads, with the built-in version.
TEST(SimulatedMemory, AFirmwareUpdateIsThereAtTheNextStart) {
    TestCoreApp();
    QTemporaryDir dir;
    const fs::path file = fs::path(dir.path().toStdString()) / "mouse.bin";
    const fs::path dump = fs::path(dir.path().toStdString()) / "dump";
    {
        const auto models = plat::MakeSimulatedDevices(file);
        if (models.size() < 2)
            GTEST_SKIP() << "no K8 models built in";
        ASSERT_EQ(models[0]->Identity().versionNumber, 0x0018);
        Flash(*models[0], sim::MakeK8FirmwareImage(4096, 0x0031));
    }
    // Each call builds new models from the file and so stands for one more start of the program.
    const auto version = [&] {
        return plat::MakeSimulatedDevices(file)[0]->Identity().versionNumber;
    };
    EXPECT_EQ(version(), 0x0031);

    // Exactly 65536 bytes, with no version after them. The fill differs from factory memory, so
    // the last check can tell the two apart.
    std::vector<uint8_t> old(65536, 0x5A);
    ASSERT_TRUE(plat::WriteFileAtomic(file, old));
    {
        const auto models = plat::MakeSimulatedDevices(file);
        EXPECT_EQ(models[0]->Identity().versionNumber, 0x0018);
        EXPECT_EQ(ModelMemory(*models[0], dump), old);
    }
    // A version trailer that does not check out makes the file damaged: factory memory.
    auto damaged = old;
    // The eight extra bytes give the file the length of a properly kept one, so its size alone
    // does not rule it out.
    damaged.insert(damaged.end(), {'K', '8', 'F', 'W', 0x31, 0x00, 0x00, 0x00});
    ASSERT_TRUE(plat::WriteFileAtomic(file, damaged));
    const auto models = plat::MakeSimulatedDevices(file);
    EXPECT_EQ(models[0]->Identity().versionNumber, 0x0018);
    EXPECT_NE(ModelMemory(*models[0], dump), old);
}

}  // namespace
