#pragma once
// The light-sync page: the effect, mode, speed and brightness with which the program
// drives the lighting of several devices together, the device kinds taking part, and the
// shared colour controls with nine colours of the page's own. Every change is sent at once.
#include <QMenu>
#include <functional>
#include <memory>

#include "core/light_sync_data.h"
#include "dialogs/color_page.h"

class QWidget;
class TSkin;
class TSkinButton;

class LightSyncPage {
public:
    // Where the settings go: to every device (deviceBit -1) or to one device kind.
    using Send = std::function<void(const core::LightSyncSettings& settings, int deviceBit)>;

    // The colour widgets are made on owner and laid over the page's places.
    LightSyncPage(TSkin* page, QWidget* owner, const core::LightSyncSettings& settings, Send send);
    LightSyncPage(const LightSyncPage&) = delete;
    LightSyncPage& operator=(const LightSyncPage&) = delete;

    // Captions and control kinds; then the page shows the settings.
    void Setup();
    void Refresh();
    // The control belonged to the page (and was handled).
    bool Click(TSkinButton* control);
    // The device icons follow the available kinds; down are those also taking part.
    void SetDevices(int availableMask, bool send);
    // The settings as shown: the chosen colour and the nine colours included.
    const core::LightSyncSettings& Settings();
    ColorPage& Colors() { return colors_; }

private:
    void SendSettings(int deviceBit);

    TSkin* page_;
    Send send_;
    core::LightSyncSettings settings_;
    ColorPage colors_;
    QMenu effectMenu_;
};
