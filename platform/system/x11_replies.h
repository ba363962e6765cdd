#pragma once
// What the window watcher takes from the X server's replies, read without a server: the
// values of a window property as XGetWindowProperty hands them over (format-32 items
// are longs), and the client ids of the resource extension.
#include <cstdint>
#include <vector>

// Xlib last: its macros (Status, Bool) break Qt headers included after it.
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

namespace plat {

struct X11PropertyReply {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    const unsigned char* data = nullptr;
};

// _NET_CLIENT_LIST: the windows of a WINDOW/32 reply, none for any other.
std::vector<Window> ClientListOfReply(const X11PropertyReply& reply);

// _NET_WM_PID: the pid of a CARDINAL/32 reply of one item; 0 for any other.
int64_t PidOfReply(const X11PropertyReply& reply);

// The pid among the client ids of a window (the last one that names one); 0 for none.
int64_t PidOfClientIds(const XResClientIdValue* values, long count);

}  // namespace plat
