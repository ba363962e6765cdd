#pragma once
// SIGTERM, SIGINT and SIGHUP (session end, Ctrl+C, a forced "Destroy") become a call on
// the UI thread, so the program ends the way its own "Exit" does. A second signal of
// the same kind while the first is being handled ends the process at once.
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace plat {

class TerminationSignals : public QObject {
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace plat
