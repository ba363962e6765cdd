// Any bytes as the X server's answers the window watcher reads, shaped as Xlib hands them
// over: a property reply (its type, format and items; format-32 items are longs) for
// _NET_CLIENT_LIST and _NET_WM_PID, and the resource extension's client ids. Windows come
// only from a WINDOW/32 reply and are its items; a pid only from a CARDINAL/32 reply of
// one item or from a client id that names a pid, never a negative one.
//
// Input: type, format and item count of the property, then the resource extension's
// records (mask, length, value bytes) until the input ends.
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "platform/system/x11_replies.h"

// After the header: Xlib's macros.
#include <X11/Xatom.h>

namespace {

struct Input {
    std::span<const uint8_t> bytes;
    uint8_t Next() {
        if (bytes.empty())
            return 0;
        const uint8_t b = bytes.front();
        bytes = bytes.subspan(1);
        return b;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{std::span<const uint8_t>(data, size)};
    const uint8_t t = in.Next();
    const Atom type = t % 3 == 0 ? XA_WINDOW : t % 3 == 1 ? XA_CARDINAL : t;
    const uint8_t f = in.Next();
    const int format = f % 4 == 0 ? 8 : f % 4 == 1 ? 16 : f % 4 == 2 ? 32 : f;
    const unsigned long count = in.Next();
    // Xlib's buffer: the items at their size in memory, and a NUL after them.
    const std::size_t item = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    std::vector<unsigned char> buffer(count * item + 1, 0);
    for (std::size_t i = 0; i + 1 < buffer.size(); ++i)
        buffer[i] = in.Next();
    const plat::X11PropertyReply reply{type, format, count, buffer.data()};

    const auto windows = plat::ClientListOfReply(reply);
    const bool windowList = type == XA_WINDOW && format == 32;
    if (windows.size() != (windowList ? count : 0))
        std::abort();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        unsigned long id = 0;
        std::memcpy(&id, buffer.data() + i * sizeof(long), sizeof id);
        if (windows[i] != id)
            std::abort();
    }
    const int64_t pid = plat::PidOfReply(reply);
    if (pid != 0 && !(type == XA_CARDINAL && format == 32 && count == 1))
        std::abort();
    if (plat::PidOfReply({type, format, count, nullptr}) != 0 ||
        !plat::ClientListOfReply({type, format, count, nullptr}).empty())
        std::abort();

    // The client ids: each value of the length the server gave.
    std::vector<std::vector<unsigned char>> values;
    std::vector<XResClientIdValue> ids;
    std::vector<unsigned int> masks;
    while (!in.bytes.empty() && ids.size() < 16) {
        const XID clientId = in.Next();
        masks.push_back(in.Next() % 4u);
        const long length = in.Next() % 12;
        ids.push_back(XResClientIdValue{{clientId, masks.back()}, length, nullptr});
        values.emplace_back(static_cast<std::size_t>(length));
        for (auto& b : values.back())
            b = in.Next();
    }
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i].value = values[i].empty() ? nullptr : values[i].data();
    const int64_t client = plat::PidOfClientIds(ids.data(), static_cast<long>(ids.size()));
    if (client < 0)
        std::abort();
    bool pidGiven = false;
    for (std::size_t i = 0; i < ids.size(); ++i)
        pidGiven = pidGiven || ((masks[i] & XRES_CLIENT_ID_PID_MASK) != 0 && ids[i].length >= 4);
    if (client > 0 && !pidGiven)
        std::abort();
    return 0;
}
