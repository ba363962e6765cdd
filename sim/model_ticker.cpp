/*
 * Drives the models' Tick from a single-shot timer. Adding or removing a model, a model's wake
 * sink and the end of each timeout all lead to Update, which asks each model for its interval and
 * arms the timer for the shortest. The sinks capture the ticker, so they are cleared when a model
 * is removed or the ticker is destroyed.
 */
#include "sim/model_ticker.h"

#include <algorithm>
#include <chrono>

namespace sim {

ModelTicker::ModelTicker() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        const uint32_t now = NowMs();
        // A copy: a tick may make its host add or remove models.
        const auto models = models_;
        for (const auto& m : models)
            m->Tick(now);
        Update();
    });
}

ModelTicker::~ModelTicker() {
    for (const auto& m : models_)
        m->SetWakeSink(nullptr);
}

void ModelTicker::Add(std::shared_ptr<DeviceModel> model) {
    if (!model || std::find(models_.begin(), models_.end(), model) != models_.end())
        return;
    model->SetWakeSink([this] { Update(); });
    models_.push_back(std::move(model));
    Update();
}

void ModelTicker::Remove(const DeviceModel* model) {
    auto it = std::find_if(models_.begin(), models_.end(),
                           [model](const auto& m) { return m.get() == model; });
    if (it == models_.end())
        return;
    (*it)->SetWakeSink(nullptr);
    models_.erase(it);
    Update();
}

uint32_t ModelTicker::NowMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// An interval of 0 means no work, and the timer stops when no model has any. Otherwise a running
// timer is only shortened: with 50 ms left, a 10 ms interval restarts it; with 5 ms left it is
// kept.
void ModelTicker::Update() {
    uint32_t interval = 0;
    for (const auto& m : models_) {
        const uint32_t i = m->TickIntervalMs();
        if (i > 0 && (interval == 0 || i < interval))
            interval = i;
    }
    if (interval == 0) {
        timer_.stop();
    } else if (!timer_.isActive() || timer_.remainingTime() > static_cast<int>(interval)) {
        timer_.start(static_cast<int>(interval));
    }
}

}  // namespace sim
