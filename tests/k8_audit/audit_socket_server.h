#pragma once
// A server of the HID socket protocol of the audit's own (only the frames are shared with
// the program): one device (the audit mouse), one client, on a thread of its own so that
// the client's blocking requests are answered while the test's thread waits in them.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/k8_audit/audit_mouse.h"

namespace audit {

class AuditSocketServer {
public:
    AuditSocketServer(std::shared_ptr<AuditMouse> mouse, std::string path);
    ~AuditSocketServer();
    bool Listening() const { return listenFd_ >= 0; }
    // Frame types the server received, in order.
    std::vector<uint8_t> received;

private:
    void Run();
    bool Serve(int fd);
    std::shared_ptr<AuditMouse> mouse_;
    std::string path_;
    int listenFd_ = -1;
    std::atomic<bool> stop_{false};
    std::vector<std::vector<uint8_t>> pendingInput_;
    std::thread thread_;
};

}  // namespace audit
