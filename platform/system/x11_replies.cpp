/*
 * Turns raw X server replies into window ids and pids, checking type and format before the bytes
 * are read and answering empty or 0 when they do not fit.
 */
#include "platform/system/x11_replies.h"

#include <X11/Xatom.h>

namespace plat {

std::vector<Window> ClientListOfReply(const X11PropertyReply& reply) {
    std::vector<Window> out;
    if (reply.data != nullptr && reply.type == XA_WINDOW && reply.format == 32) {
        const auto* ids = reinterpret_cast<const unsigned long*>(reply.data);
        out.assign(ids, ids + reply.count);
    }
    return out;
}

int64_t PidOfReply(const X11PropertyReply& reply) {
    if (reply.data != nullptr && reply.type == XA_CARDINAL && reply.format == 32 &&
        reply.count == 1)
        return static_cast<int64_t>(*reinterpret_cast<const unsigned long*>(reply.data));
    return 0;
}

int64_t PidOfClientIds(const XResClientIdValue* values, long count) {
    int64_t pid = 0;
    // With a count of 0 the array is not touched, so values may be null then.
    for (long i = 0; i < count; ++i) {
        // XResGetClientPid's parameter is not const, though it only reads.
        const pid_t p = XResGetClientPid(const_cast<XResClientIdValue*>(&values[i]));
        // An entry that is not a pid yields -1; skipping it keeps the pid found earlier.
        if (p > 0)
            pid = p;
    }
    return pid;
}

}  // namespace plat
