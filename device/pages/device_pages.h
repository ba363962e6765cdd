#pragma once
// The skin engine's part of a device's page slots: what a page view does with the page
// skins in the device's table.
#include <QString>

class TClassDevice;

namespace device_pages {

// Destroys every page skin of the device and empties its page table.
void DestroyPages(TClassDevice& device);
void ClosePopups(TClassDevice& device);
void SetFont(TClassDevice& device, const QString& fontName, int charset);
void BringToFront(TClassDevice& device, int page);

}  // namespace device_pages
