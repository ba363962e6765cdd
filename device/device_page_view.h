#pragma once
// A device's setting pages as its protocol side sees them. The pages are skin pages with
// widgets (device/pages/); the device classes only hold this interface, so the protocol
// library and its tests link without the skin engine's windows or QtWidgets. A device
// without a view has no pages: its page slots keep their plain answers.
#include <QString>

class QWidget;

class DevicePageView {
public:
    virtual ~DevicePageView() = default;

    // The page slots of TClassDevice that draw.
    virtual int CreatePages(const QString& skinFolder, QWidget* owner, int left, int top) = 0;
    // Destroys the device's page skins; the device then clears its page table.
    virtual void FreePages() = 0;
    virtual void ClosePagePopups() = 0;
    virtual void SetPagesFont(const QString& fontName, int charset) = 0;
    // Puts page 0..3, which exists, in front of the others.
    virtual void BringToFront(int page) = 0;
    virtual void ApplyLanguage() = 0;
    virtual int MapPageIndex(int page) = 0;
    virtual void PageShown(int page) = 0;
};
