#pragma once
// The program as a user with a real mouse runs it, with its hidraw backend talking to
// device nodes served by this process (HARROW_TEST_DEVICE_ROOT), under a private X
// server. The K8 mouse and receiver behind the nodes are the simulator's models.
#include <gtest/gtest.h>

#include <QMap>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/k8_models.h"
#include "tests/kernel_nodes/device_root.h"
#include "tests/platform_x11/xvfb_server.h"

namespace kernelpaths {

using kernelnodes::Transfer;

// Waits for a condition another process or thread makes true; a short timer keeps the
// wait looking.
bool Poll(const std::function<bool()>& condition, uint32_t timeoutMs);

// x, y, w, h of a control in a skin file of the build's data folder.
QRect SkinControl(const QString& iniFile, const QString& name);

// The transfers of one node without the preview (S32) and LED colour reads (G19) that
// the program's timers add between the steps.
std::vector<Transfer> Protocol(const std::vector<Transfer>& log, int node);
std::string Show(const std::vector<Transfer>& log);

// The first start's read: command 1, then for the settings and each of the 16 key-area
// parts a read request, one ready poll and the data. Empty when it matches, else what
// differs first.
std::string CheckInitialRead(const std::vector<Transfer>& protocol);
inline constexpr std::size_t kInitialReadTransfers = 1 + 3 * 17;

class KernelProgram : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString Root() const { return Path(QStringLiteral("root")); }
    QProcessEnvironment Env() const;

    // The mouse and receiver on their nodes (before the program starts, or as hot-plug).
    void PlugBoth();
    // Starts harrow800 on the test root and waits for its main window.
    void StartProgram(const QStringList& extra = {});
    bool WaitForLog(const QString& text, uint32_t timeoutMs = 15000);
    QString Log();
    int MouseNode() const { return root_->NodeOf(k8_->Mouse().get()); }
    int ReceiverNode() const { return root_->NodeOf(k8_->Receiver().get()); }
    std::vector<uint8_t> Memory() const;
    // Waits until the node's protocol has at least n transfers.
    std::vector<Transfer> WaitForProtocol(int node, std::size_t n, uint32_t timeoutMs = 15000);

    QString Xdotool(const QStringList& args);
    void ClickAt(const QPoint& screen);
    QPoint WindowOrigin(const QString& title);

    QTemporaryDir dir_;
    XvfbServer x_;  // before the program: it ends after it
    std::unique_ptr<kernelnodes::DeviceRoot> root_;
    std::unique_ptr<sim::K8System> k8_;
    QProcess program_;
    QByteArray log_;
    QString xdotool_;
    QMap<QString, QString> extraEnv_;  // added to the program's environment
};

}  // namespace kernelpaths
